// The texture tag: its parameters, the projection's matrices, chunk 110010 of every level and old
// material keys, the material link through files and copies, material marking and replacement, the
// display name, icons, the edit button, and the texture tags objects make.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/container_data.h"
#include "foundation/ge_debug_sink.h"
#include "gui/windows/emu_window.h"
#include "material/base_material.h"
#include "objects/null_object.h"
#include "scene/base_document.h"
#include "scene/base_undo.h"
#include "scene/load_context.h"
#include "scene/node_alloc.h"
#include "scene/texture_tag.h"
#include "scene_test_support.h"
#include "system/ge_startup_path.h"

using namespace scene_test;

namespace {

// Every test first registers the scene's classes. Teardown clears the texture tag hooks and ends
// the texture tag module, so a module started by one test does not carry over to the next. doc_
// owns what AddMaterial and AddTaggedObject insert.
class TextureTagTest : public ::testing::Test
{
protected:
  void SetUp() override { RegisterSceneClasses(); }
  void TearDown() override
  {
    GetTextureTagHooks() = TextureTagHooks();
    TextureTagModuleEnd();
  }

  // A document with a material and an object that carries a texture tag.
  BaseMaterial* AddMaterial(const char* name)
  {
    // The material is cast to BaseMaterial and handed to doc_ by InsertMaterialLast. The test does
    // not free it.
    auto* material = static_cast<BaseMaterial*>(Material::Alloc());
    material->SetName(String(name));
    doc_.InsertMaterialLast(material);
    return material;
  }
  // The NullObject belongs to doc_ once inserted. MakeTag creates the texture tag on that object,
  // and the result is cast to TextureTag.
  TextureTag* AddTaggedObject()
  {
    auto* object = new NullObject;
    doc_.InsertObjectLast(object);
    return static_cast<TextureTag*>(object->MakeTag(NODE_TYPE_TEXTURETAG));
  }

