// Node plug-ins registered through the interface library's records, as a library registers them:
// objects, tags, tracks and scene hooks made by id carry their data, and a document saved with them
// loads without the plug-ins (the missing-modules warning names them) and saves byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/hyper_file.h"
#include "hlv_node_tables.h"
#include "hlv_object_plugin.h"
#include "hlv_tag_plugin.h"
#include "hlv_track_plugin.h"
#include "node_round_trip.h"
#include "plugin/object_plugin.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/priority_list.h"
#include "plugin/register_plugin.h"
#include "plugin/tag_plugin.h"
#include "plugin/track_plugin.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/node_alloc.h"
#include "scene/scene_hook.h"
#include "sceneio/scene_file.h"
#include "sceneio/scene_file_support.h"

using namespace sceneio_test;

namespace {

constexpr int32 ID_OBJECT = 1030001;
constexpr int32 ID_TAG = 1030002;
// Registered as a track, a sequence and a key, so Add stores the type with each id and Unregister
// withdraws all three.
constexpr int32 ID_ANIMATION = 1030003; // track, sequence and key share it
// The two scene hooks differ only in the 1 and 9 that RegisterHooks passes; the mouse test expects
// the one given 9 to be asked first.
constexpr int32 ID_HOOK_LOW = 1030004;
constexpr int32 ID_HOOK_HIGH = 1030005;

// Log of plug-in callbacks in call order. The tests compare it with exact strings such as "tag
// 3000", so the text each callback logs must keep its form.
std::vector<std::string> g_calls;

// One value, written and read through the chunked-file slots as a library does, and answered through
// the round trip's messages.
template <class Base>
class Valued : public Base
{
public:
  // Handles NODE_SET_VALUE by copying the int32 in and NODE_GET_VALUE by writing value out. Every
  // id, including unknown ones, returns true, so the return value never tells whether the value
  // was set.
  bool Message(BaseList2D*, int32 id, void* data) override
  {
    if (id == plugin_test::NODE_SET_VALUE) value = *static_cast<const int32*>(data);
    if (id == plugin_test::NODE_GET_VALUE) *static_cast<int32*>(data) = value;
    return true;
  }
  // 42 is the default the tests check after a node is made by id and after a key's Reset.
  bool Init(BaseList2D*) override
  {
    value = 42;
    return true;
  }
  // Write and Read each move the same single int32, so a save followed by a load gives back the
  // value. LayerChunks below puts this int last in each chunk it writes by hand.
  bool Write(BaseList2D*, HyperFile* file) override { return file->WriteInt(value); }
  bool Read(BaseList2D*, HyperFile* file, int32) override { return file->ReadInt(&value); }
  // The destination is cast to this same Valued type, as in copies between two nodes of one
  // plug-in. The layer test sees 7 reach the other object this way.
  bool CopyTo(PluginDataBase* destination, int32, AliasTable*) const override
  {
    static_cast<Valued*>(destination)->value = value;
    return true;
  }
  // 0 until Init runs, then 42; after that it holds whatever a message, Read or CopyTo put there.
  int32 value = 0;
};

class Knot : public Valued<ObjectData>
{
public:
  // Logs the priority it was run at and never stops the pass. In the execution test this yields
  // "object 4000".
  int32 Execute(BaseObject*, BaseDocument*, WorkerThread*, int32 priority, int32) override
  {
    g_calls.push_back("object " + std::to_string(priority));
    return EXECUTION_RESULT_OK;
  }
};

class Stopper : public Valued<TagData>
{
public:
  // While stop is set, this returns EXECUTION_RESULT_STOP. The execution test then expects
  // ExecutePriorityList to return false and nothing after "tag 3000" to run.
  int32 Execute(BaseTag*, BaseDocument*, BaseObject*, WorkerThread*, int32 priority, int32) override
  {
    g_calls.push_back("tag " + std::to_string(priority));
    return stop ? EXECUTION_RESULT_STOP : EXECUTION_RESULT_OK;
  }
  // 3000 is below the 4000 used for the hooks and the object, so the tag runs first in the
  // execution test.
  bool AddToExecution(BaseTag* node, PriorityList* list) override { return list->Add(node, 3000, 0); }
  // Static, so one switch covers every Stopper. It outlives each test, which is why SetUp resets
  // it.
  static inline bool stop = false;
};

class Wave : public Valued<TrackData>
{
public:
  // Only logs. The track exists so that a node of ID_ANIMATION carries a value through the round
  // trip.
  bool Animate(BaseList2D*, void*, void*, void*, const BaseTime*, int32, void*, void*, void*, void*,
               int32) override
  {
    g_calls.push_back("animate");
    return true;
  }
};

// Each id instantiates its own class, so each hook has its own static takes flag and logs its own
// id.
template <int32 ID>
class Hook : public SceneHookData
{
public:
  // Returns takes. The mouse test sets takes only on the high hook and expects only "mouse
  // 1030005" to be logged, so the low hook is never asked once the high one answers true.
  bool MouseInput(BaseList2D*, BaseDocument*, BaseDraw*, void*, const BaseContainer*) override
  {
    g_calls.push_back("mouse " + std::to_string(ID));
    return takes;
  }
  int32 Execute(BaseList2D*, BaseDocument*, WorkerThread*, int32 priority, int32) override
  {
    g_calls.push_back("hook " + std::to_string(ID) + " " + std::to_string(priority));
    return EXECUTION_RESULT_OK;
  }
  static inline bool takes = false;
};

template <class Class>
PluginDataBase* Make()
{
  return new Class;
}

class NodePluginsTest : public SceneFileTest
{
protected:
  // The plug-in host starts after the file fixture. The statics are reset because g_calls,
  // Stopper::stop and Hook::takes carry over from test to test.
  void SetUp() override
  {
    SceneFileTest::SetUp();
    ASSERT_TRUE(PluginHostModuleStart());
    g_calls.clear();
    Stopper::stop = false;
    Hook<ID_HOOK_HIGH>::takes = false;
  }
  // Undoes SetUp in reverse: the registrations go first, then the host module, then the file
  // fixture.
  void TearDown() override
  {
    Unregister();
    PluginHostModuleEnd();
    SceneFileTest::TearDown();
  }

