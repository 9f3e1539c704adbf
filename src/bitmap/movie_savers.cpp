// The movie savers of the AVI and MOV containers.
#include "bitmap/movie_formats.h"

bool RegisterAviSavers() { return true; }
bool RegisterQuickTimeSavers() { return true; }
