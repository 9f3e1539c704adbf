// The unit in which the timeline and the attribute editor show the values of a track's keys.
#pragma once

#include "foundation/ge_types.h"

class BaseTrack;

// The unit code of the track's animated parameter, with its step where it has one: real for anything
// that is not a described parameter track, percent for a time track, long for a long parameter, else
// the parameter description's own unit and step.
int32 GetTrackUnit(const BaseTrack* track, Real* step);
