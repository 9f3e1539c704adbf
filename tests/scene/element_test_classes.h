// Element classes and helpers shared by the element tests: an object-like class with children, a track
// class, a plug-in with data of its own, and files in memory.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "foundation/container_link.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "scene/alias_link.h"
#include "scene/base_list4d.h"
#include "scene/load_context.h"

namespace element_test {

constexpr int32 IDENT = int32(GeFourCC("TEST"));
constexpr int32 TYPE_ITEM = 900100;   // an object-like element with children
constexpr int32 TYPE_PLUGIN = 900200; // plug-in data with one value
// Registered as the plug-in record's level and the only level PluginValue::Read accepts, so any
// other level makes reading the plug-in data fail.
constexpr int32 PLUGIN_LEVEL = 3;
constexpr int32 CHUNK_EXTRA = 900777; // an item chunk that no class of the reader takes
// Version that ReadList sets on the file unless a test passes another.
constexpr int32 FILE_VERSION = 8000;

// Item can append CHUNK_EXTRA after its base data, which puts a chunk that no reader class takes
// inside an item's chunk.
class Item : public BaseList4D
{
public:
  int32 GetType() const override { return TYPE_ITEM; }
  Atom* GetClone(int32 flags, AliasTable* translator) override
  {
    return CloneWithChildren(REGISTRYTYPE_OBJECT, flags, translator);
  }
  bool Write(HyperFile* file) override
  {
    // Base data is written first, so the reader meets the extra chunk only after all the base
    // chunks.
    if (!BaseList4D::Write(file)) return false;
    if (!writeExtra) return true;
    return file->WriteChunkStart(CHUNK_EXTRA, 0) && file->WriteInt(77) && file->WriteChunkEnd();
  }
  bool writeExtra = false;
};

class Track : public BaseList2D
{
public:
  int32 GetType() const override { return NODE_TYPE_TRACK; }
  Atom* GetClone(int32 flags, AliasTable* translator) override
  {
    // The copy is made through AllocSameType; if CopyTo fails it is deleted and null is returned,
    // and a null allocation is returned as it is.
    BaseList2D* clone = AllocSameType(REGISTRYTYPE_TRACK);
    if (clone != nullptr && !CopyTo(clone, flags, translator)) {
      delete clone;
      return nullptr;
    }
    return clone;
  }
};

// Writes an int followed by a string but reads back only the int, which leaves trailing bytes that
// tests use to check the data is kept unchanged.
class PluginValue : public PluginDataBase
{
public:
  bool Write(BaseList2D*, HyperFile* file) override
  {
    return file->WriteInt(value) && file->WriteString(String("kept"));
  }
  bool Read(BaseList2D*, HyperFile* file, int32 level) override
  {
    return level == PLUGIN_LEVEL && file->ReadInt(&value);
  }
  bool CopyTo(PluginDataBase* destination, int32, AliasTable*) const override
  {
    // The cast assumes the destination is a PluginValue.
    static_cast<PluginValue*>(destination)->value = value;
    return true;
  }
  int32 value = 0;
};

inline BaseList2D* AllocItem() { return new Item; }
inline BaseList2D* AllocTrack() { return new Track; }
inline PluginDataBase* AllocPluginValue() { return new PluginValue; }

// Registers the test classes and makes links read from files real alias links.
class ElementTest : public ::testing::Test
{
protected:
  // The three records are fields of the fixture, so they stay alive for as long as they are
  // registered; a failing ASSERT here aborts the test before its body runs.
  void SetUp() override
  {
    InstallAliasLinks();
    item.id = TYPE_ITEM;
    item.allocElement = []() -> ListNode* { return AllocItem(); };
    track.id = NODE_TYPE_TRACK;
    track.allocElement = []() -> ListNode* { return AllocTrack(); };
    plugin.id = TYPE_PLUGIN;
    plugin.level = PLUGIN_LEVEL;
    plugin.name = String("Test Plugin");
    plugin.allocData = AllocPluginValue;
    ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_OBJECT, &item));
    ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_TRACK, &track));
    ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_SCENEHOOK, &plugin));
  }
  // Also undoes everything registered through Register, and resets the container link factory to
  // null so no later test inherits it.
  void TearDown() override
  {
    UnregisterNodePlugin(REGISTRYTYPE_OBJECT, TYPE_ITEM);
    UnregisterNodePlugin(REGISTRYTYPE_TRACK, NODE_TYPE_TRACK);
    UnregisterNodePlugin(REGISTRYTYPE_SCENEHOOK, TYPE_PLUGIN);
    for (auto& [type, id] : extra) UnregisterNodePlugin(type, id);
    SetContainerLinkFactory(nullptr);
  }
  // Further registrations, undone at the end of the test.
  void Register(int32 type, NodePlugin* record)
  {
    // The (type, id) pair is remembered for TearDown; a test that unregisters a record itself
    // clears extra so it is not unregistered twice.
    ASSERT_TRUE(RegisterNodePlugin(type, record));
    extra.emplace_back(type, record->id);
  }

  NodePlugin item, track, plugin;
  std::vector<std::pair<int32, int32>> extra;
};

