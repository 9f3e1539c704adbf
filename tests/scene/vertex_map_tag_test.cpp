// Vertex maps, weight tags and restriction tags: class answers, chunks read back and damaged, the
// following of point changes, the old restriction container, the display name and enabling.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/container_data.h"
#include "resource/ge_load_string.h"
#include "scene/node_alloc.h"
#include "scene/restriction_tag.h"
#include "scene/vertex_map_tag.h"
#include "scene/weight_tag.h"
#include "scene_test_support.h"

using namespace scene_test;

namespace {

// Registers the scene classes before each test so that NewTagById and the file reads can build
// every tag type used here.
class WeightTagsTest : public ::testing::Test
{
protected:
  void SetUp() override { RegisterSceneClasses(); }
};

std::vector<Real> Values(VariableTag* tag)
{
  // Reads the tag's raw storage as reals, taking the element count from GetDataCount; a tag with
  // no storage gives an empty vector.
  const auto* data = static_cast<const Real*>(tag->GetDataAddress());
  return data == nullptr ? std::vector<Real>() : std::vector<Real>(data, data + tag->GetDataCount());
}

// Reads the bytes into the element as a file of the version; the result of the element's read and the
// file's error.
bool ReadInto(BaseList2D* element, const std::vector<uchar>& bytes, int32 version, int32* error = nullptr)
{
  Filename name;
  // The bytes are read from memory, and the file version is set after opening so that the tag's
  // reader takes its version-dependent branches.
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile hf;
  EXPECT_TRUE(hf.Open(IDENT, name, HYPERFILE_READ));
  hf.SetFileVersion(version);
  // A read counts as successful only if the element reports success and the file also holds no
  // error.
  const bool ok = element->ReadObject(&hf, true) && hf.GetError() == HYPERFILE_ERROR_NONE;
  if (error != nullptr) *error = hf.GetError();
  return ok;
}

// An element chunk of the type holding one chunk (id, level) that write fills.
std::vector<uchar> OneChunk(int32 type, int32 id, const std::function<void(HyperFile*)>& write)
{
  return WriteChunked([&](HyperFile* hf) {
    hf->WriteChunkStart(type, 0);
    hf->WriteChunkStart(id, 0);
    write(hf);
    hf->WriteChunkEnd();
    hf->WriteChunkEnd();
  });
}

} // namespace

// For each kind the table gives the info value and whether the tag is a variable tag; only
// variable tags are asked their element size, which is 4.
TEST_F(WeightTagsTest, ClassesAnswerTheirKinds)
{
  const struct
  {
    int32 type;
    int32 info;
    bool variable;
  } rows[] = {
    {NODE_TYPE_VERTEXMAPTAG, 3, true}, {NODE_TYPE_WEIGHTTAG, 2, true}, {NODE_TYPE_RESTRICTIONTAG, 1, false}};
  for (const auto& row : rows) {
    BaseTag* tag = NewTagById(row.type, 0);
    ASSERT_NE(tag, nullptr) << row.type;
    EXPECT_EQ(tag->GetType(), row.type);
    EXPECT_EQ(tag->GetInfo(), row.info) << row.type;
    EXPECT_EQ(tag->IsInstanceOf(NODE_TYPE_VARIABLETAG), row.variable) << row.type;
    EXPECT_TRUE(tag->IsInstanceOf(NODE_TYPE_TAG));
    if (row.variable) {
      EXPECT_EQ(static_cast<VariableTag*>(tag)->GetElementSize(), 4);
    }
    delete tag;
  }
  // Asking for 5 elements gives a map of five zeros.
  BaseTag* map = NewTagById(NODE_TYPE_VERTEXMAPTAG, 5);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(Values(static_cast<VariableTag*>(map)), std::vector<Real>(5, 0.0f));
  IconData icon;
  ASSERT_TRUE(map->GetIcon(&icon));
  EXPECT_EQ(icon.x, 120);
  EXPECT_EQ(icon.y, 96);
  delete map;
  RestrictionTag restriction;
  ASSERT_TRUE(restriction.GetIcon(&icon));
  EXPECT_EQ(icon.x, 144);
  // A fresh restriction tag holds full strength, 1.0, in each of its entries.
  for (int32 n = 0; n < RESTRICTION_ENTRIES; ++n) EXPECT_EQ(restriction.GetEntryStrength(n), 1.0f);
}

