// TIFF files of the painting module, against a fake painting module: the texture's painting file in tag
// 50681 beside the flattened picture, the way back to it, grey textures, 16-bit rows of painting bitmaps
// and the owner walk from any painting node to its texture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "bitmap/image_tiff.h"
#include "bitmap/paint_bitmap.h"
#include "foundation/base_container.h"
#include "foundation/ge_filename.h"
#include "foundation/hyper_file.h"
#include "image_test_files.h"

namespace {

using namespace image_test;

class FakeLayer : public PaintNode
{
public:
  explicit FakeLayer(PaintNode* owner) : owner_(owner) {}
  int32 GetPaintType() override { return 501; }
  PaintNode* GetPaintOwner() override { return owner_; }

private:
  PaintNode* owner_;
};

class FakeTexture : public TLtexture
{
public:
  int32 format = 0;
  int32 layers = 2;
  bool writeFails = false;
  int32 writtenFlags = 0;

  PaintNode* GetPaintOwner() override { return nullptr; }
  int32 GetFormat() override { return format; }
  int32 GetLayerCount() override { return layers; }
  bool FirstLayerHasNext() override { return false; }
  bool Write(HyperFile* file, int32 saveFlags) override
  {
    writtenFlags = saveFlags;
    return !writeFails && file->WriteInt(4711) && file->WriteString(String("layers"));
  }
  bool Render(BaseBitmap* out, int32 x1, int32 y1, int32 x2, int32 y2, int32 mode) override
  {
    if (mode != PAINT_RENDER_FLATTENED || x1 != 0 || y1 != 0 || x2 != 4 || y2 != 2) return false;
    for (int32 y = 0; y <= y2; ++y)
      for (int32 x = 0; x <= x2; ++x) out->DrawPixel(x, y, 50 * x, 100 + y, 200);
    return true;
  }
  int32 GetWidth() override { return 5; }
  int32 GetHeight() override { return 3; }
};

// The painting module's services: every painting bitmap belongs to `node`; its 16-bit rows hold the
// 8-bit pixel in the high byte and x in the low byte.
class FakeServices : public PaintBitmapServices
{
public:
  PaintNode* node = nullptr;
  PaintNode* GetBitmapNode(BaseBitmap*) override { return node; }
  bool GetPixelLine(BaseBitmap* bitmap, int32 x, int32 y, int32 count, void* buffer, int32 bytesPerPixel,
                    int32 format, int32) override
  {
    auto* out = static_cast<uint16*>(buffer);
    Bytes rgb(size_t(bitmap->GetWidth()) * 3);
    bitmap->GetLine(y, rgb.data());
    const int32 samples = format == PAINT_PIXELS_GREY16 ? 1 : 3;
    if (bytesPerPixel != samples * 2) return false;
    for (int32 i = 0; i < count; ++i)
      for (int32 c = 0; c < samples; ++c) out[i * samples + c] = uint16(rgb[3 * (x + i) + c] << 8 | (x + i));
    return true;
  }
};

class TiffPaintingTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(RegisterImageFormats(), 1);
    SetPaintBitmapServices(&services);
  }
  void TearDown() override { SetPaintBitmapServices(nullptr); }
  FakeServices services;
};

uint32 Le16(const Bytes& b, size_t o) { return b[o] | b[o + 1] << 8; }
uint32 Le32(const Bytes& b, size_t o) { return Le16(b, o) | Le16(b, o + 2) << 16; }

// The first directory's entry of a tag: its count and value field; count 0 when missing.
struct Found
{
  uint32 count = 0, value = 0;
};
Found FindEntry(const Bytes& f, uint32 tag, uint32* entries = nullptr)
{
  const uint32 dir = Le32(f, 4);
  if (entries) *entries = Le16(f, dir);
  for (uint32 i = 0; i < Le16(f, dir); ++i) {
    const size_t e = dir + 2 + 12 * i;
    if (Le16(f, e) == tag) return {Le32(f, e + 4), Le32(f, e + 8)};
  }
  return {};
}

// The first strip unpacked.
Bytes FirstStrip(const Bytes& f)
{
  const Found at = FindEntry(f, 273), n = FindEntry(f, 279);
  const bool inEntry = at.count == 1;
  const size_t start = inEntry ? at.value : Le32(f, at.value);
  const size_t size = inEntry ? n.value : Le32(f, n.value);
  Bytes out;
  for (size_t i = start; i < start + size;) {
    const int32 c = int8(f[i++]);
    if (c < 0 && c != -128) {
      out.insert(out.end(), size_t(1 - c), f[i++]);
    } else if (c >= 0) {
      out.insert(out.end(), f.begin() + std::ptrdiff_t(i), f.begin() + std::ptrdiff_t(i + c + 1));
      i += size_t(c) + 1;
    }
  }
  return out;
}

