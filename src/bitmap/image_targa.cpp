// TARGA images: the reader takes colour-mapped, true-colour and grey files of 8 to 32 bits per pixel,
// uncompressed or run-length encoded, stored in any row and column order; the writer writes uncompressed
// bottom-up 24-bit files, or 32-bit ones with the primary alpha channel, with the version 2 footer.
#include <cstring>
#include <memory>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_file_data.h"
#include "bitmap/image_filter.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_filename.h"

namespace {

// The fixed header comes before the image-ID field. The ID's own length is the header's first
// byte, which is why the colour map starts at TGA_HEADER_SIZE + f[0].
constexpr int64 TGA_HEADER_SIZE = 18;
constexpr uchar TGA_TOP_FIRST = 0x20;
constexpr uchar TGA_RIGHT_FIRST = 0x10;
constexpr uchar TGA_ALPHA_BITS = 0x08;
constexpr char TGA_SIGNATURE[] = "TRUEVISION-XFILE.";

// Types 1, 2 and 3 are colour-mapped, true-colour and grey; 9, 10 and 11 are their run-length
// forms. The reader treats every type of 9 or more as compressed.
bool KnownType(uint32 type)
{
  return type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
}

// Run-length packets into out until count pixels of b bytes are complete: 1, -4 when the input ends
// first, -5 when a packet would pass the image's end.
int32 DecodeTgaRle(const uchar* in, int64 n, int64 b, uchar* out, int64 count)
{
  int64 i = 0, done = 0;
  while (done < count) {
    if (i >= n) return IMAGE_RESULT_DISK;
    // A header byte with the top bit set is a repeat packet: one pixel of b bytes is written (h &
    // 0x7F) + 1 times. Otherwise that many pixels follow literally. With b = 3, 0x83 writes four
    // copies of the next three bytes, and 0x02 copies nine bytes as three pixels.
    const uint32 h = in[i++];
    const int64 pixels = (h & 0x7F) + 1;
    // The pixel count is checked before any copy, so a packet reaching past count pixels ends
    // decoding and never writes past out.
    if (done + pixels > count) return IMAGE_RESULT_CORRUPT;
    const int64 bytes = h & 0x80 ? b : pixels * b;
    if (bytes > n - i) return IMAGE_RESULT_DISK;
    if (h & 0x80) {
      for (int64 k = 0; k < pixels; ++k) std::memcpy(out + (done + k) * b, in + i, size_t(b));
    } else {
      std::memcpy(out + done * b, in + i, size_t(bytes));
    }
    i += bytes;
    done += pixels;
  }
  return IMAGE_RESULT_OK;
}

void SetColourMap(BaseBitmap* bmp, const uchar* map, int64 first, int64 length, int64 entryBytes)
{
  // Entries whose index would reach 256 are dropped. Entries of 3 or more bytes are stored blue
  // first. A 2-byte entry holds three 5-bit fields, each widened by a shift of three, so 31
  // becomes 248.
  for (int64 k = 0; k < length && first + k < 256; ++k) {
    const uchar* e = map + k * entryBytes;
    if (entryBytes >= 3) {
      bmp->SetPaletteEntry(int32(first + k), e[2], e[1], e[0]);
    } else if (entryBytes == 2) {
      const uint32 v = ImageLe16(e);
      bmp->SetPaletteEntry(int32(first + k), int32((v >> 10) & 31) << 3, int32((v >> 5) & 31) << 3,
                           int32(v & 31) << 3);
    }
  }
}

int32 ReadTga(const Filename& name, BaseBitmap* bmp)
{
  std::unique_ptr<uchar[]> whole;
  int64 length = 0;
  if (const int32 read = ReadWholeImageFile(name, GE_INTEL, &whole, &length); read != IMAGE_RESULT_OK)
    return read;
  const uchar* f = whole.get();
  if (length < TGA_HEADER_SIZE) return IMAGE_RESULT_DISK;
  const uint32 mapType = f[1], type = f[2], bits = f[16];
  const uchar descriptor = f[17];
  if (mapType > 1 || !KnownType(type) || bits < 8 || bits > 32) return IMAGE_RESULT_UNSUPPORTED;
  const bool mapped = type == 1 || type == 9;
  if (mapped && bits != 8) return IMAGE_RESULT_UNSUPPORTED;
  const bool grey = type == 3 || type == 11;
  const bool rle = type >= 9;
  // Entry and pixel sizes round bits up to whole bytes: 15 or 16 bits give 2, 24 give 3, 32 give
  // 4.
  const int64 first = ImageLe16(f + 3), mapLength = ImageLe16(f + 5), mapEntryBytes = (f[7] + 7) / 8;
  const int64 w = ImageLe16(f + 12), h = ImageLe16(f + 14);
  const int64 b = (bits + 7) / 8;
  if (w == 0 || h == 0) return IMAGE_RESULT_CORRUPT;

  // Everything the header promises is checked against the file before the bitmap is made.
  const int64 mapAt = TGA_HEADER_SIZE + f[0];
  const int64 mapBytes = mapType ? mapLength * mapEntryBytes : 0;
  const int64 pixelsAt = mapAt + mapBytes;
  const int64 imageBytes = w * h * b;
  if (pixelsAt > length || (!rle && imageBytes > length - pixelsAt)) return IMAGE_RESULT_DISK;
  // A packet covers at most 128 pixels: runs that could not fill the image are short before they start.
  if (rle && (w * h + 127) / 128 * (1 + b) > length - pixelsAt) return IMAGE_RESULT_DISK;

  // The bitmap takes the file's depth, so 8-bit files get a palette bitmap and 32-bit files get an
  // alpha channel added below.
  if (bmp->Init(int32(w), int32(h), int32(b * 8), DRAWPORT_KIND_PLAIN) <= 0) return IMAGE_RESULT_MEMORY;
  const int32 alpha = b == 4 ? bmp->AddChannel(1) : 0;
  if (b == 4 && alpha <= 0) return IMAGE_RESULT_MEMORY;
  if (grey && b == 1) {
    for (int32 i = 0; i < 256; ++i) bmp->SetPaletteEntry(i, i, i, i);
  } else if (mapType) {
    SetColourMap(bmp, f + mapAt, first, mapLength, mapEntryBytes);
  }

  std::unique_ptr<uchar[]> decoded;
  const uchar* pixels = f + pixelsAt;
  if (rle) {
    decoded = TryAllocArray<uchar>(imageBytes);
    if (!decoded) return IMAGE_RESULT_MEMORY;
    const int32 r = DecodeTgaRle(f + pixelsAt, length - pixelsAt, b, decoded.get(), w * h);
    if (r != IMAGE_RESULT_OK) return r;
    pixels = decoded.get();
  }
  // Rows below 24 bits go to the image whole, padding included.
  const int64 rowBytes = w * 3 > bmp->GetBytesPerLine() ? w * 3 : bmp->GetBytesPerLine();
  auto row = TryAllocArray<uchar>(rowBytes);
  auto alphaRow = TryAllocArray<uchar>(w);
  if (!row || !alphaRow) return IMAGE_RESULT_MEMORY;
  const bool topFirst = descriptor & TGA_TOP_FIRST;
  const bool rightFirst = descriptor & TGA_RIGHT_FIRST;
  // File row r lands at y = r when the descriptor says top first, and otherwise at h - 1 - r. With
  // 4 rows stored bottom-up, file row 0 goes to y = 3. Bit 0x10 mirrors each row in the same way.
  for (int64 r = 0; r < h; ++r) {
    const uchar* src = pixels + r * w * b;
    const int32 y = int32(topFirst ? r : h - 1 - r);
    for (int64 x = 0; x < w; ++x) {
      const uchar* p = src + (rightFirst ? w - 1 - x : x) * b;
      // TGA stores blue, green, red, so the bytes are swapped into red, green, blue. The fourth
      // byte of a 32-bit pixel goes to the alpha row.
      if (b >= 3) {
        row[3 * x] = p[2];
        row[3 * x + 1] = p[1];
        row[3 * x + 2] = p[0];
        if (b == 4) alphaRow[x] = p[3];
      } else {
        std::memcpy(&row[b * x], p, size_t(b)); // 16-bit words are little-endian, as the image's own
      }
    }
    bmp->SetLine(y, row.get(), b >= 3 ? 24 : int32(b * 8));
    if (alpha > 0) bmp->SetChannelLine(y, alphaRow.get(), alpha);
  }
  return IMAGE_RESULT_OK;
}

int32 WriteTga(const Filename& name, BaseBitmap* bmp, int32 flags)
{
  const int32 w = bmp->GetWidth();
  const int32 h = bmp->GetHeight();
  // Width and height must fit the header's 16-bit fields.
  if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return IMAGE_RESULT_UNSUPPORTED;
  const int32 primary = bmp->GetPrimaryChannel();
  const bool alpha = primary > 0 && (flags & SAVEBIT_ALPHA) != 0;
  const int64 b = alpha ? 4 : 3;
  auto rgb = TryAllocArray<uchar>(int64(w) * 3);
  auto alphaRow = TryAllocArray<uchar>(w);
  auto out = TryAllocArray<uchar>(w * b);
  if (!rgb || !alphaRow || !out) return IMAGE_RESULT_MEMORY;

  BaseFile file;
  if (!file.Open(name, GE_WRITE, FILE_NODIALOG, GE_INTEL, GeFourCC("TPIC"), GeFourCC("HLV1")))
    return IMAGE_RESULT_DISK;
  // No identification, no colour map, uncompressed true colour (the map entry size stays 24).
  const uchar start[8] = {0, 0, 2, 0, 0, 0, 0, 24};
  file.WriteBytes(start, 8);
  // The X and Y origins are zero, followed by the width and height.
  file.WriteUWord(0);
  file.WriteUWord(0);
  file.WriteUWord(uint16(w));
  file.WriteUWord(uint16(h));
  file.WriteUChar(uchar(b * 8));
  // The descriptor declares 8 alpha bits when alpha is written and never sets the top-first bit.
  // For that reason the rows below run from y = h - 1 down to 0.
  file.WriteUChar(alpha ? TGA_ALPHA_BITS : 0);
  for (int32 y = h - 1; y >= 0; --y) {
    bmp->GetLine(y, rgb.get());
    if (alpha) bmp->GetChannelLine(y, alphaRow.get(), primary);
    for (int64 x = 0; x < w; ++x) {
      uchar* p = &out[x * b];
      // Each pixel is written blue, green, red, with alpha fourth when present.
      p[0] = rgb[3 * x + 2];
      p[1] = rgb[3 * x + 1];
      p[2] = rgb[3 * x];
      if (alpha) p[3] = alphaRow[x];
    }
    file.WriteBytes(out.get(), int32(w * b));
  }
  // Zero extension-area and developer-area offsets, then the signature, make up the version 2
  // footer.
  file.WriteULong(0);
  file.WriteULong(0);
  file.WriteBytes(TGA_SIGNATURE, int32(sizeof TGA_SIGNATURE)); // with its zero byte
  return file.Close() ? IMAGE_RESULT_OK : IMAGE_RESULT_DISK;
}

class TgaLoader : public BitmapLoader
{
public:
  // Runs the same map-type, image-type and depth checks as ReadTga, on the first bytes alone.
  bool Identify(const Filename&, const uchar* head, int32 length) override
  {
    return head && length >= TGA_HEADER_SIZE && head[1] <= 1 && KnownType(head[2]) && head[16] >= 8 &&
           head[16] <= 32;
  }
  int32 Load(const Filename& name, BaseBitmap* bitmap, int32) override
  {
    if (!bitmap) return IMAGE_RESULT_UNSUPPORTED;
    const int32 result = ReadTga(name, bitmap);
    // A failed read frees the image, so a partly filled bitmap is not left behind.
    if (result != IMAGE_RESULT_OK) bitmap->FreeImage();
    return result;
  }
  int32 GetSaverId() override { return FILTER_TGA; }
};

class TgaSaver : public BitmapSaver
{
public:
  TgaSaver() : BitmapSaver("tga", "TARGA", true) {}
  int32 Save(const Filename& name, BaseBitmap* bitmap, BaseContainer*, int32 flags) override
  {
    return WriteTga(name, bitmap, flags);
  }
};

TgaLoader g_loader;
TgaSaver g_saver;

} // namespace

// Registers the loader and saver objects above under FILTER_TGA.
bool RegisterTargaFormat() { return RegisterImageFormat(&g_loader, &g_saver, FILTER_TGA); }
