// IFF ILBM images: the reader takes 1 to 8 bit-planes with a colour map, extra-half-brite palettes,
// hold-and-modify pictures of 6 and 8 planes and 24-plane true colour, uncompressed or ByteRun1; the
// writer writes uncompressed 24-plane files.
#include <cstring>
#include <memory>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_file_data.h"
#include "bitmap/image_filter.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_filename.h"

namespace {

// Bits of the CAMG chunk's mode word that ReadBody acts on.
constexpr uint32 CAMG_EXTRA_HALF_BRITE = 0x80;
constexpr uint32 CAMG_HOLD_AND_MODIFY = 0x800;
// The BMHD chunk's length: a shorter chunk is corrupt, and the writer states exactly this length.
constexpr int64 BMHD_SIZE = 20;

// Compares four bytes only, so the literal's terminator is not part of the id.
bool IsId(const uchar* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

// Filled from BMHD; a BODY met before any BMHD sees width 0 and is treated as corrupt.
struct IlbmHeader
{
  int64 width = 0;
  int64 height = 0;
  int32 planes = 0;
  int32 masking = 0;
  int32 compression = 0;
};

// Zero-filled, so any colours that a short CMAP leaves out are black.
struct IlbmColours
{
  uchar rgb[256][3] = {};
};

// One plane row from the data: ByteRun1 or raw, cut at the row's length. False when the data ends inside
// the row.
bool TakePlaneRow(const uchar* data, int64 n, int64* at, bool packed, uchar* out, int64 rowBytes)
{
  int64 i = *at;
  if (!packed) {
    if (rowBytes > n - i) return false;
    std::memcpy(out, data + i, size_t(rowBytes));
    *at = i + rowBytes;
    return true;
  }
  int64 o = 0;
  while (o < rowBytes) {
    if (i >= n) return false;
    // The ByteRun1 control byte is read signed: -3 repeats the next byte 4 times, and 2 copies the
    // next 3 bytes.
    const int32 c = int8(data[i++]);
    if (c < 0) {
      if (i >= n) return false;
      const int64 run = 1 - int64(c);
      // A run that passes the row's end is cut there; its extra length is dropped, not carried
      // into the next row.
      const int64 take = run < rowBytes - o ? run : rowBytes - o;
      std::memset(out + o, data[i++], size_t(take));
      o += take;
    } else {
      const int64 literal = int64(c) + 1;
      if (literal > n - i) return false;
      const int64 take = literal < rowBytes - o ? literal : rowBytes - o;
      std::memcpy(out + o, data + i, size_t(take));
      o += take;
      // A literal cut at the row's end still advances past all of its bytes, so the next row
      // starts after the whole packet.
      i += literal;
    }
  }
  *at = i;
  return true;
}

// Hold-and-modify: every row starts from black.
void HoldAndModify(const uchar* values, int64 w, int32 planes, const IlbmColours& map, uchar* out)
{
  // With six planes the top 2 of 6 bits choose the action and the low 4 are scaled by 16 (15 gives
  // 240); with eight planes the low 6 bits are scaled by 4 (63 gives 252).
  const int32 shift = planes == 6 ? 4 : 6;
  const uint32 low = (1u << shift) - 1;
  const int32 scale = planes == 6 ? 16 : 4;
  uchar colour[3] = {0, 0, 0};
  for (int64 x = 0; x < w; ++x) {
    const uint32 v = values[x];
    switch (v >> shift) {
      // Code 0 loads a map colour, 1 sets blue, 2 red and 3 green; the other two channels carry
      // over from the pixel before.
      case 0: std::memcpy(colour, map.rgb[v], 3); break;
      case 1: colour[2] = uchar((v & low) * scale); break;
      case 2: colour[0] = uchar((v & low) * scale); break;
      default: colour[1] = uchar((v & low) * scale); break;
    }
    std::memcpy(out + 3 * x, colour, 3);
  }
}

int32 ReadBody(const uchar* body, int64 n, const IlbmHeader& hd, uint32 camg, IlbmColours& map,
               BaseBitmap* bmp)
{
  const int64 w = hd.width, h = hd.height;
  const int32 planes = hd.planes;
  if (w == 0 || h == 0) return IMAGE_RESULT_CORRUPT;
  // Extra half-brite: entries 32 to 63 become darker copies of entries 0 to 31, so 255 gives 255 /
  // 34 * 17 = 119.
  if ((camg & CAMG_EXTRA_HALF_BRITE) && planes == 6)
    for (int32 i = 0; i < 32; ++i)
      for (int32 c = 0; c < 3; ++c) map.rgb[32 + i][c] = uchar(map.rgb[i][c] / 34 * 17);
  const bool ham = (camg & CAMG_HOLD_AND_MODIFY) && (planes == 6 || planes == 8);
  int32 depth;
  // 24 planes and HAM give 24 bits, 1 to 4 planes give 4 bits, 5 to 8 planes give 8 bits; any
  // other count is unsupported.
  if (planes == 24 || ham)
    depth = 24;
  else if (planes >= 1 && planes <= 4)
    depth = 4;
  else if (planes >= 5 && planes <= 8)
    depth = 8;
  else
    return IMAGE_RESULT_UNSUPPORTED;
  // Plane rows are padded to 16 pixels, so width 20 gives 4 bytes.
  const int64 rowBytes = (w + 15) / 16 * 2;
  // A mask plane (masking 1) follows the colour planes in each line; it is read and then skipped.
  const int64 planeRows = planes + (hd.masking == 1 ? 1 : 0);
  // Raw rows that the chunk cannot hold are found before the bitmap is made.
  if (hd.compression == 0 && planeRows * rowBytes * h > n) return IMAGE_RESULT_DISK;
  // Two bytes unpack to at most 128: packed rows that could not fill the image end early.
  if (hd.compression != 0 && planeRows * h * ((rowBytes + 127) / 128) * 2 > n)
    return IMAGE_RESULT_UNSUPPORTED;

  if (bmp->Init(int32(w), int32(h), depth, DRAWPORT_KIND_PLAIN) <= 0) return IMAGE_RESULT_MEMORY;
  if (depth != 24)
    for (int32 i = 0; i < 256; ++i) bmp->SetPaletteEntry(i, map.rgb[i][0], map.rgb[i][1], map.rgb[i][2]);
  auto planeData = TryAllocArray<uchar>(rowBytes * planeRows);
  auto values = TryAllocArray<uint32>(w);
  // Rows below 24 bits go to the image whole, padding included.
  const int64 rowSize = w * 3 > bmp->GetBytesPerLine() ? w * 3 : bmp->GetBytesPerLine();
  auto row = TryAllocArray<uchar>(rowSize);
  auto indices = TryAllocArray<uchar>(w);
  if (!planeData || !values || !row || !indices) return IMAGE_RESULT_MEMORY;
  int64 at = 0;
  for (int64 y = 0; y < h; ++y) {
    // A plane row that runs past the chunk makes the whole image unsupported.
    for (int64 p = 0; p < planeRows; ++p)
      if (!TakePlaneRow(body, n, &at, hd.compression != 0, &planeData[p * rowBytes], rowBytes))
        return IMAGE_RESULT_UNSUPPORTED;
    std::memset(values.get(), 0, size_t(w) * sizeof(uint32));
    for (int32 p = 0; p < planes; ++p) {
      const uchar* bits = &planeData[p * rowBytes];
      // Bit x of plane p, with the leftmost pixel in the top bit, becomes bit p of pixel x's
      // value.
      for (int64 x = 0; x < w; ++x) values[x] |= uint32((bits[x >> 3] >> (7 - (x & 7))) & 1) << p;
    }
    // Cleared because the 4-bit case below ORs pixels into the row.
    std::memset(row.get(), 0, size_t(rowSize));
    // Planes 0 to 7 hold red, 8 to 15 green and 16 to 23 blue.
    if (planes == 24) {
      for (int64 x = 0; x < w; ++x) {
        row[3 * x] = uchar(values[x]);
        row[3 * x + 1] = uchar(values[x] >> 8);
        row[3 * x + 2] = uchar(values[x] >> 16);
      }
    } else if (ham) {
      for (int64 x = 0; x < w; ++x) indices[x] = uchar(values[x]);
      HoldAndModify(indices.get(), w, planes, map, row.get());
    } else if (depth == 4) {
      // Two pixels go into each byte, the even pixel in the high nibble.
      for (int64 x = 0; x < w; ++x) row[x / 2] |= uchar(x & 1 ? values[x] : values[x] << 4);
    } else {
      for (int64 x = 0; x < w; ++x) row[x] = uchar(values[x]);
    }
    bmp->SetLine(int32(y), row.get(), depth);
  }
  return IMAGE_RESULT_OK;
}

int32 ReadIff(const Filename& name, BaseBitmap* bmp)
{
  std::unique_ptr<uchar[]> whole;
  int64 length = 0;
  if (const int32 read = ReadWholeImageFile(name, GE_MOTOROLA, &whole, &length); read != IMAGE_RESULT_OK)
    return read;
  const uchar* f = whole.get();
  // The FORM length in bytes 4 to 7 is not read; the chunks are walked up to the end of the file
  // instead.
  if (length < 12 || !IsId(f, "FORM") || !IsId(f + 8, "ILBM")) return IMAGE_RESULT_UNSUPPORTED;
  IlbmHeader hd;
  IlbmColours map;
  uint32 camg = 0;
  int64 at = 12;
  for (;;) {
    if (length - at < 8) return IMAGE_RESULT_DISK; // the file ends before the image data
    const uchar* id = f + at;
    const int64 size = ImageBe32(f + at + 4);
    at += 8;
    // A chunk that claims more than the file holds ends the read.
    if (size > length - at) return IMAGE_RESULT_DISK;
    const uchar* data = f + at;
    // BODY ends the walk and uses whatever BMHD, CMAP and CAMG came before it; chunks after it are
    // not read.
    if (IsId(id, "BODY")) return ReadBody(data, size, hd, camg, map, bmp);
    if (IsId(id, "BMHD")) {
      // Bytes 4 to 7 and everything from byte 11 on are not read.
      if (size < BMHD_SIZE) return IMAGE_RESULT_CORRUPT;
      hd.width = ImageBe16(data);
      hd.height = ImageBe16(data + 2);
      hd.planes = data[8];
      hd.masking = data[9];
      hd.compression = data[10];
    } else if (IsId(id, "CMAP")) {
      // Bytes beyond 256 colours are ignored, and a later CMAP overwrites an earlier one.
      const int64 colours = size / 3 < 256 ? size / 3 : 256;
      std::memcpy(map.rgb, data, size_t(colours * 3));
    } else if (IsId(id, "CAMG")) {
      if (size != 4) return IMAGE_RESULT_CORRUPT;
      camg = ImageBe32(data);
    } else if (size == 0) {
      return IMAGE_RESULT_CORRUPT;
    }
    // Chunks are padded to an even length, so a size of 5 moves on 6 bytes.
    at += size + (size & 1);
  }
}

int32 WriteIff(const Filename& name, BaseBitmap* bmp)
{
  const int64 w = bmp->GetWidth();
  const int64 h = bmp->GetHeight();
  // BMHD holds the width and height in 16 bits.
  if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return IMAGE_RESULT_UNSUPPORTED;
  // Bytes per plane row, padded to 16 pixels: width 100 gives 14.
  const int64 r = (w + 15) / 16 * 2;
  const int64 body = h * 24 * r;
  // The 40 counts what follows the FORM size: ILBM, the BMHD header, its 20 bytes and the BODY
  // header, that is 4 + 8 + 20 + 8.
  if (40 + body > 0xFFFFFFFFll) return IMAGE_RESULT_UNSUPPORTED; // past what the FORM's size can say
  auto planes = TryAllocArray<uchar>(8 * r);
  auto row = TryAllocArray<uchar>(w * 3);
  if (!planes || !row) return IMAGE_RESULT_MEMORY;

  BaseFile file;
  if (!file.Open(name, GE_WRITE, FILE_NODIALOG, GE_MOTOROLA, GeFourCC("ILBM"), GeFourCC("HLV1")))
    return IMAGE_RESULT_DISK;
  // After the BMHD size come the width, height, a zero origin, 24 planes with no mask or
  // compression, a zero word, aspect 44:44 and a page the size of the image.
  file.WriteBytes("FORM", 4);
  file.WriteULong(uint32(40 + body));
  file.WriteBytes("ILBMBMHD", 8);
  file.WriteULong(uint32(BMHD_SIZE));
  file.WriteUWord(uint16(w));
  file.WriteUWord(uint16(h));
  file.WriteWord(0);
  file.WriteWord(0);
  const uchar layout[4] = {24, 0, 0, 0}; // planes, masking, compression, pad
  file.WriteBytes(layout, 4);
  file.WriteUWord(0);
  file.WriteUChar(44);
  file.WriteUChar(44);
  file.WriteWord(int16(w));
  file.WriteWord(int16(h));
  file.WriteBytes("BODY", 4);
  file.WriteULong(uint32(body));
  for (int64 y = 0; y < h; ++y) {
    bmp->GetLine(int32(y), row.get());
    // Red, then green, then blue, eight plane rows each, with plane p holding bit p, in the order
    // ReadBody reads them back.
    for (int64 c = 0; c < 3; ++c) {
      std::memset(planes.get(), 0, size_t(8 * r));
      for (int64 x = 0; x < w; ++x) {
        const uint32 v = row[3 * x + c];
        const uchar bit = uchar(0x80 >> (x & 7));
        for (int32 p = 0; p < 8; ++p)
          if (v >> p & 1) planes[p * r + (x >> 3)] |= bit;
      }
      // Plane rows have an even length, so the BODY needs no pad byte.
      file.WriteBytes(planes.get(), int32(8 * r));
    }
  }
  // Only Close's answer decides between OK and -4.
  return file.Close() ? IMAGE_RESULT_OK : IMAGE_RESULT_DISK;
}

class IffLoader : public BitmapLoader
{
public:
  // Checks the same twelve bytes that ReadIff checks on the whole file.
  bool Identify(const Filename&, const uchar* head, int32 length) override
  {
    return head && length >= 12 && IsId(head, "FORM") && IsId(head + 8, "ILBM");
  }
  int32 Load(const Filename& name, BaseBitmap* bitmap, int32) override
  {
    if (!bitmap) return IMAGE_RESULT_UNSUPPORTED;
    const int32 result = ReadIff(name, bitmap);
    // A failed load leaves no partial image behind.
    if (result != IMAGE_RESULT_OK) bitmap->FreeImage();
    return result;
  }
  int32 GetSaverId() override { return FILTER_IFF; }
};

class IffSaver : public BitmapSaver
{
public:
  IffSaver() : BitmapSaver("iff", "IFF") {}
  // Settings and flags are ignored: the file always has 24 planes and no alpha.
  int32 Save(const Filename& name, BaseBitmap* bitmap, BaseContainer*, int32) override
  {
    return WriteIff(name, bitmap);
  }
};

// Registered by address, so these objects live as long as the program.
IffLoader g_loader;
IffSaver g_saver;

} // namespace

bool RegisterIffFormat() { return RegisterImageFormat(&g_loader, &g_saver, FILTER_IFF); }
