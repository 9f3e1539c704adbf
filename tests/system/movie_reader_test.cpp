// The movie reader: frame counts and rates from the containers' headers (rounded as the savers report
// them, refused without timing), names it refuses, memory names, and frames from damaged files.
#include <gtest/gtest.h>

#include "foundation/ge_filename.h"
#include "movie_reader_fixtures.h"
#include "system/ge_movie_reader.h"

namespace {

using namespace movie_fixture;

// Each test builds its clips with the ffmpeg tool, so SetUp skips the test when HaveCli reports
// the tool missing instead of letting every Make call fail.
class MovieReaderTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!HaveCli()) GTEST_SKIP() << "no ffmpeg";
  }
};

// The expected rate is the container's rate rounded to the nearest whole number, with halves going
// up. For example, 30000/1001 is 29.97 and becomes 30, and 25/2 is 12.5 and becomes 13. The frame
// count is the number of frames asked of Pattern.
TEST_F(MovieReaderTest, InfoRoundsTheRateOfEachContainer)
{
  // One clip per row: leaf is the file name, rate and frames feed Pattern, codec holds the extra
  // ffmpeg options, and fps is the whole rate the reader should answer.
  struct Case
  {
    const char* leaf;
    const char* rate;
    const char* codec;
    int32 frames;
    int32 fps;
  };
  const Case cases[] = {
    {"ntsc.avi", "30000/1001", "-c:v cinepak", 5, 30},           // 29.97
    {"half.avi", "25/2", "-c:v rawvideo -pix_fmt bgr24", 3, 13}, // 12.5 rounds up
    {"ten.avi", "10", "-c:v rawvideo -pix_fmt bgr24", 4, 10},
    {"ntsc.mov", "30000/1001", "-c:v qtrle", 5, 30},
    {"ten.mov", "10", "-c:v png", 6, 10},
  };
  for (const Case& c : cases) {
    // The pattern options and the codec options are joined by one space into a single option
    // string for Make.
    const std::string path = Make(c.leaf, Pattern(c.rate, c.frames) + " " + c.codec);
    ASSERT_FALSE(path.empty()) << c.leaf;
    // Both outputs start at -1, so a value the reader never writes cannot pass for an expected
    // count or rate.
    int32 frames = -1, fps = -1;
    EXPECT_TRUE(GeMovieReadInfo(Filename(path.c_str()), &frames, &fps)) << c.leaf;
    EXPECT_EQ(frames, c.frames) << c.leaf;
    EXPECT_EQ(fps, c.fps) << c.leaf;
  }
}