  // A failing ASSERT here returns only from this helper, not from the calling test, which goes on.
  // Sequence and key share ID_ANIMATION with the track but use other plug-in types.
  void Register()
  {
    ObjectPluginRecord object;
    FillObjectPluginCallbacks(&object, Make<Knot>, OBJECT_GENERATOR, 2, HLV_API_VERSION);
    // The name keeps its "#$10" sort prefix in the registration. The first test expects the node's
    // name to be just "Knot".
    ASSERT_TRUE(Add(PLUGINTYPE_OBJECT, ID_OBJECT, "#$10Knot", &object, sizeof object));
    TagPluginRecord tag;
    FillTagPluginCallbacks(&tag, Make<Stopper>, TAG_EXPRESSION, 0, HLV_API_VERSION);
    ASSERT_TRUE(Add(PLUGINTYPE_TAG, ID_TAG, "Stopper", &tag, sizeof tag));
    TrackPluginRecord track;
    FillTrackPluginCallbacks(&track, Make<Wave>, 0, 0, HLV_API_VERSION);
    ASSERT_TRUE(Add(PLUGINTYPE_TRACK, ID_ANIMATION, "Wave", &track, sizeof track));
    NodePluginRecord sequence, key;
    // Sequences and keys use the generic node record with plain Valued data and no type-specific
    // callbacks.
    FillNodePluginCallbacks(&sequence.node, 0, Make<Valued<PluginDataBase>>, nullptr, 0, HLV_API_VERSION);
    FillNodePluginCallbacks(&key.node, 0, Make<Valued<PluginDataBase>>, nullptr, 0, HLV_API_VERSION);
    ASSERT_TRUE(Add(PLUGINTYPE_SEQUENCE, ID_ANIMATION, "Wave", &sequence, sizeof sequence));
    ASSERT_TRUE(Add(PLUGINTYPE_KEY, ID_ANIMATION, "Wave", &key, sizeof key));
  }
  void RegisterHooks()
  {
    SceneHookPluginRecord low, high;
    // Apart from the factory and the 1 or 9, the two records are filled alike.
    FillSceneHookPluginCallbacks(&low, Make<Hook<ID_HOOK_LOW>>, 0, 1, 0, HLV_API_VERSION);
    FillSceneHookPluginCallbacks(&high, Make<Hook<ID_HOOK_HIGH>>, 0, 9, 0, HLV_API_VERSION);
    ASSERT_TRUE(Add(PLUGINTYPE_SCENEHOOK, ID_HOOK_LOW, "Low", &low, sizeof low));
    ASSERT_TRUE(Add(PLUGINTYPE_SCENEHOOK, ID_HOOK_HIGH, "High", &high, sizeof high));
  }
  // The (id, type) pair is recorded only after a registration succeeds, so Unregister never looks
  // up one that was refused.
  bool Add(int32 type, int32 id, const char* name, const void* record, int32 size)
  {
    const String text(name);
    if (!RegisterPluginInternal(type, id, &text, record, size)) return false;
    added_.emplace_back(id, type);
    return true;
  }
  // Deleting an entry withdraws its registration.
  void Unregister()
  {
    // Each entry is found by id and type, because one id can be registered under several types.
    // Here ID_ANIMATION has three and ID_OBJECT has two once the first test adds a tag.
    for (auto [id, type] : added_) delete FindPluginEntry(id, type);
    added_.clear();
  }
  // A plain static_cast. The caller must name the class that the node's factory made, for example
  // Knot for ID_OBJECT.
  template <class Class>
  static Class* DataOf(const PluginLayer* node)
  {
    return static_cast<Class*>(node->GetPluginData());
  }