inline Item* NewItem(const char* name)
{
  auto* node = static_cast<Item*>(AllocItem());
  // Gives the item the registry entry of its class, as an item read from a file has; the caller
  // owns the item until it is inserted into a list.
  node->SetRegistryEntry(RegistryFind(TYPE_ITEM, REGISTRYTYPE_OBJECT));
  node->SetName(String(name));
  return node;
}

// The list written as a list chunk (and the file's bytes).
inline std::vector<uchar> WriteList(GeListHead& list)
{
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile hf;
  EXPECT_TRUE(hf.Open(IDENT, name, HYPERFILE_WRITE));
  // Writes the whole list as one list chunk.
  EXPECT_TRUE(list.Write(&hf));
  EXPECT_TRUE(hf.Close());
  // The bytes are copied out before Free releases the buffer.
  std::vector<uchar> bytes(static_cast<uchar*>(buffer.data), static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();
  return bytes;
}

// ok and error come from the read; missing holds the id and name of each missing module the file
// reported.
struct ReadResult
{
  bool ok = false;
  int32 error = 0;
  std::vector<std::pair<int32, std::string>> missing;
};

// Reads a list chunk into the list inside a scene-load context, reconnecting links when reading worked.
inline ReadResult ReadList(const std::vector<uchar>& bytes, GeListHead& list, int32 version = FILE_VERSION)
{
  ReadResult result;
  Filename name;
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile hf;
  // If Open fails, ok stays false and error stays 0.
  if (!hf.Open(IDENT, name, HYPERFILE_READ)) return result;
  // The version is set before any chunk is read, so reading follows the rules of that version.
  hf.SetFileVersion(version);
  SceneLoadContext context;
  context.Attach(&hf);
  uchar type = 0;
  int32 id = 0, level = 0;
  // The file must begin with a chunk start; its id and level go to list.Read, and ok also requires
  // that no error was recorded.
  result.ok = hf.ReadValueType(&type) && type == HYPERFILE_CHUNK_START && hf.ReadChunkStart(&id, &level) &&
              list.Read(&hf, id, level) && hf.GetError() == HYPERFILE_ERROR_NONE;
  // Links are reconnected only after a successful read.
  if (result.ok) context.Finish();
  result.error = hf.GetError();
  // Missing modules are collected whether or not the read worked.
  for (const HyperFileMissingModule* m = hf.GetFirstMissingModule(); m != nullptr;
       m = GetNextMissingModule(m)) {
    result.missing.emplace_back(GetMissingModuleId(m), GetMissingModuleName(m).GetCStringCopy());
  }
  // The context is detached before the file is closed.
  SceneLoadContext::Detach(&hf);
  hf.Close();
  return result;
}

inline std::string NameOf(const BaseList2D* node) { return node->GetName().GetCStringCopy(); }

} // namespace element_test
