// The application state word, read by any thread.
#include "system/ge_app_state.h"

#include <atomic>

namespace {
std::atomic<int32> g_app_state{GE_APPSTATE_RUNNING};
}

int32 GeGetAppState() { return g_app_state.load(std::memory_order_acquire); }
void GeSetAppState(int32 state) { g_app_state.store(state, std::memory_order_release); }
