// Custom GUI types, custom data types and resource data types as plug-in types 27, 28 and 29: their
// entries, their type functions and the program's own registration wrappers.
#include "plugin/custom_types_plugin.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_registry.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"
#include "resource/resource_data_graph.h"

namespace {

// The program's own class object whose registration is running on this thread: its record's user data
// is then a host object, which the value layer calls directly instead of through the record.
thread_local const void* t_ownObject = nullptr;

class OwnRegistration
{
public:
  explicit OwnRegistration(const void* object) : saved_(t_ownObject) { t_ownObject = object; }
  ~OwnRegistration() { t_ownObject = saved_; }
  OwnRegistration(const OwnRegistration&) = delete;
  OwnRegistration& operator=(const OwnRegistration&) = delete;

private:
  const void* saved_;
};

bool IsOwnObject(intptr_t user) { return user != 0 && reinterpret_cast<const void*>(user) == t_ownObject; }

// Set while the node-graph bridge takes over a newly registered type: the bridge may look types up but
// must not register further ones in the middle of it.
bool g_settingUp = false;

class SetUpGuard
{
public:
  SetUpGuard() { g_settingUp = true; }
  ~SetUpGuard() { g_settingUp = false; }
  SetUpGuard(const SetUpGuard&) = delete;
  SetUpGuard& operator=(const SetUpGuard&) = delete;
};

constexpr int32 NOT_OFFERED_TO_GRAPH = DATATYPE_INFO_NOGRAPH | DATATYPE_INFO_NOGRAPH_ALT;

// The built-in value kinds under whose ids the program's own types register: their values stay
// built-in container values. Any other id below the custom range could not be stored at all.
bool IsBuiltInValueKind(int32 id)
{
  switch (id) {
    case DA_LONG:
    case DA_REAL:
    case DA_TIME:
    case DA_VECTOR:
    case DA_MATRIX:
    case DA_BYTEARRAY:
    case DA_STRING:
    case DA_FILENAME:
    case DA_CONTAINER:
    case DA_ALIASLINK:
    case DA_MARKER: return true;
    default: return false;
  }
}

// Copies a plug-in's record: at most the record's own size, what a shorter one lacks stays null. False
// when it does not reach the first word after required.
template <class Record>
bool CopyRecord(Record* copy, const void* record, int32 recordSize, size_t required)
{
  std::memset(static_cast<void*>(copy), 0, sizeof(Record));
  if (record == nullptr || recordSize < 0 || size_t(recordSize) < required) return false;
  std::memcpy(static_cast<void*>(copy), record, std::min(size_t(recordSize), sizeof(Record)));
  return true;
}

template <class Record>
void* UserOf(const Record& record)
{
  return reinterpret_cast<void*>(record.head.user);
}

// A library's custom data type as the value layer sees it: every operation calls the record, a missing
// one answers the interface library's default.
class RecordDataType final : public CustomDataType
{
public:
  RecordDataType(const CustomDataTypePluginRecord& record, int32 id) : r_(record), id_(id) {}
  int32 GetId() const override { return id_; }
  void* AllocData() override { return r_.AllocData(U()); }
  void FreeData(void* data) override { r_.FreeData(U(), data); }
  bool CopyData(const void* source, void* destination, AliasTable* table) override
  {
    return r_.CopyData(U(), source, destination, table);
  }
  int32 Compare(const void* a, const void* b) override { return r_.Compare(U(), a, b); }
  bool WriteData(const void* data, HyperFile* file) override { return r_.WriteData(U(), data, file); }
  bool ReadData(void* data, HyperFile* file, int32 level) override
  {
    return r_.ReadData(U(), data, file, level);
  }
  const char* GetResourceSymbol() const override
  {
    return r_.GetResourceSymbol ? r_.GetResourceSymbol(U()) : nullptr;
  }
  int32 GetValueTypeId() const override { return r_.GetValueTypeId ? r_.GetValueTypeId(U()) : id_; }
  const ResourceDataTypeKeyword* GetProperties() const override
  {
    return r_.GetProperties ? r_.GetProperties(U()) : nullptr;
  }
  void FillDefaults(BaseContainer* settings) override
  {
    if (r_.FillDefaults) r_.FillDefaults(U(), settings);
  }
  bool GetSubDescription(const void* value, Description* description, int32& flags,
                         const BaseContainer* settings) override
  {
    if (!r_.GetSubDescription) return CustomDataType::GetSubDescription(value, description, flags, settings);
    return r_.GetSubDescription(U(), value, description, &flags, settings);
  }
  bool GetSubParameter(const void* value, const ParameterId& rest, ContainerData& out, int32& flags) override
  {
    if (!r_.GetSubParameter) return CustomDataType::GetSubParameter(value, rest, out, flags);
    return r_.GetSubParameter(U(), value, &rest, &out, &flags);
  }
  bool SetSubParameter(void* value, const ParameterId& rest, const ContainerData& in, int32& flags) override
  {
    if (!r_.SetSubParameter) return CustomDataType::SetSubParameter(value, rest, in, flags);
    return r_.SetSubParameter(U(), value, &rest, &in, &flags);
  }
  bool CheckValue(const BaseContainer& description, ContainerData& value) override
  {
    return r_.CheckValue ? r_.CheckValue(U(), &description, &value) : true;
  }
  int32 ConvertFromRaw(int32 type, const void* raw, ContainerData& out) override
  {
    // A library's type without a conversion of its own gets the program's default.
    const int32 done = r_.ConvertFromRaw ? r_.ConvertFromRaw(U(), type, raw, &out) : DATATYPE_CONVERT_DEFAULT;
    return done == DATATYPE_CONVERT_DEFAULT ? CustomDataType::ConvertFromRaw(type, raw, out) : done;
  }
  int32 ArrayGet(const ContainerData& value, void* array, int32 index) override
  {
    return r_.ArrayGet ? r_.ArrayGet(U(), &value, array, index) : 0;
  }
  int32 ArraySet(const void* array, int32 index, ContainerData& out) override
  {
    return r_.ArraySet ? r_.ArraySet(U(), array, index, &out) : 0;
  }
  int32 GetGraphFlags() const override { return r_.GetGraphFlags ? r_.GetGraphFlags(U()) : 0; }
  bool GraphSet(void* value, const void* argument) override
  {
    return r_.GraphSet ? r_.GraphSet(U(), value, argument) : CustomDataType::GraphSet(value, argument);
  }
  bool GraphFill(void* value, const void* argument) override
  {
    return r_.GraphFill ? r_.GraphFill(U(), value, argument) : CustomDataType::GraphFill(value, argument);
  }
  int32 GraphOperationA(void* argument) override
  {
    return r_.GraphOperationA ? r_.GraphOperationA(U(), argument) : 0;
  }
  int32 GraphOperationB(void* argument) override
  {
    return r_.GraphOperationB ? r_.GraphOperationB(U(), argument) : 0;
  }
  int32 GraphObjectOperation(void* argument) override
  {
    return r_.GraphObjectOperation ? r_.GraphObjectOperation(U(), argument) : 0;
  }
  int32 GraphConvertTo(int32 type, const void* value, GraphValueArray* array, int32 index) override
  {
    return r_.GraphConvertTo ? r_.GraphConvertTo(U(), type, value, array, index) : 2;
  }
  int32 GraphConvertFrom(int32 type, const GraphValueArray* array, int32 index, void* value) override
  {
    return r_.GraphConvertFrom ? r_.GraphConvertFrom(U(), type, array, index, value) : 2;
  }
  int32 GraphMessage(int32 type, void* a, void* b, void* destination, void* argument) override
  {
    return r_.GraphMessage ? r_.GraphMessage(U(), type, a, b, destination, argument) : 2;
  }

private:
  void* U() const { return UserOf(r_); }
  const CustomDataTypePluginRecord& r_;
  int32 id_;
};

class RecordResourceType final : public ResourceDataType
{
public:
  RecordResourceType(const ResourceDataTypePluginRecord& record, int32 id) : r_(record), id_(id) {}
  int32 GetId() const override { return id_; }
  int32 GetBaseType() const override { return r_.GetBaseType ? r_.GetBaseType(U()) : 0; }
  const char* GetResourceSymbol() const override
  {
    return r_.GetResourceSymbol ? r_.GetResourceSymbol(U()) : nullptr;
  }
  const ResourceDataTypeKeyword* GetKeywords() const override
  {
    return r_.GetKeywords ? r_.GetKeywords(U()) : nullptr;
  }
  void FillDefaults(BaseContainer* settings) override
  {
    if (r_.FillDefaults) r_.FillDefaults(U(), settings);
  }
  int32 GetDescriptionFlags() const override
  {
    return r_.GetDescriptionFlags ? r_.GetDescriptionFlags(U()) : 0;
  }
  bool GetSubDescription(const void* value, Description* description, int32& flags,
                         const BaseContainer* settings) override
  {
    if (!r_.GetSubDescription)
      return ResourceDataType::GetSubDescription(value, description, flags, settings);
    return r_.GetSubDescription(U(), value, description, &flags, settings);
  }
  int32 GraphObjectOperation(void* argument) override
  {
    return r_.GraphObjectOperation ? r_.GraphObjectOperation(U(), argument)
                                   : ResourceDataType::GraphObjectOperation(argument);
  }

private:
  void* U() const { return UserOf(r_); }
  const ResourceDataTypePluginRecord& r_;
  int32 id_;
};

// The resource data type that every custom data type brings along: the same id, symbol, keywords and
// defaults, so that descriptions can name the type itself. It asks the registry for the custom type on
// every call instead of keeping a pointer to it.
class OwnResourceDataType final : public ResourceDataType
{
public:
  OwnResourceDataType(int32 id, int32 info) : id_(id), info_(info) {}
  int32 GetId() const override { return id_; }
  int32 GetBaseType() const override { return id_; }
  const char* GetResourceSymbol() const override
  {
    const CustomDataType* type = Type();
    return type ? type->GetResourceSymbol() : nullptr;
  }
  const ResourceDataTypeKeyword* GetKeywords() const override
  {
    const CustomDataType* type = Type();
    return type ? type->GetProperties() : nullptr;
  }
  void FillDefaults(BaseContainer* settings) override
  {
    if (CustomDataType* type = Type()) type->FillDefaults(settings);
  }
  int32 GetDescriptionFlags() const override
  {
    return info_ & (DATATYPE_INFO_SUBPARAMETERS | DATATYPE_INFO_REPLACEGADGET);
  }

private:
  CustomDataType* Type() const
  {
    const CustomDataTypeRecord* record = FindCustomDataTypePlugin(id_);
    return record ? record->type : nullptr;
  }

