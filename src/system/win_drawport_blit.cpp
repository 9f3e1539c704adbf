// WinDrawPort's copies out of the image: into a window's drawing surface, and onto the program's
// bitmap clipboard.
#include "system/ge_byte_swap.h"
#include "system/ge_win_clipboard.h"
#include "system/ge_win_display.h"
#include "system/ge_win_draw.h"
#include "system/ge_win_framebuffer.h"
#include "system/win_drawport.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The source pixel of a target pixel: the one under the target pixel's centre.
int32 SourceOf(int64 target, int64 first, int64 targetCount, int32 sourceFirst, int64 sourceCount)
{
  return sourceFirst + int32(((target - first) * 2 + 1) * sourceCount / (targetCount * 2));
}

} // namespace

void WinDrawPort::Blit(GeWinWindow* window, int32 x1, int32 y1, int32 x2, int32 y2, int32 sx1, int32 sy1,
                       int32 sx2, int32 sy2)
{
  if (!pixels || sx1 < 0 || sy1 < 0 || sx2 >= width || sy2 >= height || sx1 > sx2 || sy1 > sy2) return;
  const int64 sourceW = int64(sx2) - sx1 + 1, sourceH = int64(sy2) - sy1 + 1;
  int64 right = x2, bottom = y2;
  if (kind == DRAWPORT_KIND_SECTION) {
    right = x1 + sourceW - 1;
    bottom = y1 + sourceH - 1;
  }
  if (x1 > right || y1 > bottom) return;
  const int64 targetW = right - x1 + 1, targetH = bottom - y1 + 1;

  GeGdiLock();
  GeWinDrawTarget target;
  if (!GeWinGetDrawTarget(window, &target)) {
    GeGdiUnlock();
    return;
  }
  // The visible part in the surface's pixels.
  const int64 left = std::max<int64>(int64(x1) - target.originX, target.clip.left);
  const int64 top = std::max<int64>(int64(y1) - target.originY, target.clip.top);
  const int64 end = std::min<int64>(right + 1 - target.originX, target.clip.right);
  const int64 foot = std::min<int64>(bottom + 1 - target.originY, target.clip.bottom);
  if (left >= end || top >= foot) {
    GeGdiUnlock();
    return;
  }
  const int32 count = int32(end - left);
  std::vector<int32> columns(count);
  for (int32 i = 0; i < count; ++i)
    columns[i] = SourceOf(left + i + target.originX, x1, targetW, sx1, sourceW);
  const int32 firstColumn = columns.front(), lastColumn = columns.back();
  std::vector<uchar> row(std::size_t(lastColumn - firstColumn + 1) * 3);
  GeWinFramebuffer* surface = target.surface;
  int32 rowRead = -1;
  for (int64 y = top; y < foot; ++y) {
    const int32 sourceY = SourceOf(y + target.originY, y1, targetH, sy1, sourceH);
    if (sourceY != rowRead) {
      GetPixelRun(firstColumn, sourceY, lastColumn - firstColumn + 1, row.data(), 3);
      // A 16-bit run carries the alpha flag in the lowest bit of blue; the window shows colour only.
      if (depth == 16)
        for (std::size_t i = 2; i < row.size(); i += 3) row[i] &= 0xF8;
      rowRead = sourceY;
    }
    uint32* out = surface->pixels + std::size_t(y) * surface->pitch + left;
    for (int32 i = 0; i < count; ++i) {
      const uchar* p = row.data() + std::size_t(columns[i] - firstColumn) * 3;
      out[i] = uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2];
    }
  }
  GeWinMarkDrawn(window, GeWinRect{int32(left), int32(top), int32(end), int32(foot)});
  GeGdiUnlock();
}

void WinDrawPort::CopyToClipboard()
{
  if (!pixels || width < 1 || height < 1) return;
  // 24 bits hold every depth's colours as the window shows them; a 96-bit or paletted image is kept
  // as it reads.
  const int64 stride = (int64(width) * 24 + 31) / 32 * 4;
  const int64 size = HEADER_SIZE + stride * height;
  if (size > INT32_MAX) return;
  std::vector<uchar> packed(std::size_t(size), 0);
  uchar* h = packed.data();
  GePutLE32(h, HEADER_SIZE);
  GePutLE32(h + 4, uint32(width));
  GePutLE32(h + 8, uint32(height));
  GePutLE16(h + 12, 1);
  GePutLE16(h + 14, 24);
  GePutLE32(h + 20, uint32(stride * height));
  GePutLE32(h + 24, 999);
  GePutLE32(h + 28, 999);
  std::vector<uchar> line(std::size_t(width) * 3);
  for (int32 y = 0; y < height; ++y) {
    GetLine(y, line.data());
    uchar* out = h + HEADER_SIZE + std::size_t(height - 1 - y) * std::size_t(stride);
    for (int32 x = 0; x < width; ++x) {
      out[3 * x] = line[3 * x + 2];
      out[3 * x + 1] = line[3 * x + 1];
      out[3 * x + 2] = line[3 * x];
    }
  }
  GeSetClipboardBitmap(std::move(packed));
}