TEST_F(WeightTagsTest, ValuesAndNamesRoundTrip)
{
  VertexmapTag map;
  map.SetName(String("Cheeks"));
  const Real values[] = {0.25f, 1.0f, 0.5f};
  ASSERT_TRUE(map.SetElements(values, 3));
  WeightTag weights;
  ASSERT_TRUE(weights.SetElements(values, 2));
  // Both versions round-trip the name and the values for both tag kinds.
  for (int32 version : {7000, 8000}) {
    VertexmapTag mapBack;
    ASSERT_TRUE(ReadInto(&mapBack, WriteElement(&map), version));
    EXPECT_EQ(mapBack.GetName(), String("Cheeks")) << version;
    EXPECT_EQ(Values(&mapBack), std::vector<Real>(values, values + 3));
    WeightTag weightsBack;
    ASSERT_TRUE(ReadInto(&weightsBack, WriteElement(&weights), version));
    EXPECT_EQ(Values(&weightsBack), std::vector<Real>(values, values + 2));
  }
  // The chunk's own name is that of older files only; newer ones name the tag in the element chunk.
  for (int32 version : {7499, 7500}) {
    VertexmapTag read;
    ASSERT_TRUE(ReadInto(&read,
                         OneChunk(NODE_TYPE_VERTEXMAPTAG, NODE_TYPE_VERTEXMAPTAG,
                                  [&](HyperFile* hf) {
                                    hf->WriteString(String("Old"));
                                    hf->WriteFloatArray(values, 1);
                                  }),
                         version));
    // Below 7500 the inner chunk's string becomes the tag's own name; from 7500 on the own name
    // stays empty. The single value is read in both cases.
    EXPECT_EQ(read.GetOwnName(), String(version < 7500 ? "Old" : "")) << version;
    EXPECT_EQ(Values(&read), std::vector<Real>{0.25f});
  }
  // An empty map stays empty.
  VertexmapTag empty, emptyBack;
  ASSERT_TRUE(ReadInto(&emptyBack, WriteElement(&empty), 8000));
  EXPECT_EQ(emptyBack.GetDataCount(), 0);
}

TEST_F(WeightTagsTest, ADamagedChunkFailsTheReadAndKeepsTheValues)
{
  const Real kept[] = {0.5f, 0.75f};
  const struct
  {
    const char* what;
    std::function<void(HyperFile*)> write;
  } damages[] = {
    {"a LONG in place of the array", [](HyperFile* hf) { hf->WriteInt(3); }},
    {"no array at all", [](HyperFile*) {}},
    {"an array of odd bytes",
     [](HyperFile* hf) {
       const uchar bytes[] = {137, 0, 0, 0, 6, 0x3f, 0x80, 0, 0, 0x3f, 0x80};
       hf->WriteChunkData(bytes, int32(sizeof bytes));
     }},
    {"an array longer than the file",
     [](HyperFile* hf) {
       const uchar bytes[] = {137, 0, 0, 1, 0, 0x3f, 0x80, 0, 0};
       hf->WriteChunkData(bytes, int32(sizeof bytes));
     }},
  };
  // In the map case each damage follows the name string "Other" at version 7000. The failed read
  // leaves an error on the file, and neither the name nor the values are replaced, so the tag
  // keeps "Kept" and its two values. The weight tag gets the damage alone at version 8000 and
  // likewise keeps its values.
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.what);
    VertexmapTag map;
    map.SetName(String("Kept"));
    ASSERT_TRUE(map.SetElements(kept, 2));
    int32 error = 0;
    EXPECT_FALSE(ReadInto(&map,
                          OneChunk(NODE_TYPE_VERTEXMAPTAG, NODE_TYPE_VERTEXMAPTAG,
                                   [&](HyperFile* hf) {
                                     hf->WriteString(String("Other"));
                                     damage.write(hf);
                                   }),
                          7000, &error));
    EXPECT_NE(error, HYPERFILE_ERROR_NONE);
    EXPECT_EQ(map.GetOwnName(), String("Kept"));
    EXPECT_EQ(Values(&map), std::vector<Real>(kept, kept + 2));
    WeightTag weights;
    ASSERT_TRUE(weights.SetElements(kept, 2));
    EXPECT_FALSE(ReadInto(&weights, OneChunk(NODE_TYPE_WEIGHTTAG, NODE_TYPE_WEIGHTTAG, damage.write), 8000));
    EXPECT_EQ(Values(&weights), std::vector<Real>(kept, kept + 2));
  }
}

