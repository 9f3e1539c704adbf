// Documents: creation defaults, the written chunk sequence, round trips, old files, damaged files,
// unique names, time settings, activation and the collectors.
#include <gtest/gtest.h>

#include "foundation/ge_registry.h"
#include "material/base_material.h"
#include "objects/null_object.h"
#include "render/video_post.h"
#include "scene/atom_array.h"
#include "scene/base_document.h"
#include "scene/base_undo.h"
#include "scene/builtin_tags.h"
#include "scene/document_hooks.h"
#include "scene/load_context.h"
#include "scene/node_alloc.h"
#include "scene/render_data.h"
#include "scene/scene_hook.h"
#include "scene_test_support.h"
#include "view/base_draw.h"

using namespace scene_test;

namespace {

// SetUp calls RegisterSceneClasses before every test, so each test starts with the scene classes
// registered before it allocates nodes or builds documents.
class DocumentTest : public ::testing::Test
{
protected:
  void SetUp() override { RegisterSceneClasses(); }

  // Allocates a NullObject and sets its name; the tests hand it straight to an insert call.
  static NullObject* Null(const char* name)
  {
    auto* object = static_cast<NullObject*>(NullObject::Alloc());
    object->SetName(String(name));
    return object;
  }
};

// Whole seconds as a time: Sec(3) is BaseTime(3, 1), the form every expected time below is
// compared with.
BaseTime Sec(int32 s) { return BaseTime(Real(s), 1.0f); }

} // namespace

// A fresh document has exactly one render data, active and holding a glow then a lens-effects
// video post, plus fixed numeric defaults: mode 11, tool 12152, 30 fps, a range of 0 to 3 seconds
// with a loop of 1 to 2, and four axis locks with x set.
TEST_F(DocumentTest, NewDocumentHoldsItsDefaults)
{
  BaseDocument doc;
  ASSERT_TRUE(doc.IsValid());
  RenderData* rd = doc.GetFirstRenderData();
  ASSERT_NE(rd, nullptr);
  EXPECT_EQ(rd->GetNext(), nullptr);
  EXPECT_TRUE(rd->GetBit(BIT_ACTIVE));
  EXPECT_EQ(doc.GetActiveRenderData(), rd);
  ASSERT_NE(rd->GetFirstVideoPost(), nullptr);
  EXPECT_EQ(rd->GetFirstVideoPost()->GetType(), VIDEOPOST_GLOW);
  ASSERT_NE(rd->GetFirstVideoPost()->GetNext(), nullptr);
  EXPECT_EQ(rd->GetFirstVideoPost()->GetNext()->GetType(), VIDEOPOST_LENSEFFECTS);

  // One hook per registered scene-hook plug-in, the last registered first.
  auto* first = static_cast<PluginSceneHook*>(doc.GetSceneHookList()->GetFirst());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetHookId(), HOOK_B);
  ASSERT_NE(first->GetNext(), nullptr);
  EXPECT_EQ(static_cast<PluginSceneHook*>(first->GetNext())->GetHookId(), HOOK_A);

  EXPECT_EQ(doc.GetMode(), 11);
  EXPECT_EQ(doc.GetPreviousMode(), 11);
  EXPECT_EQ(doc.GetTool(), 12152);
  EXPECT_EQ(doc.GetGroupReturnTool(), 12574);
  EXPECT_EQ(doc.GetDocumentFlags(), -4100);
  EXPECT_EQ(doc.GetFps(), 30);
  EXPECT_EQ(doc.GetMinTime(), Sec(0));
  EXPECT_EQ(doc.GetMaxTime(), Sec(3));
  EXPECT_EQ(doc.GetLoopMinTime(), Sec(1));
  EXPECT_EQ(doc.GetLoopMaxTime(), Sec(2));
  EXPECT_FLOAT_EQ(doc.GetLOD(), 1.0f);
  EXPECT_FLOAT_EQ(doc.ratios31[0], 0.5f);
  for (int32 i = 0; i < 4; ++i) {
    EXPECT_EQ(doc.GetAxisLocks(i).x, 1);
    EXPECT_EQ(doc.GetAxisLocks(i).mode, 0);
  }
  EXPECT_FALSE(doc.GetChanged());

  // Settings instances 1 to 5 each carry their own defaults; key 10001 of instance 1 is stored as
  // a real 0, not an int, and instance 5 starts empty.
  BaseContainer* c1 = doc.GetSettingsInstance(1);
  EXPECT_FLOAT_EQ(c1->GetFloat(10001), 0.0f);
  EXPECT_EQ(c1->GetData(10001)->GetType(), DA_REAL);
  EXPECT_EQ(c1->GetTime(10008), Sec(3));
  EXPECT_EQ(c1->GetInt(10037), -1);
  EXPECT_EQ(c1->GetInt(10053), 1);
  EXPECT_EQ(doc.GetSettingsInstance(2)->GetInt(10001), 1);
  BaseContainer* c3 = doc.GetSettingsInstance(3);
  ASSERT_NE(c3->GetContainerPointer(10002), nullptr);
  ASSERT_NE(c3->GetContainerPointer(10002)->GetContainerPointer(0), nullptr);
  EXPECT_EQ(c3->GetContainerPointer(10002)->GetContainerPointer(0)->GetInt(102), 1);
  EXPECT_EQ(doc.GetSettingsInstance(4)->GetInt(10002), 1);
  EXPECT_EQ(doc.GetSettingsInstance(5)->GetCount(), 0);
  // The document settings hold key 50009 as 1 and a paint settings container, and sound A starts
  // enabled with a non-empty file path.
  EXPECT_EQ(doc.GetSettings().GetInt(50009), 1);
  EXPECT_NE(doc.GetSettings().GetContainerPointer(DOCUMENT_PAINT_SETTINGS), nullptr);
  EXPECT_EQ(doc.GetSoundA().enabled, 1);
  EXPECT_TRUE(doc.GetSoundA().file.GetFullString().GetLength() > 0);
}

