// The real-time painting renderer's per-pixel projection store and its triangle list, as far as the
// drawport's projection rasteriser fills them: tiles of 16 x 16 pixels holding per pixel the texture
// coordinate and stamp of the nearest surface (uv tiles) and its depth and two shaded colours (shade
// tiles), made on demand from the buffer's pool; and the list of projected triangles.
#pragma once

#include "foundation/ge_types.h"
#include "foundation/ge_vector.h"

class MemoryPool;

// The painting object whose stamp marks the pixels written in the current projection pass.
struct PaintStamp
{
  UWORD stamp = 0;
};

class ProjectionBuffer
{
public:
  static constexpr int32 TILE_SIZE = 16;
  static constexpr int32 UV_TILE_BYTES = 16 * 16 * 3 * 2; // u, v, stamp per pixel
  static constexpr int32 SHADE_TILE_BYTES = 16 * 16 * 12; // depth, two colours, two bytes per pixel

  ProjectionBuffer() = default;
  ~ProjectionBuffer();
  ProjectionBuffer(const ProjectionBuffer&) = delete;
  ProjectionBuffer& operator=(const ProjectionBuffer&) = delete;

  // Sizes the buffer for an image; all tiles missing. False when memory runs out (the buffer is then
  // empty).
  bool Init(int32 imageWidth, int32 imageHeight);
  void Free();
  // Allocates the uv and shade parts of a tile; false when either cannot be had.
  bool AllocTile(int32 index);

  int32 width = 0;
  int32 height = 0;
  MemoryPool* pool = nullptr;
  int32 tilesPerRow = 0;
  int32 tileCount = 0;
  UWORD** uvTiles = nullptr;
  uchar** shadeTiles = nullptr;
};

// One projected triangle: screen points (x, y, depth), texture coordinates, both paint words.
struct ProjectionTriangle
{
  Vector points[3];
  Real u[3];
  Real v[3];
  void* word1;
  int32 word2;
};

class ProjectionRenderer
{
public:
  static constexpr int32 BLOCK_RECORDS = 16384;
  static constexpr int32 MAX_RECORDS = 8388608;

  ProjectionRenderer() = default;
  ~ProjectionRenderer();
  ProjectionRenderer(const ProjectionRenderer&) = delete;
  ProjectionRenderer& operator=(const ProjectionRenderer&) = delete;

  int32 GetTriangleCount() const { return count_; }
  const ProjectionTriangle& GetTriangle(int32 i) const;
  void ClearTriangles();
  // Appends one record; false when the list is full or a block cannot be had.
  bool Append(const ProjectionTriangle& triangle);

private:
  ProjectionTriangle* blocks_[MAX_RECORDS / BLOCK_RECORDS] = {};
  int32 count_ = 0;
};

// Appends each fan triangle (0, i - 1, i) of the polygon to the renderer's triangle list; 2 when count
// is below 3, 0 when the list stopped growing, else 1.
int32 AddProjectionTriangles(ProjectionRenderer* renderer, const Vector* screen, const Vector* uvs,
                             int32 count, void* word1, int32 word2);
