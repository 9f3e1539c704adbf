// The repairs of old render settings: the exchange of movie savers that are not installed and the post
// effects that old files kept as sub-containers.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "plugin/videopost_plugin.h"
#include "scene/plugin_layer.h"
#include "scene/render_data.h"
#include "scene/scene_test_support.h"
#include "sceneio/conversion_test_classes.h"
#include "sceneio/native/old_render_data.h"

using namespace conversion_test;

namespace {

// Settings id of the movie saver in the render data container, which SwapMovieSaver reads and
// rewrites.
constexpr int32 RDATA_SAVER = 5033;
// Bit on each post-effect element that marks it as switched off.
constexpr int32 BIT_OFF = 4;

class OldRenderDataTest : public ::testing::Test
{
protected:
  // Each test needs the scene classes registered before it builds RenderData.
  void SetUp() override { scene_test::RegisterSceneClasses(); }
};

// Snapshot of one post-effect element: its type, its off bit and a copy of its settings.
struct Effect
{
  int32 type;
  bool off;
  BaseContainer settings;
};

std::vector<Effect> EffectsOf(RenderData& rd)
{
  std::vector<Effect> effects;
  for (BaseList2D* post = rd.GetFirstVideoPost(); post != nullptr;
       post = static_cast<BaseList2D*>(post->GetNext()))
    effects.push_back({post->GetType(), post->GetBit(BIT_OFF), post->GetSettings()});
  return effects;
}

// Builds an old-style effect container: id 1 holds the on switch, and each pair adds an integer
// value.
BaseContainer OldEffect(int32 on, std::initializer_list<std::pair<int32, int32>> values = {})
{
  BaseContainer effect;
  effect.SetInt(1, on);
  for (const auto& [id, value] : values) effect.SetInt(id, value);
  return effect;
}

} // namespace

TEST_F(OldRenderDataTest, AMovieSaverThatIsNotInstalledGivesWayToItsCounterpart)
{
  const struct
  {
    int32 saver;
    std::vector<int32> registered;
    int32 expected;
  } rows[] = {
    {1121, {1124}, 1124}, {1121, {1121, 1124}, 1121}, {1121, {}, 1121},     {1121, {1121}, 1121},
    {1123, {1120}, 1120}, {1125, {1122}, 1122},       {1120, {1123}, 1123}, {1122, {1124}, 1122},
    {1100, {1103}, 1100}, {1126, {1123}, 1126},
  };
  // Each row registers only the listed savers, and SwapMovieSaver must report true exactly when
  // the value changed. With only 1124 registered, 1121 becomes 1124. 1121 stays when it is itself
  // registered or when nothing is. 1122 stays with only 1124 registered, since that is not its
  // counterpart.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.saver);
    RegisteredSavers savers(row.registered);
    RenderData rd;
    rd.GetSettings().SetInt(RDATA_SAVER, row.saver);
    EXPECT_EQ(SwapMovieSaver(&rd), row.expected != row.saver);
    EXPECT_EQ(rd.GetSettings().GetInt(RDATA_SAVER), row.expected);
  }
  // A null render data is accepted and reports no change.
  EXPECT_FALSE(SwapMovieSaver(nullptr));
}

TEST_F(OldRenderDataTest, OldEffectsBecomeElementsInReverseOrder)
{
  // Version 7200: glow (1002) on, scene motion blur (1005) off with its samples counted from one.
  RenderData rd;
  BaseContainer old;
  old.SetContainer(1002, OldEffect(1, {{1000, 4}}));
  old.SetContainer(1005, OldEffect(0, {{1000, 3}, {1001, 9}}));
  rd.GetSettings().SetContainer(RDATA_CAMERA_SETTINGS, old);

  ConvertOldPostEffects(&rd);

  const std::vector<Effect> effects = EffectsOf(rd);
  // Elements come out in the reverse of the old container's order: 1005 was stored after 1002 but
  // comes first.
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].type, VIDEOPOST_SCENEMOTIONBLUR);
  EXPECT_TRUE(effects[0].off);
  // Samples stored as 3, counted from one, become 2; the other value, 9, is copied as it is.
  EXPECT_EQ(effects[0].settings.GetInt(1000), 2);
  EXPECT_EQ(effects[0].settings.GetInt(1001), 9);
  EXPECT_EQ(effects[1].type, VIDEOPOST_GLOW);
  EXPECT_FALSE(effects[1].off);
  EXPECT_EQ(effects[1].settings.GetInt(1000), 4) << "only the scene motion blur is recounted";
  // The on switch at id 1 turns into the off bit and is not kept in the settings, and the old
  // camera settings container is removed.
  for (const Effect& effect : effects) EXPECT_EQ(effect.settings.FindIndex(1), -1);
  EXPECT_EQ(rd.GetSettings().FindIndex(RDATA_CAMERA_SETTINGS), -1);
}

