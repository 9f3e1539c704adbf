// A plug-in library of graph nodes: a full class and a lean class, each keeping one value in the scene
// (42 after Init) that message GRAPH_SET_VALUE sets and GRAPH_GET_VALUE reads from an int32; classes
// registered from records shorter and longer than the host's copy; and substitute id lists of 0, 1, 8
// and 9 words. On plug-in message GRAPH_PROBE it works the plug-in node table through the interface
// library. Every registration and probe result is a line of the file HLV_TEST_PLUGIN_LOG names.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../valued_data.h"
#include "hlv_graph_node.h"
#include "hlv_node_tables.h"
#include "hlv_string.h"

namespace {

constexpr int32 ID_FULL = 1030301;
constexpr int32 ID_LEAN = 1030302;
constexpr int32 ID_SHORT = 1030303;
constexpr int32 ID_LONG = 1030304;
constexpr int32 ID_SUBSTITUTES = 1030310; // + the list's count
constexpr int32 GRAPH_SET_VALUE = 1030390;
constexpr int32 GRAPH_GET_VALUE = 1030391;
constexpr int32 GRAPH_PROBE = 1030392;
// The record words of the longer record: its size, and the word that carries a mark.
constexpr size_t LONG_WORDS = 100;
constexpr size_t LONG_MARK_WORD = 90;
constexpr intptr_t LONG_MARK = 0x5eed;
// The words of the shorter record: the common part up to its allocator, Init and Free.
constexpr size_t SHORT_WORDS = 16;

using Valued = ValuedData<PluginDataBase, GRAPH_SET_VALUE, GRAPH_GET_VALUE>;

PluginDataBase* MakeValued() { return new Valued; }

void Add(int32 id, const char* name, const void* record, size_t size)
{
  HlvString text(name);
  const bool done = RegisterPluginRecord(PLUGINTYPE_NODE, id, text.Get(), record, int32(size));
  Record(done ? "registered" : "refused", id, long(size));
}

// A record laid out in words: the common part filled, then more words than the host keeps or fewer.
void AddSized(int32 id, const char* name, size_t words, size_t given)
{
  std::vector<void*> record(words > sizeof(NodeData) / sizeof(void*) ? words
                                                                     : sizeof(NodeData) / sizeof(void*));
  FillGraphNodePluginCallbacks(reinterpret_cast<NodeData*>(record.data()), MakeValued, 0, 0, nullptr, nullptr,
                               HLV_API_VERSION);
  // Past the given size the words hold garbage the host must not take.
  for (size_t i = given; i < record.size(); ++i) record[i] = reinterpret_cast<void*>(intptr_t(-1));
  if (given > LONG_MARK_WORD) record[LONG_MARK_WORD] = reinterpret_cast<void*>(LONG_MARK);
  Add(id, name, record.data(), given * sizeof(void*));
}

const char* Text(const String* string, char* buffer, int32 size)
{
  buffer[0] = 0;
  ApiString* strings = HlvGetApi() != nullptr ? HlvGetApi()->string : nullptr;
  if (strings != nullptr && strings->GetCString != nullptr && string != nullptr)
    strings->GetCString(string, buffer, size, 0);
  return buffer;
}

void Probe()
{
  const int32 ids[] = {ID_LEAN, ID_FULL};
  BaseList2D* lean = HlvAllocPluginNode(GRAPHNODE_INFO_LEAN, ids, 2);
  Record("lean-type", HlvGetNodeType(HlvAtom(lean)), HlvGetDiskType(HlvAtom(lean)));
  Record("lean-ids", HlvGetPluginId(lean, 0), HlvGetPluginId(lean, 1));
  Record("lean-id-at-count", HlvGetPluginId(lean, 2), HlvGetPluginId(lean, -1));
  void* instance = HlvGetPluginRecordData(lean, 1);
  Record("instance", instance != nullptr ? static_cast<Valued*>(instance)->value : -1,
         HlvGetPluginRecordData(lean, 2) == nullptr);
  const NodeData* record = HlvGetItemRecord(lean, 1);
  Record("record-of-instance", record != nullptr && HlvGetItem(instance, 1) == record,
         HlvGetItem(instance, 0) == HlvGetItemRecord(lean, 0));
  Record("user-word", HlvGetUserData(lean) == nullptr, 0);
  int32 word = 7;
  HlvSetUserData(lean, &word);
  Record("user-word-set", HlvGetUserData(lean) == &word, 0);
  HlvString name("");
  char text[64];
  Record(Text(HlvGetDisplayName(const_cast<String*>(name.Get()), lean), text, int32(sizeof text)), 0, 0);
  HlvFreeNode(HlvAtom(lean));

  BaseList2D* full = HlvAllocPluginNode(0, nullptr, 0);
  Record("full-empty", HlvGetNodeType(HlvAtom(full)), HlvGetPluginId(full, 0));
  Record("full-record", HlvGetItemRecord(full, 0) == nullptr, HlvGetUserData(full) == nullptr);
  HlvFreeNode(HlvAtom(full));
  const int32 unknown[] = {ID_FULL, ID_FULL + 999};
  Record("unregistered", HlvAllocPluginNode(0, unknown, 2) == nullptr, 0);

  // The host kept the longer record whole: a node of that class hands its last words back.
  const int32 longId = ID_LONG;
  BaseList2D* wide = HlvAllocPluginNode(0, &longId, 1);
  const void* const* words = reinterpret_cast<const void* const*>(HlvGetItemRecord(wide, 0));
  Record("long-mark", words != nullptr ? long(reinterpret_cast<intptr_t>(words[LONG_MARK_WORD])) : -1, 0);
  HlvFreeNode(HlvAtom(wide));
  HlvFreeNode(nullptr);
}

} // namespace

bool PluginStart()
{
  GraphNodePluginRecord full, lean;
  FillGraphNodePluginCallbacks(&full, MakeValued, 0, 0, nullptr, nullptr, HLV_API_VERSION);
  FillGraphNodePluginCallbacks(&lean, MakeValued, GRAPHNODE_INFO_LEAN, 0, nullptr, nullptr, HLV_API_VERSION);
  Add(ID_FULL, "Full", &full, sizeof full);
  Add(ID_LEAN, "Lean", &lean, sizeof lean);
  AddSized(ID_SHORT, "Short", LONG_WORDS, SHORT_WORDS);
  AddSized(ID_LONG, "Long", LONG_WORDS, LONG_WORDS);
  // Lists of 0, 1, 8 and 9 words: a list counts itself and holds at most 8 words.
  const int32 list[] = {0, ID_FULL, ID_LEAN, ID_FULL, ID_LEAN, ID_FULL, ID_LEAN, ID_FULL, ID_LEAN};
  for (int32 count : {0, 1, 8, 9}) {
    std::vector<int32> substitutes(list, list + 9);
    substitutes[0] = count;
    GraphNodePluginRecord record;
    FillGraphNodePluginCallbacks(&record, MakeValued, 0, 0, substitutes.data(), nullptr, HLV_API_VERSION);
    Add(ID_SUBSTITUTES + count, "Substitutes", &record, sizeof record);
  }
  return true;
}

void PluginEnd() {}

bool PluginMessage(int32 id, void*)
{
  if (id != GRAPH_PROBE) return false;
  Probe();
  return true;
}