TEST_F(DocumentTest, WritesTheChunksInTheirOrder)
{
  BaseDocument doc;
  doc.InsertObject(Null("a"), nullptr, nullptr);
  doc.InsertMaterialLast(static_cast<BaseMaterial*>(Material::Alloc()));
  // WriteDocument serializes the document to bytes, and Tokenize splits them into chunk markers
  // and values, each with its type, id, level, depth and byte offset.
  const std::vector<Token> tokens = Tokenize(WriteDocument(&doc));
  ASSERT_FALSE(tokens.empty());
  // The whole file is one chunk 110059 at level 0; the chunks nested in it sit at depth 1.
  EXPECT_EQ(tokens.front().type, HYPERFILE_CHUNK_START);
  EXPECT_EQ(tokens.front().id, 110059);
  EXPECT_EQ(tokens.front().level, 0);

  std::vector<std::pair<int32, int32>> chunks;
  // Only depth-1 tokens are scanned, and each chunk start there contributes its id and level in
  // write order.
  for (const Token& token : AtDepth(tokens, 1))
    if (token.type == HYPERFILE_CHUNK_START) chunks.emplace_back(token.id, token.level);
  const std::vector<std::pair<int32, int32>> expected = {
    {110024, 0}, {110050, 2}, {110113, 0}, {110107, 0}, {110106, 0}, {110125, 0}, {110015, 3}, {110059, 6},
  };
  EXPECT_EQ(chunks, expected) << "no markers, view panels or lists 7 and 8: those chunks are left out";

  // The version value, the first value inside the version chunk.
  for (size_t i = 0; i + 1 < tokens.size(); ++i)
    if (tokens[i].type == HYPERFILE_CHUNK_START && tokens[i].id == 110024) {
      // The version chunk's first token must be a LONG holding 8205.
      EXPECT_EQ(tokens[i + 1].type, HYPERFILE_LONG);
      EXPECT_EQ(tokens[i + 1].number, 8205);
    }

  // The data chunk: its values in their order at its own depth.
  size_t start = 0;
  // The outer chunk has the same id 110059, so the depth == 1 check is what picks the inner data
  // chunk; if several matched, the last one would win.
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].depth == 1 && tokens[i].type == HYPERFILE_CHUNK_START && tokens[i].id == 110059) start = i;
  std::vector<int32> types;
  // Stops at the first token back above depth 2, that is at the data chunk's end, and records only
  // depth-2 types, so each nested chunk shows up as a bare start and end pair.
  for (size_t i = start + 1; i < tokens.size() && tokens[i].depth >= 2; ++i)
    if (tokens[i].depth == 2) types.push_back(tokens[i].type);
  // Expected layout: a time, two LONGs, 32 BOOLs, five raw type codes, seven nested chunks, three
  // VECTORs, one more nested chunk and nine more raw codes, 3 + 32 + 5 + 14 + 3 + 2 + 9 = 68
  // entries in all.
  std::vector<int32> want = {HYPERFILE_TIME, HYPERFILE_LONG, HYPERFILE_LONG};
  want.insert(want.end(), 32, HYPERFILE_BOOL);
  for (int32 t : {131, 21, 15, 131, 15}) want.push_back(t);
  for (int i = 0; i < 7; ++i) want.insert(want.end(), {HYPERFILE_CHUNK_START, HYPERFILE_CHUNK_END});
  want.insert(want.end(), 3, HYPERFILE_VECTOR);
  want.insert(want.end(), {HYPERFILE_CHUNK_START, HYPERFILE_CHUNK_END});
  for (int32 t : {21, 15, 15, 19, 19, 21, 21, 15, 21}) want.push_back(t);
  EXPECT_EQ(types.size(), want.size());
  EXPECT_EQ(types, want);
  // The vector comparison above only prints both lists; this loop names the first index where they
  // differ.
  for (size_t i = 0; i < types.size() && i < want.size(); ++i)
    if (types[i] != want[i]) {
      ADD_FAILURE() << "first difference at " << i << ": " << types[i] << " for " << want[i];
      break;
    }
}