TEST_F(WeightTagsTest, MapsFollowPointChanges)
{
  const Real values[] = {0.1f, 0.2f, 0.3f};
  int32 moves[] = {2, -1, 0};
  for (VariableTag* tag :
       {static_cast<VariableTag*>(new VertexmapTag), static_cast<VariableTag*>(new WeightTag)}) {
    ASSERT_TRUE(tag->SetElements(values, 3));
    VariableChanged change{3, 4, moves};
    // Traced: moves gives the new index of each of the three old values, where -1 drops a value,
    // and the map is resized to four. Old 0.3 goes to index 0 and old 0.1 to index 2, 0.2 is
    // dropped, and the unfilled slots 1 and 3 are zero.
    EXPECT_TRUE(tag->Message(MSG_POINTS_CHANGED, &change));
    EXPECT_EQ(Values(tag), (std::vector<Real>{0.3f, 0.0f, 0.1f, 0.0f}));
    // Polygon changes and a change without its record leave the values.
    VariableChanged polygons{4, 1, nullptr};
    EXPECT_TRUE(tag->Message(MSG_POLYGONS_CHANGED, &polygons));
    EXPECT_TRUE(tag->Message(MSG_POINTS_CHANGED, nullptr));
    // The count stays at the 4 set by the earlier point change.
    EXPECT_EQ(tag->GetDataCount(), 4);
    delete tag;
  }
}

TEST_F(WeightTagsTest, RestrictionNamesItsEntriesAndEnablesTheirStrengths)
{
  RestrictionTag tag;
  BaseContainer& settings = tag.GetSettings();
  settings.SetString(RESTRICTIONTAG_NAME_01, String("Arm"));
  settings.SetString(RESTRICTIONTAG_NAME_04, String("Leg"));
  // The kind text itself comes from the program's strings (see the tag description tests).
  EXPECT_EQ(tag.GetPluginDisplayName(), GeLoadString(13903) + String("|\"Arm\"|\"Leg\""));
  const struct
  {
    int32 id;
    bool enabled;
  } rows[] = {{RESTRICTIONTAG_VAL_01, true},
              {RESTRICTIONTAG_VAL_02, false},
              {RESTRICTIONTAG_VAL_04, true},
              {RESTRICTIONTAG_VAL_06, false},
              {RESTRICTIONTAG_NAME_02, true}};
  // A strength is enabled only when its entry has a name. VAL_01 and VAL_04 match the names set
  // above, while VAL_02 and VAL_06 have none. The name field NAME_02 is enabled although it is
  // empty.
  for (const auto& row : rows)
    EXPECT_EQ(tag.GetParameterEnabling(ParameterId(ParameterIdLevel(row.id)), ContainerData(), 0, nullptr),
              row.enabled)
      << row.id;
}

TEST_F(WeightTagsTest, OldRestrictionFilesHoldTheWholeContainer)
{
  BaseContainer old;
  old.SetString(RESTRICTIONTAG_NAME_01, String("Head"));
  old.SetFloat(RESTRICTIONTAG_VAL_01, 0.4f);
  const std::vector<uchar> bytes = OneChunk(NODE_TYPE_RESTRICTIONTAG, NODE_TYPE_RESTRICTIONTAG,
                                            [&](HyperFile* hf) { hf->WriteContainer(old); });
  RestrictionTag read;
  // At 7499 the chunk holds the whole settings container, which replaces the tag's settings
  // outright, so VAL_02 is absent afterwards instead of holding its default.
  ASSERT_TRUE(ReadInto(&read, bytes, 7499));
  EXPECT_EQ(read.GetEntryName(0), String("Head"));
  EXPECT_EQ(read.GetEntryStrength(0), 0.4f);
  EXPECT_EQ(read.GetSettings().FindIndex(RESTRICTIONTAG_VAL_02), -1) << "the container is replaced";
  // Newer files keep the settings in the element chunk: the old chunk is passed over.
  RestrictionTag newer;
  ASSERT_TRUE(ReadInto(&newer, bytes, 7500));
  EXPECT_TRUE(newer.GetEntryName(0).IsEmpty());
  EXPECT_EQ(newer.GetEntryStrength(1), 1.0f);
  // A damaged container leaves the settings as they were.
  RestrictionTag damaged;
  // The damage here is an integer in place of the container, and entry 5 keeps its default 1.0.
  EXPECT_FALSE(ReadInto(
    &damaged,
    OneChunk(NODE_TYPE_RESTRICTIONTAG, NODE_TYPE_RESTRICTIONTAG, [&](HyperFile* hf) { hf->WriteInt(1); }),
    7000));
  EXPECT_EQ(damaged.GetEntryStrength(5), 1.0f);
}

TEST_F(WeightTagsTest, CopiesCarryTheValues)
{
  VertexmapTag map;
  const Real values[] = {0.5f, 0.25f};
  ASSERT_TRUE(map.SetElements(values, 2));
  // The clone must report the same values as the source, and it is deleted separately.
  auto* clone = static_cast<VertexmapTag*>(map.GetClone(0, nullptr));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(Values(clone), std::vector<Real>(values, values + 2));
  delete clone;
}
