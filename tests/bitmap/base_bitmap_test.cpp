// BaseBitmap: sizes and depths, the alpha channels, the dirty rectangle, argument checks, copying and
// scaling with channels, and the chunked file's bitmap services.
#include "bitmap/base_bitmap.h"

#include <gtest/gtest.h>

#include "foundation/base_container.h"
#include "foundation/ge_bitmap_io.h"
#include "foundation/ge_filename.h"
#include "resource/load_image_resource.h"

namespace {

// Checks a four-entry rectangle read in the order x1, y1, x2, y2, the layout GetDirtyRect and
// GetLoadRect are compared with here; EXPECT rather than ASSERT, so every wrong corner is
// reported.
void ExpectRect(const int32* rect, int32 x1, int32 y1, int32 x2, int32 y2)
{
  EXPECT_EQ(rect[0], x1);
  EXPECT_EQ(rect[1], y1);
  EXPECT_EQ(rect[2], x2);
  EXPECT_EQ(rect[3], y2);
}

} // namespace

TEST(BaseBitmapTest, InitSizesAndDepths)
{
  BaseBitmap bitmap;
  EXPECT_EQ(bitmap.GetWidth(), 0);
  // A bitmap that has never been initialised reports the empty dirty rectangle, with
  // DIRTY_EMPTY_MIN as its first corner and DIRTY_EMPTY_MAX as its second, rather than a
  // zero-sized one.
  ExpectRect(bitmap.GetDirtyRect(), DIRTY_EMPTY_MIN, DIRTY_EMPTY_MIN, DIRTY_EMPTY_MAX, DIRTY_EMPTY_MAX);
  // A zero width and height are not refused: Init still answers 1, and the next two checks show
  // the size raised to 1 x 1.
  EXPECT_EQ(bitmap.Init(0, 0, 24), 1);
  EXPECT_EQ(bitmap.GetWidth(), 1);
  EXPECT_EQ(bitmap.GetHeight(), 1);
  // Each pair is the requested depth, then the depth GetDepth reports: 12, 0 and 33 all come back
  // as 16, while 96, 1 and 32 are kept as asked.
  const int32 depths[][2] = {{12, 16}, {0, 16}, {33, 16}, {96, 96}, {1, 1}, {32, 32}};
  for (const auto& d : depths) {
    EXPECT_EQ(bitmap.Init(3, 2, d[0]), 1);
    EXPECT_EQ(bitmap.GetDepth(), d[1]);
  }
  // After the last Init of 3 x 2, both rectangles span the whole image with inclusive corners, so
  // x2 = 3 - 1 = 2 and y2 = 2 - 1 = 1.
  ExpectRect(bitmap.GetDirtyRect(), 0, 0, 2, 1);
  ExpectRect(bitmap.GetLoadRect(), 0, 0, 2, 1);
  // The kind flag asks for kind 5, stored as 2.
  bitmap.SetKindFlag(1);
  EXPECT_EQ(bitmap.Init(2, 2, 24), 1);
  EXPECT_EQ(bitmap.GetImage()->kind, DRAWPORT_KIND_PLAIN);
  // Kinds without a drawport yet, and sizes beyond memory, leave the bitmap empty.
  EXPECT_EQ(bitmap.Init(2, 2, 32, DRAWPORT_KIND_PAINT), -3);
  // The refused Init also dropped the earlier 2 x 2 image, so the width reads 0.
  EXPECT_EQ(bitmap.GetWidth(), 0);
  // A 0x7FFFFFFF square at 32 bits cannot be allocated: Init answers -3 and GetImage becomes null,
  // the state the save and load checks below run against.
  EXPECT_EQ(bitmap.Init(0x7FFFFFFF, 0x7FFFFFFF, 32), -3);
  EXPECT_EQ(bitmap.GetImage(), nullptr);
  EXPECT_EQ(bitmap.Save(Filename("x.tif"), 1100, nullptr, 0), -2); // nothing to save
  EXPECT_EQ(bitmap.Load(Filename("x.tif")), -1);
}