// Every field set here is written and then read into a fresh document; values left unset keep
// their construction defaults after the read.
TEST_F(DocumentTest, RoundTripRestoresTheDocument)
{
  BaseDocument doc;
  NullObject* a = Null("a");
  doc.InsertObject(a, nullptr, nullptr);
  a->SetPosition(Vector(1, 2, 3));
  doc.InsertObject(Null("child"), a, nullptr);
  a->MakeTag(NODE_TYPE_PROTECTIONTAG);
  doc.InsertMaterialLast(static_cast<BaseMaterial*>(Material::Alloc()));
  doc.SetFps(25);
  doc.SetMaxTime(Sec(10));
  doc.SetLoopMaxTime(Sec(7));
  doc.SetTime(Sec(4));
  doc.SetMode(7);
  doc.SetTool(12110);
  doc.GetAxisLocks(2) = AxisLocks{0, 1, 0, 1};
  doc.OptionSwitchA(3) = 1;
  doc.OptionSwitchB(7) = 1;
  doc.GetSettingsInstance(6)->SetInt(77, 5);
  doc.GetSettingsInstance(1)->SetInt(10021, 0);
  doc.GetAxisObject()->SetPosition(Vector(4, 5, 6));
  doc.linkWord = 1;
  doc.values30[1] = 9;
  doc.ratios31[0] = 0.25f;
  doc.switches32[1] = 1;
  doc.field29 = 1;
  doc.SetDocumentFlags(5);
  doc.GetFirstRenderData()->GetSettings().SetInt(5008, 640);

  BaseDocument back;
  // ReadDocument returns true once the written bytes are read into back.
  ASSERT_TRUE(ReadDocument(WriteDocument(&doc), &back));
  EXPECT_EQ(back.GetFps(), 25);
  EXPECT_EQ(back.GetMaxTime(), Sec(10));
  EXPECT_EQ(back.GetLoopMaxTime(), Sec(7));
  EXPECT_EQ(back.GetTime(), Sec(4));
  EXPECT_EQ(back.GetMode(), 7);
  EXPECT_EQ(back.GetTool(), 12110);
  EXPECT_EQ(back.GetAxisLocks(2).x, 0);
  EXPECT_EQ(back.GetAxisLocks(2).mode, 1);
  EXPECT_EQ(back.OptionSwitchA(3), 1);
  EXPECT_EQ(back.OptionSwitchB(7), 1);
  EXPECT_EQ(back.GetSettingsInstance(6)->GetInt(77), 5);
  EXPECT_EQ(back.GetSettingsInstance(1)->GetInt(10021), 0);
  EXPECT_EQ(back.GetSettingsInstance(1)->GetInt(10053), 1) << "merged over the construction defaults";
  EXPECT_EQ(back.GetAxisObject()->GetPos(), Vector(4, 5, 6));
  EXPECT_EQ(back.linkWord, 1);
  EXPECT_EQ(back.values30[1], 9);
  EXPECT_FLOAT_EQ(back.ratios31[0], 0.25f);
  EXPECT_EQ(back.switches32[1], 1);
  EXPECT_EQ(back.field29, 1);
  EXPECT_EQ(back.GetDocumentFlags(), 5);
  BaseObject* object = back.GetFirstObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetName(), String("a"));
  EXPECT_EQ(object->GetType(), 5140);
  EXPECT_EQ(object->GetPos(), Vector(1, 2, 3));
  ASSERT_NE(object->GetDownObject(), nullptr);
  EXPECT_EQ(object->GetDownObject()->GetName(), String("child"));
  EXPECT_NE(object->GetTag(NODE_TYPE_PROTECTIONTAG), nullptr);
  ASSERT_NE(back.GetFirstMaterial(), nullptr);
  ASSERT_NE(back.GetFirstRenderData(), nullptr);
  EXPECT_EQ(back.GetFirstRenderData()->GetNext(), nullptr) << "the file's render data replaces the default";
  EXPECT_EQ(back.GetFirstRenderData()->GetSettings().GetInt(5008), 640);
  EXPECT_NE(back.GetFirstRenderData()->GetFirstVideoPost(), nullptr);
}