  // Pairs in (id, type) order, the same order FindPluginEntry takes.
  std::vector<std::pair<int32, int32>> added_;
};

// Matches the local ids to the object, tag and track roles of the shared round-trip helpers.
constexpr plugin_test::KnotPlugins KNOT = {ID_OBJECT, ID_TAG, ID_ANIMATION};

TEST_F(NodePluginsTest, NodesMadeByIdCarryTheirPluginAndAnswerForIt)
{
  Register();
  BaseList2D* object = NewObjectById(ID_OBJECT);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetType(), ID_OBJECT);
  EXPECT_EQ(object->GetDiskType(), 5154);
  EXPECT_TRUE(object->IsInstanceOf(5154));
  EXPECT_TRUE(object->IsInstanceOf(NODE_TYPE_OBJECT));
  EXPECT_EQ(object->GetInfo(), OBJECT_GENERATOR);
  EXPECT_EQ(object->GetName().GetUtf8(), "Knot") << "the name without its sort prefix";
  EXPECT_EQ(object->GetItemCount(), 1);
  // There is one item, at index 0. Both 1 (equal to the count) and -1 fall outside and give null.
  EXPECT_EQ(object->GetItem(1), nullptr);
  EXPECT_EQ(object->GetItem(-1), nullptr);
  EXPECT_EQ(DataOf<Knot>(object)->value, 42) << "Init gave the defaults";
  EXPECT_EQ(DataOf<Knot>(object)->GetNode(), object) << "the instance knows its node";

