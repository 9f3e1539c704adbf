// The movie writer: refused names, codecs and sizes, the saving rule (a movie takes the old file's place
// only when closed whole), the containers' encoder lists and the encoder chooser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/ge_filename.h"
#include "system/ge_codec_chooser.h"
#include "system/ge_movie_writer.h"

namespace {

// This uses HALVANE_HOME, or /tmp when unset, plus '/' and the leaf, so Home("") ends in '/'.
std::string Home(const char* leaf)
{
  const char* home = std::getenv("HALVANE_HOME");
  return std::string(home ? home : "/tmp") + "/" + leaf;
}

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
std::string Contents(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// Both containers get 25 frames a second: MOV as 100 ticks of a 2500 scale, AVI as 1 tick of a 25
// scale.
GeMovieFormat Format(int32 container, uint32 codec, int32 w = 16, int32 h = 8)
{
  GeMovieFormat f;
  f.container = container;
  f.codec = codec;
  f.width = w;
  f.height = h;
  f.timeScale = container == GE_MOVIE_CONTAINER_MOV ? 2500 : 25;
  f.frameDuration = container == GE_MOVIE_CONTAINER_MOV ? 100 : 1;
  return f;
}

// The space keeps the tag at four characters.
constexpr uint32 kRle = GeMovieTag('r', 'l', 'e', ' ');
constexpr uint32 kFmp4 = GeMovieTag('F', 'M', 'P', '4');

// Owns a packed 24-bit picture filled with 90, with stride w × 3. frame.pixels points into rgb, so
// the Picture must outlive any use of frame and rgb must not be resized.
struct Picture
{
  std::vector<uchar> rgb;
  GeMovieFrame frame;
  Picture(int32 w, int32 h) : rgb(size_t(w * h * 3), 90)
  {
    frame.width = w;
    frame.height = h;
    frame.pixels = rgb.data();
    frame.stride = w * 3;
  }
};

class MovieWriterTest : public ::testing::Test
{
protected:
  // Discards whatever writer a test leaves behind. Close and Discard set writer back to nullptr.
  void TearDown() override { GeMovieWriterDiscard(&writer); }
  GeMovieWriter* writer = nullptr;
};

TEST_F(MovieWriterTest, RefusesBadNamesCodecsAndSizes)
{
  const Filename good(Home("a.mov").c_str());
  // Every refusal here answers -4: an empty name, an overlong one, and a name in a folder that
  // does not exist.
  EXPECT_EQ(GeMovieWriterOpen(&writer, Filename(), Format(GE_MOVIE_CONTAINER_MOV, kRle)), -4);
  const std::string tooLong = Home("") + std::string(4100, 'x') + ".mov";
  EXPECT_EQ(GeMovieWriterOpen(&writer, Filename(tooLong.c_str()), Format(GE_MOVIE_CONTAINER_MOV, kRle)), -4);
  EXPECT_EQ(
    GeMovieWriterOpen(&writer, Filename(Home("missing/a.mov").c_str()), Format(GE_MOVIE_CONTAINER_MOV, kRle)),
    -4);
  // Indeo 3 has no encoder; a tag the container does not know, or none, is no codec.
  EXPECT_EQ(GeMovieWriterOpen(&writer, good, Format(GE_MOVIE_CONTAINER_AVI, GeMovieTag('I', 'V', '3', '2'))),
            -4);
  EXPECT_EQ(GeMovieWriterOpen(&writer, good, Format(GE_MOVIE_CONTAINER_MOV, GeMovieTag('z', 'z', 'z', 'z'))),
            -4);
  EXPECT_EQ(GeMovieWriterOpen(&writer, good, Format(GE_MOVIE_CONTAINER_AVI, 0)), -4);
  // MPEG-4 part 2 codes no picture wider than 8191 pixels: the encoder's refusal is the size's error.
  EXPECT_EQ(GeMovieWriterOpen(&writer, good, Format(GE_MOVIE_CONTAINER_AVI, kFmp4, 8200, 16)), -4);
  GeMovieFormat noClock = Format(GE_MOVIE_CONTAINER_AVI, kFmp4);
  // A time scale of 0 leaves the movie without a clock and is refused like a bad codec.
  noClock.timeScale = 0;
  EXPECT_EQ(GeMovieWriterOpen(&writer, good, noClock), -4);
  // After all the refusals no writer was handed out and no file was made under the good name.
  EXPECT_EQ(writer, nullptr);
  EXPECT_FALSE(Exists(Home("a.mov")));
}

TEST_F(MovieWriterTest, OnlyAWholeMovieReplacesTheFile)
{
  const std::string path = Home("keep.mov");
  // The marker text shows whether a later close replaced the file.
  std::ofstream(path) << "old";
  const Filename name(path.c_str());
  Picture picture(16, 8);

  // Closed without frames: nothing is written, the old file stays.
  ASSERT_EQ(GeMovieWriterOpen(&writer, name, Format(GE_MOVIE_CONTAINER_MOV, kRle)), 1);
  EXPECT_EQ(GeMovieWriterClose(&writer), 0);
  EXPECT_EQ(writer, nullptr);
  EXPECT_EQ(Contents(path), "old");

  // A frame of another size is refused and the movie given up.
  ASSERT_EQ(GeMovieWriterOpen(&writer, name, Format(GE_MOVIE_CONTAINER_MOV, kRle)), 1);
  ASSERT_EQ(GeMovieWriterAppend(writer, picture.frame), 1);
  Picture other(8, 8);
  // The 8×8 frame is refused with -4 and does not count, so the frame count stays at the one 16×8
  // frame.
  EXPECT_EQ(GeMovieWriterAppend(writer, other.frame), -4);
  EXPECT_EQ(GeMovieWriterFrameCount(writer), 1);
  GeMovieWriterDiscard(&writer);
  EXPECT_EQ(Contents(path), "old");

  ASSERT_EQ(GeMovieWriterOpen(&writer, name, Format(GE_MOVIE_CONTAINER_MOV, kRle)), 1);
  ASSERT_EQ(GeMovieWriterAppend(writer, picture.frame), 1);
  // With one frame, Close answers 1 and the file now holds a movie with a "moov" atom instead of
  // "old".
  EXPECT_EQ(GeMovieWriterClose(&writer), 1);
  const std::string movie = Contents(path);
  ASSERT_GT(movie.size(), 8u);
  EXPECT_NE(movie.find("moov"), std::string::npos);
}

TEST(MovieCodecs, ContainersOfferTheirEncoders)
{
  // Answers the matching entry's name.Content(), or false when no entry carries the tag.
  const auto has = [](int32 container, uint32 tag) {
    for (const GeMovieCodec& c : GeMovieListCodecs(container))
      if (c.tag == tag) return c.name.Content();
    return false;
  };
  EXPECT_TRUE(has(GE_MOVIE_CONTAINER_AVI, GeMovieTag('c', 'v', 'i', 'd')));
  EXPECT_TRUE(has(GE_MOVIE_CONTAINER_MOV, kRle));
  EXPECT_TRUE(has(GE_MOVIE_CONTAINER_MOV, GeMovieTag('c', 'v', 'i', 'd')));
  EXPECT_FALSE(has(GE_MOVIE_CONTAINER_AVI, kRle)); // the AVI table has no tag for it
  EXPECT_TRUE(GeMovieCanEncode(GE_MOVIE_CONTAINER_AVI, kFmp4));
  // The upper-case 'CVID' tag is also accepted for AVI, next to 'cvid' in the list.
  EXPECT_TRUE(GeMovieCanEncode(GE_MOVIE_CONTAINER_AVI, GeMovieTag('C', 'V', 'I', 'D')));
  EXPECT_FALSE(GeMovieCanEncode(GE_MOVIE_CONTAINER_AVI, GeMovieTag('I', 'V', '3', '2')));
}

// Records the request and the choice it was started with. It cancels when confirm is false, and
// otherwise overwrites the choice with answer.
class ScriptedChooser : public GeCodecChooser
{
public:
  bool Choose(const GeCodecChooserRequest& request, GeCodecChoice& choice) override
  {
    seen = request;
    start = choice;
    if (!confirm) return false;
    choice = answer;
    return true;
  }
  bool confirm = true;
  GeCodecChoice answer;
  GeCodecChooserRequest seen;
  GeCodecChoice start;
};

TEST(CodecChooser, AnswersOnlyWhatItOffered)
{
  GeCodecChoice choice;
  choice.codec = kRle;
  EXPECT_FALSE(GeChooseCodec(GE_MOVIE_CONTAINER_MOV, String("Compressor"), &choice)); // no chooser: cancelled

  ScriptedChooser chooser;
  // The chooser is a local object, so it is unset again with nullptr before the test ends.
  GeSetCodecChooser(&chooser);
  chooser.answer.codec = GeMovieTag('c', 'v', 'i', 'd');
  chooser.answer.quality = 512;
  ASSERT_TRUE(GeChooseCodec(GE_MOVIE_CONTAINER_MOV, String("Compressor"), &choice));
  // The chooser starts from the caller's current choice, kRle, and the request carries the
  // container and title.
  EXPECT_EQ(chooser.start.codec, kRle);
  EXPECT_EQ(chooser.seen.container, GE_MOVIE_CONTAINER_MOV);
  EXPECT_EQ(chooser.seen.title, String("Compressor"));
  EXPECT_EQ(choice, chooser.answer);

  // Refused answers leave the start as it was: a cancel, and a codec that was not offered.
  const GeCodecChoice before = choice;
  chooser.confirm = false;
  EXPECT_FALSE(GeChooseCodec(GE_MOVIE_CONTAINER_MOV, String("Compressor"), &choice));
  chooser.confirm = true;
  // IV32 cannot be encoded in AVI, so this answer is not among the offered codecs and is refused
  // even though the chooser confirmed it.
  chooser.answer.codec = GeMovieTag('I', 'V', '3', '2');
  EXPECT_FALSE(GeChooseCodec(GE_MOVIE_CONTAINER_AVI, String("Compressor"), &choice));
  EXPECT_EQ(choice, before);
  GeSetCodecChooser(nullptr);
}

} // namespace