  BaseDocument doc_;
};

// A negative sub, the default, gives a one-level id. Otherwise sub addresses a component: with
// size (1,2,3), Id(TEXTURETAG_SIZE, 1002) set to 9 gives (1,2,9), and sub 0 reads the whole
// vector.
ParameterId Id(int32 id, int32 sub = -1)
{
  return sub < 0 ? ParameterId(ParameterIdLevel(id))
                 : ParameterId(ParameterIdLevel(id), ParameterIdLevel(sub));
}

// A refused read adds a non-fatal failure and returns an empty ContainerData, so the calling test
// goes on.
ContainerData Get(BaseList2D* element, const ParameterId& id)
{
  ContainerData value;
  EXPECT_TRUE(element->GetParameter(id, value, 0));
  return value;
}

// The tolerance absorbs float error from splitting a matrix into size and rotation and putting it
// back together.
void ExpectNear(const Vector& a, const Vector& b)
{
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

void ExpectNear(const Matrix& a, const Matrix& b)
{
  ExpectNear(a.off, b.off);
  ExpectNear(a.v1, b.v1);
  ExpectNear(a.v2, b.v2);
  ExpectNear(a.v3, b.v3);
}

// Fields 1-16 of the projection chunk with recognisable values and the material key.
void WriteFields(HyperFile* hf, int32 materialKey)
{
  // Fields are written in chunk order. Position (1,2,3) comes first, then size (4,5,6), a third
  // vector, and two identity matrices. Next come offsetX, offsetY, lengthX and lengthY, then tile,
  // seamless and mix as the bools false, true, true, so they read back as 0, 1, 1. The ints 3 and
  // 1 become projectionKind and side.
  hf->WriteVector(Vector(1, 2, 3));
  hf->WriteVector(Vector(4, 5, 6));
  hf->WriteVector(Vector(0.1f, 0.2f, 0.3f));
  hf->WriteMatrix(Matrix());
  hf->WriteMatrix(Matrix());
  for (Real value : {0.5f, 0.25f, 2.0f, 4.0f}) hf->WriteFloat(value);
  for (bool on : {false, true, true}) hf->WriteBool(on);
  hf->WriteInt(3);
  hf->WriteInt(1);
  hf->WriteInt(0);
  // The key is last. Only files before version 7500 take it as an old material key; see
  // OldFilesNameTheirMaterialByKey.
  hf->WriteInt(materialKey);
}

// Reports any type it is given, so MakeTextureTag can be driven per type from a plain NullObject.
class TypedObject : public NullObject
{
public:
  explicit TypedObject(int32 type) : type_(type) {}
  int32 GetType() const override { return type_; }

private:
  int32 type_;
};

// Holds one DrawBitmap call: the bitmap, then the nine int arguments in call order.
struct Drawn
{
  BaseBitmap* bitmap;
  std::vector<int32> rect;
};

// Records each DrawBitmap call instead of drawing, so the geometry DrawIcon asks for can be
// compared.
class RecordingWindow : public EmuWindow
{
public:
  void DrawBitmap(BaseBitmap* bitmap, int32 x, int32 y, int32 width, int32 height, int32 sourceX,
                  int32 sourceY, int32 sourceWidth, int32 sourceHeight, int32 mode) override
  {
    calls.push_back({bitmap, {x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, mode}});
  }
  std::vector<Drawn> calls;
};

// These globals collect what the captureless lambdas passed to the debug observer and command hook
// receive.
std::vector<std::string> g_reports;
std::vector<int32> g_commands;

} // namespace

// Each row sets one parameter, reads it back equal, and finds the value in its projection field.
// Restriction is a string and is checked on its own after the loop.
TEST_F(TextureTagTest, ParametersReachTheProjection)
{
  TextureTag tag;
  EXPECT_EQ(tag.GetType(), 5616);
  EXPECT_EQ(tag.GetInfo(), 7);
  EXPECT_TRUE(tag.IsInstanceOf(NODE_TYPE_TAG));
  const TextureProjection& p = tag.GetProjection();
  EXPECT_EQ(p.size, Vector(100, 100, 100));
  EXPECT_EQ(p.tile, 1);

  const struct
  {
    int32 id;
    ContainerData value;
    const void* field;
  } rows[] = {
    {TEXTURETAG_OX, ContainerData(0.5f), &p.offsetX},
    {TEXTURETAG_OY, ContainerData(0.25f), &p.offsetY},
    {TEXTURETAG_LENX, ContainerData(2.0f), &p.lengthX},
    {TEXTURETAG_LENY, ContainerData(3.0f), &p.lengthY},
    {TEXTURETAG_PROJECTION, ContainerData(5), &p.projectionKind},
    {TEXTURETAG_SIDE, ContainerData(2), &p.side},
    {TEXTURETAG_TILE, ContainerData(0), &p.tile},
    {TEXTURETAG_SEAMLESS, ContainerData(1), &p.seamless},
    {TEXTURETAG_MIX, ContainerData(1), &p.mix},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    ASSERT_TRUE(tag.SetParameter(Id(row.id), row.value, 0));
    const ContainerData back = Get(&tag, Id(row.id));
    EXPECT_TRUE(back.IsEqual(row.value));
    // The field pointer is read as a Real for float rows and as an int32 for the others, so it
    // must point at a field of that type.
    if (row.value.GetType() == DA_REAL)
      EXPECT_EQ(*static_cast<const Real*>(row.field), row.value.GetReal());
    else
      EXPECT_EQ(*static_cast<const int32*>(row.field), row.value.GetLong());
  }
  ASSERT_TRUE(tag.SetParameter(Id(TEXTURETAG_RESTRICTION), ContainerData(String("Front")), 0));
  EXPECT_EQ(p.restriction, String("Front"));
  // Values of a kind the parameter cannot take change nothing; numbers convert.
  ASSERT_TRUE(tag.SetParameter(Id(TEXTURETAG_OX), ContainerData(String("x")), 0));
  ASSERT_TRUE(tag.SetParameter(Id(TEXTURETAG_RESTRICTION), ContainerData(3), 0));
  ASSERT_TRUE(tag.SetParameter(Id(TEXTURETAG_SIZE), ContainerData(2.0f), 0));
  EXPECT_EQ(p.offsetX, 0.5f);
  EXPECT_EQ(p.restriction, String("Front"));
  EXPECT_EQ(p.size, Vector(100, 100, 100));
  ASSERT_TRUE(tag.SetParameter(Id(TEXTURETAG_SIDE), ContainerData(1.9f), 0));
  EXPECT_EQ(p.side, 1);
  EXPECT_EQ(tag.GetSettings().GetCount(), 0) << "nothing of the projection goes to the container";
}

TEST_F(TextureTagTest, TilesAreTheInverseOfTheLengths)
{
  TextureTag tag;
  TextureProjection& p = tag.GetProjection();
  const struct
  {
    Real tiles;
    Real length;
  } sets[] = {{0.0f, 0.0f}, {4.0f, 0.25f}, {-2.0f, -0.5f}};
  for (const auto& row : sets) {
    ASSERT_TRUE(tag.SetParameter(Id(TEXTURETAG_TILESX), ContainerData(row.tiles), 0));
    EXPECT_EQ(p.lengthX, row.length) << row.tiles;
    ASSERT_TRUE(tag.SetParameter(Id(TEXTURETAG_TILESY), ContainerData(row.tiles), 0));
    EXPECT_EQ(p.lengthY, row.length) << row.tiles;
  }
  const struct
  {
    Real length;
    Real tiles;
  } gets[] = {{0.0f, 0.0f}, {0.00005f, 0.0f}, {-0.00005f, 0.0f}, {0.5f, 2.0f}, {-0.25f, -4.0f}};
  for (const auto& row : gets) {
    p.lengthX = row.length;
    EXPECT_EQ(Get(&tag, Id(TEXTURETAG_TILESX)).GetReal(), row.tiles) << row.length;
  }
}

TEST_F(TextureTagTest, VectorParametersWholeAndByComponent)
{
  TextureTag tag;
  TextureProjection& p = tag.GetProjection();
  ASSERT_TRUE(tag.SetParameter(Id(TEXTURETAG_ROTATION), ContainerData(Vector(0.5f, 0.25f, 0.125f)), 0));
  // Component 1001 changes only y, so (0.5, 0.25, 0.125) becomes (0.5, 1, 0.125). The rotation
  // matrix is rebuilt from it with SetRotHPB.
  ASSERT_TRUE(tag.SetParameter(Id(TEXTURETAG_ROTATION, 1001), ContainerData(1.0f), 0));
  EXPECT_EQ(p.rotation, Vector(0.5f, 1.0f, 0.125f));
  Matrix expected;
  Matrix::SetRotHPB(expected, p.rotation);
  EXPECT_EQ(p.rotationMatrix, expected) << "the matrix follows the rotation";

  // The correction is set by hand, so the later asserts can show that position and size writes
  // leave both it and the rotation matrix as they were.
  p.correction = Matrix(Vector(), Vector(0, 1, 0), Vector(1, 0, 0), Vector(0, 0, 1));
  const Matrix rotation = p.rotationMatrix;
  ASSERT_TRUE(tag.SetParameter(Id(TEXTURETAG_POSITION, 1000), ContainerData(7.0f), 0));
  ASSERT_TRUE(tag.SetParameter(Id(TEXTURETAG_SIZE), ContainerData(Vector(1, 2, 3)), 0));
  ASSERT_TRUE(tag.SetParameter(Id(TEXTURETAG_SIZE, 1002), ContainerData(9.0f), 0));
  EXPECT_EQ(p.position, Vector(7, 0, 0));
  EXPECT_EQ(p.size, Vector(1, 2, 9));
  EXPECT_EQ(p.rotationMatrix, rotation) << "position and size touch no matrix";
  EXPECT_EQ(p.correction.v1, Vector(0, 1, 0));
  EXPECT_EQ(Get(&tag, Id(TEXTURETAG_SIZE, 1001)).GetReal(), 2.0f);
  EXPECT_EQ(Get(&tag, Id(TEXTURETAG_SIZE, 0)).GetVector(), Vector(1, 2, 9));

  // Another second level is not the projection's: it goes on to the tag's base.
  tag.SetParameter(Id(TEXTURETAG_POSITION, 1003), ContainerData(5.0f), 0);
  EXPECT_EQ(p.position, Vector(7, 0, 0));
}

// SetMl splits a placed matrix into its parts. The axis lengths 2, 3 and 0.5 become size, the
// normalised axes become rotation, and the offset becomes position. GetMl rebuilds the scaled
// matrix, and GetMln the same matrix without size.
TEST_F(TextureTagTest, MatricesOfTheProjection)
{
  TextureProjection p;
  Matrix rotation;
  Matrix::SetRotHPB(rotation, Vector(0.3f, -0.2f, 0.7f));
  const Matrix placed(Vector(5, 6, 7), rotation.v1 * 2.0f, rotation.v2 * 3.0f, rotation.v3 * 0.5f);
  p.SetMl(placed);
  ExpectNear(p.size, Vector(2, 3, 0.5f));
  ExpectNear(p.rotation, Vector(0.3f, -0.2f, 0.7f));
  ExpectNear(p.GetMl(), placed);
  ExpectNear(p.GetMln(), Matrix(Vector(5, 6, 7), rotation.v1, rotation.v2, rotation.v3));

  // Axes that are no rotation are kept through the correction.
  const Matrix sheared(Vector(), Vector(1, 0, 0), Vector(0.5f, 1, 0), Vector(0, 0, 2));
  // The second axis here is not at right angles to the first, so no rotation matches it. GetMl
  // still returns it exactly, by way of the correction matrix.
  p.SetMl(sheared);
  ExpectNear(p.GetMl(), sheared);

  // With all three axes zero, rotation, rotation matrix and correction fall back to identity and
  // size to zero. The offset is still kept as the position.
  p.SetMl(Matrix(Vector(1, 1, 1), Vector(), Vector(), Vector()));
  EXPECT_EQ(p.rotation, Vector());
  EXPECT_EQ(p.rotationMatrix, Matrix());
  EXPECT_EQ(p.correction, Matrix());
  EXPECT_EQ(p.position, Vector(1, 1, 1));
  EXPECT_EQ(p.size, Vector());
}

// Each level adds one field to the chunk: the restriction string at level 1, a bool at level 2,
// and an alias link at level 3. At level 0 the restriction keeps "kept", and only the empty link
// record of level 3 clears the material set before the read.
TEST_F(TextureTagTest, ProjectionChunksOfEveryLevel)
{
  BaseMaterial* material = AddMaterial("m");
  for (int32 level = 0; level <= 3; ++level) {
    SCOPED_TRACE(level);
    TextureTag tag;
    tag.GetProjection().restriction = String("kept");
    tag.GetProjection().SetMaterial(material);
    ReadOneChunk(&tag, CHUNK_TEXTURE_PROJECTION, level, [&](HyperFile* hf) {
      WriteFields(hf, 0);
      if (level >= 1) hf->WriteString(String("sel"));
      if (level >= 2) hf->WriteBool(true);
      if (level >= 3) AliasLink().Write(hf);
    });
    const TextureProjection& p = tag.GetProjection();
    EXPECT_EQ(p.position, Vector(1, 2, 3));
    EXPECT_EQ(p.size, Vector(4, 5, 6));
    EXPECT_EQ(std::vector<Real>({p.offsetX, p.offsetY, p.lengthX, p.lengthY}),
              std::vector<Real>({0.5f, 0.25f, 2.0f, 4.0f}));
    EXPECT_EQ(std::vector<int32>({p.tile, p.seamless, p.mix, p.projectionKind, p.side}),
              std::vector<int32>({0, 1, 1, 3, 1}));
    EXPECT_EQ(p.restriction, String(level >= 1 ? "sel" : "kept"));
    EXPECT_EQ(p.GetMaterial(&doc_), level >= 3 ? nullptr : material) << "an empty link record clears it";
  }
  TextureTag untouched;
  // With a level of -1 nothing is read, so size keeps the new tag's default of 100.
  ReadOneChunk(&untouched, CHUNK_TEXTURE_PROJECTION, -1, [&](HyperFile* hf) { WriteFields(hf, 0); });
  EXPECT_EQ(untouched.GetProjection().size, Vector(100, 100, 100)) << "a negative level reads nothing";
}

TEST_F(TextureTagTest, OldFilesNameTheirMaterialByKey)
{
  BaseMaterial* material = AddMaterial("m");
  BaseMaterial* other = AddMaterial("o");
  SceneLoadContext context;
  ASSERT_TRUE(context.AddOldMaterialKey(5, material));
  const struct
  {
    int32 version;
    int32 key;
    BaseMaterial* expected;
  } rows[] = {{7499, 5, material}, {7499, 6, nullptr}, {7500, 5, other}};
  // The trace joins version and key, so 7499 with key 5 shows as 74995. Key 6 is not in the
  // context, so the material set beforehand is cleared. At 7500 the key is ignored and that
  // material stays.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.version * 10 + row.key);
    TextureTag tag;
    tag.GetProjection().SetMaterial(other);
    ReadOneChunk(
      &tag, CHUNK_TEXTURE_PROJECTION, 0, [&](HyperFile* hf) { WriteFields(hf, row.key); }, row.version,
      &context);
    EXPECT_EQ(tag.GetProjection().GetMaterial(&doc_), row.expected);
  }
}

