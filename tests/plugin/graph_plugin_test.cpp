// Graph node plug-ins: the program's own classes and a library's (tests/plugin/plugins/graphnodes)
// register through the one path with either node class, substitute id lists and icons; the two classes
// answer their types, copy and store their children, keep the plug-in's word, survive a load and save
// without their library byte for byte; and the plug-in node table works from a loaded library.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../scene/scene_test_support.h"
#include "bitmap/base_bitmap.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "hlv_graph_node.h"
#include "icon_library_support.h"
#include "plugin/graph_plugin.h"
#include "plugin/node_plugin_entry.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"
#include "plugin_folder_support.h"
#include "scene/node_alloc.h"
#include "sceneio/scene_file_support.h"
#include "system/ge_plugin_library.h"

using namespace scene_test;

namespace {

// Ids the tests register themselves through RegisterGraphNodePlugin; OWN_SPARE serves both for
// registrations that must be refused and as the substitute target in
// AMissingLaterItemTakesTheFirstRecordsSubstitute.
constexpr int32 OWN_FULL = 1800001;
constexpr int32 OWN_LEAN = 1800002;
constexpr int32 OWN_SPARE = 1800003;
// The library's classes.
constexpr int32 ID_FULL = 1030301;
// The substitute cases use ID_SUBSTITUTES plus an offset: +1 and +8 must register, while the base
// id and +9 must be refused.
constexpr int32 ID_LEAN = 1030302;
constexpr int32 ID_SHORT = 1030303;
constexpr int32 ID_LONG = 1030304;
constexpr int32 ID_SUBSTITUTES = 1030310;
// Message ids that Counter and the library's classes both answer; ValueOf and NewNode set and read
// a node's number through them alone.
constexpr int32 GRAPH_SET_VALUE = 1030390;
constexpr int32 GRAPH_GET_VALUE = 1030391;
// Broadcast with SendPluginMessage; the library answers by writing the log lines that
// ThePluginNodeTableWorksFromTheLibrary compares.
constexpr int32 GRAPH_PROBE = 1030392;

// The program's own plug-in data: one number that goes into the file.
class Counter : public PluginDataBase
{
public:
  // Handed to RegisterGraphNodePlugin as the factory for each node's plug-in data.
  static PluginDataBase* Alloc() { return new Counter; }
  // Write and Read each move exactly one int, so the chunks that the round-trip tests compare byte
  // for byte depend on the two staying symmetric.
  bool Write(BaseList2D*, HyperFile* file) override { return file->WriteInt(value); }
  bool Read(BaseList2D*, HyperFile* file, int32) override { return file->ReadInt(&value); }
  // GetClone carries the number into the copy through this; the copy tests then read the root's 1
  // back from the clone.
  bool CopyTo(PluginDataBase* destination, int32, AliasTable*) const override
  {
    static_cast<Counter*>(destination)->value = value;
    return true;
  }
  // SET reads an int32 from data and GET writes one into it; any other id is ignored, yet still
  // answered true.
  bool Message(BaseList2D*, int32 id, void* data) override
  {
    if (id == GRAPH_SET_VALUE) value = *static_cast<const int32*>(data);
    if (id == GRAPH_GET_VALUE) *static_cast<int32*>(data) = value;
    return true;
  }
  // Starts at 0, so a node that never received GRAPH_SET_VALUE reports 0.
  int32 value = 0;
};

// The -1 survives only when nothing answers GRAPH_GET_VALUE, as with the short library record
// whose Message lies past its end.
int32 ValueOf(ListNode* node)
{
  int32 value = -1;
  node->Message(GRAPH_GET_VALUE, &value);
  return value;
}

GraphNodeBase* NewNode(int32 id, int32 value)
{
  // Null when the id is unknown or the node made is not a GraphNodeBase; the value is sent only to
  // a node that exists.
  auto* node = dynamic_cast<GraphNodeBase*>(NewNodeById(id, REGISTRYTYPE_GRAPH_NODE));
  if (node != nullptr) node->Message(GRAPH_SET_VALUE, &value);
  return node;
}

// Reads an element chunk into a node of the class.
bool ReadInto(ListNode* node, const std::vector<uchar>& bytes, HyperFile* file)
{
  Filename name;
  // The file reads straight from the vector's memory, so the bytes must come from WriteElement's
  // element chunk.
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  if (!file->Open(IDENT, name, HYPERFILE_READ)) return false;
  file->SetFileVersion(8205);
  // Success needs both ReadObject's answer and no error left on the file, so a read that stops
  // partway still fails.
  return node->ReadObject(file, true) && file->GetError() == HYPERFILE_ERROR_NONE;
}

// SetUp builds the API table and starts the host module before every test; TearDown's Stop clears
// each registration and library, so tests do not see one another's ids.
class GraphNodeTest : public sceneio_test::SceneFileTest, protected plugin_test::PluginFolders
{
protected:
  void SetUp() override
  {
    SceneFileTest::SetUp();
    ASSERT_TRUE(BuildPluginApiTable());
    ASSERT_TRUE(PluginHostModuleStart());
  }
  void TearDown() override
  {
    Stop();
    SceneFileTest::TearDown();
  }
  // The library's start, and the whole shut-down: the tree goes, then the libraries are unloaded.
  void Start()
  {
    // Start can follow an earlier Stop, which shuts the module down; it restarts the module only
    // then, so it never starts it twice.
    if (!PluginHostStarted()) {
      ASSERT_TRUE(PluginHostModuleStart());
    }
    // Exactly one library must load: the graphnodes library that GraphNodeLibraryTest places.
    ASSERT_EQ(InitPlugins(), 1);
  }
  // Also called by TearDown, so a test that stops the host itself is stopped a second time at its
  // end.
  void Stop() { plugin_test::EndPluginHost(); }
  static bool Registered(int32 id)
  {
    // Both the plug-in tree and the graph-node registry must hold the id; either alone counts as
    // unregistered.
    return FindPluginEntry(id, PLUGINTYPE_NODE) != nullptr &&
           RegistryFind(id, REGISTRYTYPE_GRAPH_NODE) != nullptr;
  }
  static bool LeftNothing(int32 id)
  {
    // PLUGINTYPE_ANY catches an entry of any type, so a refused registration that left something
    // of another type behind still fails the check.
    return FindPluginEntry(id, PLUGINTYPE_ANY) == nullptr &&
           RegistryFind(id, REGISTRYTYPE_GRAPH_NODE) == nullptr;
  }
  static const NodeData* KeptRecord(int32 id)
  {
    PluginEntry* entry = FindPluginEntry(id, PLUGINTYPE_NODE);
    // The host's stored record rather than the caller's, or null when no node entry exists.
    return entry != nullptr ? static_cast<const NodeData*>(entry->GetRecord()) : nullptr;
  }
};

TEST_F(GraphNodeTest, TheProgramsClassesRegisterThroughThePluginTree)
{
  // The first word counts the whole list, itself included: 3 means the count plus two substitute
  // ids.
  int32 list[] = {3, 5001, 5002};
  BaseBitmap icon;
  ASSERT_EQ(icon.Init(24, 24, 24), 1);
  ASSERT_TRUE(RegisterGraphNodePlugin(OWN_FULL, String("#$10Full"), 0, Counter::Alloc, 0, list, &icon));
  ASSERT_TRUE(Registered(OWN_FULL));
  EXPECT_EQ(FindPluginEntry(OWN_FULL, PLUGINTYPE_NODE)->GetName(), String("Full"));
  // A second registration of an id already held is refused.
  EXPECT_FALSE(RegisterGraphNodePlugin(OWN_FULL, String("again"), 0, Counter::Alloc, 0, nullptr, nullptr));

  // The host keeps copies of its own: the caller's list and bitmap may go.
  list[1] = 0;
  const NodeData* kept = KeptRecord(OWN_FULL);
  ASSERT_NE(kept, nullptr);
  const int32* substitutes = GetNodeSubstitutes(kept);
  ASSERT_NE(substitutes, nullptr);
  // A different address with the same three words shows the list was copied; the change to list[1]
  // above did not reach the host's copy.
  EXPECT_NE(substitutes, list);
  EXPECT_EQ(std::vector<int32>(substitutes, substitutes + 3), (std::vector<int32>{3, 5001, 5002}));
  ASSERT_NE(kept->head.icon, nullptr);
  EXPECT_NE(kept->head.icon, &icon);
  EXPECT_EQ(kept->head.icon->GetWidth(), 24);

  // Lists that do not count themselves, or that count more than 8 words, are refused whole.
  for (int32 count : {0, -1, 9, 100}) {
    // A count of 0 or -1 does not count itself, and 9 or 100 exceeds eight words; each must fail
    // and leave no trace.
    const int32 bad[] = {count, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(RegisterGraphNodePlugin(OWN_SPARE, String("bad"), 0, Counter::Alloc, 0, bad, nullptr))
      << count;
    EXPECT_TRUE(LeftNothing(OWN_SPARE)) << count;
  }
  // Exactly eight words with a count of 8 is the largest list accepted.
  const int32 full[] = {8, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_TRUE(RegisterGraphNodePlugin(OWN_SPARE, String("eight"), 0, Counter::Alloc, 0, full, nullptr));

  // The info bit chooses the class of the nodes.
  ASSERT_TRUE(RegisterGraphNodePlugin(OWN_LEAN, String("Lean"), GRAPHNODE_INFO_LEAN, Counter::Alloc, 0,
                                      nullptr, nullptr));
  // GRAPHNODE_INFO_LEAN gives a PluginLayerNode; without it the node is a PluginNode.
  GraphNodeBase* lean = NewNode(OWN_LEAN, 1);
  GraphNodeBase* node = NewNode(OWN_FULL, 2);
  EXPECT_NE(dynamic_cast<PluginLayerNode*>(lean), nullptr);
  EXPECT_NE(dynamic_cast<PluginNode*>(node), nullptr);
  EXPECT_EQ(ValueOf(lean), 1);
  // For the program's own classes, instance 0 is the Counter itself.
  EXPECT_EQ(lean->GetPluginData(), lean->GetInstance(0)) << "the program's own data is taken as its class";
  IconData shown;
  ASSERT_TRUE(node->GetPluginIcon(&shown));
  // The icon handed out is the entry's copy, not the test's bitmap.
  EXPECT_EQ(shown.bmp, kept->head.icon) << "the editors show the host's copy";
  delete lean;
  delete node;
}

TEST_F(GraphNodeTest, ANodeWithoutABitmapTakesTheIconLibrarysRegion)
{
  using plugin_test::StandInIconLibrary;
  // The id with bit 30 comes first: OWN_FULL has only its plain id, OWN_LEAN both.
  StandInIconLibrary library([](int32 id, IconData* icon) {
    BaseBitmap* sheet = StandInIconLibrary::Sheet();
    // The sheet is 64 wide: 32 from x 32 just fits, while 32 from x 48 reaches to x 80, past the
    // edge.
    if (id == OWN_FULL || id == OWN_LEAN)
      *icon = IconData(sheet, 0, 0, 16, 16);
    else if (id == (OWN_LEAN | 0x40000000))
      *icon = IconData(sheet, 32, 0, 32, 32);
    else if (id == (OWN_SPARE | 0x40000000))
      *icon = IconData(sheet, 48, 0, 32, 32);
    else
      return false;
    return true;
  });
  ASSERT_TRUE(library.installed);
  ASSERT_TRUE(RegisterGraphNodePlugin(OWN_FULL, String("Full"), 0, Counter::Alloc, 0, nullptr, nullptr));
  ASSERT_TRUE(RegisterGraphNodePlugin(OWN_LEAN, String("Lean"), GRAPHNODE_INFO_LEAN, Counter::Alloc, 0,
                                      nullptr, nullptr));
  // OWN_FULL has only its plain id, so it gets the 16-wide region; OWN_LEAN has both, and the
  // bit-30 id wins with 32.
  for (auto [id, size] : {std::pair{OWN_FULL, 16}, std::pair{OWN_LEAN, 32}}) {
    const NodeData* kept = KeptRecord(id);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept->head.icon, nullptr) << id;
    EXPECT_NE(kept->head.icon, &library.sheet) << "the entry keeps a copy";
    EXPECT_EQ(kept->head.icon->GetWidth(), size) << id;
  }
  // A region the copy cannot take (it reaches past the sheet) refuses the registration whole.
  EXPECT_FALSE(RegisterGraphNodePlugin(OWN_SPARE, String("Spare"), 0, Counter::Alloc, 0, nullptr, nullptr));
  EXPECT_TRUE(LeftNothing(OWN_SPARE));
}

TEST_F(GraphNodeTest, EachClassAnswersItsTypes)
{
  ASSERT_TRUE(RegisterGraphNodePlugin(OWN_FULL, String("Full"), 0, Counter::Alloc, 0, nullptr, nullptr));
  ASSERT_TRUE(RegisterGraphNodePlugin(OWN_LEAN, String("Lean"), GRAPHNODE_INFO_LEAN, Counter::Alloc, 0,
                                      nullptr, nullptr));
  // Each class names the types it must answer with IsInstanceOf (instances) and those it must deny
  // (not_).
  struct Case
  {
    int32 id;
    int32 classId;
    std::vector<int32> instances;
    std::vector<int32> not_;
  };
  const Case cases[] = {
    {OWN_LEAN,
     NODE_TYPE_PLUGINLAYERNODE,
     {OWN_LEAN, NODE_TYPE_PLUGINLAYERNODE, NODE_TYPE_PLUGINLAYER, 0},
     {NODE_TYPE_BASELIST2D, NODE_TYPE_BASELIST4D, NODE_TYPE_PLUGINNODE}},
    {OWN_FULL,
     NODE_TYPE_PLUGINNODE,
     {OWN_FULL, NODE_TYPE_PLUGINNODE, NODE_TYPE_BASELIST2D, NODE_TYPE_BASELIST4D, NODE_TYPE_PLUGINLAYER, 0},
     {NODE_TYPE_PLUGINLAYERNODE}},
  };
  for (const Case& c : cases) {
    GraphNodeBase* node = NewNode(c.id, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetType(), c.id);
    EXPECT_EQ(node->GetDiskType(), c.classId);
    EXPECT_EQ(node->GetPluginType(), PLUGINTYPE_NODE);
    // A fresh node carries no plug-in word.
    EXPECT_EQ(node->GetUserWord(), nullptr);
    for (int32 type : c.instances) EXPECT_TRUE(node->IsInstanceOf(type)) << c.id << " " << type;
    for (int32 type : c.not_) EXPECT_FALSE(node->IsInstanceOf(type)) << c.id << " " << type;
    EXPECT_EQ(static_cast<Atom*>(node), reinterpret_cast<Atom*>(static_cast<BaseList2D*>(node)))
      << "plug-ins take an element's address for its Atom";
    delete node;
    // Without a plug-in the class answers for itself; the class ids are made as such.
    GraphNodeBase* bare = AllocGraphNode(c.id == OWN_LEAN ? GRAPHNODE_INFO_LEAN : 0, nullptr, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetType(), c.classId);
    EXPECT_EQ(bare->GetItemCount(), 0);
    delete bare;
    // Asking the registry for a class id directly also gives a bare node of that class.
    ListNode* byClass = NewNodeById(c.classId, REGISTRYTYPE_GRAPH_NODE);
    ASSERT_NE(byClass, nullptr);
    EXPECT_EQ(byClass->GetType(), c.classId);
    delete byClass;
  }
  // The lean node has no settings of its own: parameters are the plug-in's alone.
  GraphNodeBase* lean = NewNode(OWN_LEAN, 0);
  EXPECT_EQ(lean->GetDataInstance(), nullptr);
  // With no data instance, the node refuses to set a parameter of its own.
  EXPECT_FALSE(lean->SetParameter(ParameterId(ParameterIdLevel(1000)), ContainerData(int32(5)), 0));
  delete lean;
}

TEST_F(GraphNodeTest, CopiesTakeTheChildrenUnlessAskedNotTo)
{
  ASSERT_TRUE(RegisterGraphNodePlugin(OWN_FULL, String("Full"), 0, Counter::Alloc, 0, nullptr, nullptr));
  ASSERT_TRUE(RegisterGraphNodePlugin(OWN_LEAN, String("Lean"), GRAPHNODE_INFO_LEAN, Counter::Alloc, 0,
                                      nullptr, nullptr));
  for (int32 rootId : {OWN_FULL, OWN_LEAN}) {
    GraphNodeBase* root = NewNode(rootId, 1);
    // InsertUnderLast appends, so GetDown is the lean node holding 2 and GetDownLast the full node
    // holding 3.
    NewNode(OWN_LEAN, 2)->InsertUnderLast(root);
    NewNode(OWN_FULL, 3)->InsertUnderLast(root);
    // Any non-null pointer serves; only its absence in the clones is checked.
    root->SetUserWord(root);

    auto* whole = static_cast<GraphNodeBase*>(root->GetClone(0, nullptr));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetType(), rootId);
    EXPECT_EQ(whole->GetUserWord(), nullptr) << "the plug-in's word is not copied";
    ASSERT_NE(whole->GetDown(), nullptr);
    EXPECT_EQ(ValueOf(whole), 1);
    EXPECT_EQ(ValueOf(whole->GetDown()), 2);
    EXPECT_EQ(whole->GetDown()->GetType(), OWN_LEAN);
    EXPECT_EQ(ValueOf(whole->GetDownLast()), 3);
    // With COPY_NO_CHILDREN, only the root and its number are copied.
    auto* alone = static_cast<GraphNodeBase*>(root->GetClone(COPY_NO_CHILDREN, nullptr));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->GetDown(), nullptr);
    EXPECT_EQ(ValueOf(alone), 1);
    delete whole;
    delete alone;
    delete root;
  }
}