  BaseList2D* key = NewKeyById(ID_ANIMATION);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->IsInstanceOf(5221));
  DataOf<Valued<PluginDataBase>>(key)->value = 5;
  // Turning 5 back into 42 shows that Reset brings the key's data back to what Init gives.
  static_cast<PluginKey*>(key)->Reset();
  EXPECT_EQ(DataOf<Valued<PluginDataBase>>(key)->value, 42) << "a reset key has the plug-in's defaults";
  BaseList2D* sequence = NewSequenceById(ID_ANIMATION);
  ASSERT_NE(sequence, nullptr);
  // A worked number: 1030003 + 500000000 = 501030003.
  EXPECT_EQ(sequence->GetSecondDiskType(), ID_ANIMATION + 500000000);
  EXPECT_EQ(NewTagById(ID_OBJECT, 0), nullptr) << "no tag has the object's id";
  delete object;
  delete key;
  delete sequence;

  // A second tag of one id is refused; a tag may share an object's id.
  TagPluginRecord tag;
  // This record has no TAG_EXPRESSION flag. It only probes the registration rules.
  FillTagPluginCallbacks(&tag, Make<Stopper>, 0, 0, HLV_API_VERSION);
  const String name("Again");
  // Refused because Register already holds ID_TAG as a tag. It is called directly, so nothing goes
  // into added_.
  EXPECT_FALSE(RegisterPluginInternal(PLUGINTYPE_TAG, ID_TAG, &name, &tag, sizeof tag));
  // Goes through Add, so TearDown withdraws this entry along with the rest.
  EXPECT_TRUE(Add(PLUGINTYPE_TAG, ID_OBJECT, "Shared", &tag, sizeof tag));
  // 16 bytes is less than sizeof tag. The refusal must leave no entry, which the next line checks.
  EXPECT_FALSE(RegisterPluginInternal(PLUGINTYPE_TAG, 1030099, &name, &tag, 16)) << "a record too short";
  EXPECT_EQ(FindPluginEntry(1030099, PLUGINTYPE_TAG), nullptr);
}

TEST_F(NodePluginsTest, ADocumentLoadsWithoutItsPluginsAndSavesTheSameBytes)
{
  Register();
  std::vector<uchar> bytes;
  {
    // The documents holding the plug-ins' nodes go before the plug-ins do.
    BaseDocument source;
    plugin_test::FillKnot(&source, KNOT);
    // The bytes Save returns are the reference that every later save in this test must match.
    bytes = Save(&source, "plugins.hlv");
    BaseDocument back;
    ASSERT_TRUE(LoadSceneFile(&back, nullptr, Name("plugins.hlv"), true, nullptr));
    ASSERT_NE(back.GetFirstObject(), nullptr);
    EXPECT_EQ(back.GetFirstObject()->GetType(), ID_OBJECT);
    plugin_test::ExpectKnotValues(&back);
    // A reloaded document saves the same bytes, so any later difference comes from the missing
    // plug-ins, not from the load itself.
    EXPECT_EQ(Save(&back, "same.hlv"), bytes);
  }

  // From here no plug-in with these ids exists. Their nodes must load as preserved data.
  Unregister();
  BaseDocument without;
  // Collects the load's messages; ExpectMissingNamed requires exactly one.
  RecordingWindow window;
  ASSERT_TRUE(LoadSceneFile(&without, &window, Name("plugins.hlv"), true, nullptr));
  plugin_test::ExpectMissingNamed(window.messages, KNOT);
  BaseObject* object = without.GetFirstObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetType(), ID_OBJECT) << "the preserved item keeps the plug-in's id";
  EXPECT_NE(dynamic_cast<PluginObject*>(object), nullptr);
  // The node is still a PluginObject of the old id, but without a registered plug-in it carries no
  // plug-in data.
  EXPECT_EQ(object->GetPluginData(), nullptr);
  EXPECT_EQ(Save(&without, "again.hlv"), bytes) << "the preserved data goes out as it was read";

  // A copy keeps the preserved data too.
  BaseDocument copy;
  ASSERT_TRUE(without.CopyTo(&copy, 0, nullptr));
  EXPECT_EQ(Save(&copy, "copy.hlv"), bytes);
}

