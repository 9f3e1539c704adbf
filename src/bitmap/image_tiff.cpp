// TIFF images: the reader takes the first directory's strips, uncompressed or PackBits, in grey, palette
// and RGB(A) of 8 or 16 bits; the writer writes strips of one row each (PackBits unless the settings ask
// for none), 24-bit, 32-bit with alpha or 8-bit grey, 16 bits per sample for painting bitmaps, and a
// painting texture's layered file in a private tag beside the flattened picture. Every offset and count
// of a file being read is checked against the file.
#include <cstring>
#include <memory>
#include <new>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_file_data.h"
#include "bitmap/image_filter.h"
#include "bitmap/image_tiff.h"
#include "bitmap/paint_bitmap.h"
#include "foundation/base_container.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_filename.h"
#include "foundation/hyper_file.h"

namespace {

// Code 1 means uncompressed and 32773 means PackBits. These are the only two codes the reader
// accepts and the writer produces.
constexpr int32 TIFF_COMPRESSION_NONE = 1;
constexpr int32 TIFF_COMPRESSION_PACKBITS = 32773;
// Identifier of the hyper file that carries a painting texture inside the private TIFF tag.
constexpr int32 PAINTING_FILE_IDENT = int32(GeFourCC("Texl"));

// The file in memory with reads in its byte order; every read is checked against the length.
struct TiffData
{
  const uchar* bytes = nullptr;
  int64 length = 0;
  bool little = true;