TEST_F(MovieReaderTest, NoTimingIsNoInformationAndNoFrame)
{
  const std::string path = Make("clip.avi", Pattern("10", 3) + " -c:v rawvideo -pix_fmt bgr24");
  ASSERT_FALSE(path.empty());
  const Bytes good = ReadFile(path);
  // The first "strh" id in the file is taken as the video stream's header; npos means it was not
  // found.
  const size_t strh = Find(good, "strh");
  ASSERT_NE(strh, std::string::npos);
  // The stream header's scale (20 bytes into it), rate (24) and length (32).
  for (size_t field : {20u, 24u, 32u}) {
    // Each pass damages a fresh copy of the intact bytes, so only one field is zero at a time.
    Bytes bad = good;
    // The +8 skips the chunk's four-byte id and four-byte size to reach the header body, where the
    // field offsets count from. The value is written little-endian, as AVI stores it.
    PutLe32(bad, strh + 8 + field, 0);
    const std::string damaged = HomePath("zero.avi");
    WriteFile(damaged, bad);
    int32 frames = 0, fps = 0;
    const bool known = GeMovieReadInfo(Filename(damaged.c_str()), &frames, &fps);
    // A zero rate is a rate of 0 frames a second, not a division by zero.
    EXPECT_EQ(known, field == 24) << field;
    GeMoviePicture picture;
    EXPECT_EQ(GeMovieReadFrame(Filename(damaged.c_str()), GE_MOVIE_AVI, 0, &picture),
              field == 24 ? GE_MOVIE_OK : GE_MOVIE_UNREADABLE)
      << field;
  }

  // A QuickTime movie whose media has no time scale, and one without a video track.
  const std::string mov = Make("clip.mov", Pattern("10", 3) + " -c:v qtrle");
  ASSERT_FALSE(mov.empty());
  Bytes bad = ReadFile(mov);
  const size_t mdhd = Find(bad, "mdhd");
  ASSERT_NE(mdhd, std::string::npos);
  // The "mdhd" body starts 4 bytes after the type, and the time scale sits 12 bytes into it, after
  // version and flags, creation time and modification time. QuickTime stores it big-endian.
  PutBe32(bad, mdhd + 4 + 12, 0);
  const std::string damaged = HomePath("zero.mov");
  WriteFile(damaged, bad);
  int32 frames = 0, fps = 0;
  EXPECT_FALSE(GeMovieReadInfo(Filename(damaged.c_str()), &frames, &fps));
  GeMoviePicture picture;
  // A media with no time scale is answered as no video rather than as an unreadable file.
  EXPECT_EQ(GeMovieReadFrame(Filename(damaged.c_str()), GE_MOVIE_QUICKTIME, 0, &picture), GE_MOVIE_NO_VIDEO);

  // A sine tone with only an audio track: both calls refuse it, the frame read with
  // GE_MOVIE_NO_VIDEO.
  const std::string sound = Make("sound.mov", "-f lavfi -i sine=duration=0.2 -c:a pcm_s16le");
  ASSERT_FALSE(sound.empty());
  EXPECT_FALSE(GeMovieReadInfo(Filename(sound.c_str()), &frames, &fps));
  EXPECT_EQ(GeMovieReadFrame(Filename(sound.c_str()), GE_MOVIE_QUICKTIME, 0, &picture), GE_MOVIE_NO_VIDEO);
}

TEST_F(MovieReaderTest, NamesAndMemory)
{
  GeMoviePicture picture;
  int32 frames = 0, fps = 0;
  // An empty name and an overlong one are both GE_MOVIE_BAD_NAME, while a well-formed name of a
  // file that does not exist is GE_MOVIE_UNREADABLE.
  EXPECT_EQ(GeMovieReadFrame(Filename(), GE_MOVIE_AVI, 0, &picture), GE_MOVIE_BAD_NAME);
  const std::string tooLong = "/tmp/" + std::string(5000, 'a') + ".avi";
  EXPECT_EQ(GeMovieReadFrame(Filename(tooLong.c_str()), GE_MOVIE_AVI, 0, &picture), GE_MOVIE_BAD_NAME);
  EXPECT_EQ(GeMovieReadFrame(Filename(HomePath("missing.avi").c_str()), GE_MOVIE_AVI, 0, &picture),
            GE_MOVIE_UNREADABLE);
  EXPECT_FALSE(GeMovieReadInfo(Filename(), &frames, &fps));

  // A movie held in memory reads as the same file on disk.
  const std::string path = Make("memory.avi", Pattern("10", 2) + " -c:v rawvideo -pix_fmt bgr24");
  ASSERT_FALSE(path.empty());
  const Bytes bytes = ReadFile(path);
  Filename memory;
  // bytes stays in scope for every read of memory below.
  ASSERT_TRUE(memory.SetMemoryRead(bytes.data(), int32(bytes.size())));
  EXPECT_TRUE(GeMovieReadInfo(memory, &frames, &fps));
  EXPECT_EQ(frames, 2);
  // Frame 1 is the second and last of the two frames, since indices start at 0.
  ASSERT_EQ(GeMovieReadFrame(memory, GE_MOVIE_AVI, 1, &picture), GE_MOVIE_OK);
  GeMoviePicture fromDisk;
  ASSERT_EQ(GeMovieReadFrame(Filename(path.c_str()), GE_MOVIE_AVI, 1, &fromDisk), GE_MOVIE_OK);
  ASSERT_EQ(picture.packedSize, fromDisk.packedSize);
  EXPECT_EQ(Bytes(picture.packed.get(), picture.packed.get() + picture.packedSize),
            Bytes(fromDisk.packed.get(), fromDisk.packed.get() + fromDisk.packedSize));
  EXPECT_EQ(picture.width, 24);
  EXPECT_EQ(picture.height, 16);
  // That is 40 + 1152 = 1192 bytes.
  EXPECT_EQ(picture.packedSize, 40 + 24 * 3 * 16); // 24-bit rows of 72 bytes need no padding
}

