// The projection store's tiles and the projected triangle list.
#include "painter/views/projection_buffer.h"

#include "foundation/ge_memory.h"

ProjectionBuffer::~ProjectionBuffer() { Free(); }

bool ProjectionBuffer::Init(int32 imageWidth, int32 imageHeight)
{
  // Freeing first lets a repeated Init drop the old arrays and pool, and leaves the buffer empty
  // if this Init fails.
  Free();
  if (imageWidth < 1 || imageHeight < 1) return false;
  // Tile counts round up; for example, a 100 x 40 image gives 7 tiles per row and 3 rows, so 21
  // tiles.
  const int64 perRow = (int64(imageWidth) + TILE_SIZE - 1) / TILE_SIZE;
  const int64 rows = (int64(imageHeight) + TILE_SIZE - 1) / TILE_SIZE;
  // The 64-bit product is capped so that tileCount fits an int32 and the pointer arrays stay
  // bounded.
  if (perRow * rows > 0x7FFFFFF) return false;
  tileCount = int32(perRow * rows);
  uvTiles = static_cast<UWORD**>(MemAllocSize(std::size_t(tileCount) * sizeof(void*), __LINE__, __FILE__));
  shadeTiles = static_cast<uchar**>(MemAllocSize(std::size_t(tileCount) * sizeof(void*), __LINE__, __FILE__));
  pool = MemoryPool::Create(65536);
  if (!uvTiles || !shadeTiles || !pool) {
    Free();
    return false;
  }
  width = imageWidth;
  height = imageHeight;
  tilesPerRow = int32(perRow);
  return true;
}

void ProjectionBuffer::Free()
{
  MemFreePtr(uvTiles);
  MemFreePtr(shadeTiles);
  uvTiles = nullptr;
  shadeTiles = nullptr;
  // Tiles come from the pool, so only the two pointer arrays and the pool are released here.
  if (pool) MemoryPool::Destroy(&pool);
  pool = nullptr;
  width = height = tilesPerRow = tileCount = 0;
}

bool ProjectionBuffer::AllocTile(int32 index)
{
  if (!pool || index < 0 || index >= tileCount) return false;
  // Each half is allocated only when missing, so a repeated call after a partial failure fills
  // just the missing half.
  if (!uvTiles[index]) uvTiles[index] = static_cast<UWORD*>(pool->AllocMem(UV_TILE_BYTES, true));
  if (!shadeTiles[index]) shadeTiles[index] = static_cast<uchar*>(pool->AllocMem(SHADE_TILE_BYTES, true));
  return uvTiles[index] && shadeTiles[index];
}

ProjectionRenderer::~ProjectionRenderer()
{
  for (ProjectionTriangle*& block : blocks_) MemFreePtr(block);
}

// Record i lives in block i / 16384 at slot i % 16384; for example, 20000 is block 1, slot 3616. i
// must be below GetTriangleCount().
const ProjectionTriangle& ProjectionRenderer::GetTriangle(int32 i) const
{
  return blocks_[i / BLOCK_RECORDS][i % BLOCK_RECORDS];
}

// Only the count resets; the blocks stay allocated and later Append calls reuse them.
void ProjectionRenderer::ClearTriangles() { count_ = 0; }

bool ProjectionRenderer::Append(const ProjectionTriangle& triangle)
{
  if (count_ >= MAX_RECORDS) return false;
  // A block is allocated when count_ first enters it; MAX_RECORDS / BLOCK_RECORDS gives 512 block
  // slots.
  ProjectionTriangle*& block = blocks_[count_ / BLOCK_RECORDS];
  if (!block) {
    block = static_cast<ProjectionTriangle*>(
      MemAllocSize(std::size_t(BLOCK_RECORDS) * sizeof(ProjectionTriangle), __LINE__, __FILE__));
    if (!block) return false;
  }
  block[count_ % BLOCK_RECORDS] = triangle;
  ++count_;
  return true;
}

int32 AddProjectionTriangles(ProjectionRenderer* renderer, const Vector* screen, const Vector* uvs,
                             int32 count, void* word1, int32 word2)
{
  // Fewer than 3 points make no triangle and answer 2 before the pointers are checked.
  if (count < 3) return 2;
  if (!renderer || !screen || !uvs) return 0;
  for (int32 i = 2; i < count; ++i) {
    // Fan from point 0; for example, a quad 0-3 gives (0,1,2) and (0,2,3).
    const int32 corner[3] = {0, i - 1, i};
    ProjectionTriangle t;
    for (int32 k = 0; k < 3; ++k) {
      t.points[k] = screen[corner[k]];
      t.u[k] = uvs[corner[k]].x;
      t.v[k] = uvs[corner[k]].y;
    }
    t.word1 = word1;
    t.word2 = word2;
    // Triangles appended before a failure stay in the list.
    if (!renderer->Append(t)) return 0;
  }
  return 1;
}