// The link is checked through a whole document write and read, through a clone, and through the
// link parameter. The loaded tag must point at the loaded document's first material, the only one
// there. The clone keeps the original material in doc_.
TEST_F(TextureTagTest, TheMaterialLinkGoesThroughFilesAndCopies)
{
  BaseMaterial* material = AddMaterial("Wood");
  TextureTag* tag = AddTaggedObject();
  ASSERT_NE(tag, nullptr);
  tag->GetProjection().SetMaterial(material);
  tag->GetProjection().restriction = String("sel");
  EXPECT_EQ(tag->GetObject()->GetFirstTextureMaterial(), material);

  BaseDocument loaded;
  ASSERT_TRUE(ReadDocument(WriteDocument(&doc_), &loaded));
  auto* object = static_cast<BaseObject*>(loaded.GetFirstObject());
  ASSERT_NE(object, nullptr);
  auto* back = static_cast<TextureTag*>(object->GetTag(NODE_TYPE_TEXTURETAG));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetMaterial(), loaded.GetFirstMaterial());
  EXPECT_EQ(back->GetProjection().restriction, String("sel"));

  auto* clone = static_cast<TextureTag*>(tag->GetClone(0, nullptr));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetProjection().GetMaterial(&doc_), material);
  EXPECT_EQ(clone->GetProjection().restriction, String("sel"));
  delete clone;

  // The link parameter hands out a copy and takes one.
  TextureTag plain;
  ASSERT_TRUE(plain.SetParameter(Id(TEXTURETAG_MATERIAL), Get(tag, Id(TEXTURETAG_MATERIAL)), 0));
  EXPECT_EQ(plain.GetProjection().GetMaterial(&doc_), material);
  // An empty ContainerData given to the link parameter clears the material.
  ASSERT_TRUE(plain.SetParameter(Id(TEXTURETAG_MATERIAL), ContainerData(), 0));
  EXPECT_EQ(plain.GetProjection().GetMaterial(&doc_), nullptr);
}

