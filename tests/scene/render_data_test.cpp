// Render settings: defaults, the video-post chunk, the sample conversion and old settings.
#include <gtest/gtest.h>

#include "foundation/base_time.h"
#include "resource/ge_load_string.h"
#include "resource/shipped_resource_fixture.h"
#include "scene/render_data.h"
#include "scene_test_support.h"
#include "system/ge_frame_rate.h"

using namespace scene_test;

namespace {

class RenderDataTest : public ::testing::Test
{
protected:
  void SetUp() override { RegisterSceneClasses(); }
};

// A render data chunk as a file of the version holds it, read back into a new render data.
RenderData* ReadBack(const std::vector<uchar>& bytes, int32 version)
{
  Filename name;
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile hf;
  EXPECT_TRUE(hf.Open(IDENT, name, HYPERFILE_READ));
  hf.SetFileVersion(version);
  auto* rd = static_cast<RenderData*>(RenderData::Alloc());
  EXPECT_TRUE(rd->ReadObject(&hf, true));
  EXPECT_EQ(hf.GetError(), HYPERFILE_ERROR_NONE);
  return rd;
}

// An old render data element: its settings as one container chunk of its own type.
std::vector<uchar> OldChunk(const BaseContainer& settings, int32 level)
{
  return WriteChunked([&](HyperFile* hf) {
    hf->WriteChunkStart(NODE_TYPE_RENDERDATA, 0);
    hf->WriteChunkStart(NODE_TYPE_RENDERDATA, level);
    hf->WriteContainer(settings);
    hf->WriteChunkEnd();
    hf->WriteChunkEnd();
  });
}

} // namespace

// The expected ids and values are those a new RenderData starts with, checked with no file read
// and no conversion run on them.
TEST_F(RenderDataTest, Defaults)
{
  RenderData rd;
  const BaseContainer& c = rd.GetSettings();
  EXPECT_EQ(c.GetInt(RDATA_RENDERMODE), 3);
  EXPECT_EQ(c.GetInt(5008), 320);
  EXPECT_EQ(c.GetInt(5009), 240);
  EXPECT_FLOAT_EQ(c.GetFloat(5011), 4.0f);
  EXPECT_EQ(c.GetInt(RDATA_FRAMERATE), 30);
  EXPECT_FLOAT_EQ(c.GetFloat(5045), 6.2831855f);
  EXPECT_FLOAT_EQ(c.GetFloat(5048), -1.5707964f);
  EXPECT_EQ(c.GetVector(RDATA_COMIC_BACKCOLOR), Vector(1, 1, 1));
  EXPECT_EQ(c.GetInt(5033), 1100);
  EXPECT_EQ(c.GetInt(10024), 353);
  EXPECT_EQ(c.GetInt(5128), 32);
  EXPECT_EQ(c.GetInt(10022), 72);
  EXPECT_EQ(rd.GetFirstVideoPost(), nullptr);
  // With no string tables loaded the default frame rate falls back to 30, the same value
  // RDATA_FRAMERATE starts with above.
  EXPECT_EQ(GeGetDefaultFrameRate(), 30) << "no string tables: the fallback";
}

TEST_F(RenderDataTest, VideoPostsRoundTripAndNoChunkWithoutThem)
{
  // A render data without video posts must write no CHUNK_RENDERDATA_VIDEOPOSTS chunk start, at
  // any depth of the token stream.
  RenderData empty;
  for (const Token& token : Tokenize(WriteElement(&empty)))
    EXPECT_FALSE(token.type == HYPERFILE_CHUNK_START && token.id == CHUNK_RENDERDATA_VIDEOPOSTS);

  RenderData rd;
  // AddVideoPost returns the new post's settings container; the value put there must survive the
  // round trip below.
  BaseContainer* glow = rd.AddVideoPost(VIDEOPOST_GLOW);
  ASSERT_NE(glow, nullptr);
  glow->SetInt(1000, 7);
  // An id with no registered class gives nullptr rather than a post.
  EXPECT_EQ(rd.AddVideoPost(123), nullptr) << "an id without a class";
  rd.GetSettings().SetInt(5008, 800);
  // Read back at 8205, the version at which FileVersionsDecideTheConversion finds no sample
  // conversion applied, so the settings come back as written.
  RenderData* back = ReadBack(WriteElement(&rd), 8205);
  EXPECT_EQ(back->GetSettings().GetInt(5008), 800);
  ASSERT_NE(back->GetFirstVideoPost(), nullptr);
  EXPECT_EQ(back->GetFirstVideoPost()->GetType(), VIDEOPOST_GLOW);
  EXPECT_EQ(back->GetFirstVideoPost()->GetSettings().GetInt(1000), 7);
  delete back;
}

