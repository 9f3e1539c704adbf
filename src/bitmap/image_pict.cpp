// PICT images (version 2 pictures of one pixel map): the reader takes the first PackBitsRect of 4 or 8
// bits or DirectBitsRect of 16 or 32 bits; the writer writes one 32-bit DirectBitsRect of component-wise
// PackBits rows, with the alpha plane when asked, and hands pictures too large for it to the TIFF saver.
#include <cstring>
#include <memory>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_file_data.h"
#include "bitmap/image_filter.h"
#include "foundation/base_container.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_filename.h"

namespace {

// The picture opens with this many bytes that ReadPict never looks at and WritePict fills with
// zeros; the size word comes right after them, and WritePict patches it at the end.
constexpr int64 PICT_HEADER_SIZE = 512;
// The offset of the first opcode after the fixed header opcode: 512 zero bytes, then the size word
// and the frame (10 bytes), the two version words (4), and the 0x0C00 opcode with its 24 bytes of
// data, which adds up to 552.
constexpr int64 PICT_OPCODES_AT = 552;
// The largest width or height WritePict writes itself; a larger bitmap goes to the TIFF saver.
constexpr int32 PICT_MAX_SIDE = 4095;
constexpr uint32 OP_PACKBITSRECT = 0x0098;
constexpr uint32 OP_DIRECTBITSRECT = 0x009A;

// Big-endian reads that stop at the file's end.
struct PictReader
{
  const uchar* bytes;
  int64 length;
  int64 at;
  bool ok = true;