TEST_F(NodePluginsTest, TheExecutionRunsByPriorityAndStopsAtATwo)
{
  Register();
  RegisterHooks();
  BaseDocument document;
  plugin_test::FillKnot(&document, KNOT);
  BaseObject* object = document.GetFirstObject();
  ASSERT_NE(object, nullptr);
  PriorityList list;
  // The hooks go onto the list before the object. The test's hooks do not add themselves, so per
  // the message below they enter at 4000.
  AddSceneHooksToExecution(&document, &list, false);
  auto* plugin = static_cast<PluginObject*>(object);
  ASSERT_TRUE(list.Add(plugin, 4000, 0)); // the same priority as the hooks: after them
  ASSERT_TRUE(object->GetFirstTag()->AddToExecution(&list)) << "the tag added itself";
  EXPECT_TRUE(ExecutePriorityList(&document, &list, nullptr, 0));
  std::vector<std::string> order = {"tag 3000"};
  // The expected hook order is read from the document's hook list, since the order the hooks were
  // added decides the order they run in.
  for (ListNode* hook = document.GetSceneHookList()->GetFirst(); hook != nullptr; hook = hook->GetNext())
    order.push_back("hook " + std::to_string(static_cast<PluginSceneHook*>(hook)->GetType()) + " 4000");
  order.push_back("object 4000");
  // Four entries means both hooks were found, so the comparison below covers them.
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(g_calls, order) << "hooks that do not add themselves run at 4000, in the order added";

  g_calls.clear();
  Stopper::stop = true;
  // With the tag stopping the pass, the result is false and none of the 4000 entries run.
  EXPECT_FALSE(ExecutePriorityList(&document, &list, nullptr, 0));
  EXPECT_EQ(g_calls, std::vector<std::string>{"tag 3000"}) << "a tag that answers 2 stops the pass";

  g_calls.clear();
  Hook<ID_HOOK_HIGH>::takes = true;
  EXPECT_TRUE(SceneHooksMouseInput(&document, nullptr, nullptr, nullptr));
  EXPECT_EQ(g_calls, std::vector<std::string>{"mouse 1030005"}) << "the highest priority first; taken";
}

} // namespace