TEST_F(TextureTagTest, MarkingAndReplacingMaterials)
{
  BaseMaterial* material = AddMaterial("a");
  BaseMaterial* other = AddMaterial("b");
  TextureTag* tag = AddTaggedObject();
  tag->GetProjection().SetMaterial(material);
  // With no data, the message sets BIT_MATMARK on the linked material and on no other.
  EXPECT_TRUE(tag->Message(MSG_MARK_MATERIALS, nullptr));
  EXPECT_TRUE(material->GetBit(BIT_MATMARK));
  EXPECT_FALSE(other->GetBit(BIT_MATMARK));

  ASSERT_TRUE(doc_.StartUndo());
  // The tag's material is not the first material here. So nothing changes, and the undo list's
  // last entry is still the group start that StartUndo added.
  MarkMaterialsData unrelated{other, material};
  EXPECT_TRUE(tag->Message(MSG_MARK_MATERIALS, &unrelated));
  EXPECT_EQ(tag->GetMaterial(), material);
  EXPECT_EQ(doc_.GetUndo()->GetLastEntry()->type, UNDO_GROUP_START) << "no undo for another material";

  MarkMaterialsData replace{material, other};
  EXPECT_TRUE(tag->Message(MSG_MARK_MATERIALS, &replace));
  EXPECT_EQ(tag->GetMaterial(), other);
  ASSERT_TRUE(doc_.EndUndo());
  ASSERT_TRUE(doc_.DoUndo());
  // The restored tag is fetched again through the document's first object before its material is
  // read.
  BaseObject* object = static_cast<BaseObject*>(doc_.GetFirstObject());
  auto* restored = static_cast<TextureTag*>(object->GetTag(NODE_TYPE_TEXTURETAG));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetMaterial(), material) << "the replacement is undone";
}

