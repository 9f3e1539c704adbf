// The movie savers: ten frames through each, read back by ffprobe (codec, tag, frames, rate, size); the
// lossless saver's frames decoded by the ffmpeg command line to the exact pixels and alpha written; the
// records' option words, the options dialogs through a scripted encoder chooser, the registrations
// with and without the QuickTime layer, and the saving rule for failed and empty movies.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "bitmap/movie_savers.h"
#include "bitmap/paint_bitmap.h"
#include "foundation/base_container.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "image_test_files.h"
#include "system/ge_codec_chooser.h"
#include "system/ge_movie_writer.h"
#include "system/ge_quicktime.h"

namespace {

using namespace image_test;

// Writes short movies through each movie saver and checks what ffprobe and the ffmpeg command line
// read back from them. WriteMovie passes a first painted frame to MovieSaver::Open, appends each
// frame with AppendFrame and then calls Close. PaintFrame draws a pattern shifted by the frame
// number, so the frames differ and their exact pixels can be rebuilt later. Shell collects a
// command's standard output, and Probe turns ffprobe's key=value lines into a map. Saver finds a
// registered saver by filter id, and AviSettings and MovSettings fill the containers that the AVI
// and QuickTime savers read. The fixture needs both tools and a working QuickTime layer, and shuts
// the layer down after each test.
std::string Shell(const std::string& command)
{
  std::string out;
  // Output is returned whatever the command's exit status. When popen fails, the result is an
  // empty string, which gives Probe an empty map.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// key=value lines of ffprobe's first video stream.
std::map<std::string, std::string> Probe(const std::string& path)
{
  std::map<std::string, std::string> out;
  // -count_frames makes ffprobe decode the stream, so nb_read_frames is a real frame count.
  // default=nw=1 prints bare key=value lines. Single quotes keep a path with spaces as one
  // argument.
  std::istringstream lines(
    Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
          "stream=codec_name,codec_tag_string,width,height,r_frame_rate,time_base,pix_fmt,"
          "nb_read_frames -of default=nw=1 '" +
          path + "'"));
  for (std::string line; std::getline(lines, line);)
    if (const size_t eq = line.find('='); eq != std::string::npos)
      out[line.substr(0, eq)] = line.substr(eq + 1);
  return out;
}

// Frame n of the test movie: a moving pattern, with alpha when asked.
void PaintFrame(BaseBitmap& bmp, int32 w, int32 h, int32 n, bool alpha)
{
  ASSERT_EQ(bmp.Init(w, h, 24), 1);
  for (int32 y = 0; y < h; ++y)
    for (int32 x = 0; x < w; ++x)
      bmp.DrawPixel(x, y, (x * 9 + n * 17) & 255, (y * 13 + n) & 255, (x ^ y) * 5 & 255);
  if (alpha) {
    // AddChannel returns the new channel's id, and the test expects it to be above zero.
    const int32 c = bmp.AddChannel(1);
    ASSERT_GT(c, 0);
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x) bmp.SetChannelPixel(c, x, y, (x * 7 + y * 3 + n) & 255);
  }
}

// Open receives the first frame but does not add it to the movie. Frame 0 is therefore appended
// again in the loop, and ten appends read back as ten frames. The first failing result is returned
// at once.
int32 WriteMovie(int32 format, const std::string& path, int32 frames, int32 fps, BaseContainer* settings,
                 bool alpha = false, int32 w = 32, int32 h = 16)
{
  MovieSaver saver;
  BaseBitmap bmp;
  PaintFrame(bmp, w, h, 0, alpha);
  int32 r = saver.Open(Filename(path.c_str()), &bmp, fps, format, settings, alpha ? SAVEBIT_ALPHA : 0);
  if (r != IMAGE_RESULT_OK) return r;
  for (int32 n = 0; n < frames; ++n) {
    PaintFrame(bmp, w, h, n, alpha);
    r = saver.AppendFrame(&bmp);
    if (r != IMAGE_RESULT_OK) return r;
  }
  saver.Close();
  return IMAGE_RESULT_OK;
}