// The first hook is renamed before writing; after the read, back's first hook carries that name,
// so it is the file's hook and not the one construction made, and the list ends after two hooks.
TEST_F(DocumentTest, SceneHooksOfTheFileReplaceThoseOfConstruction)
{
  BaseDocument doc;
  auto* hook = static_cast<PluginSceneHook*>(doc.GetSceneHookList()->GetFirst());
  hook->SetName(String("from file"));
  const std::vector<uchar> bytes = WriteDocument(&doc);
  BaseDocument back;
  ASSERT_TRUE(ReadDocument(bytes, &back));
  auto* first = static_cast<PluginSceneHook*>(back.GetSceneHookList()->GetFirst());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetHookId(), HOOK_B);
  EXPECT_EQ(first->GetName(), String("from file"));
  ASSERT_NE(first->GetNext(), nullptr);
  EXPECT_EQ(first->GetNext()->GetNext(), nullptr) << "one hook per plug-in, none dropped, none doubled";
}

TEST_F(DocumentTest, HooksOfPluginsThatAreNotInstalledAreDropped)
{
  // A scene-hook plug-in registered only while the document is built and written, so the file
  // carries its hook but the reader no longer knows the plug-in.
  constexpr int32 HOOK_GONE = 900303;
  NodePlugin gone;
  gone.id = HOOK_GONE;
  gone.allocData = []() -> PluginDataBase* { return new PluginDataBase; };
  ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_SCENEHOOK, &gone));
  BaseDocument doc;
  ASSERT_NE(FindSceneHook(&doc, HOOK_GONE), nullptr);
  const std::vector<uchar> bytes = WriteDocument(&doc);
  // Unregistered before reading: the read must skip this hook's data and still restore HOOK_A and
  // HOOK_B.
  UnregisterNodePlugin(REGISTRYTYPE_SCENEHOOK, HOOK_GONE);

  BaseDocument back;
  ASSERT_TRUE(ReadDocument(bytes, &back));
  EXPECT_EQ(FindSceneHook(&back, HOOK_GONE), nullptr);
  EXPECT_NE(FindSceneHook(&back, HOOK_A), nullptr);
  EXPECT_NE(FindSceneHook(&back, HOOK_B), nullptr);
  int32 hooks = 0;
  for (ListNode* node = back.GetSceneHookList()->GetFirst(); node != nullptr; node = node->GetNext()) ++hooks;
  // Exactly the two installed hooks remain.
  EXPECT_EQ(hooks, 2);
}

TEST_F(DocumentTest, LoadRecordCarriesTheLayoutAndSwitches)
{
  BaseDocument doc;
  doc.InsertObject(Null("a"), nullptr, nullptr);
  BaseContainer layout;
  layout.SetInt(1, 42);
  SceneLoadContext writing;
  writing.layout = &layout;
  // Passing a layout to the writer adds chunk 110017 at depth 1.
  const std::vector<uchar> bytes = WriteDocument(&doc, &writing);
  bool sawLayout = false;
  for (const Token& token : AtDepth(Tokenize(bytes), 1))
    if (token.type == HYPERFILE_CHUNK_START && token.id == 110017) sawLayout = true;
  EXPECT_TRUE(sawLayout);

  // Merging without objects leaves the target's objects and reads the layout.
  BaseDocument target;
  target.InsertObject(Null("mine"), nullptr, nullptr);
  BaseContainer read;
  SceneLoadContext context;
  context.layout = &read;
  // With a layout given and readObjects false, the read fills the layout but adds none of the
  // file's objects, so target keeps only mine.
  context.readObjects = false;
  ASSERT_TRUE(ReadDocument(bytes, &target, &context));
  EXPECT_EQ(target.GetFirstObject()->GetName(), String("mine"));
  EXPECT_EQ(target.GetFirstObject()->GetNext(), nullptr);
  EXPECT_EQ(read.GetInt(1), 42);

  // Without a layout in the record the whole scene is read, and the layout chunk is skipped.
  BaseDocument plain;
  SceneLoadContext noLayout;
  noLayout.readObjects = false;
  // readObjects is false here too, yet the file's object a arrives: without a layout the flag has
  // no effect.
  ASSERT_TRUE(ReadDocument(bytes, &plain, &noLayout));
  ASSERT_NE(plain.GetFirstObject(), nullptr);
  EXPECT_EQ(plain.GetFirstObject()->GetName(), String("a"));
}