  int32 id_;
  int32 info_;
};

// The entries of one kind that succeeded in registering, oldest first. The list itself is never
// destroyed: values held by services that end after the world still reach their types through it.
// Entry derives from KeptEntry<Entry> and calls Leave first in its destructor.
template <class Entry>
class KeptEntry
{
public:
  static std::vector<Entry*>& Entries()
  {
    static auto* entries = new std::vector<Entry*>;
    return *entries;
  }

  // The registration succeeded: the entry owns the object and is freed with the others.
  bool Keep()
  {
    try {
      Entries().push_back(static_cast<Entry*>(this));
    } catch (const std::bad_alloc&) {
      return false;
    }
    owner_ = true;
    return true;
  }

protected:
  void Leave()
  {
    std::vector<Entry*>& entries = Entries();
    entries.erase(std::remove(entries.begin(), entries.end(), static_cast<Entry*>(this)), entries.end());
  }
  // Whether Keep made the entry the owner of the object.
  bool Owner() const { return owner_; }

private:
  bool owner_ = false;
};

// What the entries of both data type kinds share: the record copy, the record view that the registry
// holds, and the ownership of the class object from the moment the registration succeeded.
template <int32 PLUGIN_TYPE, int32 REGISTRY_TYPE, class Record, class View, class Interface, class Adapter,
          class Base>
class DataTypeEntry
    : public Base,
      public View,
      public KeptEntry<DataTypeEntry<PLUGIN_TYPE, REGISTRY_TYPE, Record, View, Interface, Adapter, Base>>
{
public:
  using PluginEntry::GetPluginId;
  using KeptEntry<DataTypeEntry>::Entries;
  DataTypeEntry(int32 id, const String& name, const Record& record)
      : Base(id, name), record_(record), viewName_(name), own_(IsOwnObject(record.head.user)),
        fromProgram_(own_)
  {
    this->id = id;
    this->version = record_.version;
    this->info = record_.head.info;
    this->name = &viewName_;
    if (own_) {
      using HostType = std::remove_pointer_t<decltype(View::type)>;
      this->type = static_cast<HostType*>(static_cast<Interface*>(UserOf(record_)));
    } else {
      adapter_ = new (std::nothrow) Adapter(record_, id);
      this->type = adapter_;
    }
  }
  ~DataTypeEntry() override
  {
    this->Leave();
    View* view = this;
    if (registered_) {
      ForgetGraphRegistrations(view);
      ForgetDataTypeRecord(view);
      RegistryEntry* entry = RegistryFind(GetPluginId(), REGISTRY_TYPE);
      if (entry != nullptr && entry->GetData() == view) RegistryRemove(GetPluginId(), REGISTRY_TYPE);
    }
    delete adapter_;
    // A refused registration never takes the object: its caller keeps it.
    if (this->Owner() && record_.head.free != nullptr) record_.head.free(UserOf(record_));
  }
  int32 GetPluginType() const override { return PLUGIN_TYPE; }
  void* GetRecord() const override { return const_cast<Record*>(&record_); }
  // Whether the program made the registration (its own types) rather than a library.
  bool IsProgramOwn() const { return fromProgram_; }
  // The bridge that a library's custom data type brings along goes with the library's types.
  void MarkLibrary() { fromProgram_ = false; }
  bool Usable() const { return this->type != nullptr; }

  // Enters the view under the id; false when the registry refuses.
  bool Enter()
  {
    SetPluginEntryFile(this, GetCurrentPluginFile(), GetPluginId(), record_.head.info);
    registered_ = RegistryAdd(GetPluginId(), REGISTRY_TYPE, static_cast<View*>(this));
    return registered_;
  }
  static DataTypeEntry* Find(int32 id)
  {
    for (DataTypeEntry* entry : Entries())
      if (entry->GetPluginId() == id) return entry;
    return nullptr;
  }

  // Deletes the entries, newest first; libraryOnly keeps the program's own.
  static void FreeAll(bool libraryOnly)
  {
    std::vector<DataTypeEntry*> entries = Entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (!libraryOnly || !(*it)->IsProgramOwn()) delete static_cast<PluginEntry*>(*it);
  }

private:
  Record record_;
  String viewName_;
  bool own_;
  bool fromProgram_;
  bool registered_ = false;
  Adapter* adapter_ = nullptr;
};

class CustomDataTypeEntry final
    : public DataTypeEntry<PLUGINTYPE_CUSTOMDATATYPE, REGISTRYTYPE_CUSTOMDATATYPE, CustomDataTypePluginRecord,
                           CustomDataTypeRecord, CustomDataTypeData, RecordDataType,
                           CustomDataTypePluginEntry>
{
public:
  using DataTypeEntry::DataTypeEntry;
  int32 GetDataTypeId() const override { return GetPluginId(); }
  int32 GetResourceDataTypeId() const override { return GetPluginId(); }
};
using ResourceDataTypeEntry =
  DataTypeEntry<PLUGINTYPE_RESOURCEDATATYPE, REGISTRYTYPE_RESOURCEDATATYPE, ResourceDataTypePluginRecord,
                ResourceDataTypeRecord, ResourceDataTypeData, RecordResourceType, PluginEntry>;

// The record of the entry whose view the value layer's lookup answers: a registration whose id the
// registry holds for another registration (or no longer holds) answers nothing.
template <class Entry, class View>
void* RecordOfView(int32 id, const View* found)
{
  auto* entry = found != nullptr ? Entry::Find(id) : nullptr;
  return entry != nullptr && static_cast<const View*>(entry) == found ? entry->GetRecord() : nullptr;
}

// The entry of a custom GUI type: it answers the GUI layer's questions through the record.
class CustomGuiPluginEntry final : public CustomGuiRegistration, public KeptEntry<CustomGuiPluginEntry>
{
public:
  CustomGuiPluginEntry(int32 id, const String& name, const CustomGuiPluginRecord& record)
      : CustomGuiRegistration(id, name), record_(record), own_(IsOwnObject(record.head.user))
  {}
  ~CustomGuiPluginEntry() override
  {
    Leave();
    if (Owner() && record_.head.free != nullptr) record_.head.free(UserOf(record_));
  }
  const char* GetResourceSymbol() const override { return record_.GetSymbol(UserOf(record_)); }
  const ResourceDataTypeKeyword* GetProperties() const override
  {
    return record_.GetProperties ? record_.GetProperties(UserOf(record_)) : nullptr;
  }
  int32 GetResourceDataTypes(const int32** types) const override
  {
    if (types == nullptr) return 0;
    *types = nullptr;
    const int32 count = record_.GetResourceDataTypes(UserOf(record_), types);
    return *types != nullptr && count > 0 ? count : 0;
  }
  CustomGuiType* GetType() const override
  {
    return own_ ? static_cast<CustomGuiType*>(UserOf(record_)) : nullptr;
  }
  void* GetRecord() const override { return const_cast<CustomGuiPluginRecord*>(&record_); }

private:
  CustomGuiPluginRecord record_;
  bool own_;
};

// Type 28: the entry in registry type 29 and the resource data type of the same id that describes it.
bool RegisterCustomDataTypeType(int32 id, const String& name, const void* record, int32 recordSize, void*)
{
  if (g_settingUp) return false;
  if (id == 0 || (id < DA_CUSTOMDATATYPE && !IsBuiltInValueKind(id)) ||
      RegistryFind(id, REGISTRYTYPE_CUSTOMDATATYPE) != nullptr)
    return false;
  CustomDataTypePluginRecord copy;
  // The value operations are called unchecked: a record without them is refused.
  if (!CopyRecord(&copy, record, recordSize, offsetof(CustomDataTypePluginRecord, GetResourceSymbol)) ||
      !copy.AllocData || !copy.FreeData || !copy.CopyData || !copy.Compare || !copy.WriteData ||
      !copy.ReadData || copy.head.user == 0)
    return false;
  auto* entry = new (std::nothrow) CustomDataTypeEntry(id, name, copy);
  if (entry == nullptr) return false;
  if (!entry->Usable() || !entry->Enter()) {
    delete entry;
    return false;
  }
  // A resource data type registered before under the id stays; the type then goes without its own.
  if (RegistryFind(id, REGISTRYTYPE_RESOURCEDATATYPE) == nullptr) {
    auto* own = new (std::nothrow) OwnResourceDataType(id, copy.head.info);
    // The description layer takes the custom type itself below, not its bridge.
    if (own == nullptr ||
        !RegisterResourceDataTypePlugin(name, copy.head.info | DATATYPE_INFO_NOGRAPH, own, copy.version)) {
      delete own;
      delete entry;
      return false;
    }
    ResourceDataTypeEntry* bridge = ResourceDataTypeEntry::Find(id);
    if (bridge != nullptr && !entry->IsProgramOwn()) bridge->MarkLibrary();
  }
  if (!entry->Keep()) {
    delete entry;
    return false;
  }
  if ((copy.head.info & NOT_OFFERED_TO_GRAPH) == 0) {
    const SetUpGuard guard;
    RegisterCustomValueType(id);
  }
  return true;
}

// Type 29: the entry in registry type 30; offered to the description layer unless the info keeps it
// away, and withdrawn when it describes no value type.
bool RegisterResourceDataTypeType(int32 id, const String& name, const void* record, int32 recordSize, void*)
{
  if (g_settingUp) return false;
  if (id == 0 || RegistryFind(id, REGISTRYTYPE_RESOURCEDATATYPE) != nullptr) return false;
  ResourceDataTypePluginRecord copy;
  if (!CopyRecord(&copy, record, recordSize, offsetof(ResourceDataTypePluginRecord, GetResourceSymbol)) ||
      copy.head.user == 0)
    return false;
  auto* entry = new (std::nothrow) ResourceDataTypeEntry(id, name, copy);
  if (entry == nullptr) return false;
  if (!entry->Usable() || !entry->Enter()) {
    delete entry;
    return false;
  }
  if ((copy.head.info & NOT_OFFERED_TO_GRAPH) == 0) {
    const SetUpGuard guard;
    const int32 baseId = entry->type->GetBaseType();
    if (baseId == 0) {
      delete entry;
      return false;
    }
    // The node graph knows the base by its value-type id.
    const CustomDataTypeRecord* base = FindCustomDataTypePlugin(baseId);
    RegisterResourceDataType(id, base && base->type ? base->type->GetValueTypeId() : baseId);
  }
  if (!entry->Keep()) {
    delete entry;
    return false;
  }
  return true;
}

// Type 27: the entry in the plug-in tree.
bool RegisterCustomGuiType(int32 id, const String& name, const void* record, int32 recordSize, void*)
{
  CustomGuiPluginRecord copy;
  if (!CopyRecord(&copy, record, recordSize, offsetof(CustomGuiPluginRecord, reserved21)) ||
      !copy.GetSymbol || !copy.GetResourceDataTypes || copy.head.user == 0)
    return false;
  auto* entry = new (std::nothrow) CustomGuiPluginEntry(id, name, copy);
  if (entry == nullptr) return false;
  if (!AddPluginEntry(entry, id, copy.head.info, name) || !entry->Keep()) {
    delete entry;
    return false;
  }
  return true;
}

const PluginTypeRegistrar g_customGui(PLUGINTYPE_CUSTOMGUI, RegisterCustomGuiType);
const PluginTypeRegistrar g_customDataType(PLUGINTYPE_CUSTOMDATATYPE, RegisterCustomDataTypeType);
const PluginTypeRegistrar g_resourceDataType(PLUGINTYPE_RESOURCEDATATYPE, RegisterResourceDataTypeType);

// The program's own registration: through RegisterPlugin as a library's, with the object marked as
// the program's. The program's modules register before any library, some (and tests) before the plug-in
// host's module has started: its registration state is then made here.
template <class Record>
bool RegisterOwn(int32 pluginType, int32 id, const String& name, const Record& record, const void* object)
{
  if (!PluginHostStarted() && !PluginHostModuleStart()) return false;
  const OwnRegistration scope(object);
  return RegisterPluginInternal(pluginType, id, &name, &record, int32(sizeof record));
}

} // namespace