  // Negative offsets and counts are rejected, so values taken from the file can be passed in
  // unchecked.
  bool Has(int64 offset, int64 count) const { return offset >= 0 && count >= 0 && offset + count <= length; }
  uint32 U16(int64 o) const
  {
    return little ? uint32(bytes[o]) | uint32(bytes[o + 1]) << 8
                  : uint32(bytes[o]) << 8 | uint32(bytes[o + 1]);
  }
  // Composes two 16-bit reads in the file's order. The bytes 01 02 03 04 give 0x04030201 in a
  // little-endian file and 0x01020304 in a big-endian one.
  uint32 U32(int64 o) const { return little ? U16(o) | U16(o + 2) << 16 : U16(o) << 16 | U16(o + 2); }
};

// Byte sizes of the TIFF field types: BYTE, ASCII, SBYTE and UNDEFINED take 1; SHORT and SSHORT
// take 2; LONG, SLONG and FLOAT take 4; RATIONAL, SRATIONAL and DOUBLE take 8. An unknown type
// gives 0, so its values count as held inside the entry.
int64 TypeSize(uint32 type)
{
  switch (type) {
    case 1:
    case 2:
    case 6:
    case 7: return 1;
    case 3:
    case 8: return 2;
    case 4:
    case 9:
    case 11: return 4;
    case 5:
    case 10:
    case 12: return 8;
    default: return 0;
  }
}

struct TiffEntry
{
  uint32 type = 0;
  uint32 count = 0;
  int64 data = -1; // where the values stand: in the entry when they fit its four bytes
  bool present = false;
};

// The values of the entry at e; false when they lie outside the file.
bool ReadEntry(const TiffData& f, int64 e, TiffEntry* out)
{
  out->type = f.U16(e + 2);
  out->count = f.U32(e + 4);
  // The count is at most 0xFFFFFFFF and the type size at most 8, so the product fits in int64. A
  // block of four bytes or less sits in the entry's last four bytes; otherwise those bytes give
  // its offset. Two SHORTs fit in the entry, while three SHORTs (6 bytes) are found at the offset.
  const int64 size = TypeSize(out->type) * int64(out->count);
  out->data = size <= 4 ? e + 8 : int64(f.U32(e + 8));
  out->present = true;
  return f.Has(out->data, size);
}

// Returns the entry's first value, read as a SHORT for type 3 and as a LONG otherwise. The preset
// is returned when the tag is absent or has no values.
uint32 Scalar(const TiffData& f, const TiffEntry& e, uint32 preset)
{
  if (!e.present || e.count == 0) return preset;
  return e.type == 3 ? f.U16(e.data) : f.U32(e.data);
}

// Returns value i. Callers keep i below the entry's count, as the strip loops do after checking
// offsets.count and counts.count.
uint32 TableValue(const TiffData& f, const TiffEntry& e, int64 i)
{
  return e.type == 3 ? f.U16(e.data + 2 * i) : f.U32(e.data + 4 * i);
}

// PackBits into out[0, size); answers false when the data would not fit. Stops at the input's end.
bool UnpackBits(const uchar* in, int64 n, uchar* out, int64 size)
{
  int64 i = 0;
  int64 o = 0;
  while (i < n) {
    // The control byte is read as signed. A value n from 0 to 127 copies the next n + 1 bytes; -1
    // to -127 repeats the next byte 1 - n times; -128 is skipped. For example, -3 writes four
    // copies and 2 copies three bytes.
    const int32 c = int8(in[i++]);
    if (c == -128) continue;
    if (c < 0) {
      const int64 run = 1 - c;
      // A repeat packet with no byte after it ends the unpacking.
      if (i >= n) break;
      if (o + run > size) return false;
      std::memset(out + o, in[i++], size_t(run));
      o += run;
    } else {
      int64 run = c + 1;
      // A literal cut short by the input's end copies what remains instead of failing.
      if (i + run > n) run = n - i;
      if (o + run > size) return false;
      std::memcpy(out + o, in + i, size_t(run));
      o += run;
      i += run;
    }
  }
  return true;
}

int32 ReadTiff(const Filename& name, BaseBitmap* bmp)
{
  std::unique_ptr<uchar[]> whole;
  TiffData f;
  if (const int32 read = ReadWholeImageFile(name, GE_MOTOROLA, &whole, &f.length); read != IMAGE_RESULT_OK)
    return read;
  f.bytes = whole.get();
  if (f.length < 8) return IMAGE_RESULT_UNSUPPORTED;
  if (f.bytes[0] == 'I' && f.bytes[1] == 'I')
    f.little = true;
  else if (f.bytes[0] == 'M' && f.bytes[1] == 'M')
    f.little = false;
  else
    return IMAGE_RESULT_UNSUPPORTED;
  if (f.U16(2) != 42) return IMAGE_RESULT_UNSUPPORTED;
  const int64 dir = f.U32(4);
  // Only the first directory is read.
  if (dir == 0 || !f.Has(dir, 2)) return IMAGE_RESULT_CORRUPT;
  const int64 entries = f.U16(dir);
  // Each directory entry takes 12 bytes after the two-byte entry count.
  if (!f.Has(dir + 2, entries * 12)) return IMAGE_RESULT_CORRUPT;

  TiffEntry width, height, bits, compression, photometric, fill, offsets, samples, rowsPerStrip, counts,
    planar, predictor, colorMap, tileW, tileH;
  for (int64 k = 0; k < entries; ++k) {
    const int64 e = dir + 2 + 12 * k;
    TiffEntry* target = nullptr;
    // Keeps ImageWidth, ImageLength, BitsPerSample, Compression, PhotometricInterpretation,
    // FillOrder, StripOffsets, SamplesPerPixel, RowsPerStrip, StripByteCounts,
    // PlanarConfiguration, Predictor, ColorMap, TileWidth and TileLength. All other tags are
    // skipped.
    switch (f.U16(e)) {
      case 256: target = &width; break;
      case 257: target = &height; break;
      case 258: target = &bits; break;
      case 259: target = &compression; break;
      case 262: target = &photometric; break;
      case 266: target = &fill; break;
      case 273: target = &offsets; break;
      case 277: target = &samples; break;
      case 278: target = &rowsPerStrip; break;
      case 279: target = &counts; break;
      case 284: target = &planar; break;
      case 317: target = &predictor; break;
      case 320: target = &colorMap; break;
      case 322: target = &tileW; break;
      case 323: target = &tileH; break;
      default: break;
    }
    if (target && !ReadEntry(f, e, target)) return IMAGE_RESULT_CORRUPT;
  }
  if (!offsets.present || !counts.present) return IMAGE_RESULT_CORRUPT;

  uint32 bitsPerSample = 1;
  // With three or more values, only the first three are compared: all 16 give 16 and all 8 give 8.
  // Any mix gives 0, which none of the cases below accepts.
  if (bits.present && bits.count >= 3) {
    const uint32 a = f.U16(bits.data), b = f.U16(bits.data + 2), c = f.U16(bits.data + 4);
    bitsPerSample = (a == 16 && b == 16 && c == 16) ? 16 : (a == 8 && b == 8 && c == 8) ? 8 : 0;
  } else if (bits.present) {
    bitsPerSample = f.U16(bits.data);
  }
  const uint32 comp = Scalar(f, compression, 1);
  const uint32 photo = Scalar(f, photometric, 0);
  const uint32 pred = Scalar(f, predictor, 1);
  const uint32 spp = Scalar(f, samples, 1);
  if (comp != TIFF_COMPRESSION_NONE && comp != TIFF_COMPRESSION_PACKBITS) return IMAGE_RESULT_UNSUPPORTED;
  // The reader requires fill order 1, contiguous samples and no tiles.
  if (Scalar(f, fill, 1) != 1 || Scalar(f, planar, 1) != 1 || Scalar(f, tileW, 0) != 0 ||
      Scalar(f, tileH, 0) != 0 || offsets.count == 0)
    return IMAGE_RESULT_UNSUPPORTED;
  // Horizontal differencing (predictor 2) is undone only for 8-bit samples.
  if (pred != 1 && !(pred == 2 && bitsPerSample == 8)) return IMAGE_RESULT_UNSUPPORTED;

  int32 kind = 0, depth = 0;
  bool alpha = false;
  // kind is the stored bits per pixel and depth the bitmap's. Grey or palette data of 1, 4 or 8
  // bits keeps its depth, and 16-bit grey becomes 8-bit. RGB with 3 or 4 samples of 8 or 16 bits
  // gives kind 24, 32, 48 or 64, all at depth 24.
  if (photo <= 1 && spp == 1 && (bitsPerSample == 1 || bitsPerSample == 4 || bitsPerSample == 8)) {
    kind = depth = int32(bitsPerSample);
  } else if (photo <= 1 && spp == 1 && bitsPerSample == 16) {
    kind = 16;
    depth = 8;
  } else if (photo == 2 && (spp == 3 || spp == 4) && (bitsPerSample == 8 || bitsPerSample == 16)) {
    kind = int32(spp * bitsPerSample);
    depth = 24;
    alpha = spp == 4;
  } else if (photo == 3 && spp == 1 && (bitsPerSample == 4 || bitsPerSample == 8)) {
    kind = depth = int32(bitsPerSample);
  } else {
    return IMAGE_RESULT_UNSUPPORTED;
  }

  const int64 w = Scalar(f, width, 0);
  const int64 h = Scalar(f, height, 0);
  if (w <= 0 || h <= 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return IMAGE_RESULT_CORRUPT;
  // Without RowsPerStrip the whole image is one strip, and a larger value is clipped to h. With h
  // = 10 and rps = 4 there are 3 strips, and the last one holds 2 rows.
  int64 rps = rowsPerStrip.present ? int64(Scalar(f, rowsPerStrip, 0)) : h;
  if (rps == 0) return IMAGE_RESULT_CORRUPT;
  if (rps > h) rps = h;
  const int64 strips = (h + rps - 1) / rps;
  if (offsets.count < strips || counts.count < strips) return IMAGE_RESULT_CORRUPT;
  // Each row is rounded up to whole bytes: kind 1 with w = 10 gives 2 bytes, and kind 64 gives 8
  // bytes a pixel.
  const int64 rowBytes = (kind * w + 7) / 8;
  // A palette is read before the bitmap is made so that a short file costs no allocation.
  const int64 mapEntries = int64(1) << (kind < 16 ? kind : 8);
  int64 mapAt = -1;
  if (photo == 3) {
    mapAt = colorMap.present ? colorMap.data : -1;
    if (mapAt < 0 || !f.Has(mapAt, mapEntries * 6) || colorMap.count < mapEntries * 3)
      return IMAGE_RESULT_CORRUPT;
  }

  // Strips that the file cannot hold are found before the bitmap is made.
  for (int64 s = 0; s < strips; ++s) {
    // The last strip takes whatever rows are left over.
    const int64 rows = s == strips - 1 ? h - s * rps : rps;
    // An uncompressed strip must hold all its rows. A packed strip is checked at its stated byte
    // count.
    const int64 need = comp == TIFF_COMPRESSION_NONE ? rows * rowBytes : int64(TableValue(f, counts, s));
    // A PackBits packet of two bytes gives at most 128: a shorter strip cannot fill its rows, and a
    // header must not make a bitmap that the file's bytes cannot justify.
    if (comp == TIFF_COMPRESSION_PACKBITS && need < 2 * ((rows * rowBytes + 127) / 128))
      return IMAGE_RESULT_CORRUPT;
    if (!f.Has(TableValue(f, offsets, s), need)) return IMAGE_RESULT_CORRUPT;
  }

  if (bmp->Init(int32(w), int32(h), depth, DRAWPORT_KIND_PLAIN) <= 0) return IMAGE_RESULT_MEMORY;
  int32 channel = 0;
  if (alpha && (channel = bmp->AddChannel(1)) <= 0) return IMAGE_RESULT_MEMORY;

  if (kind < 24) {
    if (photo == 3) {
      // Each 16-bit map value keeps only its high byte.
      for (int64 i = 0; i < mapEntries; ++i)
        bmp->SetPaletteEntry(int32(i), int32(f.U16(mapAt + 2 * i) >> 8),
                             int32(f.U16(mapAt + 2 * (mapEntries + i)) >> 8),
                             int32(f.U16(mapAt + 2 * (2 * mapEntries + i)) >> 8));
    } else {
      // Photometric 0 is white-is-zero, so the grey ramp runs backwards. step spreads the levels
      // over 0 to 255: 4-bit gives 0, 17, ..., 255, and 1-bit gives 0 and 255.
      const int32 n = kind == 16 ? 256 : 1 << kind;
      const int32 step = kind == 1 ? 255 : kind == 4 ? 17 : 1;
      for (int32 i = 0; i < n; ++i) {
        const int32 grey = (photo == 1 ? i : n - 1 - i) * step;
        bmp->SetPaletteEntry(i, grey, grey, grey);
      }
    }
  }

  auto strip = TryAllocArray<uchar>(rowBytes * rps);
  auto row = TryAllocArray<uchar>(w * 4);
  auto alphaRow = TryAllocArray<uchar>(w);
  if (!strip || !row || !alphaRow) return IMAGE_RESULT_MEMORY;
  // Only the high byte of each 16-bit sample is kept, so no arithmetic on wide values is needed.
  const int64 high = f.little ? 1 : 0; // the high byte of a 16-bit sample
  for (int64 s = 0; s < strips; ++s) {
    const int64 rows = s == strips - 1 ? h - s * rps : rps;
    const int64 at = TableValue(f, offsets, s);
    const int64 n = TableValue(f, counts, s);
    const uchar* data = nullptr;
    if (comp == TIFF_COMPRESSION_NONE) {
      if (!f.Has(at, rows * rowBytes)) return IMAGE_RESULT_CORRUPT;
      data = f.bytes + at;
    } else {
      if (!f.Has(at, n)) return IMAGE_RESULT_CORRUPT;
      // The strip is zeroed first, so rows that the packed data leaves short read as zero.
      std::memset(strip.get(), 0, size_t(rows * rowBytes));
      if (!UnpackBits(f.bytes + at, n, strip.get(), rows * rowBytes)) return IMAGE_RESULT_CORRUPT;
      data = strip.get();
    }
    for (int64 i = 0; i < rows; ++i) {
      const int32 y = int32(s * rps + i);
      const uchar* src = data + i * rowBytes;
      uchar* dst = row.get();
      switch (kind) {
        case 1:
        // 1-bit and 4-bit rows go to the bitmap still packed.
        case 4: bmp->SetLine(y, src, kind); break;
        case 8:
          std::memcpy(dst, src, size_t(w));
          if (pred == 2)
            for (int64 x = 1; x < w; ++x) dst[x] = uchar(dst[x] + dst[x - 1]);
          bmp->SetLine(y, dst, 8);
          break;
        case 16:
          for (int64 x = 0; x < w; ++x) dst[x] = src[2 * x + high];
          bmp->SetLine(y, dst, 8);
          break;
        default: {
          // Plain 8-bit rows, the common case, go without the general sample walk: RGB as it stands.
          if (bitsPerSample == 8 && pred == 1 && spp == 3) {
            bmp->SetLine(y, src, 24);
            break;
          }
          if (bitsPerSample == 8 && pred == 1 && spp == 4) {
            for (int64 x = 0; x < w; ++x) {
              dst[3 * x] = src[4 * x];
              dst[3 * x + 1] = src[4 * x + 1];
              dst[3 * x + 2] = src[4 * x + 2];
              alphaRow[x] = src[4 * x + 3];
            }
            bmp->SetLine(y, dst, 24);
            bmp->SetChannelLine(y, alphaRow.get(), channel);
            break;
          }
          // The general walk takes the high byte of 16-bit samples and undoes predictor 2 per
          // channel through last[c]. It sends a fourth sample to the alpha row, which is stored
          // only when alpha was declared.
          const int64 sampleBytes = bitsPerSample / 8;
          const int64 pixelBytes = spp * sampleBytes;
          const int64 pick = sampleBytes == 2 ? high : 0;
          uint32 last[4] = {};
          for (int64 x = 0; x < w; ++x) {
            for (int64 c = 0; c < int64(spp); ++c) {
              uint32 v = src[x * pixelBytes + c * sampleBytes + pick];
              if (pred == 2) v = last[c] = uchar(v + last[c]);
              if (c < 3)
                dst[x * 3 + c] = uchar(v);
              else
                alphaRow[x] = uchar(v);
            }
          }
          bmp->SetLine(y, dst, 24);
          if (alpha) bmp->SetChannelLine(y, alphaRow.get(), channel);
        }
      }
    }
  }
  return IMAGE_RESULT_OK;
}

// Writes one 12-byte directory entry in the platform's order.
void PutEntry(BaseFile& file, uint32 tag, uint32 type, uint32 count, uint32 value)
{
  file.WriteUWord(uint16(tag));
  file.WriteUWord(uint16(type));
  file.WriteULong(count);
  // A SHORT with a count of one goes into the first two value bytes, followed by two zero bytes.
  // Any other value, including an offset, takes all four bytes.
  if (type == 3 && count == 1) {
    file.WriteUWord(uint16(value));
    file.WriteUWord(0);
  } else {
    file.WriteULong(value);
  }
}

// One row of the strip: samples of 8 or 16 bits (little-endian, the file's order).
void FillStrip(BaseBitmap* bmp, int32 y, int32 w, int32 samples, bool wide, int32 primary, uchar* rgb,
               uchar* alphaRow, uchar* wideRow, uchar* strip)
{
  // Wide grey or RGB rows come from the painting bitmap's own 16-bit pixels and are stored low
  // byte first. Wide RGBA takes the 8-bit path below.
  if (wide && samples != 4) {
    // The painting bitmap's own 16-bit rows, one or three samples per pixel.
    const int32 format = samples == 1 ? PAINT_PIXELS_GREY16 : PAINT_PIXELS_RGB16;
    std::memset(wideRow, 0, size_t(w) * size_t(samples) * 2);
    PaintBaseBitmap::GetPixelLine(bmp, 0, y, w, wideRow, samples * 2, format, 0);
    const auto* values = reinterpret_cast<const uint16*>(wideRow);
    for (int64 i = 0; i < int64(w) * samples; ++i) {
      strip[2 * i] = uchar(values[i]);
      strip[2 * i + 1] = uchar(values[i] >> 8);
    }
    return;
  }
  bmp->GetLine(y, rgb);
  if (samples == 4) bmp->GetChannelLine(y, alphaRow, primary);
  for (int64 x = 0; x < w; ++x) {
    // The grey output takes each pixel's first (red) byte. With four samples, alpha comes from the
    // primary channel.
    uchar px[4] = {rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2], samples == 4 ? alphaRow[x] : uchar(0)};
    for (int32 c = 0; c < samples; ++c) {
      if (wide) {
        // For example, 0xAB is stored as the word 0xAB00.
        strip[2 * (x * samples + c)] = 0; // the 8-bit value in the high byte
        strip[2 * (x * samples + c) + 1] = px[c];
      } else {
        strip[x * samples + c] = px[c];
      }
    }
  }
}

} // namespace