BitmapSaver* Saver(int32 id)
{
  // Returns null when no saver is registered under that id, as for the QuickTime-only savers when
  // the layer is absent.
  RegistryEntry* e = RegistryFind(id, REGISTRYTYPE_BITMAP_SAVER);
  return e ? static_cast<BitmapSaver*>(e->GetData()) : nullptr;
}

class MovieSaverTest : public ImageTest
{
protected:
  void SetUp() override
  {
    // Both tools are checked before QuickTime is started, so a skipped test leaves nothing to shut
    // down.
    if (!HaveTool("ffprobe") || !HaveTool("ffmpeg")) GTEST_SKIP() << "the movie tools are not installed";
    ASSERT_TRUE(QuickTimeInit());
    ImageTest::SetUp();
  }
  void TearDown() override { QuickTimeExit(); }
};

BaseContainer AviSettings(uint32 handler, int32 key, int32 quality)
{
  BaseContainer c;
  c.SetInt(AVISAVER_FCCTYPE, int32(GeMovieTag('v', 'i', 'd', 's')));
  c.SetInt(AVISAVER_FCCHANDLER, int32(handler));
  c.SetInt(AVISAVER_LKEY, key);
  c.SetInt(AVISAVER_LDATARATE, 0);
  c.SetInt(AVISAVER_LQ, quality);
  return c;
}

BaseContainer MovSettings(uint32 codec, int32 fps)
{
  BaseContainer c;
  c.SetInt(QTSAVER_COMPRESSOR, int32(codec));
  // The fixed frame rate is 16.16 fixed point: 12 frames a second is stored as 12 << 16 = 786432.
  c.SetInt(QTSAVER_QUALITY, 1024);
  c.SetInt(QTSAVER_KEYFRAMES, 5);
  c.SetInt(QTSAVER_FRAMERATE, fps);
  c.SetInt(QTSAVER_FIXEDFRAMERATE, fps << 16);
  return c;
}