namespace {

// A document file written by hand, with the version and data chunk an older program wrote.
std::vector<uchar> OldFile(int32 version, int32 dataLevel, bool withList7)
{
  // Inside an outer 110059 chunk it writes the version chunk, an optional list chunk 110126 with
  // one element of id 1001004, chunk 110015 with an int, a frame rate of -5, four times and four
  // bools, then the data chunk at dataLevel ending in six empty containers and one holding 777 =
  // 3.
  return WriteChunked([&](HyperFile* hf) {
    hf->WriteChunkStart(110059, 0);
    hf->WriteChunkStart(110024, 0);
    hf->WriteInt(version);
    hf->WriteChunkEnd();
    if (withList7) {
      hf->WriteChunkStart(110126, 0);
      BaseList2D* row = NewElementById(1001004, REGISTRYTYPE_OBJECT);
      GeListHead head;
      head.InsertLast(row);
      head.Write(hf);
      hf->WriteChunkEnd();
    }
    hf->WriteChunkStart(110015, 0);
    hf->WriteInt(0);
    hf->WriteInt(-5); // a frame rate that is none
    for (int i = 0; i < 4; ++i) hf->WriteTime(BaseTime(Real(i), 1.0f));
    for (int i = 0; i < 4; ++i) hf->WriteBool(true);
    hf->WriteChunkEnd();
    hf->WriteChunkStart(110059, dataLevel);
    hf->WriteTime(BaseTime());
    hf->WriteInt(11);
    hf->WriteInt(12152);
    // Switch i is written false when i % 4 == 3, so switches 3, 7, 11 and so on are off.
    for (int i = 0; i < 32; ++i) hf->WriteBool(i % 4 != 3);
    hf->WriteFilename(Filename());
    hf->WriteBool(true);
    hf->WriteInt(0);
    hf->WriteFilename(Filename());
    hf->WriteInt(0);
    for (int i = 0; i < 6; ++i) hf->WriteContainer(BaseContainer());
    BaseContainer own;
    own.SetInt(777, 3);
    hf->WriteContainer(own);
    hf->WriteChunkEnd();
    hf->WriteChunkEnd();
  });
}

} // namespace

// Version 7499 takes the data chunk's last container as the document settings, and 8100 ignores
// it; both files give -5 as frame rate, which reads back as 30.
TEST_F(DocumentTest, OldFilesConvert)
{
  BaseDocument old;
  ASSERT_TRUE(ReadDocument(OldFile(7499, 1, true), &old));
  EXPECT_EQ(old.GetSettings().GetInt(777), 3) << "7499 keeps its own data container in the data chunk";
  EXPECT_EQ(old.GetSettings().FindIndex(50009), -1) << "the container replaces the defaults";
  EXPECT_EQ(old.GetFps(), 30) << "a frame rate that is not positive becomes the default";
  EXPECT_EQ(old.GetSettingsInstance(1)->GetInt(10054), 0) << "a timeline list below 8002";

  BaseDocument newer;
  ASSERT_TRUE(ReadDocument(OldFile(8100, 1, false), &newer));
  EXPECT_EQ(newer.GetSettings().FindIndex(777), -1) << "a newer file drops that container";
  EXPECT_EQ(newer.GetSettingsInstance(1)->GetInt(10054), 1);
  EXPECT_EQ(newer.GetAxisLocks(0).mode, 0) << "every fourth switch was written off";
}

TEST_F(DocumentTest, DamagedListFailsTheRead)
{
  BaseDocument doc;
  doc.InsertObject(Null("a"), nullptr, nullptr);
  std::vector<uchar> bytes = WriteDocument(&doc);
  // The value after the object list's chunk start: make it a LONG instead of the list chunk.
  const std::vector<Token> tokens = Tokenize(bytes);
  // Records the offset of the token right after the object list chunk 110107; 0 means that chunk
  // was not found.
  size_t offset = 0;
  for (size_t i = 0; i + 1 < tokens.size(); ++i)
    if (tokens[i].type == HYPERFILE_CHUNK_START && tokens[i].id == 110107) offset = tokens[i + 1].offset;
  ASSERT_NE(offset, 0u);
  ASSERT_EQ(bytes[offset], HYPERFILE_CHUNK_START);
  // Turning the chunk-start marker into a LONG marker makes the list unreadable, and the read
  // reports HYPERFILE_ERROR_FORMAT through its error output.
  bytes[offset] = HYPERFILE_LONG;
  BaseDocument back;
  int32 error = 0;
  EXPECT_FALSE(ReadDocument(bytes, &back, nullptr, &error));
  EXPECT_EQ(error, HYPERFILE_ERROR_FORMAT);

  // Cut short: never a success.
  std::vector<uchar> cut = WriteDocument(&doc);
  // Only half the bytes: the read must fail with some error, whatever point the cut hits.
  cut.resize(cut.size() / 2);
  BaseDocument shortRead;
  EXPECT_FALSE(ReadDocument(cut, &shortRead, nullptr, &error));
  EXPECT_NE(error, HYPERFILE_ERROR_NONE);
}

