// Material channels: the channel chunk to the byte, older channel chunks, the shader taking the
// texture's place in the owner's shader list, the container exchange and the comparison.
#include <gtest/gtest.h>

#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "material/base_material.h"
#include "material_test_support.h"
#include "plugin/material_plugin.h"
#include "scene/base_tag.h"

using material_test::Bytes;
using material_test::ReadBack;

namespace {

// The values a test channel holds; the owner's four go to the colour channel's ids 2100-2103.
BaseContainer TestValues()
{
  BaseContainer values;
  values.SetVector(CH_COLOR, Vector(0.5f, 0.25f, 1));
  values.SetFloat(CH_BRIGHTNESS, 0.75f);
  values.SetFloat(CH_MIXSTRENGTH, 0.5f);
  values.SetInt(CH_MIXMODE, 2);
  values.SetString(CH_TEXTURE, String("wood.jpg"));
  values.SetFilename(CH_TEXTURE_PATH, Filename("tex"));
  values.SetFloat(CH_BLUR_OFFSET, 0.25f);
  values.SetFloat(CH_BLUR_STRENGTH, 2);
  values.SetInt(CH_INTERPOLATION, 3);
  values.SetInt(CH_TIME_FROM, 2);
  values.SetInt(CH_TIME_TO, 9);
  values.SetInt(CH_TIME_FPS, 25);
  values.SetInt(CH_TIME_MODE, 1);
  values.SetInt(CH_TIME_TIMING, 2);
  values.SetInt(CH_TIME_LOOPS, 4);
  values.SetTime(CH_TIME_START, BaseTime(1, 1));
  values.SetTime(CH_TIME_END, BaseTime(3, 1));
  return values;
}

// The channel chunk as the file format lays it out, value by value.
bool WriteExpectedChannel(HyperFile* f, const Vector& color, Real brightness, const char* name, Real mix,
                          int32 interpolation, int32 mode, Real blurOffset, Real blurStrength,
                          const char* path, const int32 (&timing)[6], const BaseTime& start,
                          const BaseTime& end)
{
  bool ok = f->WriteChunkStart(5899, 0) && f->WriteChunkStart(5704, 1) && f->WriteVector(color) &&
            f->WriteFloat(brightness) && f->WriteString(String(name)) && f->WriteFloat(mix) &&
            f->WriteInt(interpolation) && f->WriteInt(mode) && f->WriteVector(Vector(0.5f, 0.5f, 0.5f)) &&
            f->WriteFloat(blurOffset) && f->WriteFloat(blurStrength) && f->WriteBool(false) &&
            f->WriteBool(false) && f->WriteFilename(Filename(path)) && f->WriteChunkEnd() &&
            f->WriteChunkStart(5705, 0);
  for (int32 value : timing) ok = ok && f->WriteInt(value);
  return ok && f->WriteTime(start) && f->WriteTime(end) && f->WriteChunkEnd() && f->WriteChunkEnd();
}

class BaseChannelTest : public testing::Test
{
protected:
  void SetUp() override { scene_test::RegisterSceneClasses(); }
};

} // namespace