TEST_F(OldRenderDataTest, EveryOldIndexNamesItsEffect)
{
  const struct
  {
    int32 index;
    int32 type; // 0: no element
  } rows[] = {
    {1000, 0}, // the foreign effect is not registered
    {1001, VIDEOPOST_LENSEFFECTS},
    {1003, VIDEOPOST_COLORCORRECT},
    {1004, VIDEOPOST_CARTOON},
    {1006, VIDEOPOST_OBJECTMOTIONBLUR},
    {1007, VIDEOPOST_SOFTFILTER},
    {1008, VIDEOPOST_SHARPFILTER},
    {1009, VIDEOPOST_DEPTHFILTER},
    {1010, VIDEOPOST_EXTERNAL},
    {VIDEOPOST_GLOW, VIDEOPOST_GLOW}, // any other index is the id itself
    {1011, 0},
  };
  // For each old index, one switched-on effect is converted; 1000 and 1011 give no element, yet
  // the old container is removed in every case.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index);
    RenderData rd;
    BaseContainer old;
    old.SetContainer(row.index, OldEffect(1, {{1000, 0}}));
    rd.GetSettings().SetContainer(RDATA_CAMERA_SETTINGS, old);
    ConvertOldPostEffects(&rd);
    const std::vector<Effect> effects = EffectsOf(rd);
    ASSERT_EQ(effects.size(), row.type != 0 ? 1u : 0u);
    if (row.type != 0) {
      EXPECT_EQ(effects[0].type, row.type);
    }
    EXPECT_EQ(rd.GetSettings().FindIndex(RDATA_CAMERA_SETTINGS), -1);
  }
}

TEST_F(OldRenderDataTest, TheForeignEffectKeepsOnlyItsSwitchAndValuesAreSkipped)
{
  // Registers a plug-in under the id that old index 1000 maps to, so the foreign effect now yields
  // an element.
  ASSERT_TRUE(RegisterVideoPostPlugin(
    1001400, String("foreign"), 0, []() -> PluginDataBase* { return new (std::nothrow) VideoPostEffect; },
    String(), 0, 0));

  {
    // The render data holding the plug-in's effect goes before the plug-in does.
    RenderData rd;
    BaseContainer old;
    old.SetInt(999, 5); // not a container: no effect
    old.SetContainer(1000, OldEffect(0, {{1002, 7}}));
    rd.GetSettings().SetContainer(RDATA_CAMERA_SETTINGS, old);
    ConvertOldPostEffects(&rd);

    const std::vector<Effect> effects = EffectsOf(rd);
    EXPECT_EQ(effects.size(), 1u);
    if (effects.size() == 1) {
      EXPECT_EQ(effects[0].type, 1001400);
      EXPECT_TRUE(effects[0].off);
      // The old value 1002 = 7 is not carried over; only the off state is.
      EXPECT_EQ(effects[0].settings.GetCount(), 0);
    }
  }
  UnregisterVideoPostPlugin(1001400);
}

TEST_F(OldRenderDataTest, WithoutOldEffectsNothingChanges)
{
  RenderData rd;
  rd.AddVideoPost(VIDEOPOST_GLOW);
  // The settings are counted first, which shows that conversion without the old container adds or
  // removes nothing.
  const int32 count = rd.GetSettings().GetCount();
  ConvertOldPostEffects(&rd);
  ConvertOldPostEffects(nullptr);
  EXPECT_EQ(EffectsOf(rd).size(), 1u);
  EXPECT_EQ(rd.GetSettings().GetCount(), count);
}