// Without settings, the small and user AVI savers write MPEG-4 and the big one writes Cinepak. The
// IV32 handler also comes out as MPEG-4. The QuickTime movies use a time base of 1/(fps*100), for
// example 25 frames a second gives 1/2500.
TEST_F(MovieSaverTest, TenFramesThroughEachSaver)
{
  const BaseContainer aviCinepak = AviSettings(GeMovieTag('c', 'v', 'i', 'd'), 3, 8000);
  const BaseContainer aviIndeo = AviSettings(GeMovieTag('I', 'V', '3', '2'), 7, 10000);
  const BaseContainer movPng = MovSettings(GeMovieTag('p', 'n', 'g', ' '), 12);
  struct Case
  {
    int32 format;
    const BaseContainer* settings;
    int32 fps;
    const char* codec;
    const char* tag;
    const char* timeBase;
  } cases[] = {
    {FILTER_AVI_SMALL, nullptr, 25, "mpeg4", "FMP4", "1/25"},
    {FILTER_AVI_BIG, nullptr, 24, "cinepak", "cvid", "1/24"},
    {FILTER_AVI_USER, nullptr, 30, "mpeg4", "FMP4", "1/30"},
    {FILTER_AVI_USER, &aviCinepak, 15, "cinepak", "cvid", "1/15"},
    {FILTER_AVI_USER, &aviIndeo, 10, "mpeg4", "FMP4", "1/10"},
    {FILTER_MOVIE_SMALL, nullptr, 25, "cinepak", "cvid", "1/2500"},
    {FILTER_MOVIE_BIG, nullptr, 30, "qtrle", "rle ", "1/3000"},
    {FILTER_MOVIE_USER, nullptr, 20, "qtrle", "rle ", "1/2000"},
    {FILTER_MOVIE_USER, &movPng, 12, "png", "png ", "1/1200"},
    {FILTER_MOVIE_PANORAMA, nullptr, 25, "qtrle", "rle ", "1/2500"},
    {FILTER_MOVIE_OBJECT, &movPng, 12, "png", "png ", "1/1200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << c.codec);
    const std::string path =
      TempPath("ten") + std::to_string(c.format) + c.codec + (c.format < 1123 ? ".avi" : ".mov");
    BaseContainer settings = c.settings ? *c.settings : BaseContainer();
    ASSERT_EQ(WriteMovie(c.format, path, 10, c.fps, &settings), IMAGE_RESULT_OK);
    auto p = Probe(path);
    EXPECT_EQ(p["codec_name"], c.codec);
    EXPECT_EQ(p["codec_tag_string"], c.tag);
    EXPECT_EQ(p["nb_read_frames"], "10");
    EXPECT_EQ(p["r_frame_rate"], std::to_string(c.fps) + "/1");
    EXPECT_EQ(p["time_base"], c.timeBase);
    EXPECT_EQ(p["width"], "32");
    EXPECT_EQ(p["height"], "16");
    // The movie information of the variant savers reads the movie back, whichever saver wrote it.
    int32 frames = 0, fps = 0;
    // The two user savers report frames and rate for movies written by any saver, AVI or
    // QuickTime.
    EXPECT_TRUE(Saver(FILTER_AVI_USER)->GetMovieInfo(Filename(path.c_str()), &frames, &fps));
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(fps, c.fps);
    frames = fps = 0;
    EXPECT_TRUE(Saver(FILTER_MOVIE_USER)->GetMovieInfo(Filename(path.c_str()), &frames, &fps));
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(fps, c.fps);
  }
}

TEST_F(MovieSaverTest, KeyFramesFollowTheVariant)
{
  // 1120 a key frame every 7th, 1124 every frame.
  const auto keys = [](const std::string& path) {
    // ffprobe prints one flag string per packet, for example K__ or ___. Removing underscores and
    // newlines leaves one K per key packet.
    return Shell("ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 '" + path +
                 "' | tr -d '_\\n'");
  };
  BaseContainer none;
  ASSERT_EQ(WriteMovie(FILTER_AVI_SMALL, TempPath("k.avi"), 15, 25, &none), IMAGE_RESULT_OK);
  // With a key frame every seventh frame, 15 frames have keys at 0, 7 and 14.
  EXPECT_EQ(keys(TempPath("k.avi")), "KKK"); // frames 0, 7 and 14 of 15
  ASSERT_EQ(WriteMovie(FILTER_MOVIE_BIG, TempPath("k.mov"), 4, 25, &none), IMAGE_RESULT_OK);
  EXPECT_EQ(keys(TempPath("k.mov")), "KKKK");
}

TEST_F(MovieSaverTest, QualityAndDataRateSteerTheEncoder)
{
  // The finest quantiser at quality 10000, the coarsest at 0; a data rate holds over the quality.
  const auto size = [](BaseContainer settings, const char* leaf) {
    const std::string path = TempPath(leaf);
    EXPECT_EQ(WriteMovie(FILTER_AVI_USER, path, 10, 10, &settings, false, 96, 64), IMAGE_RESULT_OK);
    return ReadFile(path).size();
  };
  const uint32 fmp4 = GeMovieTag('F', 'M', 'P', '4');
  const size_t best = size(AviSettings(fmp4, 0, 10000), "best.avi");
  const size_t worst = size(AviSettings(fmp4, 0, 0), "worst.avi");
  BaseContainer limited = AviSettings(fmp4, 0, 10000);
  limited.SetInt(AVISAVER_LDATARATE, 2);
  const size_t rated = size(limited, "rated.avi");
  // Top quality must give more than twice the bytes of the lowest quality, and a data rate must
  // shrink the file even at top quality.
  EXPECT_GT(best, worst * 2);
  EXPECT_LT(rated, best);
}

TEST_F(MovieSaverTest, LosslessMovieDecodesToThePixelsWritten)
{
  constexpr int32 w = 37, h = 11, frames = 4; // an odd width: rows without padding to spare
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "with alpha" : "without alpha");
    const std::string path = TempPath(alpha ? "exact_a.mov" : "exact.mov");
    BaseContainer none;
    ASSERT_EQ(WriteMovie(FILTER_MOVIE_BIG, path, frames, 25, &none, alpha, w, h), IMAGE_RESULT_OK);
    const std::string raw = TempPath("exact.raw");
    ASSERT_EQ(std::system(("ffmpeg -v error -y -i '" + path + "' -f rawvideo -pix_fmt " +
                           (alpha ? "argb" : "rgb24") + " '" + raw + "'")
                            .c_str()),
              0);
    const Bytes decoded = ReadFile(raw);
    const size_t bpp = alpha ? 4 : 3;
    // The decoded frames sit end to end: each frame is 37*11*3 = 1221 bytes without alpha and
    // 37*11*4 = 1628 bytes with it.
    ASSERT_EQ(decoded.size(), size_t(w * h * frames) * bpp);
    for (int32 n = 0; n < frames; ++n) {
      BaseBitmap bmp;
      PaintFrame(bmp, w, h, n, alpha);
      const Bytes rgb = Pixels(bmp);
      const Bytes a = Alpha(bmp);
      Bytes expected;
      for (size_t i = 0; i < size_t(w * h); ++i) {
        // argb puts each pixel's alpha before its three colour bytes, so the expected bytes are
        // interleaved to match.
        if (alpha) expected.push_back(a[i]);
        expected.insert(expected.end(), rgb.begin() + 3 * i, rgb.begin() + 3 * i + 3);
      }
      const Bytes got(decoded.begin() + n * expected.size(), decoded.begin() + (n + 1) * expected.size());
      EXPECT_EQ(got, expected) << "frame " << n;
    }
    // The big QuickTime saver stores argb only when alpha was asked for, and rgb24 otherwise.
    EXPECT_EQ(Probe(path)["pix_fmt"], alpha ? "argb" : "rgb24");
  }
}