TEST_F(BaseChannelTest, TheChannelChunkHoldsItsDataTimingAndTheOwnersValues)
{
  Material material;
  BaseChannel* channel = material.GetChannel(CHANNEL_COLOR);
  channel->SetContainer(TestValues());
  EXPECT_EQ(material.GetSettings().GetInt(2103), 2) << "the mix mode is the material's";
  const std::vector<uchar> bytes = Bytes([&](HyperFile* f) { return channel->Write(f); });
  // Timing in the file's order: from, to, loops, timing, mode, fps.
  EXPECT_EQ(bytes, Bytes([](HyperFile* f) {
              return WriteExpectedChannel(f, Vector(0.5f, 0.25f, 1), 0.75f, "wood.jpg", 0.5f, 3, 2, 0.25f, 2,
                                          "tex", {2, 9, 4, 2, 1, 25}, BaseTime(1, 1), BaseTime(3, 1));
            }));

  // A channel of no material writes the neutral values in place of the owner's.
  BaseChannel alone;
  BaseContainer own;
  alone.GetContainer(&own);
  const int32 fps = own.GetInt(CH_TIME_FPS);
  EXPECT_EQ(own.FindIndex(CH_COLOR), -1);
  EXPECT_EQ(Bytes([&](HyperFile* f) { return alone.Write(f); }), Bytes([&](HyperFile* f) {
              return WriteExpectedChannel(f, Vector(1, 1, 1), 1, "", 1, 6, 0, 0, 1, "", {0, 0, 0, 1, 0, fps},
                                          BaseTime(), BaseTime(5, 1));
            }));

  // Read back into another material: the channel's own values; the owner's stay with the material in
  // files from 8140 on and come from the chunk in older ones.
  for (int32 version : {8205, 8000}) {
    Material back;
    BaseChannel* read = back.GetChannel(CHANNEL_COLOR);
    ASSERT_TRUE(ReadBack(bytes, read, version)) << version;
    EXPECT_TRUE(read->Compare(*channel)) << version;
    BaseContainer values;
    read->GetContainer(&values);
    EXPECT_EQ(values.GetInt(CH_TIME_LOOPS), 4);
    EXPECT_EQ(back.GetSettings().GetInt(2103), version < 8140 ? 2 : 0) << version;
    EXPECT_EQ(Bytes([&](HyperFile* f) { return read->Write(f); }) == bytes, version < 8140) << version;
  }
}

TEST_F(BaseChannelTest, OlderChannelChunksHoldNoFlagsAndLevelZeroNoPath)
{
  // Version 7499 at level 0: the data ends with the blur strength.
  const std::vector<uchar> bytes = Bytes([](HyperFile* f) {
    return f->WriteChunkStart(5899, 0) && f->WriteChunkStart(5704, 0) && f->WriteVector(Vector(0, 1, 0)) &&
           f->WriteFloat(0.5f) && f->WriteString(String("old.tga")) && f->WriteFloat(0.25f) &&
           f->WriteInt(2) && f->WriteInt(1) && f->WriteVector(Vector()) && f->WriteFloat(0.125f) &&
           f->WriteFloat(3) && f->WriteChunkEnd() && f->WriteChunkEnd();
  });
  Material material;
  BaseChannel* channel = material.GetChannel(CHANNEL_LUMINANCE);
  int32 error = 0;
  ASSERT_TRUE(ReadBack(bytes, channel, 7499, &error));
  EXPECT_EQ(error, HYPERFILE_ERROR_NONE);
  BaseContainer values;
  channel->GetContainer(&values);
  EXPECT_EQ(values.GetString(CH_TEXTURE), String("old.tga"));
  EXPECT_EQ(values.GetFloat(CH_BLUR_STRENGTH), 3.0f);
  EXPECT_FALSE(values.GetFilename(CH_TEXTURE_PATH).Content());
  EXPECT_EQ(material.GetSettings().GetVector(2300), Vector(0, 1, 0)) << "the luminance colour";
  EXPECT_EQ(material.GetSettings().GetInt(2303), 1);
}

