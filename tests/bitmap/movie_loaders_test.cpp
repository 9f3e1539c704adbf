// The movie loaders and the QuickTime picture loader behind the image loading front end: frame n of
// each movie is the command-line tool's decode of frame n mod length, identification by suffix and by
// head, the suffix filter, pictures with and without alpha, the preference that allows pictures, and
// a system without the QuickTime layer.
#include <gtest/gtest.h>

#include "app/file_kinds.h"
#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "bitmap/image_test_files.h"
#include "foundation/ge_debug_sink.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "system/ge_quicktime.h"
#include "system/movie_reader_fixtures.h"

namespace {

using movie_fixture::CliFrames;
using movie_fixture::HaveCli;
using movie_fixture::Make;
using movie_fixture::Pattern;

using Bytes = std::vector<uchar>;

// Checks the movie loaders and the QuickTime picture loader against frames that the ffmpeg command
// line decodes from the same files. The fixture skips when the tool is absent, starts the
// QuickTime layer, registers the image formats, and turns the preference for QuickTime pictures
// back on after each test, so one test that switches it off cannot affect the next. Movies come
// from the fixture's Make, which takes a pattern source and codec options, and the expected pixels
// come from CliFrames at 24 by 16. Loaders walks the registry, so a test can call Identify and
// Load directly on the AVI loader, the QuickTime movie loader or the last bitmap loader, or go
// through LoadImageFile and FindLoaderForFile.
class MovieLoaderTest : public ::testing::Test
{
protected:
  // The skip comes first, so a machine without the tool never starts QuickTime. The layer must be
  // up before RegisterImageFormats, because without it only the AVI movie loader registers, as the
  // last test shows.
  void SetUp() override
  {
    if (!HaveCli()) GTEST_SKIP() << "no ffmpeg";
    QuickTimeInit();
    ASSERT_TRUE(QuickTimeIsPresent());
    ASSERT_EQ(RegisterImageFormats(), 1);
  }
  // The preference test switches QuickTime pictures off, and turning it back on here still happens
  // when an assertion ends that test early.
  void TearDown() override { SetQuickTimeForImages(true); }
};

// The registered loaders of a type, in registration order.
std::vector<BitmapLoader*> Loaders(int32 type)
{
  // The order is registration order, and the tests depend on it: index 0 is the AVI loader, index
  // 1 is the QuickTime movie loader, and the picture loader is the last bitmap loader.
  std::vector<BitmapLoader*> out;
  // The cursor carries the walk's position from RegistryGetFirst into each RegistryGetNext. Each
  // entry's data is cast to FileLoader first and only then to BitmapLoader.
  RegistryEntry* cursor = nullptr;
  for (RegistryEntry* e = RegistryGetFirst(type, &cursor); e; e = RegistryGetNext(&cursor))
    out.push_back(static_cast<BitmapLoader*>(static_cast<FileLoader*>(e->GetData())));
  return out;
}

TEST_F(MovieLoaderTest, FrameNIsTheDecodeOfFrameNModLength)
{
  struct Case
  {
    const char* leaf;
    const char* codec;
  };
  // The keys.avi case puts a key frame every third frame, so decoding a later frame needs the
  // frames before it.
  const Case
    cases[] =
      {
        {"cinepak.avi", "-c:v cinepak"},
        {"raw.avi", "-c:v rawvideo -pix_fmt bgr24"},
        {"rle.mov", "-c:v qtrle"},
        {"png.mov", "-c:v png"},
        {"keys.avi", "-c:v mpeg4 -g 3 -q:v 2"}, // frames between key frames need those before them
      };
  constexpr int32 LENGTH = 7;
  for (const Case& c : cases) {
    const std::string path = Make(c.leaf, Pattern("10", LENGTH) + " " + c.codec);
    ASSERT_FALSE(path.empty()) << c.leaf;
    const std::vector<Bytes> expected = CliFrames(path, 24, 16);
    ASSERT_EQ(expected.size(), size_t(LENGTH)) << c.leaf;
    // Indices past the end wrap around: 7 shows frame 0, 10 shows frame 3 and 2*7+5 = 19 shows
    // frame 5. After that the order steps back to 3 and then 0, which makes the loader seek
    // backwards after it has moved forwards.
    for (int32 n : {0, 1, 4, 6, 7, 10, 2 * LENGTH + 5, 3, 0}) {
      BaseBitmap bitmap;
      Bool isMovie = 0;
      ASSERT_EQ(LoadImageFile(Filename(path.c_str()), &bitmap, n, &isMovie), IMAGE_RESULT_OK)
        << c.leaf << " " << n;
      EXPECT_TRUE(isMovie);
      ASSERT_EQ(bitmap.GetWidth(), 24);
      ASSERT_EQ(bitmap.GetHeight(), 16);
      // These codecs carry no alpha, so the loaded bitmap must have no extra channel.
      EXPECT_EQ(bitmap.GetChannelCount(), 0) << c.leaf;
      EXPECT_EQ(image_test::Pixels(bitmap), expected[size_t(n % LENGTH)]) << c.leaf << " frame " << n;
    }
  }
}

// An AVI whose third chunk is empty (a dropped frame): that frame shows the one before it.
TEST_F(MovieLoaderTest, AnEmptyAviChunkRepeatsThePreviousFrame)
{
  const std::string path =
    Make("gap.avi", Pattern("10", 5) + " -vf \"select=not(eq(n\\,2))\" -fps_mode passthrough" +
                      " -c:v rawvideo -pix_fmt bgr24");
  ASSERT_FALSE(path.empty());
  // The command line decode gives five frames, but the loader counts six, because the empty chunk
  // still takes a frame slot.
  const std::vector<Bytes> stored = CliFrames(path, 24, 16);
  ASSERT_EQ(stored.size(), 5u);
  // Loader frame n shows stored[shown[n]]. Frame 2 is the empty chunk and repeats stored[1], frame
  // 3 is stored[2], and frame 6 wraps to 6 mod 6 = 0.
  const size_t shown[] = {0, 1, 1, 2, 3, 4, 0}; // frame 6 is frame 0 of the six
  for (int32 n = 0; n < 7; ++n) {
    BaseBitmap bitmap;
    ASSERT_EQ(LoadImageFile(Filename(path.c_str()), &bitmap, n, nullptr), IMAGE_RESULT_OK) << n;
    EXPECT_EQ(image_test::Pixels(bitmap), stored[shown[n]]) << n;
  }
}

// A QuickTime movie gets an alpha channel when its pixels carry alpha that is not all zero.
TEST_F(MovieLoaderTest, QuickTimeAlphaOnlyWhereTheMovieHasIt)
{
  struct Case
  {
    const char* leaf;
    const char* alpha;
    bool channel;
  };
  // With alpha X*10 the alpha equals the column times ten, so column 0 has 0 and column 5 has 50.
  // With an alpha of 0 everywhere, the loader must add no channel.
  const Case cases[] = {{"alpha.mov", "X*10", true}, {"clear.mov", "0", false}};
  for (const Case& c : cases) {
    const std::string path =
      Make(c.leaf, Pattern("10", 2) + " -vf \"format=argb,geq=r=r(X\\,Y):g=g(X\\,Y):b=b(X\\,Y):a=" + c.alpha +
                     "\" -c:v qtrle");
    ASSERT_FALSE(path.empty()) << c.leaf;
    const std::vector<Bytes> expected = CliFrames(path, 24, 16);
    ASSERT_EQ(expected.size(), 2u) << c.leaf;
    BaseBitmap bitmap;
    ASSERT_EQ(LoadImageFile(Filename(path.c_str()), &bitmap, 1, nullptr), IMAGE_RESULT_OK) << c.leaf;
    // The depth stays 24 even when alpha is present, because alpha is held in a separate channel
    // and not in the depth.
    EXPECT_EQ(bitmap.GetDepth(), 24) << c.leaf;
    EXPECT_EQ(image_test::Pixels(bitmap), expected[1]) << c.leaf;
    const Bytes alpha = image_test::Alpha(bitmap);
    ASSERT_EQ(!alpha.empty(), c.channel) << c.leaf;
    if (c.channel) {
      EXPECT_EQ(alpha[0], 0) << c.leaf;
      EXPECT_EQ(alpha[5], 50) << c.leaf;
    }
  }
}

TEST_F(MovieLoaderTest, AviIsIdentifiedBySuffixOrByHead)
{
  const std::vector<BitmapLoader*> movies = Loaders(REGISTRYTYPE_MOVIE_LOADER);
  // Exactly two movie loaders are registered: the AVI loader first, then the QuickTime loader.
  ASSERT_EQ(movies.size(), 2u);
  BitmapLoader* avi = movies[0];
  // With an all-zero head only the suffix can identify the file. The RIFF head has the AVI form
  // type at bytes 8 to 11, and bytes 4 to 7 are ignored.
  const uchar nothing[16] = {};
  uchar riff[16] = {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'A', 'V', 'I', ' '};
  // The suffix matches in either case.
  EXPECT_TRUE(avi->Identify(Filename("x.AVI"), nothing, sizeof nothing));
  EXPECT_TRUE(avi->Identify(Filename("x.avi"), nothing, sizeof nothing));
  EXPECT_TRUE(avi->Identify(Filename("clip.bin"), riff, sizeof riff));
  EXPECT_FALSE(avi->Identify(Filename("clip.bin"), nothing, sizeof nothing));
  // Changing the last byte of the form type is enough to make the head fail.
  riff[11] = 'X';
  EXPECT_FALSE(avi->Identify(Filename("clip.bin"), riff, sizeof riff));
  // A path of over five thousand characters is refused by Identify like an empty name, and Load
  // reports IMAGE_RESULT_DISK for both.
  const std::string tooLong = "/tmp/" + std::string(5000, 'a') + ".avi";
  EXPECT_FALSE(avi->Identify(Filename(tooLong.c_str()), nothing, sizeof nothing));
  EXPECT_FALSE(avi->Identify(Filename(), nothing, sizeof nothing));
  BaseBitmap bitmap;
  EXPECT_EQ(avi->Load(Filename(tooLong.c_str()), &bitmap, 0), IMAGE_RESULT_DISK);
  EXPECT_EQ(avi->Load(Filename(), &bitmap, 0), IMAGE_RESULT_DISK);

  // A real AVI under another name loads through its head.
  const std::string path = Make("clip.bin", Pattern("10", 2) + " -c:v rawvideo -pix_fmt bgr24 -f avi");
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(LoadImageFile(Filename(path.c_str()), &bitmap, 1, nullptr), IMAGE_RESULT_OK);
}

TEST_F(MovieLoaderTest, QuickTimeMovieIdentification)
{
  BitmapLoader* movie = Loaders(REGISTRYTYPE_MOVIE_LOADER).at(1);
  const Filename name("head.mov");
  // Builds a 32-byte head with four-character codes at offsets 4 and 12, the places where the
  // loader looks for atom types.
  const auto head = [](const char* at4, const char* at12) {
    std::vector<uchar> h(32, 0);
    for (int32 i = 0; i < 4; ++i) {
      h[size_t(4 + i)] = uchar(at4[i]);
      h[size_t(12 + i)] = uchar(at12[i]);
    }
    return h;
  };
  for (const char* atom : {"moov", "mdat", "wide"})
    EXPECT_TRUE(movie->Identify(name, head(atom, "xxxx").data(), 32)) << atom;
  // free alone at offset 4 is not enough, but mdat at offset 12 is.
  EXPECT_TRUE(movie->Identify(name, head("free", "mdat").data(), 32));
  // Neither atoms nor a file that opens: not a movie.
  EXPECT_FALSE(
    movie->Identify(Filename(image_test::TempPath("missing.mov").c_str()), head("free", "xxxx").data(), 32));

  // A movie that begins otherwise is identified by opening it; a still picture is not a movie.
  const std::string mov = Make("typed.mov", Pattern("10", 2) + " -c:v qtrle");
  const std::string png = Make("still.png", Pattern("10", 1));
  ASSERT_FALSE(mov.empty());
  ASSERT_FALSE(png.empty());
  uchar bytes[64] = {};
  // More than 16 bytes must be read so that both atom offsets are covered.
  ASSERT_GT(ReadFileHead(Filename(mov.c_str()), bytes, sizeof bytes), 16);
  EXPECT_TRUE(movie->Identify(Filename(mov.c_str()), bytes, sizeof bytes));
  ASSERT_GT(ReadFileHead(Filename(png.c_str()), bytes, sizeof bytes), 16);
  EXPECT_FALSE(movie->Identify(Filename(png.c_str()), bytes, sizeof bytes));
  BaseBitmap bitmap;
  // Load on a still picture reports IMAGE_RESULT_UNSUPPORTED, not IMAGE_RESULT_CORRUPT.
  EXPECT_EQ(movie->Load(Filename(png.c_str()), &bitmap, 0), IMAGE_RESULT_UNSUPPORTED);
}

TEST_F(MovieLoaderTest, SuffixFilterAppliesToTheQuickTimeLoaders)
{
  const std::string mov = Make("clip.dat", Pattern("10", 2) + " -c:v qtrle -f mov");
  const std::string png = Make("picture.dat", Pattern("10", 1) + " -f image2 -c:v png");
  ASSERT_FALSE(mov.empty());
  ASSERT_FALSE(png.empty());
  // The .dat files are found by content. With LOADER_FILTER_SUFFIX no loader takes them, because
  // none claims that suffix, while the .mov name still passes.
  EXPECT_NE(FindLoaderForFile(Filename(mov.c_str()), LOADER_MOVIE), nullptr);
  EXPECT_EQ(FindLoaderForFile(Filename(mov.c_str()), LOADER_MOVIE | LOADER_FILTER_SUFFIX), nullptr);
  EXPECT_NE(FindLoaderForFile(Filename(png.c_str()), LOADER_IMAGE), nullptr);
  EXPECT_EQ(FindLoaderForFile(Filename(png.c_str()), LOADER_IMAGE | LOADER_FILTER_SUFFIX), nullptr);
  const std::string named = Make("clip.mov", Pattern("10", 2) + " -c:v qtrle");
  EXPECT_NE(FindLoaderForFile(Filename(named.c_str()), LOADER_MOVIE | LOADER_FILTER_SUFFIX), nullptr);
}

TEST_F(MovieLoaderTest, PicturesLoadWithAlphaOnlyWhereTheFormatHasIt)
{
  struct Case
  {
    const char* leaf;
    const char* options;
    int32 depth;
    bool alpha;
    int32 tolerance; // lossy decodes may round differently
  };
  // Depth follows the pixel format: pal8 and gray give 8, monob gives 4 and rgb555le gives 16.
  // Only the JPEG case allows rounding, up to 3.
  const Case cases[] = {
    {"rgb.png", "-pix_fmt rgb24", 24, false, 0},
    {"rgba.png", "-vf \"format=rgba,geq=r=r(X\\,Y):g=g(X\\,Y):b=b(X\\,Y):a=X*10\"", 24, true, 0},
    {"pal.png", "-pix_fmt pal8", 8, false, 0},
    {"grey.png", "-pix_fmt gray", 8, false, 0},
    {"mono.png", "-pix_fmt monob", 4, false, 0},
    {"rgb16.xwd", "-pix_fmt rgb555le", 16, false, 0},
    {"photo.jpg", "-q:v 2", 24, false, 3},
  };
  // The picture loader is the last bitmap loader registered.
  BitmapLoader* picture = Loaders(REGISTRYTYPE_BITMAP_LOADER).back();
  for (const Case& c : cases) {
    const std::string path = Make(c.leaf, Pattern("10", 1) + " " + c.options);
    ASSERT_FALSE(path.empty()) << c.leaf;
    const std::vector<Bytes> expected = CliFrames(path, 24, 16);
    ASSERT_EQ(expected.size(), 1u) << c.leaf;
    // Straight to the picture loader: the program's own formats would take BMP and JPEG first.
    uchar head[256] = {};
    ASSERT_GT(ReadFileHead(Filename(path.c_str()), head, sizeof head), 0) << c.leaf;
    EXPECT_TRUE(picture->Identify(Filename(path.c_str()), head, sizeof head)) << c.leaf;
    BaseBitmap bitmap;
    // Frame 3 of a one-frame picture still loads.
    ASSERT_EQ(picture->Load(Filename(path.c_str()), &bitmap, 3), IMAGE_RESULT_OK) << c.leaf;
    EXPECT_EQ(bitmap.GetDepth(), c.depth) << c.leaf;
    const Bytes got = image_test::Pixels(bitmap);
    ASSERT_EQ(got.size(), expected[0].size()) << c.leaf;
    // worst is the largest difference at any byte. The 16-bit case allows 7, the most that the
    // three bits below a five-bit component can hold.
    int32 worst = 0;
    for (size_t i = 0; i < got.size(); ++i)
      worst = std::max(worst, std::abs(int32(got[i]) - int32(expected[0][i])));
    // Fewer than 8 bits a component read back as the drawport scales them.
    EXPECT_LE(worst, c.depth == 16 ? 7 : c.tolerance) << c.leaf;
    const Bytes alpha = image_test::Alpha(bitmap);
    EXPECT_EQ(!alpha.empty(), c.alpha) << c.leaf;
    if (c.alpha) {
      EXPECT_EQ(alpha[5], 50) << c.leaf;
    }
  }
}

TEST_F(MovieLoaderTest, PicturesLoadThroughTheFrontEndOnlyWhileThePreferenceAllows)
{
  const std::string png = Make("allowed.png", Pattern("10", 1));
  ASSERT_FALSE(png.empty());
  BaseBitmap bitmap;
  // With the preference off, no loader reached by the front end takes the PNG.
  SetQuickTimeForImages(false);
  EXPECT_EQ(LoadImageFile(Filename(png.c_str()), &bitmap, 0, nullptr), IMAGE_RESULT_UNSUPPORTED);
  SetQuickTimeForImages(true);
  EXPECT_EQ(LoadImageFile(Filename(png.c_str()), &bitmap, 0, nullptr), IMAGE_RESULT_OK);
  BitmapLoader* picture = Loaders(REGISTRYTYPE_BITMAP_LOADER).back();
  // The standard PNG signature is still refused when there is no file name behind it.
  const uchar head[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_FALSE(picture->Identify(Filename(), head, sizeof head));
}

// A sound-only movie has no video track for the QuickTime loader to read. A direct Load reports
// IMAGE_RESULT_CORRUPT, while the front end never picks a loader.
TEST_F(MovieLoaderTest, MoviesWithoutVideoOrTimingAreRefused)
{
  const std::string sound = Make("sound.mov", "-f lavfi -i sine=duration=0.2 -c:a pcm_s16le");
  ASSERT_FALSE(sound.empty());
  BaseBitmap bitmap;
  EXPECT_EQ(Loaders(REGISTRYTYPE_MOVIE_LOADER).at(1)->Load(Filename(sound.c_str()), &bitmap, 0),
            IMAGE_RESULT_CORRUPT);
  // Identification opens it and finds no video: no loader claims it.
  EXPECT_EQ(LoadImageFile(Filename(sound.c_str()), &bitmap, 0, nullptr), IMAGE_RESULT_UNSUPPORTED);
}

// What the library says about a damaged movie goes to the debug sink, not to the terminal.
TEST_F(MovieLoaderTest, TheLibrarysReportsGoToTheDebugSink)
{
  const std::string path = Make("noscale.avi", Pattern("10", 2) + " -c:v rawvideo -pix_fmt bgr24");
  ASSERT_FALSE(path.empty());
  movie_fixture::Bytes bytes = movie_fixture::ReadFile(path);
  const size_t strh = movie_fixture::Find(bytes, "strh");
  ASSERT_NE(strh, std::string::npos);
  // The offset 8 skips the chunk's code and length. The scale field sits 20 bytes into the stream
  // header.
  movie_fixture::PutLe32(bytes, strh + 8 + 20, 0); // the stream's scale
  movie_fixture::WriteFile(path, bytes);
  // The string is static so that a lambda without captures, which can convert to a plain function
  // pointer, can append to it.
  static std::string reported;
  GeSetDebugObserver([](const char* text, int32, const char*) { reported += text ? text : ""; });
  BaseBitmap bitmap;
  EXPECT_EQ(LoadImageFile(Filename(path.c_str()), &bitmap, 0, nullptr), IMAGE_RESULT_UNSUPPORTED);
  // The observer is removed before the check, so a failing expectation does not leave it installed
  // for later tests.
  GeSetDebugObserver(nullptr);
  EXPECT_NE(reported.find("scale"), std::string::npos) << reported;
}

// This test does not use the fixture, because the fixture asserts that QuickTime is present.
TEST(MovieLoaderWithoutQuickTimeTest, OnlyTheAviLoaderRegisters)
{
  if (!HaveCli()) GTEST_SKIP() << "no ffmpeg";
  // The forced failure is cleared straight after the one QuickTimeInit call, so registration runs
  // without the layer while later initialisations can still succeed.
  GeSetQuickTimeInitFails(true);
  EXPECT_FALSE(QuickTimeInit());
  GeSetQuickTimeInitFails(false);
  ASSERT_EQ(RegisterImageFormats(), 1);
  EXPECT_EQ(Loaders(REGISTRYTYPE_MOVIE_LOADER).size(), 1u);
  const std::string mov = Make("clip.mov", Pattern("10", 2) + " -c:v qtrle");
  const std::string avi = Make("clip.avi", Pattern("10", 2) + " -c:v cinepak");
  BaseBitmap bitmap;
  // Without the QuickTime loader nothing takes the .mov file, but a Cinepak AVI still loads
  // through the AVI loader.
  EXPECT_EQ(LoadImageFile(Filename(mov.c_str()), &bitmap, 0, nullptr), IMAGE_RESULT_UNSUPPORTED);
  EXPECT_EQ(LoadImageFile(Filename(avi.c_str()), &bitmap, 0, nullptr), IMAGE_RESULT_OK);
}

} // namespace
