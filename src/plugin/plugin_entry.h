// The host's tree of registered plug-ins: every plug-in library and every registration it makes (custom
// GUI types, data types, element classes...) is an entry with a plug-in type and id. Description and
// dialog readers walk it to find the parameter GUIs that their files name. The world owns the tree; until
// one exists the tree is empty, and a stand-in tree can be installed with SetFirstPluginEntry.
#pragma once

#include "foundation/ge_filename.h"
#include "foundation/ge_string.h"
#include "foundation/ge_types.h"
#include "hlv_custom_types.h"
#include "hlv_plugin.h"

class BaseContainer;

// The operations of a custom GUI type, as the registration hands them over.
using CustomGuiType = CustomGuiData;

class PluginEntry
{
public:
  PluginEntry(int32 pluginId, const String& name) : id_(pluginId), name_(name) {}
  // Deletes the children and leaves the tree; when it was the entry that the next registration goes
  // after, its predecessor takes that place.
  virtual ~PluginEntry();
  PluginEntry(const PluginEntry&) = delete;
  PluginEntry& operator=(const PluginEntry&) = delete;

  // The plug-in type; 0 for a folder entry.
  virtual int32 GetPluginType() const = 0;
  int32 GetPluginId() const { return id_; }
  const String& GetName() const { return name_; }
  void SetName(const String& name) { name_ = name; }
  // The file that registered the entry (a folder entry: its folder), its last part capitalised.
  const Filename& GetFile() const { return file_; }
  // The registration's info flags (word 0 of its record).
  virtual int32 GetInfo() const { return info_; }
  bool IsHidden() const { return (GetInfo() & PLUGINFLAG_HIDE) != 0; }
  // The registered record that the host keeps; null for entries without one.
  virtual void* GetRecord() const { return nullptr; }
  // Stores the entry's settings before the preferences are written.
  virtual void StorePrefs() {}
  // A message to the entry; false when it does not answer it.
  virtual bool Message(int32 id, void* data)
  {
    (void)id, (void)data;
    return false;
  }
  // The context of the script plug-in that registered the entry, or null; the entry does not own it
  // (the script layer frees it with its engine).
  void* GetScriptContext() const { return scriptContext_; }
  void SetScriptContext(void* context) { scriptContext_ = context; }

  PluginEntry* GetDown() const { return down_; }
  PluginEntry* GetNext() const { return next_; }
  PluginEntry* GetPred() const { return prev_; }
  PluginEntry* GetUp() const { return up_; }
  // Links an entry that is in no tree: as the last child of parent, after a sibling, as the first
  // child of parent (null: first in the tree), or before an entry of the tree.
  void InsertUnderLast(PluginEntry* parent);
  void AppendSibling(PluginEntry* entry);
  void InsertAfter(PluginEntry* pred);
  void InsertUnder(PluginEntry* parent);
  void InsertBefore(PluginEntry* next);
  // Takes the entry out of its tree; its children stay with it.
  void Remove();

private:
  friend void SetPluginEntryFile(PluginEntry* entry, const Filename& path, int32 id, int32 info);
  bool IsLinked() const;
  int32 id_;
  int32 info_ = 0;
  String name_;
  Filename file_;
  void* scriptContext_ = nullptr;
  PluginEntry* up_ = nullptr;
  PluginEntry* down_ = nullptr;
  PluginEntry* next_ = nullptr;
  PluginEntry* prev_ = nullptr;
};

// The entry of a folder that the plug-in scan entered: id -1, type 0, its file the folder's path.
class PluginFolderEntry : public PluginEntry
{
public:
  explicit PluginFolderEntry(const Filename& folder);
  int32 GetPluginType() const override { return PLUGINTYPE_ANY; }
};

// Sets the entry's file to path with the first character of its last part in upper case, its id and
// its info flags.
void SetPluginEntryFile(PluginEntry* entry, const Filename& path, int32 id, int32 info);

// A custom GUI type: a gadget kind that descriptions ask for with CUSTOMGUI and dialog layouts name by
// its resource symbol.
class CustomGuiRegistration : public PluginEntry
{
public:
  using PluginEntry::PluginEntry;
  int32 GetPluginType() const override { return PLUGINTYPE_CUSTOMGUI; }
  // The keyword used in dialog layouts and after CUSTOMGUI, or null.
  virtual const char* GetResourceSymbol() const = 0;
  // Its further layout keywords: {kind, property id, keyword} records ending with kind 0, or null.
  virtual const ResourceDataTypeKeyword* GetProperties() const { return nullptr; }
  // Stores the address of the array of resource data type ids that the GUI shows; answers its length.
  virtual int32 GetResourceDataTypes(const int32** types) const = 0;
  // Whether the GUI shows values of the resource data type.
  bool ShowsDataType(int32 type) const;
  // The info word of the registration (GetInfo): bit 0 (CUSTOMGUI_INFO_FOLDING) the GUI folds.
  // The program's own registered type object; null for a library's type (reached through its record
  // alone) and for entries that stand in for one.
  virtual CustomGuiType* GetType() const { return nullptr; }
};

// Bit 0 of a custom GUI type's info word: the GUI has a folded (1) and an unfolded (2) layout mode, which
// the parameter editor switches while it is shown.
constexpr int32 CUSTOMGUI_INFO_FOLDING = 1;

// Registers a custom GUI type (plug-in type 27) under the object's id with the name and info word through
// RegisterPlugin, which places its entry in the plug-in tree. The entry takes over the object; false,
// with the object not taken, for a null object or an id that a custom GUI type has already.
bool RegisterCustomGuiPlugin(const String& name, int32 info, CustomGuiType* type);
// Deletes every custom GUI type entry that is left (the shut-down, and tests).
void FreeCustomGuiPlugins();

// The plug-in tree. The world owns it: deleting the world frees it (FreePluginTree); tests that run
// without a world free it themselves.
// The first entry of the plug-in tree; null while there is none.
PluginEntry* GetFirstPluginEntry();
// Installs the first entry of the tree (not owned); null removes it.
void SetFirstPluginEntry(PluginEntry* first);
// The entry with that plug-in id (and type, unless PLUGINTYPE_ANY), depth first from the first entry.
PluginEntry* FindPluginEntry(int32 pluginId, int32 type);
// Deletes every entry of the tree.
void FreePluginTree();
