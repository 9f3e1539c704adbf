// BMP images: the reader takes the 40-byte info header (and the 108- and 124-byte ones read as it) with 1,
// 4, 8, 16, 24 or 32 bits, uncompressed, run-length encoded or with the standard bit fields; the writer
// writes uncompressed 24-bit files.
#include <cstring>
#include <memory>
#include <new>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_file_data.h"
#include "bitmap/image_filter.h"
#include "foundation/base_container.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_filename.h"

namespace {

// Reads BMP files into a BaseBitmap and writes bitmaps as uncompressed 24-bit BMP files, through
// one loader and saver pair registered together. ReadBmp reads the whole file and checks the
// header, palette and data extents before Init makes the bitmap. It then either hands run-length
// data to DecodeRle or copies raw rows, turning blue-first 24- and 32-bit pixels into red-first
// 24-bit lines. A positive stored height means the file's first row is the image's bottom row.
// When reading fails, the loader frees the image.
constexpr int64 BMP_HEADER_SIZE = 54;

uint32 Le16(const uchar* p) { return uint32(p[0]) | uint32(p[1]) << 8; }
uint32 Le32(const uchar* p) { return Le16(p) | Le16(p + 2) << 16; }

bool KnownInfoSize(uint32 size) { return size == 40 || size == 108 || size == 124; }

// Decodes run-length data of 8 or 4 bits into the bitmap; stops at the input's end and after the last row.
void DecodeRle(const uchar* in, int64 n, int32 bits, int64 w, int64 h, bool bottomUp, BaseBitmap* bmp,
               uchar* row, int64 rowBytes)
{
  // i is the input position, x the pixel within the current row and r the number of rows finished,
  // counted in file order.
  int64 i = 0, x = 0, r = 0;
  // With 4 bits an even x fills the high nibble and an odd x the low one; pixels at or beyond w
  // are dropped.
  auto setPixel = [&](uint32 value) {
    if (x >= w) return;
    if (bits == 8)
      row[x] = uchar(value);
    else
      row[x / 2] = uchar((x & 1) ? (row[x / 2] & 0xF0) | (value & 0x0F) : (row[x / 2] & 0x0F) | (value << 4));
    ++x;
  };
  // The buffer is cleared after each row, so pixels a row never sets stay index 0; rows past h are
  // counted but not written.
  auto flush = [&]() {
    if (r < h) bmp->SetLine(int32(bottomUp ? h - 1 - r : r), row, bits);
    std::memset(row, 0, size_t(rowBytes));
    ++r;
    x = 0;
  };
  // A zero count starts an escape: 0 ends the row, 1 ends the image, 2 is a delta, and any other
  // value is an absolute run of that many pixels.
  while (i + 1 < n && r < h) {
    const uint32 count = in[i], value = in[i + 1];
    i += 2;
    if (count > 0) {
      for (uint32 k = 0; k < count && x < w; ++k)
        setPixel(bits == 8 ? value : (k & 1) ? value & 0x0F : value >> 4);
      continue;
    }
    if (value == 0) {
      flush();
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      if (i + 1 >= n) return;
      const uint32 dx = in[i], dy = in[i + 1];
      i += 2;
      x += dx;
      if (x > w) x = w;
      // A delta with dy writes the current row and passes over dy - 1 more rows without writing
      // them; dy = 3 at row 5 writes row 5 and goes on at row 8 at the same x.
      if (dy > 0) {
        const int64 keep = x;
        flush();
        r += dy - 1;
        x = keep;
      }
    } else {
      // Absolute runs are padded to an even byte count: five 4-bit pixels take 3 bytes, so 4 are
      // skipped.
      const int64 bytes = bits == 8 ? value : (value + 1) / 2;
      for (uint32 k = 0; k < value && i + (bits == 8 ? k : k / 2) < n; ++k)
        setPixel(bits == 8 ? in[i + k] : (k & 1) ? in[i + k / 2] & 0x0F : in[i + k / 2] >> 4);
      i += (bytes + 1) & ~int64(1);
    }
  }
}

int32 ReadBmp(const Filename& name, BaseBitmap* bmp)
{
  std::unique_ptr<uchar[]> whole;
  int64 length = 0;
  if (const int32 read = ReadWholeImageFile(name, GE_INTEL, &whole, &length); read != IMAGE_RESULT_OK)
    return read;
  const uchar* f = whole.get();
  // 54 bytes cover the file header and the info fields read below.
  if (length < BMP_HEADER_SIZE || f[0] != 'B' || f[1] != 'M' || !KnownInfoSize(Le32(f + 14)))
    return IMAGE_RESULT_UNSUPPORTED;
  const int64 infoSize = Le32(f + 14);
  const int32 storedW = int32(Le32(f + 18));
  const int32 storedH = int32(Le32(f + 22));
  // A negative height marks a top-down file; both sizes are used as magnitudes.
  const int64 w = storedW < 0 ? -int64(storedW) : storedW;
  const int64 h = storedH < 0 ? -int64(storedH) : storedH;
  const int32 bits = int32(Le16(f + 28));
  const uint32 compression = Le32(f + 30);
  const int64 dataOffset = Le32(f + 10);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return IMAGE_RESULT_UNSUPPORTED;
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return IMAGE_RESULT_CORRUPT;
  int64 paletteAt = 14 + infoSize;
  // With the 40-byte header the three masks follow it, at 54 to 65, so the palette starts 12 bytes
  // later.
  if (compression == 3) {
    // Only the standard masks: 5-5-5 words and 8-8-8 pixels read as the uncompressed forms.
    if (!(length >= 66)) return IMAGE_RESULT_DISK;
    const uint32 r = Le32(f + 54), g = Le32(f + 58), b = Le32(f + 62);
    const bool standard = (bits == 16 && r == 0x7C00 && g == 0x03E0 && b == 0x001F) ||
                          (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF);
    if (!standard) return IMAGE_RESULT_UNSUPPORTED;
    if (infoSize == 40) paletteAt += 12;
  } else if (compression > 2 || (compression == 1 && bits != 8) || (compression == 2 && bits != 4)) {
    return IMAGE_RESULT_UNSUPPORTED;
  }
  int64 colours = Le32(f + 46);
  // A count of 0 means a full palette below 16 bits (16 entries for 4 bits) and none above; at
  // most 256 entries are read.
  if (colours == 0) colours = bits < 16 ? int64(1) << bits : 0;
  const int64 entries = colours < 256 ? colours : 256;
  if (paletteAt + 4 * entries > length) return IMAGE_RESULT_DISK;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16 bytes.
  const int64 rowBytes = (bits * w + 31) / 32 * 4;
  // Without a data offset the pixels follow the whole stated palette, not only the entries read.
  const int64 start = dataOffset != 0 ? dataOffset : paletteAt + 4 * colours;
  const bool rle = compression == 1 || compression == 2;
  // Raw rows that the file cannot hold are found before the bitmap is made.
  if (start > length || (!rle && start + rowBytes * h > length)) return IMAGE_RESULT_DISK;

  if (bmp->Init(int32(w), int32(h), bits, DRAWPORT_KIND_PLAIN) <= 0) return IMAGE_RESULT_MEMORY;
  for (int64 i = 0; i < entries; ++i) {
    const uchar* e = f + paletteAt + 4 * i;
    bmp->SetPaletteEntry(int32(i), e[2], e[1], e[0]);
  }
  // The buffer holds either a padded packed row or one converted 24-bit row, whichever is larger.
  auto row = TryAllocArray<uchar>(rowBytes > w * 3 ? rowBytes : w * 3);
  if (!row) return IMAGE_RESULT_MEMORY;
  const bool bottomUp = storedH > 0;
  if (rle) {
    // The stored image size bounds the run-length data; 0 or a size beyond the file uses the rest
    // of the file.
    int64 n = Le32(f + 34);
    if (n == 0 || n > length - start) n = length - start;
    DecodeRle(f + start, n, bits, w, h, bottomUp, bmp, row.get(), rowBytes);
    return IMAGE_RESULT_OK;
  }
  for (int64 r = 0; r < h; ++r) {
    const uchar* src = f + start + r * rowBytes;
    uchar* dst = row.get();
    const int32 y = int32(bottomUp ? h - 1 - r : r);
    if (bits == 24 || bits == 32) {
      const int64 step = bits / 8;
      for (int64 x = 0; x < w; ++x) {
        dst[3 * x] = src[step * x + 2];
        dst[3 * x + 1] = src[step * x + 1];
        dst[3 * x + 2] = src[step * x];
      }
      bmp->SetLine(y, dst, 24);
    } else {
      bmp->SetLine(y, src, bits);
    }
  }
  return IMAGE_RESULT_OK;
}

int32 WriteBmp(const Filename& name, BaseBitmap* bmp, int32 dpi)
{
  const int32 w = bmp->GetWidth();
  const int32 h = bmp->GetHeight();
  if (w <= 0 || h <= 0) return IMAGE_RESULT_UNSUPPORTED;
  if (dpi <= 0) dpi = 72;
  // Rows are padded to 4 bytes: 5 pixels take 15 bytes, stored in 16.
  const int64 rowBytes = (int64(w) * 3 + 3) & ~int64(3);
  const int64 image = rowBytes * h;
  // The file size field has 32 bits.
  if (BMP_HEADER_SIZE + image > 0x7FFFFFFF) return IMAGE_RESULT_UNSUPPORTED;
  auto row = TryAllocArray<uchar>(rowBytes);
  if (!row) return IMAGE_RESULT_MEMORY;
  BaseFile file;
  if (!file.Open(name, GE_WRITE, FILE_NODIALOG, GE_INTEL, GeFourCC("BMPp"), GeFourCC("HLV1")))
    return IMAGE_RESULT_DISK;
  // Dots per inch to pixels per metre: 72 dpi gives 850176 / 300 = 2833.
  const int32 perMetre = int32(int64(dpi) * 11808 / 300);
  file.WriteUWord(0x4D42);
  file.WriteULong(uint32(BMP_HEADER_SIZE + image));
  file.WriteULong(0);
  file.WriteULong(uint32(BMP_HEADER_SIZE));
  file.WriteULong(40);
  file.WriteLong(w);
  file.WriteLong(h);
  file.WriteUWord(1);
  file.WriteUWord(24);
  file.WriteULong(0);
  file.WriteULong(uint32(image));
  file.WriteLong(perMetre);
  file.WriteLong(perMetre);
  file.WriteULong(0);
  file.WriteULong(0);
  // The height is written positive, so rows go bottom row first.
  for (int32 y = h - 1; y >= 0; --y) {
    bmp->GetLine(y, row.get());
    // GetLine gives red first; BMP stores blue first.
    for (int64 x = 0; x < w; ++x) {
      const uchar red = row[3 * x];
      row[3 * x] = row[3 * x + 2];
      row[3 * x + 2] = red;
    }
    file.WriteBytes(row.get(), int32(rowBytes)); // the padding bytes stay zero
  }
  return file.Close() ? IMAGE_RESULT_OK : IMAGE_RESULT_DISK;
}

class BmpLoader : public BitmapLoader
{
public:
  bool Identify(const Filename&, const uchar* head, int32 length) override
  {
    // 18 bytes reach the info size field at offset 14.
    return head && length >= 18 && head[0] == 'B' && head[1] == 'M' && KnownInfoSize(Le32(head + 14));
  }
  int32 Load(const Filename& name, BaseBitmap* bitmap, int32) override
  {
    if (!bitmap) return IMAGE_RESULT_UNSUPPORTED;
    const int32 result = ReadBmp(name, bitmap);
    if (result != IMAGE_RESULT_OK) bitmap->FreeImage();
    return result;
  }
  int32 GetSaverId() override { return FILTER_BMP; }
};

class BmpSaver : public BitmapSaver
{
public:
  BmpSaver() : BitmapSaver("bmp", "BMP") {}
  int32 Save(const Filename& name, BaseBitmap* bitmap, BaseContainer* settings, int32) override
  {
    return WriteBmp(name, bitmap, settings ? settings->GetInt(BITMAPSETTING_DPI, 72) : 72);
  }
};

BmpLoader g_loader;
BmpSaver g_saver;

} // namespace

bool RegisterBmpFormat() { return RegisterImageFormat(&g_loader, &g_saver, FILTER_BMP); }