// The display name appends |"Name" once a material is linked. Before the texture tag module
// starts, the icon gives the plugin layer's coordinates.
TEST_F(TextureTagTest, NameIconsAndTheEditButton)
{
  TextureTag* tag = AddTaggedObject();
  const String kind = tag->GetPluginDisplayName();
  BaseMaterial* material = AddMaterial("Wood");
  tag->GetProjection().SetMaterial(material);
  EXPECT_EQ(tag->GetPluginDisplayName(), kind + String("|\"Wood\""));
  EXPECT_TRUE(tag->PrepareMaterial(nullptr, nullptr, nullptr));

  IconData icon;
  ASSERT_TRUE(tag->GetPluginIcon(&icon));
  EXPECT_EQ(std::vector<int32>({icon.x, icon.y}),
            std::vector<int32>({PLUGINLAYER_ICON_X, PLUGINLAYER_ICON_Y}))
    << "before the module started";

  g_reports.clear();
  // The observer collects debug reports. Without the resource folder, the start fails with exactly
  // one report.
  GeSetDebugObserver([](const char* text, int32, const char*) { g_reports.push_back(text); });
  EXPECT_FALSE(TextureTagModuleStart()) << "without material.tif the start fails";
  ASSERT_EQ(g_reports.size(), 1u) << "the missing image is reported";
  g_reports.clear();
  // The shipped resource folder, linked where the program looks for it.
  const std::string link = GeGetStartupPath().GetFullString().GetUtf8() + "/resource";
  std::error_code ignored;
  std::filesystem::remove(link, ignored);
  std::filesystem::create_directory_symlink(std::string(HALVANE_SOURCE_DIR) + "/resource", link);
  ASSERT_NE(RegisterImageFormats(), 0);
  const bool started = TextureTagModuleStart();
  std::filesystem::remove(link, ignored);
  GeSetDebugObserver(nullptr);
  ASSERT_TRUE(started);
  EXPECT_TRUE(g_reports.empty());
  // After the start, a material without a preview gives a 22 by 22 icon at (0,0) whose pixel
  // (21,0) is pure red.
  ASSERT_TRUE(tag->GetPluginIcon(&icon)) << "a material without preview shows the default icon";
  ASSERT_NE(icon.bmp, nullptr);
  EXPECT_EQ(std::vector<int32>({icon.x, icon.y, icon.w, icon.h}), std::vector<int32>({0, 0, 22, 22}));
  UWORD r = 0, g = 0, b = 0;
  icon.bmp->GetPixelRGB(21, 0, &r, &g, &b);
  EXPECT_EQ(std::vector<int32>({r, g, b}), std::vector<int32>({255, 0, 0})) << "the red cross";

  // Any distinct address serves as the frame bitmap, because the recording window only stores the
  // pointer and the test only compares it.
  alignas(16) static unsigned char storage[64];
  auto* frame = reinterpret_cast<BaseBitmap*>(storage);
  SetWorldIconBitmap(frame);
  RecordingWindow window;
  // Drawn at (3,4), the frame covers 24 by 24 there. The icon is inset by one pixel, covering 22
  // by 22 at (4,5). Both calls pass mode 1.
  tag->DrawIcon(3, 4, &window);
  SetWorldIconBitmap(nullptr);
  ASSERT_EQ(window.calls.size(), 2u);
  EXPECT_EQ(window.calls[0].bitmap, frame);
  EXPECT_EQ(window.calls[0].rect, (std::vector<int32>{3, 4, 24, 24, 0, 0, 24, 24, 1}));
  EXPECT_EQ(window.calls[1].bitmap, icon.bmp);
  EXPECT_EQ(window.calls[1].rect, (std::vector<int32>{4, 5, 22, 22, 0, 0, 22, 22, 1}));

  g_commands.clear();
  // The hook records command ids. A description command for any parameter other than the edit
  // button sends nothing, while the edit button sends COMMAND_PAINT_TEXTURE once.
  GetTextureTagHooks().command = [](int32 id) { g_commands.push_back(id); };
  DescriptionCommand other{Id(TEXTURETAG_MIX)};
  tag->Message(MSG_DESCRIPTION_COMMAND, &other);
  EXPECT_TRUE(g_commands.empty());
  DescriptionCommand edit{Id(TEXTURETAG_EDIT)};
  EXPECT_TRUE(tag->Message(MSG_DESCRIPTION_COMMAND, &edit));
  EXPECT_EQ(g_commands, std::vector<int32>({COMMAND_PAINT_TEXTURE}));
}

