/*
 * Checks whether the movie library has both a writer (av_guess_format) and a reader
 * (av_find_input_format) for the MOV container, and only then routes the codec library's reports.
 * The outcome goes into an atomic presence flag; a second atomic flag holds the image preference,
 * true by default.
 */
#include "system/ge_quicktime.h"

#include <atomic>

extern "C" {
#include <libavformat/avformat.h>
}

#include "system/ge_codec_call.h"

namespace {
std::atomic<bool> g_present{false};
// The preference's default: pictures may be read through the layer.
std::atomic<bool> g_forImages{true};
bool g_initFails = false;

} // namespace

bool QuickTimeInit()
{
  bool present = false;
  // While the test flag is set the library is never asked, so the layer reports absent and codec
  // reports are not routed.
  if (!g_initFails) {
    GeCodecCall call;
    present = av_guess_format("mov", nullptr, nullptr) != nullptr && av_find_input_format("mov") != nullptr;
  }
  if (present) GeRouteCodecReports();
  g_present = present;
  return present;
}

void QuickTimeExit() { g_present = false; }
bool QuickTimeIsPresent() { return g_present; }
void SetQuickTimeForImages(bool flag) { g_forImages = flag; }
bool GetQuickTimeForImages() { return g_forImages; }
void GeSetQuickTimeInitFails(bool fail) { g_initFails = fail; }