int32 WriteTiff(const Filename& name, BaseBitmap* bmp, int32 flags, int32 dpi, const void* painting,
                int32 paintingSize, bool raw)
{
  const int32 w = bmp ? bmp->GetWidth() : 0;
  const int32 h = bmp ? bmp->GetHeight() : 0;
  if (w <= 0 || h <= 0) return IMAGE_RESULT_UNSUPPORTED;
  // The same dpi is used for both resolutions, with 72 when none is given.
  if (dpi <= 0) dpi = 72;
  if (!painting) paintingSize = 0;
  const int32 primary = bmp->GetPrimaryChannel();
  const bool grey = (flags & SAVEBIT_GREY) != 0;
  // Grey output never carries alpha. Alpha also needs a primary channel and SAVEBIT_ALPHA.
  const bool alpha = !grey && primary > 0 && (flags & SAVEBIT_ALPHA) != 0;
  // 16 bits per sample are written only for painting bitmaps saved with SAVEBIT_16BIT.
  const bool wide = (flags & SAVEBIT_16BIT) != 0 && PaintBaseBitmap::IsPaintBitmap(bmp);
  const int32 samples = grey ? 1 : alpha ? 4 : 3;
  const int32 bitsPerSample = wide ? 16 : 8;
  const int64 stripBytes = int64(w) * samples * (bitsPerSample / 8);

  auto offsets = TryAllocArray<uint32>(h);
  auto counts = TryAllocArray<uint32>(h);
  auto rgb = TryAllocArray<uchar>(int64(w) * 3);
  auto strip = TryAllocArray<uchar>(stripBytes);
  auto alphaRow = TryAllocArray<uchar>(w);
  auto wideRow = TryAllocArray<uchar>(wide ? stripBytes : 1);
  // packed is sized by PackBitsBound for one row's worst case. When raw is set it is not used.
  auto packed = TryAllocArray<uchar>(raw ? 1 : PackBitsBound(stripBytes));
  if (!offsets || !counts || !rgb || !strip || !alphaRow || !wideRow || !packed) return IMAGE_RESULT_MEMORY;

  BaseFile file;
  if (!file.Open(name, GE_WRITE, FILE_NODIALOG, GE_INTEL, GeFourCC("TIFF"), GeFourCC("HLV1")))
    return IMAGE_RESULT_DISK;
  // 0x4949 is "II", matching the GE_INTEL writes. The directory offset is written as 0 and patched
  // once the directory's place is known.
  file.WriteUWord(0x4949);
  file.WriteUWord(42);
  file.WriteULong(0);
  // offset follows the file position, so each strip's start is known as it is written.
  int64 offset = 8;
  for (int32 y = 0; y < h; ++y) {
    FillStrip(bmp, y, w, samples, wide, primary, rgb.get(), alphaRow.get(), wideRow.get(), strip.get());
    const int32 n = raw ? int32(stripBytes) : PackBitsEncode(strip.get(), int32(stripBytes), packed.get());
    offsets[y] = uint32(offset);
    counts[y] = uint32(n);
    file.WriteBytes(raw ? strip.get() : packed.get(), n);
    offset += n;
    if (offset > 0xFFFFFFF0ll) {
      file.SetError(FILEERROR_WRITE); // past what 32-bit offsets reach: the old file stays
      return IMAGE_RESULT_DISK;
    }
  }
  // The directory must start on an even offset, so a pad byte is added when needed.
  if (offset & 1) {
    file.WriteUChar(0);
    ++offset;
  }
  const int64 dir = offset;
  // The count is 16 fixed entries, plus ExtraSamples when alpha is written, plus the painting tag
  // when data is given.
  const uint32 entryCount = 16 + (alpha ? 1 : 0) + (paintingSize > 0 ? 1 : 0);
  // The data area after the directory, each value at an even offset.
  int64 data = dir + 2 + 12 * int64(entryCount) + 4;
  const int64 bitsAt = data;
  if (samples > 1) data += 2 * samples; // 6 or 8 bytes: the next value stays even
  const int64 offsetsAt = data;
  // With h = 1 the one strip offset and byte count fit inside their entries, so no table is
  // written. With h = 100 each table takes 400 bytes.
  if (h > 1) data += 4 * int64(h);
  const int64 countsAt = data;
  if (h > 1) data += 4 * int64(h);
  const int64 softwareAt = data;
  // Room for the 8-byte software name, including its terminating zero.
  data += 8;
  const int64 paintingAt = data;
  data += paintingSize + (paintingSize & 1);
  const int64 xresAt = data;
  // The two resolutions are RATIONALs of 8 bytes each: dpi over 1.
  const int64 yresAt = data + 8;
  // Every offset in an entry is 32 bits wide, so a layout reaching past that range is refused
  // before the directory is written.
  if (yresAt + 8 > 0xFFFFFFFFll) {
    file.SetError(FILEERROR_WRITE);
    return IMAGE_RESULT_DISK;
  }

  file.WriteUWord(uint16(entryCount));
  PutEntry(file, 254, 4, 1, 0);
  PutEntry(file, 255, 3, 1, 1);
  PutEntry(file, 256, 4, 1, uint32(w));
  PutEntry(file, 257, 4, 1, uint32(h));
  // One bits-per-sample SHORT fits in the entry. Three or four SHORTs take 6 or 8 bytes and are
  // stored at bitsAt.
  PutEntry(file, 258, 3, uint32(samples), samples > 1 ? uint32(bitsAt) : uint32(bitsPerSample));
  PutEntry(file, 259, 3, 1, raw ? TIFF_COMPRESSION_NONE : TIFF_COMPRESSION_PACKBITS);
  PutEntry(file, 262, 3, 1, grey ? 1 : 2);
  PutEntry(file, 266, 3, 1, 1);
  PutEntry(file, 273, 4, uint32(h), h > 1 ? uint32(offsetsAt) : offsets[0]);
  PutEntry(file, 277, 3, 1, uint32(samples));
  // RowsPerStrip of 1 matches the one-row strips written above.
  PutEntry(file, 278, 3, 1, 1);
  PutEntry(file, 279, 4, uint32(h), h > 1 ? uint32(countsAt) : counts[0]);
  PutEntry(file, 282, 5, 1, uint32(xresAt));
  PutEntry(file, 283, 5, 1, uint32(yresAt));
  // ResolutionUnit 2 means inch.
  PutEntry(file, 296, 3, 1, 2);
  PutEntry(file, 305, 2, 8, uint32(softwareAt));
  if (alpha) PutEntry(file, 338, 3, 1, 2); // unassociated alpha
  if (paintingSize > 0) PutEntry(file, TIFFTAG_PAINTINGFILE, 1, uint32(paintingSize), uint32(paintingAt));
  // The data after the directory must follow the layout computed above: bits, strip tables,
  // software name, painting data, then the resolutions.
  file.WriteULong(0);
  if (samples > 1)
    for (int32 i = 0; i < samples; ++i) file.WriteUWord(uint16(bitsPerSample));
  if (h > 1) {
    for (int32 y = 0; y < h; ++y) file.WriteULong(offsets[y]);
    for (int32 y = 0; y < h; ++y) file.WriteULong(counts[y]);
  }
  file.WriteBytes("Halvane", 8);
  if (paintingSize > 0) {
    file.WriteBytes(painting, paintingSize);
    if (paintingSize & 1) file.WriteUChar(0);
  }
  for (int32 i = 0; i < 2; ++i) {
    file.WriteULong(uint32(dpi));
    file.WriteULong(1);
  }
  // Goes back to patch the directory offset into the header.
  file.Seek(4, GE_SEEK_START);
  file.WriteULong(uint32(dir));
  return file.Close() ? IMAGE_RESULT_OK : IMAGE_RESULT_DISK;
}