TEST_F(MovieSaverTest, RecordsCarryTheirOptionWordsAndAlpha)
{
  struct Case
  {
    int32 id;
    const char* suffix;
    Bool force, dialog, alpha;
  } cases[] = {
    {FILTER_AVI_SMALL, "avi", 1, 0, 0},      {FILTER_AVI_BIG, "avi", 1, 0, 0},
    {FILTER_AVI_USER, "avi", 1, 1, 0},       {FILTER_MOVIE_SMALL, "mov", 0, 0, 0},
    {FILTER_MOVIE_BIG, "mov", 0, 0, 1},      {FILTER_MOVIE_USER, "mov", 0, 1, 1},
    {FILTER_MOVIE_PANORAMA, "mov", 0, 1, 1}, {FILTER_MOVIE_OBJECT, "mov", 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    BitmapSaver* s = Saver(c.id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->suffix, String(c.suffix));
    EXPECT_TRUE(s->name.Content());
    EXPECT_EQ(s->forceSuffix, c.force);
    EXPECT_EQ(s->isMovie, 1);
    EXPECT_EQ(s->optionFlag, c.dialog);
    EXPECT_EQ(s->SupportsAlpha(nullptr), c.alpha);
    BaseBitmap bmp;
    ASSERT_EQ(bmp.Init(4, 4, 24), 1);
    // A single still image saved through a movie saver is refused with IMAGE_RESULT_UNSUPPORTED.
    EXPECT_EQ(s->Save(Filename(TempPath("single").c_str()), &bmp, nullptr, 0), IMAGE_RESULT_UNSUPPORTED);
    int32 frames = 0, fps = 0;
    // Only the savers other than the two user ones are checked here, and they must report no
    // information for the path.
    if (c.id != FILTER_AVI_USER && c.id != FILTER_MOVIE_USER) {
      EXPECT_FALSE(s->GetMovieInfo(Filename(TempPath("none.avi").c_str()), &frames, &fps));
    }
  }
}

// Records the request's container and the choice the dialog opened with, then replaces the choice
// with answer and returns true, as a confirmed dialog would.
class ScriptedChooser : public GeCodecChooser
{
public:
  bool Choose(const GeCodecChooserRequest& request, GeCodecChoice& choice) override
  {
    container = request.container;
    start = choice;
    choice = answer;
    return true;
  }
  int32 container = -1;
  GeCodecChoice start;
  GeCodecChoice answer;
};

TEST_F(MovieSaverTest, OptionsDialogsWriteTheChosenSettings)
{
  BaseContainer settings;
  // With no chooser installed the dialog counts as cancelled and writes nothing. The small saver
  // has no dialog.
  EXPECT_FALSE(Saver(FILTER_AVI_USER)->EditSettings(0, &settings)); // no chooser: cancelled
  EXPECT_FALSE(Saver(FILTER_AVI_SMALL)->EditSettings(0, &settings));
  EXPECT_LT(settings.FindIndex(AVISAVER_FCCTYPE), 0);

  ScriptedChooser chooser;
  GeSetCodecChooser(&chooser);
  chooser.answer.codec = GeMovieTag('c', 'v', 'i', 'd');
  chooser.answer.keyFrames = 4;
  chooser.answer.dataRate = 300;
  chooser.answer.quality = 7500;
  ASSERT_TRUE(Saver(FILTER_AVI_USER)->EditSettings(0, &settings));
  EXPECT_EQ(chooser.container, GE_MOVIE_CONTAINER_AVI);
  EXPECT_EQ(chooser.start.quality, 10000); // the defaults are the small saver's
  EXPECT_EQ(settings.GetInt(AVISAVER_FCCTYPE), int32(GeMovieTag('v', 'i', 'd', 's')));
  EXPECT_EQ(settings.GetInt(AVISAVER_FCCHANDLER), int32(GeMovieTag('c', 'v', 'i', 'd')));
  EXPECT_EQ(settings.GetInt(AVISAVER_LKEY), 4);
  EXPECT_EQ(settings.GetInt(AVISAVER_LDATARATE), 300);
  EXPECT_EQ(settings.GetInt(AVISAVER_LQ), 7500);
  // The next dialog starts from what was chosen.
  ASSERT_TRUE(Saver(FILTER_AVI_USER)->EditSettings(0, &settings));
  EXPECT_EQ(chooser.start, chooser.answer);

  BaseContainer mov;
  chooser.answer = GeCodecChoice{};
  chooser.answer.codec = GeMovieTag('p', 'n', 'g', ' ');
  // 16.16 fixed point: 25 << 16 plus 0x8000 is 25.5 frames a second. QTSAVER_FRAMERATE keeps only
  // the whole part, 25.
  chooser.answer.frameRate = (25 << 16) + 0x8000;
  chooser.answer.quality = 1024;
  chooser.answer.minQuality = 83;
  ASSERT_TRUE(Saver(FILTER_MOVIE_USER)->EditSettings(0, &mov));
  EXPECT_EQ(chooser.container, GE_MOVIE_CONTAINER_MOV);
  EXPECT_EQ(chooser.start.codec, GeMovieTag('r', 'l', 'e', ' '));
  EXPECT_EQ(chooser.start.quality, 1024);
  EXPECT_EQ(chooser.start.frameRate, 30 << 16); // the default frame rate
  EXPECT_EQ(chooser.start.minTemporalQuality, 256);
  EXPECT_EQ(mov.GetInt(QTSAVER_COMPRESSOR), int32(GeMovieTag('p', 'n', 'g', ' ')));
  EXPECT_EQ(mov.GetInt(QTSAVER_FRAMERATE), 25);
  EXPECT_EQ(mov.GetInt(QTSAVER_FIXEDFRAMERATE), (25 << 16) + 0x8000);
  EXPECT_EQ(mov.GetInt(QTSAVER_MINQUALITY), 83);
  GeSetCodecChooser(nullptr);

  // A fractional rate from the dialog is the movie's: 25.5 frames a second, 100 units each.
  ASSERT_EQ(WriteMovie(FILTER_MOVIE_USER, TempPath("half.mov"), 3, 25, &mov), IMAGE_RESULT_OK);
  // 25.5 frames a second reads back as 51/2.
  EXPECT_EQ(Probe(TempPath("half.mov"))["r_frame_rate"], "51/2");
}

TEST_F(MovieSaverTest, FailedAndEmptyMoviesLeaveTheOldFile)
{
  const std::string path = TempPath("old.avi");
  WriteFile(path, {'o', 'l', 'd'});
  const Filename name(path.c_str());
  BaseContainer none;

  MovieSaver empty;
  BaseBitmap bmp;
  PaintFrame(bmp, 32, 16, 0, false);
  ASSERT_EQ(empty.Open(name, &bmp, 25, FILTER_AVI_SMALL, &none, 0), IMAGE_RESULT_OK);
  empty.Close();
  EXPECT_EQ(ReadFile(path), (Bytes{'o', 'l', 'd'}));

  MovieSaver failed;
  ASSERT_EQ(failed.Open(name, &bmp, 25, FILTER_AVI_SMALL, &none, 0), IMAGE_RESULT_OK);
  ASSERT_EQ(failed.AppendFrame(&bmp), IMAGE_RESULT_OK);
  BaseBitmap other;
  PaintFrame(other, 16, 16, 0, false);
  // A 16-wide frame in a 32-wide movie fails with IMAGE_RESULT_DISK, and every later append is
  // refused.
  EXPECT_EQ(failed.AppendFrame(&other), IMAGE_RESULT_DISK);
  EXPECT_EQ(failed.AppendFrame(&bmp), IMAGE_RESULT_UNSUPPORTED); // the movie was given up
  failed.Close();
  EXPECT_EQ(ReadFile(path), (Bytes{'o', 'l', 'd'}));

  // A whole movie replaces it; no temporary file stays beside it.
  ASSERT_EQ(WriteMovie(FILTER_AVI_SMALL, path, 2, 25, &none), IMAGE_RESULT_OK);
  EXPECT_EQ(Probe(path)["nb_read_frames"], "2");
  // grep counts the entries whose names contain old. A count of 1 means only the movie itself is
  // there.
  EXPECT_EQ(Shell("ls -A '" + TempPath("") + "' | grep -c old"), "1\n");
}

TEST_F(MovieSaverTest, OpenRefusesWhatCannotBeWritten)
{
  BaseBitmap bmp;
  PaintFrame(bmp, 32, 16, 0, false);
  BaseContainer none;
  const BaseContainer unknown = AviSettings(GeMovieTag('x', 'x', 'x', 'x'), 0, 10000);
  const std::string tooLong = TempPath("") + std::string(4100, 'n') + ".mov";
  struct Case
  {
    int32 format;
    std::string path;
    int32 fps;
    const BaseContainer* settings;
    int32 result;
  } cases[] = {
    {FILTER_MOVIE_BIG, "", 25, &none, IMAGE_RESULT_DISK},
    {FILTER_MOVIE_BIG, tooLong, 25, &none, IMAGE_RESULT_DISK},
    {FILTER_MOVIE_BIG, TempPath("zero.mov"), 0, &none, IMAGE_RESULT_DISK},
    {FILTER_AVI_USER, TempPath("unknown.avi"), 25, &unknown, IMAGE_RESULT_DISK},
    {1199, TempPath("nosaver.avi"), 25, &none, IMAGE_RESULT_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 80));
    MovieSaver saver;
    BaseContainer settings = *c.settings;
    EXPECT_EQ(saver.Open(Filename(c.path.c_str()), &bmp, c.fps, c.format, &settings, 0), c.result);
  }
  // A picture wider than MPEG-4 codes is refused by the encoder at Open.
  BaseBitmap wide;
  ASSERT_EQ(wide.Init(8200, 2, 24), 1);
  MovieSaver saver;
  EXPECT_EQ(saver.Open(Filename(TempPath("wide.avi").c_str()), &wide, 25, FILTER_AVI_SMALL, &none, 0),
            IMAGE_RESULT_DISK);
}