TEST_F(GraphNodeTest, ChildrenGoIntoTheFileInOrderAndComeBack)
{
  ASSERT_TRUE(RegisterGraphNodePlugin(OWN_FULL, String("Full"), 0, Counter::Alloc, 0, nullptr, nullptr));
  ASSERT_TRUE(RegisterGraphNodePlugin(OWN_LEAN, String("Lean"), GRAPHNODE_INFO_LEAN, Counter::Alloc, 0,
                                      nullptr, nullptr));
  for (int32 rootId : {OWN_LEAN, OWN_FULL}) {
    GraphNodeBase* root = NewNode(rootId, 1);
    // Tree: root 1 over full 2 (with lean 4 beneath it) and lean 3, so the reader must keep both
    // depth and order.
    GraphNodeBase* child = NewNode(OWN_FULL, 2);
    child->InsertUnderLast(root);
    NewNode(OWN_LEAN, 4)->InsertUnderLast(child);
    NewNode(OWN_LEAN, 3)->InsertUnderLast(root);
    const std::vector<uchar> bytes = WriteElement(root);

    // The lean node's chunk holds its plug-in data and its children, nothing else.
    std::vector<int32> chunks;
    // Depth 1 holds the root element's own chunks; the chunks of children sit deeper, inside
    // CHUNK_LIST.
    for (const Token& token : AtDepth(Tokenize(bytes), 1))
      if (token.type == HYPERFILE_CHUNK_START) chunks.push_back(token.id);
    if (rootId == OWN_LEAN)
      EXPECT_EQ(chunks, (std::vector<int32>{PLUGINLAYER_CHUNK, CHUNK_LIST}));
    else
      EXPECT_EQ(chunks, (std::vector<int32>{CHUNK_BASELIST2D, PLUGINLAYER_CHUNK, CHUNK_LIST}));

    ListNode* back = NewNodeById(root->GetDiskType(), REGISTRYTYPE_GRAPH_NODE);
    HyperFile file;
    ASSERT_TRUE(ReadInto(back, bytes, &file));
    EXPECT_EQ(back->GetType(), rootId);
    EXPECT_EQ(ValueOf(back), 1);
    ASSERT_NE(back->GetDown(), nullptr);
    EXPECT_EQ(ValueOf(back->GetDown()), 2);
    ASSERT_NE(back->GetDown()->GetDown(), nullptr);
    EXPECT_EQ(ValueOf(back->GetDown()->GetDown()), 4);
    EXPECT_EQ(back->GetDownLast()->GetType(), OWN_LEAN);
    EXPECT_EQ(ValueOf(back->GetDownLast()), 3);
    // The same bytes again: nothing was lost or added on the way.
    EXPECT_EQ(WriteElement(static_cast<BaseList2D*>(static_cast<GraphNodeBase*>(back))), bytes);
    delete back;
    delete root;
  }
}