namespace {

int32 SettingsDpi(const BaseContainer* settings)
{
  return settings ? settings->GetInt(BITMAPSETTING_DPI, 72) : 72;
}

// Strips are written uncompressed only when the settings explicitly ask for it. Missing settings
// give PackBits.
bool SettingsRaw(const BaseContainer* settings)
{
  return settings &&
         settings->GetInt(BITMAPSETTING_TIFFCOMPRESSION, TIFF_COMPRESSION_PACKBITS) == TIFF_COMPRESSION_NONE;
}

class TiffLoader : public BitmapLoader
{
public:
  bool Identify(const Filename&, const uchar* head, int32 length) override
  {
    if (!head || length < 4) return false;
    const bool order = (head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M');
    // The two magic bytes are read little-endian, so II files give 42 and MM files give 0x2A00.
    const uint32 magic = uint32(head[2]) | uint32(head[3]) << 8;
    return order && (magic == 42 || magic == 0x2A00);
  }
  int32 Load(const Filename& name, BaseBitmap* bitmap, int32) override
  {
    if (!bitmap) return IMAGE_RESULT_UNSUPPORTED;
    const int32 result = ReadTiff(name, bitmap);
    if (result != IMAGE_RESULT_OK) bitmap->FreeImage();
    return result;
  }
  int32 GetSaverId() override { return FILTER_TIF; }
};

class TiffSaver : public BitmapSaver
{
public:
  TiffSaver() : BitmapSaver("tif", "TIFF", true) {}
  int32 Save(const Filename& name, BaseBitmap* bitmap, BaseContainer* settings, int32 flags) override
  {
    // A painting bitmap saves its texture: grey when the texture is, with its layers when asked.
    if (PaintNode* node = PaintBaseBitmap::GetNode(bitmap)) {
      TLtexture* texture = GetOwnerTexture(node);
      if (texture) {
        if (texture->GetFormat() == 2) flags |= SAVEBIT_GREY;
        if ((flags & SAVEBIT_LAYERS) && texture->HasLayers())
          return SaveTiffWithPaintingFile(name, settings, flags, texture);
      }
    }
    return WriteTiff(name, bitmap, flags, SettingsDpi(settings), nullptr, 0, SettingsRaw(settings));
  }
  Bool GetCapabilities(BaseContainer* renderSettings, BaseContainer* out) override
  {
    if (!BitmapSaver::GetCapabilities(renderSettings, out)) return 0;
    out->SetInt(2, 1);
    out->SetInt(3, 1);
    return 1;
  }
};

TiffLoader g_loader;
TiffSaver g_saver;

} // namespace

bool RegisterTiffFormat() { return RegisterImageFormat(&g_loader, &g_saver, FILTER_TIF); }

int32 SaveTiffWithPaintingFile(const Filename& name, const BaseContainer* settings, int32 flags,
                               TLtexture* texture)
{
  // The painting data stays empty when the texture has no layers. WriteTiff then writes no
  // painting tag.
  if (!texture) return IMAGE_RESULT_MEMORY;
  // The painting file is written whole into memory first: when it fails, no TIFF is written either.
  MemoryFileBuffer buffer;
  if (texture->HasLayers()) {
    Filename memory;
    memory.SetMemoryWrite(&buffer);
    HyperFile hf;
    if (!hf.Open(PAINTING_FILE_IDENT, memory, HYPERFILE_WRITE)) {
      buffer.Free();
      return IMAGE_RESULT_DISK;
    }
    const bool written = texture->Write(&hf, PAINT_SAVEFLAGS_EMBEDDED) && hf.GetError() == 0;
    if (!hf.Close() || !written) {
      buffer.Free();
      return IMAGE_RESULT_DISK;
    }
  }
  BaseBitmap picture;
  const int32 w = texture->GetWidth(), h = texture->GetHeight();
  // The flattened picture covers the whole texture; the corner arguments are inclusive.
  if (picture.Init(w, h, 24) <= 0 || !texture->Render(&picture, 0, 0, w - 1, h - 1, PAINT_RENDER_FLATTENED)) {
    buffer.Free();
    return IMAGE_RESULT_MEMORY;
  }
  const int32 format = texture->GetFormat();
  // Texture formats 2 and 3 are saved as grey.
  if (format == 2 || format == 3) flags |= SAVEBIT_GREY;
  const int32 result =
    WriteTiff(name, &picture, flags, SettingsDpi(settings), buffer.data, buffer.size, SettingsRaw(settings));
  // The memory buffer is freed on every path, after WriteTiff has returned.
  buffer.Free();
  return result;
}

Bool FindTiffPaintingData(const Filename& name, int32* offset, int32* size)
{
  // Both outputs start at zero, so every failure answers 0 with them cleared.
  if (offset) *offset = 0;
  if (size) *size = 0;
  BaseFile file;
  if (!file.Open(name, GE_READ, FILE_NODIALOG, GE_INTEL, GeFourCC("RIRO"), GeFourCC("HLV1"))) return 0;
  const int64 length = file.GetLength();
  uchar head[8];
  if (length < 8 || file.TryReadBytes(head, 8) != 8) return 0;
  // Only the header, the entry count and one entry at a time are read. TiffData is pointed at each
  // small buffer in turn to reuse its byte-order reads.
  TiffData f;
  f.bytes = head;
  f.length = 8;
  if (head[0] == 'I' && head[1] == 'I')
    f.little = true;
  else if (head[0] == 'M' && head[1] == 'M')
    f.little = false;
  else
    return 0;
  if (f.U16(2) != 42) return 0;
  const int64 dir = f.U32(4);
  uchar countBytes[2];
  if (dir + 2 > length || !file.Seek(int32(dir), GE_SEEK_START) || file.TryReadBytes(countBytes, 2) != 2)
    return 0;
  f.bytes = countBytes;
  const int64 entries = f.U16(0);
  uchar entry[12];
  f.bytes = entry;
  f.length = 12;
  for (int64 k = 0; k < entries; ++k) {
    if (file.TryReadBytes(entry, 12) != 12) return 0;
    if (f.U16(0) != TIFFTAG_PAINTINGFILE) continue;
    // A painting file of four bytes or less would sit inside the entry itself, which is one reason
    // such counts are rejected.
    const int64 count = f.U32(4), at = f.U32(8);
    // Only a file that lies wholly inside the TIFF is handed on.
    if (count <= 4 || at + count > length || count > 0x7FFFFFFF) return 0;
    if (offset) *offset = int32(at);
    if (size) *size = int32(count);
    return 1;
  }
  return 0;
}