// Each case sets 5100, 5126 and a sample count at 5128 before conversion.
TEST_F(RenderDataTest, SampleConversion)
{
  struct Case
  {
    int32 samples;
    int32 expected;
  };
  // The pairs pin the conversion by example: 32 becomes 40, 0 and negatives become 1, a count of
  // two billion stops at 10000, and 1 becomes 4.
  for (const Case& c : {Case{32, 40}, Case{0, 1}, Case{-5, 1}, Case{2000000000, 10000}, Case{1, 4}}) {
    BaseContainer settings;
    settings.SetInt(5100, 1);
    settings.SetInt(5126, 1);
    settings.SetInt(5128, c.samples);
    FixRenderSettings(settings, true);
    EXPECT_EQ(settings.GetInt(5128), c.expected) << c.samples;
    // Whatever the sample count, with 5126 set the conversion leaves 1 at 5131 and 0 at 5129.
    EXPECT_EQ(settings.GetInt(5131), 1);
    EXPECT_FLOAT_EQ(settings.GetFloat(5129), 0.0f);
  }
  // With 5124 set instead of 5100 and 5126, 5131 becomes 2 and the sample count is left as it was.
  BaseContainer other;
  other.SetInt(5124, 1);
  other.SetInt(5128, 32);
  FixRenderSettings(other, true);
  EXPECT_EQ(other.GetInt(5131), 2);
  EXPECT_EQ(other.GetInt(5128), 32);
}

TEST_F(RenderDataTest, FileVersionsDecideTheConversion)
{
  // The same bytes are read at three versions: 8050 converts (5131 becomes 1 and 32 samples become
  // 40), 8090 sets 5131 but keeps 32, and 8205 leaves 5131 at 0.
  RenderData rd;
  rd.GetSettings().SetInt(5100, 1);
  rd.GetSettings().SetInt(5126, 1);
  const std::vector<uchar> bytes = WriteElement(&rd);
  RenderData* v8050 = ReadBack(bytes, 8050);
  EXPECT_EQ(v8050->GetSettings().GetInt(5131), 1);
  EXPECT_EQ(v8050->GetSettings().GetInt(5128), 40);
  RenderData* v8090 = ReadBack(bytes, 8090);
  EXPECT_EQ(v8090->GetSettings().GetInt(5131), 1);
  EXPECT_EQ(v8090->GetSettings().GetInt(5128), 32);
  RenderData* v8205 = ReadBack(bytes, 8205);
  EXPECT_EQ(v8205->GetSettings().GetInt(5131), 0);
  delete v8050;
  delete v8090;
  delete v8205;

  // A frame rate of 0 is written, and on reading it is replaced by 30, the default that Defaults
  // checks.
  rd.GetSettings().SetInt(RDATA_FRAMERATE, 0);
  RenderData* fixed = ReadBack(WriteElement(&rd), 8205);
  EXPECT_EQ(fixed->GetSettings().GetInt(RDATA_FRAMERATE), 30) << "a rate that is none becomes the default";
  delete fixed;
}

TEST_F(RenderDataTest, OldSettingsBecomeVideoPosts)
{
  // Old settings as a bare container; read from a version 7499 file at level 0, they are turned
  // into new settings and video posts.
  BaseContainer old;
  old.SetInt(RDATA_RENDERMODE, 2);
  old.SetInt(RDATA_ANTIALIASING, 5);
  old.SetInt(RDATA_SCENEMB, 3);
  old.SetFloat(RDATA_SCENESTRENGTH, 0.5f);
  old.SetInt(RDATA_LENSEFFECTS, 1);
  old.SetInt(RDATA_GLOWEFFECTS, 1);
  old.SetInt(RDATA_FILTER, 2);
  old.SetString(RDATA_NAME, String("old settings"));
  RenderData* rd = ReadBack(OldChunk(old, 0), 7499);
  EXPECT_EQ(rd->GetName(), String("old settings"));
  // Antialiasing 5 arrives as 2: the old value is mapped, not copied.
  EXPECT_EQ(rd->GetSettings().GetInt(RDATA_ANTIALIASING), 2);
  EXPECT_EQ(rd->GetSettings().GetInt(5008), 320) << "defaults stay for missing ids";
  std::vector<int32> types;
  for (BaseList2D* post = rd->GetFirstVideoPost(); post != nullptr;
       post = static_cast<BaseList2D*>(post->GetNext()))
    types.push_back(post->GetType());
  // The posts come in this order; although the lens and glow switches are set to 1, no post of
  // theirs appears.
  EXPECT_EQ(types, (std::vector<int32>{VIDEOPOST_CARTOON, VIDEOPOST_SCENEMOTIONBLUR, VIDEOPOST_SHARPFILTER}));
  BaseList2D* cartoon = rd->GetFirstVideoPost();
  EXPECT_EQ(cartoon->GetSettings().GetInt(1000), 1);
  EXPECT_EQ(cartoon->GetSettings().GetInt(1007), 6);
  EXPECT_EQ(static_cast<BaseList2D*>(cartoon->GetNext())->GetSettings().GetInt(1000), 2);
  delete rd;

  // A level of 2 or more is already converted; a newer file does not take the chunk at all.
  RenderData* converted = ReadBack(OldChunk(old, 2), 7499);
  EXPECT_EQ(converted->GetFirstVideoPost(), nullptr);
  delete converted;
  RenderData* newer = ReadBack(OldChunk(old, 0), 7500);
  // The skipped chunk's render mode 2 never arrives, so the default 3 remains.
  EXPECT_EQ(newer->GetSettings().GetInt(RDATA_RENDERMODE), 3);
  delete newer;
}