bool RegisterCustomDataTypePlugin(const String& name, int32 info, CustomDataType* type, int32 version)
{
  CustomDataTypePluginRecord record;
  if (FillCustomDataTypeCallbacks(&record, info, type, version) == nullptr) return false;
  return RegisterOwn(PLUGINTYPE_CUSTOMDATATYPE, type->GetId(), name, record,
                     static_cast<CustomDataTypeData*>(type));
}

bool RegisterResourceDataTypePlugin(const String& name, int32 info, ResourceDataType* type, int32 version)
{
  ResourceDataTypePluginRecord record;
  if (FillResourceDataTypeCallbacks(&record, info, type, version) == nullptr) return false;
  return RegisterOwn(PLUGINTYPE_RESOURCEDATATYPE, type->GetId(), name, record,
                     static_cast<ResourceDataTypeData*>(type));
}

bool RegisterCustomGuiPlugin(const String& name, int32 info, CustomGuiType* type)
{
  CustomGuiPluginRecord record;
  if (FillCustomGuiCallbacks(&record, info, type) == nullptr) return false;
  return RegisterOwn(PLUGINTYPE_CUSTOMGUI, type->GetId(), name, record, type);
}

void FreeCustomGuiPlugins()
{
  std::vector<CustomGuiPluginEntry*>& entries = CustomGuiPluginEntry::Entries();
  // Newest first, so that an entry is never deleted through a parent that went before it.
  while (!entries.empty()) delete entries.back(); // each entry leaves the list
}