TEST_F(DocumentTest, UniqueNames)
{
  struct Case
  {
    std::vector<const char*> siblings;
    const char* name;
    const char* expected;
  };
  // A trailing dot and a numeric suffix are dropped before numbering: Cube.3 beside Cube becomes
  // Cube.1, the first free number, and Cube.12 alone becomes Cube. A suffix that is not a number
  // stays part of the base, so Cube.a1 beside Cube.a1 becomes Cube.a1.1.
  const Case cases[] = {
    {{"Cube"}, "Cube.3", "Cube.1"},         {{}, "Cube.", "Cube"},   {{"Cube.a1"}, "Cube.a1", "Cube.a1.1"},
    {{"Cube", "Cube.1"}, "Cube", "Cube.2"}, {{}, "Cube.12", "Cube"},
  };
  for (const Case& c : cases) {
    BaseDocument doc;
    for (const char* sibling : c.siblings) doc.InsertObjectLast(Null(sibling));
    NullObject* object = Null(c.name);
    // The last argument asks the insert to make the name unique among the new object's siblings.
    doc.InsertObject(object, nullptr, nullptr, true);
    EXPECT_EQ(object->GetName(), String(c.expected)) << c.name;
  }
  // All candidates taken: the last one although it is taken.
  BaseDocument full;
  full.InsertObjectLast(Null("M"));
  for (int32 i = 1; i <= 99; ++i) {
    auto* material = static_cast<BaseMaterial*>(Material::Alloc());
    material->SetName(String("M.") + String::FromLong(i));
    full.InsertMaterialLast(material);
  }
  auto* first = static_cast<BaseMaterial*>(Material::Alloc());
  first->SetName(String("M"));
  full.InsertMaterialLast(first);
  auto* material = static_cast<BaseMaterial*>(Material::Alloc());
  material->SetName(String("M"));
  full.InsertMaterial(material, nullptr, true);
  EXPECT_EQ(material->GetName(), String("M.99"));
  // Names below another parent do not clash.
  BaseDocument nested;
  NullObject* parent = Null("P");
  nested.InsertObjectLast(parent);
  nested.InsertObjectLast(Null("X"));
  NullObject* child = Null("X");
  // The top-level X is not a sibling of child, so child keeps the name X.
  nested.InsertObject(child, parent, nullptr, true);
  EXPECT_EQ(child->GetName(), String("X"));
}

// Traced from the defaults 0..3 with a loop of 1..2: SetMinTime(5) clamps the minimum to the
// maximum 3 and drags both loop ends to 3; SetMaxTime(1) below the minimum leaves 3; after a
// maximum of 9, the loop minimum cannot pass the loop maximum 3, the loop maximum 20 is cut to 9,
// and a loop minimum of 0 is raised to the minimum 3.
TEST_F(DocumentTest, TimeSettersKeepTheRangesOrdered)
{
  BaseDocument doc;
  doc.SetMinTime(Sec(5));
  EXPECT_EQ(doc.GetMinTime(), Sec(3));
  EXPECT_EQ(doc.GetLoopMinTime(), Sec(3));
  EXPECT_EQ(doc.GetLoopMaxTime(), Sec(3));
  doc.SetMaxTime(Sec(1));
  EXPECT_EQ(doc.GetMaxTime(), Sec(3));
  doc.SetMaxTime(Sec(9));
  doc.SetLoopMinTime(Sec(20));
  EXPECT_EQ(doc.GetLoopMinTime(), Sec(3)) << "not beyond the loop maximum";
  doc.SetLoopMaxTime(Sec(20));
  EXPECT_EQ(doc.GetLoopMaxTime(), Sec(9));
  doc.SetLoopMinTime(Sec(0));
  EXPECT_EQ(doc.GetLoopMinTime(), Sec(3)) << "clamped into the range";
}