TEST_F(MovieSaverTest, BitmapsOfOtherDepthsAreWrittenThroughTheirRows)
{
  // A 32-bit image is read from its memory, a 16-bit one through its rows; both come back as written.
  for (const int32 depth : {32, 16}) {
    SCOPED_TRACE(depth);
    BaseBitmap bmp;
    ASSERT_EQ(bmp.Init(8, 4, depth), 1);
    for (int32 y = 0; y < 4; ++y)
      for (int32 x = 0; x < 8; ++x) bmp.DrawPixel(x, y, x * 32, y * 64, 248);
    const std::string path = TempPath("depth.mov");
    MovieSaver saver;
    BaseContainer none;
    ASSERT_EQ(saver.Open(Filename(path.c_str()), &bmp, 25, FILTER_MOVIE_BIG, &none, 0), IMAGE_RESULT_OK);
    ASSERT_EQ(saver.AppendFrame(&bmp), IMAGE_RESULT_OK);
    saver.Close();
    ASSERT_EQ(std::system(("ffmpeg -v error -y -i '" + path + "' -f rawvideo -pix_fmt rgb24 '" +
                           TempPath("depth.raw") + "'")
                            .c_str()),
              0);
    EXPECT_EQ(ReadFile(TempPath("depth.raw")), Pixels(bmp));
  }
}

} // namespace

