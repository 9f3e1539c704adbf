// The painting module's bitmaps as the rest of the bitmap layer sees them, through the services that
// the painting module installs.
#include "bitmap/paint_bitmap.h"

#include "bitmap/base_bitmap.h"

namespace {
// Stays null until the painting module installs its services, so GetNode answers null and
// GetPixelLine answers false until then.
PaintBitmapServices* g_services = nullptr;
BaseBitmap* UnflattenedBitmap(BaseBitmap* bitmap, BaseBitmap*) { return bitmap; }
// The default hook hands back the bitmap itself, so a painting bitmap passes through unflattened
// until a hook is installed.
FlattenForSaverHook g_flatten = UnflattenedBitmap;
} // namespace

BaseBitmap* FlattenForSaver(BaseBitmap* bitmap, BaseBitmap* temp)
{
  // Only painting bitmaps reach the hook; every other bitmap comes back as given, even with a hook
  // installed.
  return PaintBaseBitmap::IsPaintBitmap(bitmap) ? g_flatten(bitmap, temp) : bitmap;
}

// Null falls back to the default, so g_flatten is never null and FlattenForSaver can call it
// without a check.
void SetFlattenForSaverHook(FlattenForSaverHook hook) { g_flatten = hook ? hook : UnflattenedBitmap; }

void SetPaintBitmapServices(PaintBitmapServices* services) { g_services = services; }

bool PaintBaseBitmap::IsPaintBitmap(BaseBitmap* bitmap)
{
  return bitmap && bitmap->GetImage() && bitmap->GetImage()->kind == DRAWPORT_KIND_PAINT;
}

PaintNode* PaintBaseBitmap::GetNode(BaseBitmap* bitmap)
{
  return g_services && IsPaintBitmap(bitmap) ? g_services->GetBitmapNode(bitmap) : nullptr;
}

bool PaintBaseBitmap::GetPixelLine(BaseBitmap* bitmap, int32 x, int32 y, int32 count, void* buffer,
                                   int32 bytesPerPixel, int32 format, int32 flag)
{
  // A null buffer or a count of zero or less fails here, without calling the services.
  if (!g_services || !IsPaintBitmap(bitmap) || !buffer || count <= 0) return false;
  return g_services->GetPixelLine(bitmap, x, y, count, buffer, bytesPerPixel, format, flag);
}

bool PaintBaseBitmap::SetGBufferState(BaseBitmap* bitmap, GBufferState* state)
{
  if (!IsPaintBitmap(bitmap)) return false;
  // Only the pointer is stored, replacing any earlier one; the bitmap never frees it.
  bitmap->GetImage()->gbuffer = state;
  return true;
}

GBufferState* PaintBaseBitmap::GetGBufferState(BaseBitmap* bitmap)
{
  return IsPaintBitmap(bitmap) ? bitmap->GetImage()->gbuffer : nullptr;
}

// Walks up the owner links from the node itself. A node that reports the texture type but is no
// TLtexture is passed over and the walk goes on.
TLtexture* GetOwnerTexture(PaintNode* node)
{
  // A chain that loops back on itself ends the walk instead of hanging it.
  for (int32 guard = 0; node && guard < 100000; node = node->GetPaintOwner(), ++guard)
    if (node->GetPaintType() == PAINT_TYPE_TEXTURE)
      if (auto* texture = dynamic_cast<TLtexture*>(node)) return texture;
  return nullptr;
}