TEST_F(GraphNodeTest, AMissingLaterItemTakesTheFirstRecordsSubstitute)
{
  // OWN_FULL's list holds a single substitute, OWN_SPARE.
  const int32 list[] = {2, OWN_SPARE};
  ASSERT_TRUE(RegisterGraphNodePlugin(OWN_FULL, String("Full"), 0, Counter::Alloc, 0, list, nullptr));
  ASSERT_TRUE(RegisterGraphNodePlugin(OWN_LEAN, String("Lean"), 0, Counter::Alloc, 0, nullptr, nullptr));
  ASSERT_TRUE(RegisterGraphNodePlugin(OWN_SPARE, String("Spare"), 0, Counter::Alloc, 0, nullptr, nullptr));
  const int32 ids[] = {OWN_FULL, OWN_LEAN};
  // One node with two items, OWN_FULL and OWN_LEAN, written while both are registered.
  GraphNodeBase* node = AllocGraphNode(0, ids, 2);
  ASSERT_NE(node, nullptr);
  const std::vector<uchar> bytes = WriteElement(node);
  delete node;

  PluginEntry* gone = FindPluginEntry(OWN_LEAN, PLUGINTYPE_NODE);
  // The test withdraws OWN_LEAN from the tree and the registry, then deletes the entry itself.
  WithdrawPluginEntry(gone, REGISTRYTYPE_GRAPH_NODE, nullptr);
  delete gone;
  ASSERT_TRUE(LeftNothing(OWN_LEAN));
  GraphNodeBase* back = AllocGraphNode(0, nullptr, 0);
  HyperFile file;
  ASSERT_TRUE(ReadInto(back, bytes, &file));
  ASSERT_EQ(back->GetItemCount(), 2);
  // Item 1's id is gone, so it takes OWN_SPARE from item 0's (OWN_FULL's) substitute list and gets
  // an instance of it.
  EXPECT_EQ(back->GetItemAt(1)->id, OWN_SPARE);
  EXPECT_NE(back->GetInstance(1), nullptr);
  delete back;
}

