/*
 * Sends the codec library's warnings and more severe log lines to the debug sink, installing the
 * callback once, inside a codec call, whichever thread asks first.
 */
#include "system/ge_codec_call.h"

#include <cstdarg>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

#include "foundation/ge_debug_sink.h"

namespace {

void LibraryReport(void* context, int level, const char* format, va_list arguments)
{
  // Larger levels are less severe, so info, verbose and debug lines are dropped.
  if (level > AV_LOG_WARNING) return;
  char line[1024];
  int prefix = 1;
  av_log_format_line2(context, level, format, arguments, line, sizeof line, &prefix);
  GeDebugSink(line);
}

} // namespace

void GeRouteCodecReports()
{
  static std::once_flag once;
  std::call_once(once, [] {
    GeCodecCall call;
    av_log_set_callback(LibraryReport);
  });
}