TEST_F(DocumentTest, ActivationRecordsUndoAndCollectorsFindTheActive)
{
  BaseDocument doc;
  NullObject* a = Null("a");
  NullObject* child = Null("child");
  NullObject* b = Null("b");
  doc.InsertObjectLast(a);
  doc.InsertObject(child, a, nullptr);
  doc.InsertObjectLast(b);
  BaseTag* tag = b->MakeTag(NODE_TYPE_ANCHORTAG);
  ASSERT_NE(tag, nullptr);

  doc.StartUndo();
  // Mode 1 adds to the selection, so a, its child and b's tag end up active together.
  doc.SetActiveObject(a, 1);
  doc.SetActiveObject(child, 1);
  doc.SetActiveTag(tag, 1);
  doc.EndUndo();
  AtomArray array;
  // Without children only a is collected, since child lies below an active object; with children,
  // child follows as the second entry.
  GetActiveObjects(&doc, &array, false);
  ASSERT_EQ(array.GetCount(), 1);
  EXPECT_EQ(array.GetIndex(0), a);
  GetActiveObjects(&doc, &array, true);
  ASSERT_EQ(array.GetCount(), 2);
  EXPECT_EQ(array.GetIndex(1), child);
  GetActiveTags(&doc, &array);
  ASSERT_EQ(array.GetCount(), 1);
  AtomArray objects, tags;
  CollectActiveObjectsAndTags(&doc, &objects, &tags, false);
  EXPECT_EQ(objects.GetCount(), 1);
  EXPECT_EQ(tags.GetCount(), 1);
  EXPECT_EQ(doc.GetActiveObject(), nullptr) << "two are active";
  EXPECT_EQ(doc.GetOnlyActiveTag(), tag);
  // With a inactive, child is found in both modes, since no active parent covers it.
  a->DelBit(BIT_ACTIVE);
  for (bool children : {false, true}) {
    GetActiveObjects(&doc, &array, children);
    ASSERT_EQ(array.GetCount(), 1) << "an active child of an inactive parent: " << children;
    EXPECT_EQ(array.GetIndex(0), child);
  }
  a->SetBit(BIT_ACTIVE);

  // Deselecting everything records one deactivation per active element.
  doc.StartUndo();
  // Clearing with nullptr and mode 0 deactivates a, child and the tag, each with its own
  // UNDO_DEACTIVATE entry, counted in the open undo before EndUndo.
  doc.SetActiveObject(nullptr, 0);
  int32 deactivations = 0;
  for (ListNode* node = doc.GetUndo()->GetUndoList().GetFirst(); node != nullptr; node = node->GetNext())
    if (static_cast<UndoEntry*>(node)->type == UNDO_DEACTIVATE) ++deactivations;
  EXPECT_EQ(deactivations, 3);
  EXPECT_FALSE(a->GetBit(BIT_ACTIVE));
  EXPECT_FALSE(tag->GetBit(BIT_ACTIVE));
  doc.EndUndo();
  // Undoing that step makes all three active again.
  doc.DoUndo();
  EXPECT_TRUE(a->GetBit(BIT_ACTIVE));
  EXPECT_TRUE(child->GetBit(BIT_ACTIVE));
  EXPECT_TRUE(tag->GetBit(BIT_ACTIVE));

  auto* m = static_cast<BaseMaterial*>(Material::Alloc());
  doc.InsertMaterialLast(m);
  // Mode 0 makes m the only active material.
  doc.SetActiveMat(m, 0);
  GetActiveMaterials(&doc, &array);
  EXPECT_EQ(array.GetCount(), 1);
  EXPECT_EQ(doc.GetActiveMaterial(), m);
}

TEST_F(DocumentTest, ConvertNameToLink)
{
  BaseDocument doc;
  NullObject* target = Null("target");
  doc.InsertObjectLast(Null("other"));
  doc.InsertObject(target, doc.GetFirstObject(), nullptr);
  // element is the object other, and target lies below it, so the name lookup reaches below the
  // top level.
  BaseList2D* element = doc.GetFirstObject();
  element->GetSettings().SetString(1, String("target"));
  // Converts the string at key 1 into a link at key 2 by name lookup, removing key 1.
  ConvertNameToLink(element, &doc, 1, 2);
  EXPECT_EQ(element->GetSettings().FindIndex(1), -1);
  EXPECT_EQ(element->GetSettings().GetLink(2, &doc), target);
  element->GetSettings().SetString(1, String("nobody"));
  // An unknown name still removes key 1 and leaves key 2 without a link.
  ConvertNameToLink(element, &doc, 1, 2);
  EXPECT_EQ(element->GetSettings().FindIndex(1), -1);
  EXPECT_EQ(element->GetSettings().GetLink(2, &doc), nullptr);
}

TEST_F(DocumentTest, CloneCopiesListsAndSettings)
{
  BaseDocument doc;
  doc.InsertObject(Null("a"), nullptr, nullptr);
  doc.SetFps(24);
  doc.SetMode(5);
  doc.GetSettingsInstance(2)->SetInt(5, 5);
  // The clone gets its own render data and objects whose document is the clone; the test deletes
  // it itself.
  auto* clone = static_cast<BaseDocument*>(doc.GetClone(0, nullptr));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetFps(), 24);
  EXPECT_EQ(clone->GetMode(), 5);
  EXPECT_EQ(clone->GetSettingsInstance(2)->GetInt(5), 5);
  ASSERT_NE(clone->GetFirstObject(), nullptr);
  EXPECT_EQ(clone->GetFirstObject()->GetName(), String("a"));
  ASSERT_NE(clone->GetFirstRenderData(), nullptr);
  EXPECT_NE(clone->GetFirstRenderData(), doc.GetFirstRenderData());
  EXPECT_EQ(clone->GetFirstObject()->GetDocument(), clone);
  delete clone;
}

TEST_F(DocumentTest, ViewsFallBackToTheSharedDefault)
{
  BaseDocument doc;
  // Without view panels, index 0 falls back to the shared default view.
  EXPECT_EQ(doc.GetBaseDraw(0), GetDefaultBaseDraw());
  auto* panel = static_cast<ViewPanel*>(ViewPanel::Alloc());
  doc.GetViewPanelList()->InsertLast(panel);
  EXPECT_EQ(doc.GetBaseDraw(2), static_cast<ViewPanel*>(panel)->GetBaseDraw(2));
  // Index 2 comes from the panel, while index 5 falls back to the shared default.
  EXPECT_EQ(doc.GetBaseDraw(5), GetDefaultBaseDraw());
  // Clearing the active render data makes the getter return the shared default render data.
  doc.SetActiveRData(nullptr);
  EXPECT_EQ(doc.GetActiveRenderData(), GetDefaultRenderData());
}

