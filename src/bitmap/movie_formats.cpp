/*
 * Registers AVI, then QuickTime, loaders and savers; the first failure stops the rest.
 */
#include "bitmap/movie_formats.h"

bool RegisterMovieFormats()
{
  return RegisterAviLoader() && RegisterAviSavers() && RegisterQuickTimeLoaders() &&
         RegisterQuickTimeSavers();
}
