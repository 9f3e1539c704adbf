// The table of built-in classes, its registration, and elements made by id through NewNodeById (the
// list reader included).
#include <gtest/gtest.h>

#include "app/builtin_classes.h"
#include "app/file_kinds.h"
#include "app/recent_file.h"
#include "foundation/ge_list_head.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "plugin/library.h"
#include "scene/base_list2d.h"
#include "scene/node_alloc.h"
#include "scene/plugin_layer.h"
#include "scene/scene_hook.h"

namespace {

// Each test starts with the built-in table registered and ends by freeing it and removing the node
// plug-ins it added itself, so ids taken in one test cannot make the next registration fail.
class BuiltinClassesTest : public testing::Test
{
protected:
  // An ASSERT here stops the test when registration fails, e.g. when one of the table's ids is
  // already taken.
  void SetUp() override { ASSERT_TRUE(RegisterBuiltinClasses()); }
  void TearDown() override
  {
    FreeBuiltinClasses();
    // Freeing the table leaves these entries in place, so each is removed by the type and id it
    // was registered under.
    for (auto& [type, id] : extra_) UnregisterNodePlugin(type, id);
  }
  void Register(int32 type, NodePlugin* record)
  {
    ASSERT_TRUE(RegisterNodePlugin(type, record));
    // Only type and id are kept, which is all that unregistering takes.
    extra_.emplace_back(type, record->id);
  }
  std::vector<std::pair<int32, int32>> extra_;
};

TEST_F(BuiltinClassesTest, TableHoldsEveryRowInOrderAndRegistersTheFilledOnes)
{
  int32 count = 0;
  const BuiltinClass* table = GetBuiltinClasses(&count);
  // The count includes empty rows, since the table is checked by position: rows 0 to 3 are the
  // file kinds from sound to palette and row 4 holds the first class id.
  ASSERT_EQ(count, 213);
  EXPECT_EQ(table[0].id, FILEKIND_SOUND);
  EXPECT_EQ(table[3].id, FILEKIND_PALETTE);
  EXPECT_EQ(table[4].id, 5100);
  EXPECT_EQ(table[count - 1].id, 110065);

  // Filled rows are registered; empty ones are left out.
  EXPECT_NE(RegistryFind(FILEKIND_CATALOG, REGISTRYTYPE_CATALOG), nullptr);
  EXPECT_NE(RegistryFind(FILEKIND_SOUND, REGISTRYTYPE_SOUND_FILE), nullptr);
  RegistryEntry* cursor = nullptr;
  RegistryEntry* layout = RegistryGetFirst(REGISTRYTYPE_LAYOUT_FILE, &cursor);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->GetId(), FILEKIND_LAYOUT);
  // The layout-file type yields the layout kind and then the palette, so the palette row is
  // registered under that type as well.
  EXPECT_EQ(RegistryGetNext(&cursor)->GetId(), FILEKIND_PALETTE);
  EXPECT_NE(RegistryFind(110065, REGISTRYTYPE_GRAPH_NODE), nullptr);
  EXPECT_NE(FindNodePlugin(110300), nullptr);
  EXPECT_NE(RegistryFind(5100, REGISTRYTYPE_OBJECT), nullptr);
  EXPECT_EQ(RegistryFind(5102, REGISTRYTYPE_OBJECT), nullptr) << "no light class yet";

  // A second registration fails (the band fails with it); after the end it works again.
  EXPECT_FALSE(RegisterBuiltinClasses());
  FreeBuiltinClasses();
  // Freeing removes both the registry entries and the node plug-ins.
  EXPECT_EQ(RegistryFind(110065, REGISTRYTYPE_GRAPH_NODE), nullptr);
  EXPECT_EQ(FindNodePlugin(110300), nullptr);
  // Once freed, every id is free again, so a fresh registration succeeds.
  EXPECT_TRUE(RegisterBuiltinClasses());
}

TEST_F(BuiltinClassesTest, EndLeavesRegistrationsOfOthersAlone)
{
  // Frees the fixture's table so 110300 is open for the test's own record.
  FreeBuiltinClasses();
  NodePlugin other;
  other.id = 110300;
  other.allocElement = AllocRecentFileEntry;
  Register(REGISTRYTYPE_ANY, &other);
  EXPECT_FALSE(RegisterBuiltinClasses()) << "the id is taken";
  FreeBuiltinClasses();
  // Freeing after the refused registration must leave the foreign record under 110300 untouched.
  EXPECT_EQ(FindNodePlugin(110300), &other);
}