TEST(BaseBitmapTest, Channels)
{
  BaseBitmap bitmap;
  ASSERT_EQ(bitmap.Init(4, 3, 24), 1);
  // Four AddChannel calls hand out the numbers 1 to 4 in turn, and the fifth is refused with 0.
  for (int32 i = 1; i <= 4; ++i) EXPECT_EQ(bitmap.AddChannel(0), i);
  EXPECT_EQ(bitmap.AddChannel(0), 0);
  // AddChannel(0) makes no channel primary, so GetPrimaryChannel still answers 0.
  EXPECT_EQ(bitmap.GetPrimaryChannel(), 0);
  bitmap.RemoveChannel(2);
  // Removing number 2 frees it for reuse: the next AddChannel takes 2 again, and its argument 1
  // makes it the primary channel.
  EXPECT_EQ(bitmap.AddChannel(1), 2);
  EXPECT_EQ(bitmap.GetPrimaryChannel(), 2);
  bitmap.RemoveChannel(1);
  bitmap.RemoveChannel(3);
  // Number 9 was never handed out, so removing it changes nothing, and channels 2 and 4 remain.
  bitmap.RemoveChannel(9);
  EXPECT_EQ(bitmap.GetChannelCount(), 2);
  // GetChannelNumber maps a 0-based position to a channel number; position 2 is past the two that
  // remain, so it answers 0.
  EXPECT_EQ(bitmap.GetChannelNumber(0), 2);
  EXPECT_EQ(bitmap.GetChannelNumber(1), 4);
  EXPECT_EQ(bitmap.GetChannelNumber(2), 0);
  // GetChannel takes a channel number, not a position: 3 was removed and 0 is never handed out, so
  // both answer null.
  EXPECT_EQ(bitmap.GetChannel(3), nullptr);
  EXPECT_EQ(bitmap.GetChannel(0), nullptr);
  BaseBitmap* channel = bitmap.GetChannel(2);
  ASSERT_NE(channel, nullptr);
  // Each channel is an 8-bit bitmap of its own, whose drawport is of the channel kind.
  EXPECT_EQ(channel->GetDepth(), 8);
  EXPECT_EQ(channel->GetImage()->kind, DRAWPORT_KIND_CHANNEL);
  bitmap.SetChannelPixel(2, 1, 1, 77);
  UWORD value = 0;
  bitmap.GetChannelPixel(2, 1, 1, &value);
  EXPECT_EQ(value, 77);
  const uchar run[4] = {1, 2, 3, 4};
  // The run starts at x 0 on row 2 and covers the whole 4-pixel row of channel 2, so the line read
  // back equals run.
  bitmap.SetChannelPixelRun(0, 2, 4, run, 1, 2);
  uchar line[4] = {};
  bitmap.GetChannelLine(2, line, 2);
  EXPECT_EQ(std::vector<uchar>(line, line + 4), std::vector<uchar>(run, run + 4));
  bitmap.SetChannelPixelRun(1, 2, 4, run, 1, 2); // reaches past the row: ignored
  // Pixel (1, 2) still holds run[1] = 2 from the first run; had the ignored run been written, it
  // would hold run[0] = 1.
  bitmap.GetChannelPixel(2, 1, 2, &value);
  EXPECT_EQ(value, 2);
  // Channel 3 was removed, so SaveChannel answers -1.
  EXPECT_EQ(bitmap.SaveChannel(3, Filename("a.tif")), -1);
}