class GraphNodeLibraryTest : public GraphNodeTest
{
protected:
  void SetUp() override
  {
    GraphNodeTest::SetUp();
    // Placed before any Start, so InitPlugins finds the library in the plug-in folder.
    Place("graphnodes", "plugins/Graph/graphnodes.so");
  }
};

TEST_F(GraphNodeLibraryTest, TheLibrarysRecordsAreCopiedAsTheyCame)
{
  Start();
  // The base id and +9 are refused, each logged with the size of the host's node record.
  EXPECT_EQ(Lines("refused"),
            (std::vector<std::string>{"refused 1030310 " + std::to_string(sizeof(NodeData)),
                                      "refused 1030319 " + std::to_string(sizeof(NodeData))}));
  for (int32 id : {ID_FULL, ID_LEAN, ID_SHORT, ID_LONG, ID_SUBSTITUTES + 1, ID_SUBSTITUTES + 8})
    EXPECT_TRUE(Registered(id)) << id;
  for (int32 id : {ID_SUBSTITUTES, ID_SUBSTITUTES + 9}) EXPECT_TRUE(LeftNothing(id)) << id;
  // +1 has a list of one word: its count, with no substitutes.
  EXPECT_EQ(GetNodeSubstitutes(KeptRecord(ID_SUBSTITUTES + 1))[0], 1);
  const int32* eight = GetNodeSubstitutes(KeptRecord(ID_SUBSTITUTES + 8));
  EXPECT_EQ(std::vector<int32>(eight, eight + 8),
            (std::vector<int32>{8, ID_FULL, ID_LEAN, ID_FULL, ID_LEAN, ID_FULL, ID_LEAN, ID_FULL}));

  // The shorter record: the words it did not give are zero, up to the whole node record.
  const auto* shortWords = static_cast<void* const*>(FindPluginEntry(ID_SHORT, PLUGINTYPE_NODE)->GetRecord());
  // Words from 16 onward, to the end of the node record, must read zero.
  for (size_t i = 16; i < HLV_NODE_RECORD_WORDS; ++i) EXPECT_EQ(shortWords[i], nullptr) << i;
  EXPECT_NE(KeptRecord(ID_SHORT)->Init, nullptr);
  EXPECT_EQ(KeptRecord(ID_SHORT)->Read, nullptr);
  ListNode* made = NewNodeById(ID_SHORT, REGISTRYTYPE_GRAPH_NODE);
  ASSERT_NE(made, nullptr) << "a record that ends after Free still makes its nodes";
  EXPECT_EQ(ValueOf(made), -1) << "its Message is past the record's end";
  delete made;
  // The longer record is kept whole.
  const auto* longWords = static_cast<void* const*>(FindPluginEntry(ID_LONG, PLUGINTYPE_NODE)->GetRecord());
  // A marker word beyond the node record's size survives, so the longer record was not cut short.
  EXPECT_EQ(reinterpret_cast<intptr_t>(longWords[90]), 0x5eed);

  GraphNodeBase* lean = NewNode(ID_LEAN, 5);
  GraphNodeBase* full = NewNode(ID_FULL, 6);
  EXPECT_NE(dynamic_cast<PluginLayerNode*>(lean), nullptr);
  EXPECT_NE(dynamic_cast<PluginNode*>(full), nullptr);
  EXPECT_EQ(ValueOf(lean), 5);
  EXPECT_EQ(ValueOf(full), 6);
  EXPECT_EQ(lean->GetPluginData(), nullptr) << "a library's instance is never taken for the program's";
  delete lean;
  delete full;
}