namespace {

// The chunks of a layer as a file holds them: one per item, with its index.
std::vector<uchar> LayerChunks(const std::vector<std::pair<int32, int32>>& items)
{
  // Writes to memory. The bytes are copied out before buffer.Free, so the returned vector outlives
  // the buffer.
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile file;
  EXPECT_TRUE(file.Open(1, name, HYPERFILE_WRITE));
  // Each chunk holds the plug-in id, the item index, the name and last the value that Valued::Read
  // takes. An index of 0 after others restarts the layer, as the test shows.
  for (auto [index, value] : items) {
    file.WriteChunkStart(PLUGINLAYER_CHUNK, 0);
    file.WriteInt(ID_OBJECT);
    file.WriteInt(index);
    file.WriteString(String("Knot"));
    file.WriteInt(value);
    file.WriteChunkEnd();
  }
  EXPECT_TRUE(file.Close());
  std::vector<uchar> bytes(static_cast<uchar*>(buffer.data), static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();
  return bytes;
}

// Reads the chunks into the node as its element reader hands them over.
void ReadLayer(BaseList2D* node, const std::vector<uchar>& bytes, int32 chunks)
{
  Filename name;
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile file;
  ASSERT_TRUE(file.Open(1, name, HYPERFILE_READ));
  // 8205 is also the version that the old-data test treats as not old.
  file.SetFileVersion(8205);
  uchar type = 0;
  int32 id = 0, level = 0;
  // Chunks go to node->Read one at a time, each with the id and level of its start. Any value type
  // other than a chunk start fails the test.
  for (int32 n = 0; n < chunks; ++n) {
    ASSERT_TRUE(file.ReadValueType(&type) && type == HYPERFILE_CHUNK_START &&
                file.ReadChunkStart(&id, &level));
    ASSERT_TRUE(node->Read(&file, id, level));
  }
  // Checked after every chunk has been read, so a read that ran past the data also fails.
  EXPECT_EQ(file.GetError(), HYPERFILE_ERROR_NONE);
  file.Close();
}

} // namespace

TEST_F(NodePluginsTest, ALayerIsReadFromIndexZeroUpwards)
{
  Register();
  BaseList2D* object = NewObjectById(ID_OBJECT);
  ASSERT_NE(object, nullptr);
  // Indexes 0, 1 and 2 in order build three items holding 1, 2 and 3.
  ReadLayer(object, LayerChunks({{0, 1}, {1, 2}, {2, 3}}), 3);
  ASSERT_EQ(object->GetItemCount(), 3);
  for (int32 i = 0; i < 3; ++i) EXPECT_EQ(static_cast<Knot*>(object->GetInstance(i))->value, i + 1);
  // An index equal to the count gives null.
  EXPECT_EQ(object->GetInstance(3), nullptr);

  ReadLayer(object, LayerChunks({{0, 1}, {1, 2}, {0, 7}}), 3);
  ASSERT_EQ(object->GetItemCount(), 1) << "index 0 in the middle starts the layer again";
  EXPECT_EQ(static_cast<Knot*>(object->GetInstance(0))->value, 7);

  // A copy that asks for no plug-in data leaves the destination's items alone.
  BaseList2D* other = NewObjectById(ID_OBJECT);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(object->CopyTo(other, COPY_NO_PLUGIN_DATA, nullptr));
  // Still 42 from Init: the flag kept the 7 from coming across.
  EXPECT_EQ(static_cast<Knot*>(other->GetInstance(0))->value, 42);
  ASSERT_TRUE(object->CopyTo(other, 0, nullptr));
  // Without the flag the plug-in data is copied through Valued::CopyTo, giving 7.
  EXPECT_EQ(static_cast<Knot*>(other->GetInstance(0))->value, 7);
  delete other;
  delete object;
}

TEST_F(NodePluginsTest, ThePluginNodeTableAnswersTypesItemsAndUserWords)
{
  Register();
  ApiPluginNode* table = GetPluginApiTable()->pluginNode;
  ASSERT_NE(table, nullptr);
  BaseList2D* key = NewKeyById(ID_ANIMATION);
  BaseList2D* object = NewObjectById(ID_OBJECT);
  BaseList2D* plain = NewObjectById(5140);
  ASSERT_NE(key, nullptr);
  ASSERT_NE(object, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(table->GetType(key), 5221) << "plug-in keys answer their kind";
  EXPECT_EQ(table->GetType(object), ID_OBJECT);
  EXPECT_EQ(table->GetType(plain), 5140);
  EXPECT_EQ(table->GetDiskType(object), 5154);
  EXPECT_EQ(table->GetPluginId(object, 0), ID_OBJECT);
  EXPECT_EQ(table->GetPluginId(object, 1), 0) << "an index equal to the count";
  EXPECT_EQ(table->GetPluginRecordData(object, 0), object->GetInstance(0));
  EXPECT_EQ(table->GetItem(object->GetInstance(0), 0), object->GetItem(0));
  EXPECT_EQ(table->GetItemRecord(object, 5), nullptr) << "an index outside the items";
  EXPECT_EQ(table->GetUserData(plain), nullptr);
  table->SetUserData(plain, this);
  EXPECT_EQ(table->GetUserData(plain), nullptr) << "a plain object has no user word";
  // The registered name, a blank and the object's kind text, then the element's own name in brackets.
  String name;
  // The string pointer passed in is returned, so the result can be used in place.
  EXPECT_EQ(table->GetDisplayName(&name, object), &name);
  EXPECT_EQ(name.GetUtf8(), "Knot " + object->GetExtraText().GetUtf8());
  object->SetName(String("ring"));
  table->GetDisplayName(&name, object);
  EXPECT_EQ(name.GetUtf8(), "Knot " + object->GetExtraText().GetUtf8() + " [ring]");

  const int32 unregistered = 1030777;
  // No plug-in has this id, so allocation fails.
  EXPECT_EQ(table->AllocPluginNode(0, &unregistered, 1), nullptr);
  // With no ids and a count of 0, the node has no items yet still takes a user word, unlike plain
  // above.
  BaseList2D* empty = table->AllocPluginNode(0x40000000, nullptr, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetItemCount(), 0);
  table->SetUserData(empty, this);
  EXPECT_EQ(table->GetUserData(empty), this);
  table->Free(empty);
  // A null pointer must be accepted.
  table->Free(nullptr);
  for (BaseList2D* node : {key, object, plain}) table->Free(node);
}
