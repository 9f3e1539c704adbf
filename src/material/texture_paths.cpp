// The global texture search paths, and the material services that the texture list will fill.
#include "material/texture_paths.h"

#include "foundation/ge_filename.h"

namespace {

Filename& Path(int32 index)
{
  static Filename paths[GLOBAL_TEXTURE_PATH_COUNT];
  return paths[index];
}

} // namespace

Filename GetGlobalTexturePath(int32 index)
{
  if (index < 0 || index >= GLOBAL_TEXTURE_PATH_COUNT) return Filename();
  return Path(index);
}

void SetGlobalTexturePath(int32 index, const Filename& path)
{
  if (index >= 0 && index < GLOBAL_TEXTURE_PATH_COUNT) Path(index) = path;
}

void FlushUnusedTextures() {}

bool InitMaterial(BaseList2D*) { return true; }
