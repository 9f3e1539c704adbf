// RLA and RPF files after a render: 16-bit rows of painting bitmaps, the render data hung on the output
// bitmap (render information block, object names, row blocks and the program field naming them), and
// the render-data channel settings confirmed or cancelled in the format's dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bitmap/base_bitmap.h"
#include "bitmap/gbuffer_state.h"
#include "bitmap/image_filter.h"
#include "bitmap/image_rla.h"
#include "bitmap/paint_bitmap.h"
#include "foundation/base_container.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "image_test_files.h"

namespace {

using namespace image_test;

uint32 Be16(const Bytes& b, size_t o) { return uint32(b[o]) << 8 | b[o + 1]; }
uint32 Be32(const Bytes& b, size_t o) { return Be16(b, o) << 16 | Be16(b, o + 2); }

// Painting bitmaps' 16-bit rows: the 8-bit value in the high byte and 10 + x in the low byte; the
// alpha channel's rows the same from its grey value.
class WideRows : public PaintBitmapServices
{
public:
  PaintNode* GetBitmapNode(BaseBitmap*) override { return nullptr; }
  bool GetPixelLine(BaseBitmap* bitmap, int32 x, int32 y, int32 count, void* buffer, int32 bytesPerPixel,
                    int32 format, int32) override
  {
    const int32 samples = format == PAINT_PIXELS_GREY16 ? 1 : 3;
    if (bytesPerPixel != 2 * samples) return false;
    Bytes row(size_t(bitmap->GetWidth()) * 3);
    bitmap->GetLine(y, row.data());
    auto* out = static_cast<uint16*>(buffer);
    for (int32 i = 0; i < count; ++i)
      for (int32 c = 0; c < samples; ++c)
        out[i * samples + c] = uint16(row[3 * (x + i) + c] << 8 | (10 + x + i));
    return true;
  }
};

class RlaRenderDataTest : public ImageTest
{
protected:
  void SetUp() override
  {
    ImageTest::SetUp();
    SetPaintBitmapServices(&rows);
  }
  void TearDown() override
  {
    SetPaintBitmapServices(nullptr);
    SetRlaOptionsDialogRunner(nullptr);
  }
  WideRows rows;
};

// A 2 x 1 painting bitmap whose pixels are (1, 2, 3) and (4, 5, 6).
void MakePaintBitmap(BaseBitmap& bmp)
{
  ASSERT_EQ(bmp.Init(2, 1, 24), 1);
  bmp.GetImage()->kind = DRAWPORT_KIND_PAINT; // as the painting module's adaptor reports itself
  bmp.DrawPixel(0, 0, 1, 2, 3);
  bmp.DrawPixel(1, 0, 4, 5, 6);
}

} // namespace

TEST_F(RlaRenderDataTest, PaintingBitmapsWriteTheirOwnLowBytes)
{
  BaseBitmap bmp;
  MakePaintBitmap(bmp);
  const std::string path = TempPath("paint.rla");
  ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_RLA, nullptr, SAVEBIT_16BIT), 1);
  const Bytes f = ReadFile(path);
  EXPECT_EQ(Be16(f, 658), 16u);
  // The red record: high bytes 1, 4 then low bytes 10, 11, each a literal packet.
  const size_t red = Be32(f, 740);
  EXPECT_EQ(Bytes(f.begin() + long(red), f.begin() + long(red) + 8), (Bytes{0, 6, 0xFE, 1, 4, 0xFE, 10, 11}));
  BaseBitmap back;
  ASSERT_EQ(back.Load(Filename(path.c_str())), 1);
  EXPECT_EQ(Pixels(back), (Bytes{1, 2, 3, 4, 5, 6}));
  // With 8 bits the painting rows are not asked.
  ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_RLA, nullptr, 0), 1);
  const Bytes narrow = ReadFile(path);
  EXPECT_EQ(Bytes(narrow.begin() + long(red), narrow.begin() + long(red) + 5), (Bytes{0, 3, 0xFE, 1, 4}));
}