TEST(BaseBitmapTest, DrawingChecksAndDirtyRectangle)
{
  BaseBitmap bitmap;
  ASSERT_EQ(bitmap.Init(10, 8, 24), 1);
  // Init marks the whole image dirty (see the first test); resetting first lets the next draw show
  // exactly which pixels it adds.
  bitmap.ResetDirtyRect();
  EXPECT_EQ(bitmap.DrawPixel(3, 5, 255, 0, 0), 1);
  ExpectRect(bitmap.GetDirtyRect(), 3, 5, 3, 5);
  // x 10 equals the width, one past the last column; like x -1, it is refused with 0 and leaves
  // the dirty rectangle alone.
  EXPECT_EQ(bitmap.DrawPixel(10, 0, 255, 0, 0), 0);
  EXPECT_EQ(bitmap.DrawPixel(-1, 0, 255, 0, 0), 0);
  bitmap.SetPenRGB(0, 255, 0);
  bitmap.DrawLine(1, 1, 12, 1); // one end outside: nothing
  ExpectRect(bitmap.GetDirtyRect(), 3, 5, 3, 5);
  // GetPixel answers components in 0..1, so the green of an undrawn pixel is 0, and after the line
  // below it is 255 / 255 = 1.
  EXPECT_EQ(bitmap.GetPixel(1, 1).y, 0.0f);
  bitmap.DrawLine(1, 1, 4, 6);
  // Pixel (3, 5) lies inside the line's box from (1, 1) to (4, 6), so the union of the two is just
  // the line's bounds.
  ExpectRect(bitmap.GetDirtyRect(), 1, 1, 4, 6);
  EXPECT_EQ(bitmap.GetPixel(1, 1).y, 1.0f);
  // A GetPixel outside the image answers the zero vector.
  EXPECT_EQ(bitmap.GetPixel(-5, 100), Vector());
  bitmap.DrawRect(0, 0, 9, 8, 1, 1, 1); // a corner outside
  // y 8 is one past the last of 8 rows, so the rectangle is not drawn and the dirty rectangle
  // keeps its bounds.
  ExpectRect(bitmap.GetDirtyRect(), 1, 1, 4, 6);
  bitmap.Clear(9, 9, 9);
  // Clear covers the whole 10 x 8 image, so the rectangle becomes 0, 0, 9, 7 with inclusive
  // corners.
  ExpectRect(bitmap.GetDirtyRect(), 0, 0, 9, 7);
  uchar run[30];
  bitmap.GetPixelRun(5, 0, 6, run, 3); // x + count - 1 outside: nothing
  // Five 3-byte pixels from x 5 to 9 fill run[0..14]; run[12] belongs to the fifth pixel, all of
  // whose components Clear set to 9.
  bitmap.GetPixelRun(5, 0, 5, run, 3);
  EXPECT_EQ(run[12], 9);
}

TEST(BaseBitmapTest, CopyAndScaleKeepChannels)
{
  BaseBitmap source;
  ASSERT_EQ(source.Init(6, 4, 32), 1);
  // Red x * 40 and green y * 60 make every pixel different, so a misplaced copy would show.
  for (int32 y = 0; y < 4; ++y)
    for (int32 x = 0; x < 6; ++x) source.DrawPixel(x, y, x * 40, y * 60, 7);
  // Channel 1 is added as primary and channel 2 is not; both the copy and the scaled bitmap must
  // keep that.
  ASSERT_EQ(source.AddChannel(1), 1);
  ASSERT_EQ(source.AddChannel(0), 2);
  source.SetChannelPixel(1, 2, 3, 200);
  source.SetChannelPixel(2, 5, 0, 99);

  BaseBitmap copy;
  ASSERT_TRUE(source.CopyTo(&copy));
  BaseBitmap same;
  ASSERT_EQ(same.Init(6, 4, 32), 1);
  // Scaling 6 x 4 into 6 x 4 at intensity 256 must reproduce the source exactly, which the loop
  // checks alongside the plain copy.
  ASSERT_EQ(source.ScaleTo(&same, 256, 0, 0), 1);
  for (BaseBitmap* b : {&copy, &same}) {
    EXPECT_EQ(b->GetChannelCount(), 2);
    EXPECT_EQ(b->GetPrimaryChannel(), 1);
    UWORD v = 0;
    b->GetChannelPixel(1, 2, 3, &v);
    EXPECT_EQ(v, 200);
    b->GetChannelPixel(2, 5, 0, &v);
    EXPECT_EQ(v, 99);
    for (int32 y = 0; y < 4; ++y)
      for (int32 x = 0; x < 6; ++x)
        EXPECT_EQ(b->GetImage()->GetPixelARGB(x, y), source.GetImage()->GetPixelARGB(x, y));
  }
  // Scaling keeps channel values (the red component travels as alpha) and drops channels the source
  // does not have.
  BaseBitmap big;
  ASSERT_EQ(big.Init(12, 8, 24), 1);
  // big is twice the source, so source pixel (2, 3) of channel 1 lands on (4, 6) and keeps its
  // 200.
  ASSERT_EQ(source.ScaleTo(&big, 256, 0, 1), 1);
  UWORD v = 0;
  big.GetChannelPixel(1, 4, 6, &v);
  EXPECT_EQ(v, 200);
  BaseBitmap plain;
  ASSERT_EQ(plain.Init(3, 3, 24), 1);
  // plain has no channels, so scaling it into big removes the two channels big received just
  // before.
  ASSERT_EQ(plain.ScaleTo(&big, 256, 0, 0), 1);
  EXPECT_EQ(big.GetChannelCount(), 0);
  // Another intensity scales even at the same size.
  ASSERT_EQ(source.ScaleTo(&same, 512, 0, 0), 1);
  // At intensity 512, source pixel (1, 1) with red 40, green 60 and blue 7 doubles to 80, 120, 14,
  // that is 0x50, 0x78, 0x0E.
  EXPECT_EQ(same.GetImage()->GetPixelARGB(1, 1) & 0xFFFFFF, 0x50780Eu);
}

