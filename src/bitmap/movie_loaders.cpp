// The movie loaders of the AVI and MOV containers and the picture loader of the QuickTime layer.
#include "bitmap/movie_formats.h"

bool RegisterAviLoader() { return true; }
bool RegisterQuickTimeLoaders() { return true; }
