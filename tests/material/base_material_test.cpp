// Materials: comparison, the switches and channels in the material chunk, the conversions of older
// files, and the flat display colour.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/base_container.h"
#include "material/base_material.h"
#include "material_test_support.h"

using material_test::ReadBack;

namespace {

class MaterialTest : public testing::Test
{
protected:
  void SetUp() override { scene_test::RegisterSceneClasses(); }
};

} // namespace

TEST_F(MaterialTest, CompareBySwitchesChannelsAndSettings)
{
  Material a, b;
  EXPECT_TRUE(a.Compare(&b));
  b.GetSettings().SetInt(1, 2);
  EXPECT_FALSE(a.Compare(&b));
  Material c;
  c.SetChannelState(CHANNEL_ALPHA, 1);
  EXPECT_FALSE(a.Compare(&c)) << "one switch";
  BaseMaterial base;
  EXPECT_FALSE(a.Compare(&base)) << "another type";
  EXPECT_FALSE(a.Compare(nullptr));
  EXPECT_EQ(a.GetPreview(true), nullptr);
  EXPECT_TRUE(a.PrepareChannels(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(a.GetBaseType(), 5702);
  // Colour and specular start on; the defaults stand in the container.
  EXPECT_EQ(a.GetChannelState(CHANNEL_COLOR), 1);
  EXPECT_EQ(a.GetChannelState(CHANNEL_SPECULAR), 1);
  EXPECT_EQ(a.GetChannelState(CHANNEL_DIFFUSION), 0);
  EXPECT_EQ(a.GetSettings().GetInt(MATERIAL_ENVIRONMENT_EXCLUSIVE), 1);
  EXPECT_EQ(a.GetSettings().GetInt(1100), 1) << "the base material's";
  // Untextured colour 0.8 and luminance 1 add up to white, clamped.
  a.SetChannelState(CHANNEL_LUMINANCE, 1);
  EXPECT_EQ(a.GetChannelDisplayColor(-1), Vector(1, 1, 1));
  EXPECT_EQ(a.GetChannelDisplayColor(CHANNEL_COLOR), Vector(0.8f, 0.8f, 0.8f));
  EXPECT_EQ(a.GetChannelDisplayColor(CHANNEL_GLOW), Vector()) << "switched off";
}

TEST_F(MaterialTest, TheMaterialChunkCarriesSwitchesAndChannels)
{
  Material material;
  material.SetName(String("wood"));
  material.SetChannelState(CHANNEL_BUMP, 1);
  material.GetChannel(CHANNEL_BUMP)->SetTextureName(String("bump.tif"));
  material.GetSettings().SetFloat(MATERIAL_BUMP_STRENGTH, 20);
  const std::vector<uchar> bytes = scene_test::WriteElement(&material);

  // The current version keeps every value; the element goes out again as it came in.
  Material back;
  ASSERT_TRUE(ReadBack(bytes, &back, 8205));
  EXPECT_TRUE(back.Compare(&material));
  EXPECT_EQ(back.GetChannel(CHANNEL_BUMP)->GetTextureName(), String("bump.tif"));
  EXPECT_EQ(scene_test::WriteElement(&back), bytes);

  // Older versions stored the bump strength in percent and had no exclusive environment.
  const struct
  {
    int32 version;
    Real bump;
    int32 exclusive;
  } cases[] = {{7600, 0.2f, 0}, {7802, 20, 0}, {8080, 20, 1}};
  for (const auto& c : cases) {
    Material old;
    ASSERT_TRUE(ReadBack(bytes, &old, c.version)) << c.version;
    EXPECT_FLOAT_EQ(old.GetSettings().GetFloat(MATERIAL_BUMP_STRENGTH), c.bump) << c.version;
    EXPECT_EQ(old.GetSettings().GetInt(MATERIAL_ENVIRONMENT_EXCLUSIVE), c.exclusive) << c.version;
    EXPECT_EQ(old.GetChannelState(CHANNEL_BUMP), 1);
  }
}

TEST_F(MaterialTest, TheOldLayoutReadsTwelveSwitchesAtLevelZero)
{
  Material material;
  material.SetChannelState(CHANNEL_DIFFUSION, 0);
  scene_test::ReadOneChunk(
    &material, CHUNK_MATERIAL, 0,
    [](HyperFile* f) {
      for (int32 i = 0; i < 12; ++i) f->WriteBool(i == CHANNEL_GLOW);
      f->WriteBool(true);  // fresnel
      f->WriteBool(false); // additive
      for (Real value : {1.5f, 2.0f, 3.0f, 500.0f, 30.0f}) f->WriteFloat(value);
      f->WriteBool(false);
      f->WriteVector(Vector(0.2f, 0.2f, 0.2f));
      f->WriteBool(false);
      f->WriteBool(false);
      f->WriteBool(true);
      f->WriteFloat(0.125f); // the old specular width: the cube of the new one
      f->WriteFloat(0.4f);
      f->WriteInt(1);
      for (Real value : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) f->WriteFloat(value);
      f->WriteBool(true);
      f->WriteFloat(6);
      f->WriteFloat(7);
    },
    7000);
  const BaseContainer& settings = material.GetSettings();
  EXPECT_EQ(material.GetChannelState(CHANNEL_GLOW), 1);
  EXPECT_EQ(material.GetChannelState(CHANNEL_COLOR), 0);
  EXPECT_EQ(material.GetChannelState(CHANNEL_DIFFUSION), 0) << "not in a level 0 chunk";
  EXPECT_EQ(settings.GetInt(1003), 1);
  EXPECT_FLOAT_EQ(settings.GetFloat(MATERIAL_BUMP_STRENGTH), 0.3f);
  EXPECT_EQ(settings.GetInt(1014), 1);
  EXPECT_NEAR(settings.GetFloat(1016), 0.5f, 1e-6f);
  EXPECT_EQ(settings.GetInt(1018), 1);
  EXPECT_FLOAT_EQ(settings.GetFloat(1026), 7);
  EXPECT_EQ(settings.GetInt(MATERIAL_ENVIRONMENT_EXCLUSIVE), 0);
  EXPECT_EQ(settings.GetInt(1000), 1) << "the diffusion flags keep their defaults";
}
