// The encoder chooser: the installed one, and the request built from the container's encoders.
#include "system/ge_codec_chooser.h"

#include <algorithm>

namespace {
GeCodecChooser* g_chooser = nullptr;
} // namespace

void GeSetCodecChooser(GeCodecChooser* chooser) { g_chooser = chooser; }
GeCodecChooser* GeGetCodecChooser() { return g_chooser; }

bool GeChooseCodec(int32 container, const String& title, GeCodecChoice* choice)
{
  if (!choice || !g_chooser) return false;
  GeCodecChooserRequest request;
  request.container = container;
  request.title = title;
  request.codecs = GeMovieListCodecs(container);
  GeCodecChoice answer = *choice;
  if (!g_chooser->Choose(request, answer)) return false;
  // A chooser may only answer what it was offered.
  const bool offered = std::any_of(request.codecs.begin(), request.codecs.end(),
                                   [&](const GeMovieCodec& c) { return c.tag == answer.codec; });
  if (!offered) return false;
  *choice = answer;
  return true;
}
