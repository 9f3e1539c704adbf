// How the rest of the program opens an image, painting or preset file as a texture of the painting
// module (the world's LoadDocument opens image and movie files through it). Until the painting
// module's file readers exist no file opens as a texture.
#pragma once

#include "foundation/ge_types.h"

class Filename;
class TLtexture;

// Opens the file as a texture in the open texture list; the tool id (or -1) is handed to the preset
// reader, and a given texture is loaded into instead of a new one. Null when the file does not open.
TLtexture* LoadTexture(const Filename& name, int32 toolId, TLtexture* into);