TEST(BaseBitmapTest, CopyPartTo)
{
  BaseBitmap source;
  ASSERT_EQ(source.Init(8, 8, 24), 1);
  source.DrawPixel(3, 4, 10, 20, 30);
  ASSERT_EQ(source.AddChannel(0), 1);
  source.SetChannelPixel(1, 3, 4, 55);
  BaseBitmap part;
  // Copies the 4 x 4 block whose top left is (2, 3), so source pixel (3, 4) appears at (1, 1) as
  // 10, 20, 30 = 0x0A141E, and its channel value and primary flag follow.
  ASSERT_TRUE(source.CopyPartTo(&part, 2, 3, 4, 4));
  EXPECT_EQ(part.GetWidth(), 4);
  EXPECT_EQ(part.GetImage()->GetPixelARGB(1, 1) & 0xFFFFFF, 0x0A141Eu);
  UWORD v = 0;
  part.GetChannelPixel(1, 1, 1, &v);
  EXPECT_EQ(v, 55);
  EXPECT_EQ(part.GetPrimaryChannel(), 1);
  // Refused blocks: a negative x or y, a zero width, a negative height, a block 2 wide from x 7
  // that passes the last column, and a width of 9 in an 8-wide image.
  const int32 refused[][4] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {0, 0, 0, 2},
                              {0, 0, 2, -3}, {7, 0, 2, 2},  {0, 0, 9, 1}};
  for (const auto& r : refused) EXPECT_FALSE(source.CopyPartTo(&part, r[0], r[1], r[2], r[3]));
  BaseBitmap sixteen;
  ASSERT_EQ(sixteen.Init(4, 4, 16), 1);
  // A 16-bit source is refused even though its block is in range.
  EXPECT_FALSE(sixteen.CopyPartTo(&part, 0, 0, 2, 2));
}

TEST(BaseBitmapTest, ChunkedFileServicesAndResources)
{
  GeBitmapIo* io = GeGetBitmapIo();
  ASSERT_NE(io, nullptr);
  BaseBitmap bitmap;
  // Through the service, GetWidth answers 0 for an uninitialised bitmap and the bitmap's own width
  // once it is sized.
  EXPECT_EQ(io->GetWidth(&bitmap), 0);
  ASSERT_EQ(bitmap.Init(5, 2, 24), 1);
  EXPECT_EQ(io->GetWidth(&bitmap), 5);
  EXPECT_EQ(io->Save(&bitmap, Filename("m"), 1100, BaseContainer()),
            -2);                                   // no format registered: the start-up does that
  EXPECT_EQ(io->Load(&bitmap, Filename("m")), -1); // the save wrote nothing
  // The failed Load leaves the bitmap empty, so it is initialised again for the resource checks.
  EXPECT_EQ(bitmap.GetWidth(), 0);
  ASSERT_EQ(bitmap.Init(5, 2, 24), 1);
  // LoadImageResource answers 0 for id 1999, yet the 5-wide image stays in place.
  EXPECT_EQ(LoadImageResource(&bitmap, 1999), 0);
  EXPECT_EQ(bitmap.GetWidth(), 5);
  EXPECT_EQ(bitmap.LoadResourceImage(2000), -1); // the image's file is not installed here
}