// Per object type, the row gives the expected projection kind, tile, size and rotation. A rotation
// of (1,2,3) is only a marker: it means the type leaves rotation at the new tag's zero. Type 5104
// turns the texture by -halfPi about the second angle.
TEST_F(TextureTagTest, ObjectsMakeTexturesProjectedByTheirType)
{
  const Real halfPi = 1.5707963f;
  const struct
  {
    int32 type;
    int32 kind;
    int32 tile;
    Vector size;
    Vector rotation;
  } rows[] = {
    {5104, 2, 1, Vector(100, 100, 100), Vector(0, -halfPi, 0)},
    {5105, 0, 1, Vector(500, 500, 500), Vector(1, 2, 3)},
    {5121, 4, 0, Vector(100, 100, 100), Vector(1, 2, 3)},
    {5122, 4, 0, Vector(100, 100, 100), Vector(1, 2, 3)},
    {5140, 0, 1, Vector(100, 100, 100), Vector()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    TypedObject object(row.type);
    TextureTag* first = object.MakeTextureTag();
    ASSERT_NE(first, nullptr);
    // A second tag starts from a projection whose placement was changed, to see what each type sets.
    first->GetProjection().position = Vector(7, 7, 7);
    TextureTag* tag = object.MakeTextureTag();
    ASSERT_NE(tag, nullptr);
    // The new tag goes in front, so GetTextureTagData(1) reaches the earlier tag's projection. The
    // index counts texture tags from the first tag.
    EXPECT_EQ(object.GetFirstTag(), tag) << "in front";
    EXPECT_EQ(object.GetTextureTagData(1), &first->GetProjection()) << "texture tags may be several";
    const TextureProjection& p = tag->GetProjection();
    EXPECT_EQ(p.projectionKind, row.kind);
    EXPECT_EQ(p.tile, row.tile);
    EXPECT_EQ(p.size, row.size);
    EXPECT_EQ(p.position, Vector());
    if (row.rotation == Vector(1, 2, 3))
      EXPECT_EQ(p.rotation, Vector()) << "left as the new tag has it";
    else
      EXPECT_EQ(p.rotation, row.rotation);
    Matrix expected;
    Matrix::SetRotHPB(expected, p.rotation);
    EXPECT_EQ(p.rotationMatrix, expected);
  }
  // An object without a texture tag gives null both for its data and for its first texture
  // material.
  NullObject bare;
  EXPECT_EQ(bare.GetTextureTagData(0), nullptr);
  EXPECT_EQ(bare.GetFirstTextureMaterial(), nullptr);
}