TEST_F(BuiltinClassesTest, BuiltInClassesAreMadeById)
{
  // Asking with REGISTRYTYPE_ANY accepts the class whatever type it was registered under.
  ListNode* entry = NewNodeById(110300, REGISTRYTYPE_ANY);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetType(), NODE_TYPE_RECENTFILE);
  delete entry;

  BaseList2D* hook = NewElementById(110065, REGISTRYTYPE_GRAPH_NODE);
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(hook->GetType(), NODE_TYPE_SCENEHOOK);
  ASSERT_NE(hook->GetRegistryEntry(), nullptr);
  EXPECT_EQ(hook->GetRegistryEntry()->GetId(), 110065);
  EXPECT_EQ(hook->GetItemCount(), 0) << "built-in classes carry no plug-in data";
  delete hook;

  // Id 0 and an id nobody registered both give null.
  EXPECT_EQ(NewNodeById(0, REGISTRYTYPE_ANY), nullptr);
  EXPECT_EQ(NewNodeById(987654, REGISTRYTYPE_ANY), nullptr);
  EXPECT_EQ(NewNodeById(110300, REGISTRYTYPE_OBJECT), nullptr) << "another type";
  EXPECT_EQ(NewElementById(110300, REGISTRYTYPE_ANY), nullptr) << "not a named element";
  // File kinds, libraries and loaders are no classes: their data is never run as an allocator.
  EXPECT_EQ(NewNodeById(FILEKIND_CATALOG, REGISTRYTYPE_ANY), nullptr);
  EXPECT_EQ(NewNodeById(FILEKIND_CATALOG, REGISTRYTYPE_CATALOG), nullptr);
  LibraryHeader library;
  ASSERT_TRUE(InstallLibrary(990001, &library, 1, int32(sizeof library)));
  EXPECT_EQ(NewNodeById(990001, REGISTRYTYPE_ANY), nullptr);
  // Removed at once so the library id is not left for later tests.
  RemoveLibrary(990001);
}

// A named element with the plug-in flag set, which is what makes the factory attach plug-in data.
class PluginHost : public BaseList2D
{
public:
  int32 GetType() const override { return 990100; }
  bool GetPluginFlag() const override { return true; }
};

// Empty plug-in data; only whether it is attached is checked.
class HostData : public PluginDataBase
{};

// An element of whatever type it is built with, for classes that need no plug-in data.
class Kind : public BaseList2D
{
public:
  explicit Kind(int32 type) : type_(type) {}
  int32 GetType() const override { return type_; }

private:
  int32 type_;
};

TEST_F(BuiltinClassesTest, PluginElementsGetTheirDataOrAreRefused)
{
  NodePlugin withData;
  withData.id = 990100;
  withData.allocElement = []() -> ListNode* { return new PluginHost; };
  withData.allocData = []() -> PluginDataBase* { return new HostData; };
  Register(REGISTRYTYPE_OBJECT, &withData);
  BaseList2D* element = NewObjectById(990100);
  ASSERT_NE(element, nullptr);
  // The made element carries one item whose id is the class id.
  ASSERT_EQ(element->GetItemCount(), 1);
  EXPECT_EQ(element->GetItemAt(0)->id, 990100);
  EXPECT_NE(element->GetPluginData(), nullptr);
  delete element;

  NodePlugin withoutData;
  withoutData.id = 990101;
  withoutData.allocElement = []() -> ListNode* { return new PluginHost; };
  Register(REGISTRYTYPE_TAG, &withoutData);
  // A flagged element whose record has no data allocator is not returned.
  EXPECT_EQ(NewNodeById(990101, REGISTRYTYPE_TAG), nullptr) << "the data cannot be attached";
}