TEST_F(RlaRenderDataTest, RenderDataFollowsTheTableAndEachRow)
{
  BaseBitmap bmp;
  MakePaintBitmap(bmp);
  GBufferState state;
  state.width = 2;
  state.height = 1;
  state.channelBits = 0x1 | 0x4; // Z and O
  for (int32 i = 0; i < GBUFFER_RENDER_INFO_SIZE; ++i) state.renderInfo[i] = uchar(i);
  const Bytes names = {1, 0, 0, 0, 5, 0, 0, 0, 'C', 'u', 'b', 'e', 0};
  state.nameTable.reset(new uchar[names.size()]);
  std::memcpy(state.nameTable.get(), names.data(), names.size());
  state.nameTableSize = int32(names.size());
  const Bytes rowBlock = {0xAA, 0xBB, 0xCC};
  state.rowBlocks.reset(new std::unique_ptr<uchar[]>[1]);
  state.rowBlocks[0].reset(new uchar[4 + rowBlock.size()]);
  const int32 n = int32(rowBlock.size());
  std::memcpy(state.rowBlocks[0].get(), &n, 4);
  std::memcpy(state.rowBlocks[0].get() + 4, rowBlock.data(), rowBlock.size());
  ASSERT_TRUE(PaintBaseBitmap::SetGBufferState(&bmp, &state));
  EXPECT_EQ(PaintBaseBitmap::GetGBufferState(&bmp), &state);

  const std::string path = TempPath("render.rpf");
  ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_RPF, nullptr, 0), 1);
  const Bytes f = ReadFile(path);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[400])), "Halvane : ( Z O L P D )");
  // The table, the render information block as it lies, the names, then the scanline.
  EXPECT_EQ(f[744], 0);
  EXPECT_EQ(f[744 + 243], 243);
  EXPECT_EQ(Bytes(f.begin() + 988, f.begin() + 988 + long(names.size())), names);
  EXPECT_EQ(Be32(f, 740), 988 + names.size());
  EXPECT_EQ(Bytes(f.end() - 3, f.end()), rowBlock);
  BaseBitmap back;
  ASSERT_EQ(back.Load(Filename(path.c_str())), 1);
  EXPECT_EQ(Pixels(back), (Bytes{1, 2, 3, 4, 5, 6}));

  // No channels selected: the render information block still follows, but no layers; a row without a
  // block ends with its records.
  state.channelBits = 0;
  state.nameTable.reset();
  state.nameTableSize = 0;
  state.rowBlocks[0].reset();
  ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_RLA, nullptr, 0), 1);
  const Bytes bare = ReadFile(path);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bare[400])), "Halvane : ( P )");
  EXPECT_EQ(Be32(bare, 740), 988u);
  EXPECT_EQ(bare.size(), 988u + 3 * 5);

  // Only painting bitmaps carry render data.
  BaseBitmap plain;
  ASSERT_EQ(plain.Init(2, 1, 24), 1);
  EXPECT_FALSE(PaintBaseBitmap::SetGBufferState(&plain, &state));
  EXPECT_EQ(PaintBaseBitmap::GetGBufferState(&plain), nullptr);
  ASSERT_TRUE(PaintBaseBitmap::SetGBufferState(&bmp, nullptr));
}

TEST(GBufferChannelTest, Sizes)
{
  const int32 sizes[] = {4, 1, 2, 8, 4, 4, 1, 3, 2, 3, 3, 8, 3, 2};
  for (int32 i = 0; i < GBUFFER_CHANNEL_COUNT; ++i) EXPECT_EQ(GBufferChannelSize(i), sizes[i]) << i;
  EXPECT_EQ(GBufferChannelSize(14), 0);
  EXPECT_EQ(GBufferChannelSize(-1), 0);
}

namespace {
// A dialog that records what it was shown and unchecks the first box.
int32 g_shownDialog = 0;
std::vector<bool> g_shownBoxes;
bool g_confirm = true;
bool FakeDialog(int32 dialog, const RlaOptionBox*, int32 count, bool* checked)
{
  g_shownDialog = dialog;
  g_shownBoxes.assign(checked, checked + count);
  checked[0] = false;
  return g_confirm;
}
} // namespace

TEST_F(RlaRenderDataTest, ChannelSettingsThroughTheDialog)
{
  auto saver = [](int32 id) {
    return static_cast<BitmapSaver*>(RegistryFind(id, REGISTRYTYPE_BITMAP_SAVER)->GetData());
  };
  BaseContainer settings;
  // Until the GUI installs its dialogs the settings are cancelled and stay as they were.
  EXPECT_EQ(saver(FILTER_RLA)->EditSettings(0, &settings), 0);
  EXPECT_EQ(settings.FindIndex(BITMAPSETTING_GBUFFERCHANNELS), -1);

  SetRlaOptionsDialogRunner(FakeDialog);
  // Missing means all: every box checked; confirming keeps only the boxes' bits.
  g_confirm = true;
  ASSERT_EQ(saver(FILTER_RLA)->EditSettings(0, &settings), 1);
  EXPECT_EQ(g_shownDialog, 16146);
  EXPECT_EQ(g_shownBoxes, std::vector<bool>(6, true));
  EXPECT_EQ(settings.GetInt(BITMAPSETTING_GBUFFERCHANNELS), 0x7C);
  // RPF: Z, O and T set (with bits no box stands for); the boxes show the three.
  settings.SetInt(BITMAPSETTING_GBUFFERCHANNELS, 0x1 | 0x4 | 0x400 | 0x80 | 0x8000);
  ASSERT_EQ(saver(FILTER_RPF)->EditSettings(0, &settings), 1);
  EXPECT_EQ(g_shownDialog, 16147);
  std::vector<bool> expected(11, false);
  expected[0] = expected[1] = expected[8] = true;
  EXPECT_EQ(g_shownBoxes, expected);
  EXPECT_EQ(settings.GetInt(BITMAPSETTING_GBUFFERCHANNELS), 0x4 | 0x400);
  // Cancelled: false, the setting untouched.
  g_confirm = false;
  EXPECT_EQ(saver(FILTER_RPF)->EditSettings(0, &settings), 0);
  EXPECT_EQ(settings.GetInt(BITMAPSETTING_GBUFFERCHANNELS), 0x4 | 0x400);
}