  // Written as length - at, so a huge n cannot overflow a sum. A negative n is refused as well,
  // such as a region size below 2 that has become -1.
  bool Has(int64 n) const { return n >= 0 && n <= length - at; }
  // On a short file it clears ok and returns 0. ok never turns true again, so a caller can make a
  // run of reads and check ok once at the end.
  uint32 U16()
  {
    if (!Has(2)) return ok = false, 0;
    const uint32 v = ImageBe16(bytes + at);
    at += 2;
    return v;
  }
  // The word is read as signed, so 0xFFFE gives -2.
  int32 S16() { return int16(U16()); }
  // An overrun clears ok and moves the cursor to the end, so every later read fails too instead of
  // reaching past the buffer.
  void Skip(int64 n)
  {
    if (!Has(n))
      ok = false, at = length;
    else
      at += n;
  }
};

// PackBits of bytes (unit 1) or 16-bit words (unit 2) into out; false when the input ends before out is
// full. Repeats and literals are cut at the row's end.
bool UnpackRow(const uchar* in, int64 n, int64 unit, uchar* out, int64 outBytes)
{
  int64 i = 0, o = 0;
  while (o < outBytes) {
    if (i >= n) return false;
    const int32 c = int8(in[i++]);
    // A negative count repeats one unit 1 - c times; a count of 0 or more copies c + 1 literal
    // units. With unit 2, c = -3 writes one word four times (8 bytes), and c = 2 copies three
    // words (6 bytes). -128 counts as a repeat of 129 and is not skipped.
    const int64 units = c < 0 ? 1 - int64(c) : int64(c) + 1;
    const int64 inBytes = c < 0 ? unit : units * unit;
    // The whole packet must lie in the input before anything is copied, so a cut-off packet fails
    // instead of reading past n.
    if (inBytes > n - i) return false;
    // Output stops at outBytes even in the middle of a packet, so a packet that runs past the
    // row's end is cut instead of overflowing out.
    for (int64 k = 0; k < units && o < outBytes; ++k) {
      const uchar* src = c < 0 ? in + i : in + i + k * unit;
      for (int64 u = 0; u < unit && o < outBytes; ++u) out[o++] = src[u];
    }
    i += inBytes;
  }
  return true;
}

// The pixel-map fields as ReadPict takes them from the file, with rowBytes already stripped of its
// two flag bits.
struct PixMap
{
  int64 rowBytes = 0;
  int32 top = 0, left = 0, bottom = 0, right = 0;
  uint32 packType = 0;
  uint32 pixelType = 0, pixelSize = 0, cmpCount = 0, cmpSize = 0;
};

// Checks the pixel map, skips the colour table and the rectangles, makes the bitmap, then decodes
// h rows into it. in must stand just past the pixel map, with top < bottom and left < right. A
// failure can leave a partly filled bitmap, which Load frees.
int32 ReadPixels(PictReader& in, uint32 op, const PixMap& pm, BaseBitmap* bmp)
{
  const int64 w = int64(pm.right) - pm.left, h = int64(pm.bottom) - pm.top;
  const bool direct = op == OP_DIRECTBITSRECT;
  int64 comps = pm.cmpCount;
  int32 depth = int32(pm.pixelSize);
  if (!direct) {
    if (pm.packType != 0 || (pm.pixelSize != 4 && pm.pixelSize != 8)) return IMAGE_RESULT_UNSUPPORTED;
  } else {
    const bool wide = pm.pixelSize == 32;
    // The direct forms accepted: 16 bits with 5-bit components or 32 bits with 8-bit ones, each
    // with 3 or 4 components. Pack types 0 and 1 suit both sizes; 2 and 4 suit only 32 bits, and 3
    // only 16 bits.
    if (pm.pixelType != 16 || (pm.pixelSize != 16 && !wide) || (pm.cmpCount != 3 && pm.cmpCount != 4) ||
        pm.cmpSize != (wide ? 8u : 5u) || pm.packType > 4 || (pm.packType == 2 && !wide) ||
        (pm.packType == 3 && wide) || (pm.packType == 4 && !wide))
      return IMAGE_RESULT_UNSUPPORTED;
    // Pack type 2 leaves out the pad byte, so its rows hold three components whatever cmpCount
    // says.
    if (pm.packType == 2) comps = 3;
    // 32-bit pixels become a 24-bit image, with any fourth component put in an alpha channel;
    // 16-bit pixels stay at 16 bits.
    depth = wide ? 24 : 16;
  }
  // A colour table comes before the rows of a PackBitsRect; the rectangles and the mode follow both.
  int64 tableAt = in.at, tableEntries = 0;
  if (!direct) {
    in.Skip(6);
    // The stored size is one less than the number of entries, and each entry is four words: value,
    // red, green and blue. Only the table's position is kept here; the entries are read once the
    // bitmap exists.
    tableEntries = int64(in.U16()) + 1;
    tableAt = in.at;
    in.Skip(tableEntries * 8);
  }
  in.Skip(18);
  // Any of the skips above may have run off the end of the file.
  if (!in.ok) return IMAGE_RESULT_DISK;
  // The row's bytes: 32-bit rows are planar when packed, chunky pixels (pad or alpha first) when raw.
  const bool raw = pm.packType == 1 || pm.packType == 2 || pm.rowBytes < 8;
  // For 24-bit output a raw pixel takes 3 bytes with pack type 2 and 4 bytes otherwise; a packed
  // row is one plane of w bytes per component. Examples: w = 100, packed with 4 components gives
  // need = 400; w = 101 at 4 bits gives (404 + 7) / 8 = 51.
  const int64 pixelBytes = depth == 24 ? (raw ? (pm.packType == 2 ? 3 : 4) : comps) : 0;
  const int64 need = depth == 24 ? w * pixelBytes : (w * pm.pixelSize + 7) / 8;
  // A row wider than 250 bytes puts its packed size in a word; a narrower row uses one byte.
  // WritePict uses the same cut.
  const bool wideCounts = pm.rowBytes > 250;
  // Rows the rest of the file cannot hold are short before the bitmap is made: a packed row holds its
  // count and at least one packet byte per 128 bytes of row.
  const int64 leastRow = raw ? pm.rowBytes : (wideCounts ? 2 : 1) + (need + 127) / 128;
  if (leastRow * h > in.length - in.at) return IMAGE_RESULT_DISK;

  // Init failing is any result of 0 or less.
  if (bmp->Init(int32(w), int32(h), depth, DRAWPORT_KIND_PLAIN) <= 0) return IMAGE_RESULT_MEMORY;
  for (int64 e = 0; e < tableEntries; ++e) {
    const uchar* p = in.bytes + tableAt + 8 * e;
    const uint32 value = ImageBe16(p);
    // Only values below 256 are set in the palette; each colour keeps the high byte of its 16-bit
    // component.
    if (value < 256)
      bmp->SetPaletteEntry(int32(value), int32(ImageBe16(p + 2) >> 8), int32(ImageBe16(p + 4) >> 8),
                           int32(ImageBe16(p + 6) >> 8));
  }
  // Only 32-bit direct rows with four components carry alpha; pack type 2 has already cut comps to
  // 3.
  const int32 alpha = direct && depth == 24 && comps == 4 ? bmp->AddChannel(1) : 0;
  if (direct && depth == 24 && comps == 4 && alpha <= 0) return IMAGE_RESULT_MEMORY;

  // Rows below 24 bits go to the image whole, padding included.
  const int64 rowSize = need > bmp->GetBytesPerLine() ? need : bmp->GetBytesPerLine();
  auto unpacked = TryAllocArray<uchar>(rowSize);
  auto colour = TryAllocArray<uchar>(w * 3);
  auto alphaRow = TryAllocArray<uchar>(w);
  if (!unpacked || !colour || !alphaRow) return IMAGE_RESULT_MEMORY;
  for (int64 y = 0; y < h; ++y) {
    const uchar* row = nullptr;
    if (raw) {
      // A raw row shorter than the pixels it must hold cannot be read.
      if (pm.rowBytes < need) return IMAGE_RESULT_CORRUPT;
      if (!in.Has(pm.rowBytes)) return IMAGE_RESULT_DISK;
      row = in.bytes + in.at;
      in.at += pm.rowBytes;
      // A raw 24-bit row is read in place from the file buffer. Rows of fewer bits are copied so
      // that the byte swap and the padded SetLine work on a buffer of rowSize bytes.
      if (depth != 24) {
        std::memcpy(unpacked.get(), row, size_t(need));
        row = unpacked.get();
      }
    } else {
      // A missing count byte clears ok, just as U16 does for a missing word.
      const int64 count = wideCounts ? in.U16() : (in.Has(1) ? in.bytes[in.at++] : (in.ok = false, 0));
      if (!in.ok || !in.Has(count)) return IMAGE_RESULT_DISK;
      // Zeroing first keeps the padding past need at 0 when the whole line goes to SetLine.
      std::memset(unpacked.get(), 0, size_t(rowSize));
      // 16-bit pixels are packed word by word (unit 2); all others are packed byte by byte.
      if (!UnpackRow(in.bytes + in.at, count, depth == 16 ? 2 : 1, unpacked.get(), need))
        return IMAGE_RESULT_CORRUPT;
      in.at += count;
      row = unpacked.get();
    }
    if (depth == 16) {
      // Big-endian words to the image's own little-endian ones.
      for (int64 x = 0; x < w; ++x) {
        const uchar high = row[2 * x];
        unpacked[2 * x] = row[2 * x + 1];
        unpacked[2 * x + 1] = high;
      }
      row = unpacked.get();
    }
    // Rows of 4, 8 or 16 bits go straight to the image.
    if (depth != 24) {
      bmp->SetLine(int32(y), row, depth);
      continue;
    }
    for (int64 x = 0; x < w; ++x) {
      if (raw) {
        // A 4-byte raw pixel has its leading byte skipped and used as alpha: bytes 80 10 20 30
        // give the colour 10 20 30 and alpha 0x80. A 3-byte pixel has no such byte, so its alpha
        // is opaque.
        const uchar* p = row + x * pixelBytes;
        const int64 skip = pixelBytes - 3;
        std::memcpy(&colour[3 * x], p + skip, 3);
        if (alpha > 0) alphaRow[x] = skip ? p[0] : 255;
      } else {
        // A packed row is a set of whole planes of w bytes. With 4 components the alpha plane
        // comes first and red, green and blue start at w, 2w and 3w; with 3 components red starts
        // at 0.
        const int64 plane = comps - 3;
        for (int64 c = 0; c < 3; ++c) colour[3 * x + c] = row[(plane + c) * w + x];
        if (alpha > 0) alphaRow[x] = row[x];
      }
    }
    bmp->SetLine(int32(y), colour.get(), 24);
    if (alpha > 0) bmp->SetChannelLine(int32(y), alphaRow.get(), alpha);
  }
  return IMAGE_RESULT_OK;
}

// Reads the whole file, checks for a version 2 picture and its header opcode, walks the opcodes up
// to the first pixel opcode, reads the pixel map and hands the rest to ReadPixels.
int32 ReadPict(const Filename& name, BaseBitmap* bmp)
{
  std::unique_ptr<uchar[]> whole;
  int64 length = 0;
  if (const int32 read = ReadWholeImageFile(name, GE_MOTOROLA, &whole, &length); read != IMAGE_RESULT_OK)
    return read;
  const uchar* f = whole.get();
  // Anything but a version 2 picture is not ours, also a file too short to say.
  if (length < PICT_OPCODES_AT || ImageBe16(f + 522) != 0x0011 || ImageBe16(f + 524) != 0x02FF)
    return IMAGE_RESULT_UNSUPPORTED;
  // The word after 0x0C00 must be -2, as WritePict writes it, or -1 followed by another -1.
  const int32 w1 = int16(ImageBe16(f + 528)), w2 = int16(ImageBe16(f + 530));
  if (!(w1 == -2 || (w1 == -1 && w2 == -1))) return IMAGE_RESULT_UNSUPPORTED;

  PictReader in{f, length, PICT_OPCODES_AT};
  uint32 op = 0;
  // Only four kinds of opcode may come before the pixels; any other opcode makes the picture
  // unsupported.
  for (;;) {
    op = in.U16();
    if (!in.ok) return IMAGE_RESULT_DISK;
    if (op == OP_PACKBITSRECT || op == OP_DIRECTBITSRECT) break;
    // These two opcodes carry no data.
    if (op == 0x0000 || op == 0x001E) continue;
    if (op == 0x0001) {
      // A region's size word counts itself, so 2 fewer bytes are left to skip.
      in.Skip(int64(in.U16()) - 2);
    } else if (op == 0x00A1) {
      // A long comment holds a kind word, then a length, then that many bytes.
      in.U16();
      in.Skip(in.U16());
    } else {
      return IMAGE_RESULT_UNSUPPORTED;
    }
    if (!in.ok) return IMAGE_RESULT_DISK;
  }
  // A DirectBitsRect has a 4-byte base address in front of its row size.
  if (op == OP_DIRECTBITSRECT) in.Skip(4);
  PixMap pm;
  const uint32 rowBytes = in.U16();
  // Without the pixel-map bit a PackBitsRect holds a 1-bit bitmap, which has none of the fields below.
  if (op == OP_PACKBITSRECT && !(rowBytes & 0x8000))
    return in.ok ? IMAGE_RESULT_UNSUPPORTED : IMAGE_RESULT_DISK;
  // The top two bits are flags; masking with 0x3FFF leaves the byte count.
  pm.rowBytes = rowBytes & 0x3FFF;
  pm.top = in.S16();
  pm.left = in.S16();
  pm.bottom = in.S16();
  pm.right = in.S16();
  in.Skip(2); // pixel-map version
  pm.packType = in.U16();
  in.Skip(12); // packed size, resolutions
  pm.pixelType = in.U16();
  pm.pixelSize = in.U16();
  pm.cmpCount = in.U16();
  pm.cmpSize = in.U16();
  in.Skip(12);
  if (!in.ok) return IMAGE_RESULT_DISK;
  // Empty or inverted bounds are corrupt; past this check w and h are at least 1.
  if (pm.top >= pm.bottom || pm.left >= pm.right) return IMAGE_RESULT_CORRUPT;
  return ReadPixels(in, op, pm, bmp);
}

// Writes the zero header, a placeholder size word and the frame, the version and header opcodes, a
// clip region, one DirectBitsRect for the whole bitmap and the end opcode, then patches the size
// word.
int32 WritePict(const Filename& name, BaseBitmap* bmp, int32 flags, int32 dpi)
{
  const int32 w = bmp->GetWidth();
  const int32 h = bmp->GetHeight();
  if (w > PICT_MAX_SIDE || h > PICT_MAX_SIDE) return SaveImageFile(name, bmp, FILTER_TIF, nullptr, flags);
  // A width below 2 is refused.
  if (w < 2 || h < 1) return IMAGE_RESULT_UNSUPPORTED;
  if (dpi <= 0) dpi = 72;
  const int32 primary = bmp->GetPrimaryChannel();
  const bool alpha = primary > 0 && (flags & SAVEBIT_ALPHA) != 0;
  const int64 c = alpha ? 4 : 3;
  auto rgb = TryAllocArray<uchar>(int64(w) * 3);
  auto planes = TryAllocArray<uchar>(int64(w) * 4);
  auto packed = TryAllocArray<uchar>(PackBitsBound(int64(w) * 4));
  if (!rgb || !planes || !packed) return IMAGE_RESULT_MEMORY;

  BaseFile file;
  if (!file.Open(name, GE_WRITE, FILE_NODIALOG, GE_MOTOROLA, GeFourCC("PICT"), GeFourCC("HLV1")))
    return IMAGE_RESULT_DISK;
  auto words = [&file](std::initializer_list<int32> values) {
    for (int32 v : values) file.WriteUWord(uint16(v));
  };
  const uchar zeros[PICT_HEADER_SIZE] = {};
  file.WriteBytes(zeros, int32(PICT_HEADER_SIZE));
  // The frame is in 72-dpi units: w = 720 at 144 dpi gives 360. It is held at 1 or more.
  const int32 frameH = int32(int64(h) * 72 / dpi), frameW = int32(int64(w) * 72 / dpi);
  words({0, 0, 0, frameH > 1 ? frameH : 1, frameW > 1 ? frameW : 1});
  words({0x0011, 0x02FF});
  // The header opcode gives both resolutions as fixed-point numbers (dpi with a zero fraction),
  // then the source rectangle 0, 0, h, w.
  words({0x0C00, -2, 0, dpi, 0, dpi, 0, 0, 0, h, w, 0, 0});
  // A clip region of 10 bytes, which is only its bounding rectangle.
  words({0x0001, 10, 0, 0, h, w});
  words({0x009A});
  // ReadPict skips these 4 base-address bytes.
  file.WriteULong(255);
  // The row size w * 4 with the pixel-map flag bit set, then the bounds.
  words({(w * 4) | 0x8000, 0, 0, h, w});
  file.WriteULong(4); // version 0, component-wise packing
  file.WriteULong(0);
  // pixelType 16, pixelSize 32 and c components of 8 bits: a form ReadPixels accepts with pack
  // type 4.
  words({dpi, 0, dpi, 0, 16, 32, int32(c), 8});
  for (int32 i = 0; i < 3; ++i) file.WriteULong(0);
  // The source and destination rectangles, then mode 64: the 18 bytes that ReadPixels skips.
  words({0, 0, h, w, 0, 0, h, w, 64});
  // The same cut as the reader's: w * 4 above 250, which means w is 63 or more.
  const bool wideCounts = w * 4 >= 251;
  for (int32 y = 0; y < h; ++y) {
    bmp->GetLine(y, rgb.get());
    uchar* plane = planes.get();
    // The alpha plane comes first, where ReadPixels looks for it, and red follows at comps - 3
    // planes.
    if (alpha) {
      bmp->GetChannelLine(y, plane, primary);
      plane += w;
    }
    for (int64 k = 0; k < 3; ++k)
      for (int64 x = 0; x < w; ++x) plane[k * w + x] = rgb[3 * x + k];
    // The c planes of w bytes are packed together as one buffer of w * c bytes.
    const int32 n = PackBitsEncode(planes.get(), int32(w * c), packed.get());
    if (wideCounts)
      file.WriteUWord(uint16(n));
    else
      file.WriteUChar(uchar(n));
    file.WriteBytes(packed.get(), n);
  }
  // The end opcode must start at an even offset.
  if (file.GetPosition() & 1) file.WriteUChar(0);
  file.WriteUWord(0x00FF);
  const int32 position = file.GetPosition();
  file.Seek(int32(PICT_HEADER_SIZE), GE_SEEK_START);
  // The size word counts the bytes after the 512 zero bytes and keeps only their low 16 bits, so
  // 70000 is written as 4464.
  file.WriteUWord(uint16((position - PICT_HEADER_SIZE) & 0xFFFF));
  return file.Close() ? IMAGE_RESULT_OK : IMAGE_RESULT_DISK;
}

class PictLoader : public BitmapLoader
{
public:
  // A head whose first 512 bytes are all zero is claimed; a shorter head is judged on the bytes it
  // has, so an empty head is claimed too.
  bool Identify(const Filename&, const uchar* head, int32 length) override
  {
    const int32 n = length < PICT_HEADER_SIZE ? length : int32(PICT_HEADER_SIZE);
    for (int32 i = 0; i < n; ++i)
      if (head[i]) return false;
    return true;
  }
  int32 Load(const Filename& name, BaseBitmap* bitmap, int32) override
  {
    if (!bitmap) return IMAGE_RESULT_UNSUPPORTED;
    const int32 result = ReadPict(name, bitmap);
    // A failed read leaves no partly decoded image behind.
    if (result != IMAGE_RESULT_OK) bitmap->FreeImage();
    return result;
  }
  int32 GetSaverId() override { return FILTER_PICT; }
};

class PictSaver : public BitmapSaver
{
public:
  PictSaver() : BitmapSaver("pct", "PICT", true) {}
  int32 Save(const Filename& name, BaseBitmap* bitmap, BaseContainer* settings, int32 flags) override
  {
    // Without settings the picture is written at 72 dpi.
    return WritePict(name, bitmap, flags, settings ? settings->GetInt(BITMAPSETTING_DPI, 72) : 72);
  }
};

PictLoader g_loader;
PictSaver g_saver;

} // namespace

// Registers the one loader and saver under FILTER_PICT and returns whether that worked.
bool RegisterPictFormat() { return RegisterImageFormat(&g_loader, &g_saver, FILTER_PICT); }