// Track, sequence and key kinds share their ids: another type asks that type alone.
TEST_F(BuiltinClassesTest, KindsAreMadeByTheirOwnType)
{
  // One id through three factories gives three classes told apart by base type: 5322 for the
  // track, 5422 for the sequence, 5522 for the key.
  const std::pair<BaseList2D*, int32> made[] = {
    {NewTrackById(5201), 5322}, {NewSequenceById(5201), 5422}, {NewKeyById(5201), 5522}};
  for (const auto& [element, family] : made) {
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetType(), 5201);
    EXPECT_EQ(element->GetBaseType(), family);
    delete element;
  }
}

// The list reader makes elements through the same service: recent-file entries come back, and an
// element chunk whose id names a library is skipped.
TEST_F(BuiltinClassesTest, ListReaderMakesElementsById)
{
  LibraryHeader library;
  // Installed before reading so the chunk under this id is recognised as a library's and skipped.
  ASSERT_TRUE(InstallLibrary(990002, &library, 1, int32(sizeof library)));
  MemoryFileBuffer buffer;
  Filename name;
  // The file is written to memory, so nothing touches the disk.
  name.SetMemoryWrite(&buffer);
  {
    GeListHead list;
    list.InsertLast(new RecentFileEntry(Filename("/scenes/a.hlv")));
    list.InsertLast(new RecentFileEntry(Filename("/scenes/b.hlv")));
    HyperFile file;
    ASSERT_TRUE(file.Open(int32(GeFourCC("TEST")), name, HYPERFILE_WRITE));
    ASSERT_TRUE(file.WriteChunkStart(CHUNK_LIST, 0));
    ASSERT_TRUE(list.GetFirst()->WriteObject(&file));
    // Between the two entries sits a chunk headed by the library's id holding one integer.
    ASSERT_TRUE(file.WriteChunkStart(990002, 0) && file.WriteInt(1) && file.WriteChunkEnd());
    ASSERT_TRUE(list.GetLast()->WriteObject(&file));
    ASSERT_TRUE(file.WriteChunkEnd());
    ASSERT_TRUE(file.Close());
  }
  Filename source;
  source.SetMemoryRead(buffer.data, buffer.size);
  HyperFile file;
  ASSERT_TRUE(file.Open(int32(GeFourCC("TEST")), source, HYPERFILE_READ));
  int32 id = 0, level = 0;
  // The list chunk's start is read here; Read then consumes its contents.
  ASSERT_TRUE(file.ExpectValueType(HYPERFILE_CHUNK_START) && file.ReadChunkStart(&id, &level));
  GeListHead read;
  ASSERT_TRUE(read.Read(&file, id, level));
  // Skipping the library chunk raises no error.
  EXPECT_EQ(file.GetError(), HYPERFILE_ERROR_NONE);
  file.Close();
  // Buffer and library are released before the checks, so a failing ASSERT below leaves neither
  // behind.
  buffer.Free();
  RemoveLibrary(990002);
  ASSERT_NE(read.GetFirst(), nullptr);
  ASSERT_NE(read.GetFirst()->GetNext(), nullptr);
  // Exactly two entries come back: the library chunk added none.
  EXPECT_EQ(read.GetFirst()->GetNext()->GetNext(), nullptr);
  EXPECT_EQ(static_cast<RecentFileEntry*>(read.GetFirst())->GetFilename().GetFullString().GetUtf8(),
            "/scenes/a.hlv");
  EXPECT_EQ(static_cast<RecentFileEntry*>(read.GetLast())->GetFilename().GetFullString().GetUtf8(),
            "/scenes/b.hlv");
}

TEST_F(BuiltinClassesTest, MaterialsAreInitialised)
{
  // The host class of plug-in materials, without a plug-in until a file gives it one.
  BaseList2D* bare = NewMaterialById(5705);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetType(), 5705);
  delete bare;
  BaseList2D* standard = NewMaterialById(5703);
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(standard->GetType(), 5703);
  delete standard;
  NodePlugin material;
  material.id = 990200;
  // Registered as a material, a plain element of the requested type.
  material.allocElement = []() -> ListNode* { return new Kind(990200); };
  Register(REGISTRYTYPE_MATERIAL, &material);
  // Plug-in materials are made by the same service as the built-in ones.
  BaseList2D* made = NewMaterialById(990200);
  ASSERT_NE(made, nullptr);
  delete made;
}

} // namespace