// Without the layer, the small AVI saver stays and the small, big and user QuickTime savers are
// not registered. The panorama and object savers are registered, but their Open fails with
// IMAGE_RESULT_DISK.
TEST(MovieSaverLayer, WithoutQuickTimeOnlyTheTwoAlwaysThereStay)
{
  GeSetQuickTimeInitFails(true);
  ASSERT_FALSE(QuickTimeInit());
  ASSERT_EQ(RegisterImageFormats(), 1);
  EXPECT_NE(Saver(FILTER_AVI_SMALL), nullptr);
  EXPECT_EQ(Saver(FILTER_MOVIE_SMALL), nullptr);
  EXPECT_EQ(Saver(FILTER_MOVIE_BIG), nullptr);
  EXPECT_EQ(Saver(FILTER_MOVIE_USER), nullptr);
  ASSERT_NE(Saver(FILTER_MOVIE_PANORAMA), nullptr);
  ASSERT_NE(Saver(FILTER_MOVIE_OBJECT), nullptr);
  BaseBitmap bmp;
  ASSERT_EQ(bmp.Init(8, 8, 24), 1);
  MovieSaver saver;
  BaseContainer none;
  EXPECT_EQ(saver.Open(Filename(TempPath("absent.mov").c_str()), &bmp, 25, FILTER_MOVIE_PANORAMA, &none, 0),
            IMAGE_RESULT_DISK);
  GeSetQuickTimeInitFails(false);
}

TEST(MovieSaverFlatten, OnlyPaintingBitmapsAreFlattened)
{
  // calls is static so that the hook can be a lambda without captures. The hook must not run for a
  // plain BaseBitmap, which is returned unchanged.
  static int32 calls = 0;
  SetFlattenForSaverHook([](BaseBitmap* b, BaseBitmap*) -> BaseBitmap* {
    ++calls;
    return b;
  });
  BaseBitmap plain, temp;
  ASSERT_EQ(plain.Init(4, 4, 24), 1);
  EXPECT_EQ(FlattenForSaver(&plain, &temp), &plain);
  EXPECT_EQ(calls, 0);
  SetFlattenForSaverHook(nullptr);
}
