#include "system/ge_movie_reader.h"

bool GeMovieReadInfo(const Filename&, int32*, int32*) { return false; }
