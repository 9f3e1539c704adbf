// The texture loader while the painting module has no file readers: nothing opens.
#include "painter/formats/texture_loader.h"

TLtexture* LoadTexture(const Filename&, int32, TLtexture*) { return nullptr; }