TEST_F(BaseChannelTest, AShaderTakesTheTexturesPlaceInTheOwnersShaderList)
{
  Material material;
  BaseChannel* channel = material.GetChannel(CHANNEL_COLOR);
  channel->SetTextureFilename(Filename("maps"));
  channel->SetTextureName(String("a.tif"));
  auto* shader = static_cast<PluginShader*>(PluginShader::Alloc());
  shader->SetName(String("Marble"));
  channel->SetShader(shader);
  EXPECT_TRUE(channel->HasTexture());
  EXPECT_EQ(channel->GetTextureName(), String());
  EXPECT_FALSE(channel->GetTextureFilename().Content());
  EXPECT_EQ(material.GetFirstShader(), shader);
  EXPECT_EQ(shader->GetListOwner(), &material);
  SubListRecord lists[SUBLIST_CAPACITY];
  const int32 count = material.GetSubLists(lists, SUBLIST_CAPACITY);
  ASSERT_GE(count, 2);
  EXPECT_EQ(lists[count - 1].head, material.GetShaderList());
  EXPECT_EQ(lists[count - 1].type, NODE_TYPE_PLUGINSHADER);

  // The written chunk names the shader, and holds it as an element after the timing.
  const std::vector<uchar> bytes = scene_test::WriteElement(&material);
  const std::vector<scene_test::Token> tokens = scene_test::Tokenize(bytes);
  int32 shaders = 0;
  for (const scene_test::Token& token : tokens)
    if (token.type == HYPERFILE_CHUNK_START && token.id == NODE_TYPE_PLUGINSHADER) ++shaders;
  EXPECT_EQ(shaders, 1);
  Material back;
  ASSERT_TRUE(ReadBack(bytes, &back, 8205));
  PluginShader* read = back.GetChannel(CHANNEL_COLOR)->GetShader();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetName(), String("Marble"));
  EXPECT_EQ(back.GetFirstShader(), read);
  EXPECT_EQ(scene_test::WriteElement(&back), bytes);

  // Changes of the shader are the material's.
  const int32 before = material.GetDirtyCount();
  QueryStateData state;
  EXPECT_TRUE(shader->Message(MSG_QUERY_STATE, &state));
  EXPECT_TRUE(material.IsPreviewDirty());
  EXPECT_GT(material.GetDirtyCount(), before);

  // A copy has a shader of its own in its own list.
  auto* copy = static_cast<Material*>(material.GetClone(0, nullptr));
  ASSERT_NE(copy, nullptr);
  PluginShader* copied = copy->GetChannel(CHANNEL_COLOR)->GetShader();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, shader);
  EXPECT_EQ(copy->GetFirstShader(), copied);
  delete copy;

  // A texture name deletes the shader, which leaves the list.
  channel->SetTextureName(String("b.tif"));
  EXPECT_EQ(channel->GetShader(), nullptr);
  EXPECT_EQ(material.GetFirstShader(), nullptr);
}

TEST_F(BaseChannelTest, TheContainerExchangeKeepsOrDropsTheShaderAsItsIdSays)
{
  Material material;
  BaseChannel* channel = material.GetChannel(CHANNEL_COLOR);
  channel->SetShader(static_cast<PluginShader*>(PluginShader::Alloc()));
  BaseContainer none;
  none.SetInt(CH_SHADER, 0);
  channel->SetContainer(none);
  EXPECT_NE(channel->GetShader(), nullptr) << "id 0 keeps the shader";
  BaseContainer unknown;
  unknown.SetInt(CH_SHADER, 1999999);
  channel->SetContainer(unknown);
  EXPECT_EQ(channel->GetShader(), nullptr) << "no shader plug-in has the id";
  EXPECT_EQ(material.GetFirstShader(), nullptr);

  // Without an owner the colour is stored nowhere, but the channel counts the change.
  BaseChannel alone;
  int32 count = -1;
  alone.Message(MSG_GET_CHANNEL_DIRTY, &count);
  BaseContainer color;
  color.SetVector(CH_COLOR, Vector(1, 0, 0));
  alone.SetContainer(color);
  int32 after = -1;
  alone.Message(MSG_GET_CHANNEL_DIRTY, &after);
  EXPECT_EQ(after, count + 1);
  BaseContainer out;
  alone.GetContainer(&out);
  EXPECT_EQ(out.FindIndex(CH_COLOR), -1);
}

TEST_F(BaseChannelTest, ChannelsCompareByTimingAndPathsWithoutCase)
{
  BaseChannel a, b;
  a.SetContainer(TestValues());
  b.SetContainer(TestValues());
  EXPECT_TRUE(a.Compare(b));
  BaseContainer path;
  path.SetFilename(CH_TEXTURE_PATH, Filename("TEX"));
  b.SetContainer(path);
  EXPECT_TRUE(a.Compare(b)) << "paths differ only in case";
  BaseContainer start;
  start.SetTime(CH_TIME_START, BaseTime(2, 1));
  b.SetContainer(start);
  EXPECT_FALSE(a.Compare(b));
}