TEST_F(GraphNodeLibraryTest, ThePluginNodeTableWorksFromTheLibrary)
{
  Start();
  EXPECT_TRUE(SendPluginMessage(GRAPH_PROBE, nullptr));
  // The display name is the last plug-in's name, a blank and the (empty) extra text.
  const std::vector<std::string> expected = {
    "lean-type 1030302 110061", "lean-ids 1030302 1030301",
    "lean-id-at-count 0 0",     "instance 42 1",
    "record-of-instance 1 1",   "user-word 1 0",
    "user-word-set 1 0",        "Full  0 0",
    "full-empty 110062 0",      "full-record 1 1",
    "unregistered 1 0",         "long-mark 24301 0",
  };
  std::vector<std::string> probed;
  // rfind with position 0 tests for a prefix, dropping every line that starts with "registered" or
  // "refused".
  for (const std::string& line : Log())
    if (line.rfind("registered", 0) != 0 && line.rfind("refused", 0) != 0) probed.push_back(line);
  EXPECT_EQ(probed, expected);
}

TEST_F(GraphNodeLibraryTest, NodesOutliveTheirMissingLibraryByteForByte)
{
  Start();
  std::vector<uchar> bytes;
  {
    // Tree: full 1 named "root", over lean 2, over full 3.
    GraphNodeBase* root = NewNode(ID_FULL, 1);
    ASSERT_NE(root, nullptr);
    root->SetName(String("root"));
    GraphNodeBase* child = NewNode(ID_LEAN, 2);
    child->InsertUnderLast(root);
    NewNode(ID_FULL, 3)->InsertUnderLast(child);
    bytes = WriteElement(root);
    delete root;
  }
  // Stop unloads the library; restarting only the module, without InitPlugins, leaves both classes
  // missing.
  Stop();
  ASSERT_TRUE(PluginHostModuleStart());
  {
    // A bare PluginNode is read into, as a loader would make it from the disk type.
    ListNode* without = NewNodeById(NODE_TYPE_PLUGINNODE, REGISTRYTYPE_GRAPH_NODE);
    HyperFile file;
    ASSERT_TRUE(ReadInto(without, bytes, &file));
    std::vector<std::string> missing;
    for (const HyperFileMissingModule* m = file.GetFirstMissingModule(); m != nullptr;
         m = GetNextMissingModule(m))
      missing.push_back(GetMissingModuleName(m).GetUtf8() + " " + std::to_string(GetMissingModuleId(m)));
    // Sorted so the check does not depend on the order of the missing-module list; Full appears
    // once, though two nodes use it.
    std::sort(missing.begin(), missing.end());
    EXPECT_EQ(missing, (std::vector<std::string>{"Full 1030301", "Lean 1030302"}));
    EXPECT_EQ(without->GetType(), ID_FULL) << "the preserved item keeps the plug-in's id";
    ASSERT_NE(without->GetDown(), nullptr);
    EXPECT_EQ(without->GetDown()->GetDiskType(), NODE_TYPE_PLUGINLAYERNODE);
    const std::vector<uchar> again =
      WriteElement(static_cast<BaseList2D*>(static_cast<GraphNodeBase*>(without)));
    EXPECT_EQ(again, bytes) << "the preserved data goes out as it was read";
    delete without;
  }
  // With the library loaded again, the same bytes read with nothing missing and give back every
  // number and the name.
  Start();
  ListNode* with = NewNodeById(NODE_TYPE_PLUGINNODE, REGISTRYTYPE_GRAPH_NODE);
  HyperFile file;
  ASSERT_TRUE(ReadInto(with, bytes, &file));
  EXPECT_EQ(file.GetFirstMissingModule(), nullptr);
  EXPECT_EQ(ValueOf(with), 1);
  EXPECT_EQ(static_cast<BaseList2D*>(static_cast<GraphNodeBase*>(with))->GetName(), String("root"));
  ASSERT_NE(with->GetDown(), nullptr);
  EXPECT_EQ(with->GetDown()->GetType(), ID_LEAN);
  EXPECT_EQ(ValueOf(with->GetDown()), 2);
  ASSERT_NE(with->GetDown()->GetDown(), nullptr);
  EXPECT_EQ(ValueOf(with->GetDown()->GetDown()), 3);
  delete with;
}

} // namespace
