#include "system/ge_quicktime.h"

#include <atomic>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "foundation/ge_debug_sink.h"
#include "system/ge_codec_call.h"

namespace {
std::atomic<bool> g_present{false};
// The preference's default: pictures may be read through the layer.
std::atomic<bool> g_forImages{true};
bool g_initFails = false;

// The library's reports about the files it reads (a damaged movie says much) are consistency reports
// of the program, not text for users: they go to the debug sink, not to the terminal.
void LibraryLog(void* context, int level, const char* format, va_list arguments)
{
  if (level > av_log_get_level()) return;
  char line[1024];
  int prefix = 1;
  av_log_format_line2(context, level, format, arguments, line, sizeof line, &prefix);
  GeDebugSink(line);
}
} // namespace

bool QuickTimeInit()
{
  bool present = false;
  if (!g_initFails) {
    GeCodecCall call;
    present = av_guess_format("mov", nullptr, nullptr) != nullptr && av_find_input_format("mov") != nullptr;
  }
  if (present) av_log_set_callback(LibraryLog);
  g_present = present;
  return present;
}

void QuickTimeExit()
{
  if (g_present) av_log_set_callback(av_log_default_callback);
  g_present = false;
}
bool QuickTimeIsPresent() { return g_present; }
void SetQuickTimeForImages(bool flag) { g_forImages = flag; }
bool GetQuickTimeForImages() { return g_forImages; }
void GeSetQuickTimeInitFails(bool fail) { g_initFails = fail; }