TEST_F(DocumentTest, ModesAndTools)
{
  BaseDocument doc;
  doc.SetMode(5);
  // Entering mode 12 records 5 as the previous mode; leaving 12 for 7 keeps 5, and -1 then
  // switches back to that previous mode.
  doc.SetMode(12);
  EXPECT_EQ(doc.GetPreviousMode(), 5);
  doc.SetMode(7);
  EXPECT_EQ(doc.GetPreviousMode(), 5) << "leaving the painting mode keeps the mode before it";
  doc.SetMode(-1);
  EXPECT_EQ(doc.GetMode(), 5);
  // 12572 is accepted and stores the old tool 12152 as the group return tool; 12110 returns false
  // yet still moves the return tool to 12572, and the tool axis locks are then lock set 1.
  EXPECT_TRUE(doc.SetTool(12572));
  EXPECT_EQ(doc.GetGroupReturnTool(), 12152);
  EXPECT_FALSE(doc.SetTool(12110));
  EXPECT_EQ(doc.GetGroupReturnTool(), 12572);
  EXPECT_EQ(doc.GetToolAxisLocks(), &doc.GetAxisLocks(1));
  // Toggling twice around SetTool(12111) leaves 12110 as the tool.
  doc.ToggleSavedTool(false);
  doc.SetTool(12111);
  doc.ToggleSavedTool(false);
  EXPECT_EQ(doc.GetTool(), 12110);
}

TEST_F(DocumentTest, ConvertedVersionAndAnimationRange)
{
  BaseDocument doc;
  doc.GetViewPanelList()->InsertLast(ViewPanel::Alloc());
  DocumentLoadedData converted{&doc, 7400};
  // The loaded message carrying 7400 stores that number as the converted version.
  doc.Message(MSG_DOCUMENT_LOADED, &converted);
  EXPECT_EQ(doc.GetConvertedVersion(), 7400);

  doc.InsertObjectLast(Null("animated"));
  // The animatedRange hook reports -2 to 8 seconds for each element, and FitTimeToAnimation copies
  // that into the document range; the hook is cleared right after, so the next scan finds nothing
  // animated.
  GetDocumentHooks().animatedRange = [](BaseList2D*, BaseTime* start, BaseTime* end) {
    *start = BaseTime(-2.0f, 1.0f);
    *end = BaseTime(8.0f, 1.0f);
    return true;
  };
  doc.FitTimeToAnimation();
  GetDocumentHooks().animatedRange = nullptr;
  EXPECT_EQ(doc.GetMinTime(), Sec(-2));
  EXPECT_EQ(doc.GetMaxTime(), Sec(8));
  BaseTime start, end;
  doc.GetAnimatedTimeRange(&start, &end);
  EXPECT_EQ(start, Sec(10000)) << "nothing animated: the scan's start values";
  EXPECT_EQ(end, Sec(-10000));

  // Particle emitters count with their time parameter, below other objects too.
  struct Emitter : NullObject
  {
    // Reports type 5109, which the range scan treats as an emitter and reads its time from key
    // 1018.
    int32 GetType() const override { return 5109; }
  };
  for (int32 seconds : {3, -4}) {
    auto* emitter = new Emitter;
    emitter->GetSettings().SetTime(1018, Sec(seconds));
    // Both emitters go below the first object, so the scan has to descend into children; their
    // times 3 and -4 give the range -4 to 3.
    doc.InsertObject(emitter, doc.GetFirstObject(), nullptr);
  }
  doc.GetAnimatedTimeRange(&start, &end);
  EXPECT_EQ(start, Sec(-4));
  EXPECT_EQ(end, Sec(3));
}

TEST_F(DocumentTest, SharedDefaultsAreMadeByTheDocumentModule)
{
  // Init builds the shared camera, view and render data, and Free clears them again.
  ASSERT_TRUE(InitDocumentGlobals());
  EXPECT_NE(GetDefaultCamera(), nullptr);
  EXPECT_EQ(GetDefaultCamera()->GetType(), 5103);
  EXPECT_NE(GetDefaultBaseDraw(), nullptr);
  EXPECT_NE(GetDefaultRenderData(), nullptr);
  FreeDocumentGlobals();
  EXPECT_EQ(GetDefaultBaseDraw(), nullptr);
  BaseDocument doc;
  // With the globals freed, GetBaseDraw falls back to the document's embedded view instead of
  // null.
  EXPECT_EQ(doc.GetBaseDraw(0), doc.GetEmbeddedBaseDraw()) << "never null: the document's own view";
  // Built again so later tests find the shared defaults.
  InitDocumentGlobals();
}