TEST_F(TiffPaintingTest, LayeredTextureCarriesItsPaintingFile)
{
  FakeTexture texture;
  const std::string path = TempPath("layers.tif");
  const Filename name(path.c_str());
  ASSERT_EQ(SaveTiffWithPaintingFile(name, nullptr, SAVEBIT_LAYERS, &texture), 1);
  EXPECT_EQ(texture.writtenFlags, PAINT_SAVEFLAGS_EMBEDDED);
  const Bytes f = ReadFile(path);
  uint32 entries = 0;
  const Found tag = FindEntry(f, TIFFTAG_PAINTINGFILE, &entries);
  EXPECT_EQ(entries, 17u);
  int32 offset = 0, size = 0;
  ASSERT_TRUE(FindTiffPaintingData(name, &offset, &size));
  EXPECT_EQ(uint32(offset), tag.value);
  EXPECT_EQ(uint32(size), tag.count);
  ASSERT_LE(size_t(offset + size), f.size());
  EXPECT_EQ(std::string(f.begin() + offset, f.begin() + offset + 8), "HLVATexl");
  // The carried file reads back as the texture wrote it.
  Filename memory;
  memory.SetMemoryRead(f.data() + offset, size);
  HyperFile hf;
  ASSERT_TRUE(hf.Open(int32(GeFourCC("Texl")), memory, HYPERFILE_READ));
  int32 value = 0;
  EXPECT_TRUE(hf.ReadInt(&value));
  EXPECT_EQ(value, 4711);
  hf.Close();
  // Tags stay ascending with the painting file last, and the values after it stay even.
  EXPECT_EQ(FindEntry(f, 282).value % 2, 0u);
  // Every reader sees the flattened picture.
  BaseBitmap back;
  ASSERT_EQ(back.Load(name), 1);
  ASSERT_EQ(back.GetWidth(), 5);
  UWORD r, g, b;
  back.GetPixelRGB(3, 2, &r, &g, &b);
  EXPECT_EQ(r, 150);
  EXPECT_EQ(g, 102);
  EXPECT_EQ(b, 200);

  // With alpha too: 18 entries.
  BaseBitmap withAlpha;
  ASSERT_EQ(withAlpha.Init(4, 4, 24), 1);
  ASSERT_GT(withAlpha.AddChannel(1), 0);
  const uchar bytes[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(WriteTiff(name, &withAlpha, SAVEBIT_ALPHA, 72, bytes, 5), 1);
  FindEntry(ReadFile(path), 0, &entries);
  EXPECT_EQ(entries, 18u);
  ASSERT_TRUE(FindTiffPaintingData(name, &offset, &size));
  EXPECT_EQ(size, 5);
  EXPECT_EQ(ReadFile(path)[size_t(offset) + 4], 5);
}

TEST_F(TiffPaintingTest, TexturesWithoutLayersOrFailingFiles)
{
  FakeTexture texture;
  const std::string path = TempPath("plain.tif");
  const Filename name(path.c_str());
  // No layers: the flattened picture alone.
  texture.layers = 1;
  texture.format = 3; // grey with alpha: one grey sample
  ASSERT_EQ(SaveTiffWithPaintingFile(name, nullptr, SAVEBIT_LAYERS, &texture), 1);
  uint32 entries = 0;
  EXPECT_EQ(FindEntry(ReadFile(path), 277, &entries).value, 1u);
  EXPECT_EQ(entries, 16u);
  int32 offset = 7, size = 7;
  EXPECT_FALSE(FindTiffPaintingData(name, &offset, &size));
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(size, 0);
  // A painting file that fails writes no TIFF either; the old file stays.
  const Bytes old = ReadFile(path);
  texture.layers = 2;
  texture.writeFails = true;
  EXPECT_EQ(SaveTiffWithPaintingFile(name, nullptr, SAVEBIT_LAYERS, &texture), -4);
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(SaveTiffWithPaintingFile(name, nullptr, SAVEBIT_LAYERS, nullptr), -3);
  // The search takes no file that is not a TIFF, nor a tag whose data lies outside.
  WriteFile(path, {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0xF9, 0xC5, 1, 0, 0xFF, 0, 0, 0, 8, 0, 0, 0});
  EXPECT_FALSE(FindTiffPaintingData(name, &offset, &size));
  WriteFile(path, {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0xC5, 0xF9, 0, 1, 0, 0, 0, 6, 0, 0, 0, 8, 0, 0});
  EXPECT_TRUE(FindTiffPaintingData(name, &offset, &size));
  EXPECT_EQ(offset, 8);
  EXPECT_EQ(size, 6);
  WriteFile(path, {'B', 'M', 0, 0});
  EXPECT_FALSE(FindTiffPaintingData(name, &offset, &size));
}

// A painting bitmap saved through the TIFF saver: its texture decides grey and layers.
TEST_F(TiffPaintingTest, PaintingBitmapsThroughTheSaver)
{
  FakeTexture texture;
  FakeLayer layer(&texture);
  FakeLayer sublayer(&layer);
  services.node = &sublayer;
  BaseBitmap bmp;
  ASSERT_EQ(bmp.Init(5, 3, 24), 1);
  bmp.GetImage()->kind = DRAWPORT_KIND_PAINT; // as the painting module's adaptor reports itself
  for (int32 x = 0; x < 5; ++x) bmp.DrawPixel(x, 0, 10 * x, 20 * x, 30 * x);
  const int32 channel = bmp.AddChannel(1);
  ASSERT_GT(channel, 0);
  for (int32 x = 0; x < 5; ++x) bmp.SetChannelPixel(channel, x, 0, 40 + x);
  const std::string path = TempPath("paint.tif");
  const Filename name(path.c_str());

  struct Case
  {
    const char* name;
    int32 format, flags;
    uint32 samples, bits;
    Bytes firstPixels; // the first strip's first bytes
  };
  const Case cases[] = {
    {"16-bit colour", 0, SAVEBIT_16BIT, 3, 16, {0, 0, 0, 0, 0, 0, 1, 10, 1, 20, 1, 30}},
    {"16-bit grey", 2, SAVEBIT_16BIT, 1, 16, {0, 0, 1, 10, 2, 20}},
    {"16-bit with alpha", 1, SAVEBIT_16BIT | SAVEBIT_ALPHA, 4, 16, {0, 0, 0, 0, 0, 0, 0, 40, 0, 10, 0, 20}},
    {"8-bit grey", 2, 0, 1, 8, {0, 10, 20, 30}},
    {"layers", 0, SAVEBIT_LAYERS, 3, 8, {0, 100, 200, 50, 100, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    texture.format = c.format;
    ASSERT_EQ(bmp.Save(name, FILTER_TIF, nullptr, c.flags), 1);
    const Bytes f = ReadFile(path);
    EXPECT_EQ(FindEntry(f, 277).value, c.samples);
    const Found bits = FindEntry(f, 258);
    EXPECT_EQ(bits.count == 1 ? bits.value : Le16(f, bits.value), c.bits);
    const Bytes strip = FirstStrip(f);
    ASSERT_GE(strip.size(), c.firstPixels.size());
    EXPECT_EQ(Bytes(strip.begin(), strip.begin() + std::ptrdiff_t(c.firstPixels.size())), c.firstPixels);
    int32 offset, size;
    EXPECT_EQ(FindTiffPaintingData(name, &offset, &size), (c.flags & SAVEBIT_LAYERS) ? 1 : 0);
    BaseBitmap back;
    EXPECT_EQ(back.Load(name), 1);
  }
  // An ordinary bitmap asked for 16 bits writes 8.
  BaseBitmap plain;
  ASSERT_EQ(plain.Init(2, 2, 24), 1);
  ASSERT_EQ(plain.Save(name, FILTER_TIF, nullptr, SAVEBIT_16BIT), 1);
  EXPECT_EQ(Le16(ReadFile(path), FindEntry(ReadFile(path), 258).value), 8u);
}

TEST_F(TiffPaintingTest, OwnerTextureWalksUp)
{
  FakeTexture texture;
  FakeLayer layer(&texture), sublayer(&layer), orphan(nullptr);
  EXPECT_EQ(GetOwnerTexture(&sublayer), &texture);
  EXPECT_EQ(GetOwnerTexture(&texture), &texture);
  EXPECT_EQ(GetOwnerTexture(&orphan), nullptr);
  EXPECT_EQ(GetOwnerTexture(nullptr), nullptr);
  // Without the painting module's services no bitmap belongs to a painting node.
  SetPaintBitmapServices(nullptr);
  BaseBitmap bmp;
  ASSERT_EQ(bmp.Init(2, 2, 24), 1);
  bmp.GetImage()->kind = DRAWPORT_KIND_PAINT;
  EXPECT_EQ(PaintBaseBitmap::GetNode(&bmp), nullptr);
  uint16 row[2];
  EXPECT_FALSE(PaintBaseBitmap::GetPixelLine(&bmp, 0, 0, 2, row, 2, PAINT_PIXELS_GREY16, 0));
}

} // namespace