TEST_F(RenderDataTest, LensAndGlowSwitchedOffRemoveTheirPosts)
{
  RenderData rd;
  rd.AddVideoPost(VIDEOPOST_GLOW);
  rd.AddVideoPost(VIDEOPOST_LENSEFFECTS);
  // With both switches off, ConvertOldRenderSettings removes the glow and lens posts added above,
  // and the external filename adds an external post, the single post left.
  rd.GetSettings().SetInt(RDATA_LENSEFFECTS, 0);
  rd.GetSettings().SetInt(RDATA_GLOWEFFECTS, 0);
  rd.GetSettings().SetFilename(RDATA_EXTERNAL, Filename("plugin.dll"));
  EXPECT_TRUE(ConvertOldRenderSettings(&rd));
  ASSERT_NE(rd.GetFirstVideoPost(), nullptr);
  EXPECT_EQ(rd.GetFirstVideoPost()->GetType(), VIDEOPOST_EXTERNAL);
  EXPECT_EQ(rd.GetFirstVideoPost()->GetNext(), nullptr);
}

// On the shipped resource tree: the module start-up registers the video posts, and the name of old
// settings that carried none is the table's.
using ShippedRenderDataTest = ShippedResourceTest;

TEST_F(ShippedRenderDataTest, OldSettingsTakeTheShippedNameAndConvert)
{
  // The shipped table must give this name, because the unnamed old settings below are expected to
  // take it.
  ASSERT_EQ(GeLoadString(STRING_RENDERDATA_NAME).GetUtf8(), "Render Settings");
  BaseContainer old;
  old.SetInt(RDATA_RENDERMODE, 1);
  old.SetInt(RDATA_COMIC_EDGES, 1);
  old.SetVector(RDATA_COMIC_EDGECOLOR, Vector(0.25f, 0.5f, 0.75f));
  old.SetFilename(RDATA_EXTERNAL, Filename("filters/remote.hlx"));
  // Level 1 at version 7000 is converted, as level 0 at 7499 is in OldSettingsBecomeVideoPosts.
  RenderData* rd = ReadBack(OldChunk(old, 1), 7000);
  EXPECT_EQ(rd->GetName().GetUtf8(), "Render Settings") << "no name of its own";
  std::vector<int32> types;
  for (BaseList2D* post = rd->GetFirstVideoPost(); post != nullptr;
       post = static_cast<BaseList2D*>(post->GetNext()))
    types.push_back(post->GetType());
  EXPECT_EQ(types, (std::vector<int32>{VIDEOPOST_CARTOON, VIDEOPOST_EXTERNAL}));
  const BaseContainer& cartoon = rd->GetFirstVideoPost()->GetSettings();
  // Render mode 1 gives 0 at the cartoon post's id 1000, where render mode 2 gave 1 in
  // OldSettingsBecomeVideoPosts; the edge colour arrives unchanged at 1004.
  EXPECT_EQ(cartoon.GetInt(1000), 0) << "render mode 1";
  EXPECT_EQ(cartoon.GetInt(1003), 1);
  EXPECT_EQ(cartoon.GetVector(1004), Vector(0.25f, 0.5f, 0.75f));
  EXPECT_EQ(static_cast<BaseList2D*>(rd->GetFirstVideoPost()->GetNext())
              ->GetSettings()
              .GetFilename(1000)
              .GetFullString(),
            String("filters/remote.hlx"));
  delete rd;

  // A name in the old settings wins over the table's.
  old.SetString(RDATA_NAME, String("Final"));
  RenderData* named = ReadBack(OldChunk(old, 1), 7000);
  EXPECT_EQ(named->GetName().GetUtf8(), "Final");
  delete named;
}
