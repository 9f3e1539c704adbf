// The materials' services that the world and the start-up use: the ten global texture search paths
// (stored in the preferences file), the flush of textures no longer used and the material
// initialisation of a new material. The texture list and the material classes that fill the last two
// come with the materials themselves; until then they do nothing and succeed.
#pragma once

#include "foundation/ge_types.h"

class BaseList2D;
class Filename;

constexpr int32 GLOBAL_TEXTURE_PATH_COUNT = 10;

// The path of the index 0-9; an empty name for any other index.
Filename GetGlobalTexturePath(int32 index);
// Ignored for an index outside 0-9.
void SetGlobalTexturePath(int32 index, const Filename& path);

// Frees the textures that no material or document uses any more.
void FlushUnusedTextures();
// The set-up of a material after its construction; false when it failed.
bool InitMaterial(BaseList2D* material);
