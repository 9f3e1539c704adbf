// Shared defaults of the interface library: the do-nothing and answer-zero functions that records and
// tables use for the callbacks a class leaves out, and the debug sink that the library's debug texts
// go to (users never see them).
#pragma once

#include "hlv_types.h"

inline int32 ReturnZero() { return 0; }

template <class... Arguments>
inline void DoNothing(Arguments&&...)
{}

// The debug sink: takes anything and does nothing with it.
template <class... Arguments>
inline void GeDebugSink(Arguments&&...)
{}