void FreeDataTypeTables()
{
  ClearDataTypeTables();
  // The libraries' types go while their libraries are loaded; the program's own stay until the end,
  // for the values that the services ending after the world still hold.
  ResourceDataTypeEntry::FreeAll(true);
  CustomDataTypeEntry::FreeAll(true);
}

void FreeCustomDataTypes()
{
  ClearDataTypeTables();
  ResourceDataTypeEntry::FreeAll(false);
  CustomDataTypeEntry::FreeAll(false);
}

PluginEntry* FindDataTypeEntry(int32 id, int32 pluginType)
{
  if (pluginType == PLUGINTYPE_CUSTOMDATATYPE) return CustomDataTypeEntry::Find(id);
  if (pluginType == PLUGINTYPE_RESOURCEDATATYPE) return ResourceDataTypeEntry::Find(id);
  return nullptr;
}

void* FindDataTypePluginRecord(int32 id, int32 pluginType)
{
  if (pluginType == PLUGINTYPE_CUSTOMDATATYPE)
    return RecordOfView<CustomDataTypeEntry>(id, FindCustomDataTypePlugin(id));
  if (pluginType == PLUGINTYPE_RESOURCEDATATYPE)
    return RecordOfView<ResourceDataTypeEntry>(id, FindResourceDataTypePlugin(id));
  return nullptr;
}
