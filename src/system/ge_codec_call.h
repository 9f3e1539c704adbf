// Every call into the movie codecs runs inside the global lock with the floating-point environment
// kept: codecs may change the rounding mode and the exception masks, and render threads and the
// application thread must never be inside a codec at the same time.
#pragma once

#include <cfenv>

#include "system/ge_global_lock.h"

class GeCodecCall
{
public:
  GeCodecCall()
  {
    GeEnterGlobalLock();
    std::fegetenv(&environment_);
  }
  ~GeCodecCall()
  {
    std::fesetenv(&environment_);
    GeLeaveGlobalLock();
  }
  GeCodecCall(const GeCodecCall&) = delete;
  GeCodecCall& operator=(const GeCodecCall&) = delete;

private:
  std::fenv_t environment_;
};

// The library's reports (a damaged movie says much) are the codecs' consistency reports, not text for
// users: from the first call on they go to the debug sink, not to the terminal.
void GeRouteCodecReports();