// Cut and overwritten copies of every kind of fixture: each read answers a code, never more.
TEST_F(MovieReaderTest, DamagedFilesAnswerCodes)
{
  // kind is the reader kind handed to GeMovieReadFrame for that file.
  struct Case
  {
    const char* leaf;
    const char* codec;
    int32 kind;
  };
  const Case cases[] = {
    {"d_cin.avi", "-c:v cinepak", GE_MOVIE_AVI},
    {"d_raw.avi", "-c:v rawvideo -pix_fmt bgr24", GE_MOVIE_AVI},
    {"d_rle.mov", "-c:v qtrle", GE_MOVIE_QUICKTIME},
    {"d_png.mov", "-c:v png", GE_MOVIE_QUICKTIME},
    {"d_pic.png", "-frames:v 1", GE_MOVIE_PICTURE},
  };
  for (const Case& c : cases) {
    const std::string path = Make(c.leaf, Pattern("10", 4) + " " + c.codec);
    ASSERT_FALSE(path.empty()) << c.leaf;
    const Bytes good = ReadFile(path);
    std::vector<Bytes> variants;
    // The truncated copies are the empty file, 7 and 12 bytes, a quarter, a half, and all but the
    // last 9 bytes.
    for (size_t cut : {size_t(0), size_t(7), size_t(12), good.size() / 4, good.size() / 2, good.size() - 9})
      variants.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(cut));
    // The step is a thirteenth of the file plus one, so a 1300-byte file is overwritten at 0, 101,
    // …, 1212, which is 13 places. The +1 keeps the step above zero for files under 13 bytes.
    for (size_t at = 0; at < good.size(); at += good.size() / 13 + 1) {
      Bytes bad = good;
      // Up to 24 bytes are rewritten from their old value and position, stopping at the end of the
      // file.
      for (size_t i = at; i < std::min(bad.size(), at + 24); ++i) bad[i] = uchar(0xFF - bad[i] + i);
      variants.push_back(bad);
    }
    for (size_t v = 0; v < variants.size(); ++v) {
      const std::string damaged = HomePath(std::string("damaged_") + c.leaf);
      WriteFile(damaged, variants[v]);
      GeMoviePicture picture;
      // Frame 3 is the fourth frame. Any answer outside the three allowed codes fails, and a
      // picture that is served must still have the clip's width and at least 40 + 24 × 16 bytes.
      const int32 result = GeMovieReadFrame(Filename(damaged.c_str()), c.kind, 3, &picture);
      EXPECT_TRUE(result == GE_MOVIE_OK || result == GE_MOVIE_UNREADABLE || result == GE_MOVIE_NO_VIDEO)
        << c.leaf << " variant " << v << ": " << result;
      if (result == GE_MOVIE_OK) {
        EXPECT_EQ(picture.width, 24) << c.leaf << " variant " << v;
        EXPECT_GE(picture.packedSize, 40 + 24 * 16) << c.leaf << " variant " << v;
      }
      int32 frames = 0, fps = 0;
      // Its answer is not checked: the call only has to come back on every variant.
      GeMovieReadInfo(Filename(damaged.c_str()), &frames, &fps);
    }
  }
}

} // namespace
