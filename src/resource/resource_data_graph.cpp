// Value types and data types of the node-graph interface made from registered data types, and the
// adapters through which the engine works on their values. Every adapter checks its holders and
// indices first: a missing holder or an element outside the array gives 0 (2 where a request or
// conversion answers) and calls nothing.
#include "resource/resource_data_graph.h"

#include <new>

#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "foundation/hyper_file.h"
#include "plugin/graph_view_host.h"
#include "resource/ge_load_string.h"

namespace {

// Results of requests and conversions.
constexpr int32 GRAPH_DONE = 0;
constexpr int32 GRAPH_FAILED = 1;
constexpr int32 GRAPH_NOT_HANDLED = 2;

// Request types with a meaning of their own.
constexpr int32 GRAPH_REQUEST_NEW = 1;
constexpr int32 GRAPH_REQUEST_COPY = 2;
// With this request type the whole destination array, not one element, is passed to the type's
// message.
constexpr int32 GRAPH_REQUEST_WHOLE_DESTINATION = 0x4000;
// Bit 0 of a type's flags: it keeps its values across a new-value request.
constexpr int32 GRAPH_FLAG_KEEP_VALUES = 1;

// The object of a value type record made by MakeValueTypeRecord is the custom data type's record,
// so this cast recovers it.
const CustomDataTypeRecord* RecordOf(const void* object)
{
  return static_cast<const CustomDataTypeRecord*>(object);
}

CustomDataType* TypeOf(const void* object)
{
  const CustomDataTypeRecord* record = RecordOf(object);
  return record != nullptr ? record->type : nullptr;
}

bool InRange(const GraphValueArray* array, int32 index)
{
  // An index is usable only with an array, its value pointers and 0 <= index < count.
  return array != nullptr && array->values != nullptr && index >= 0 && index < array->count;
}

void* ElementOf(const GraphValueArray* array, int32 index)
{
  return InRange(array, index) ? array->values[index] : nullptr;
}

bool CopyValue(CustomDataType* type, const void* from, void* to)
{
  return type != nullptr && from != nullptr && to != nullptr && type->CopyData(from, to, nullptr);
}

// Each element goes back through the data type before the pointer array and the array itself, and
// the holder is set to null so the caller keeps no pointer to freed memory.
void FreeArray(const void* object, GraphValueArray** holder)
{
  if (holder == nullptr || *holder == nullptr) return;
  GraphValueArray* array = *holder;
  CustomDataType* type = TypeOf(object);
  if (array->values != nullptr) {
    for (int32 i = 0; i < array->count; ++i)
      if (array->values[i] != nullptr && type != nullptr) type->FreeData(array->values[i]);
    delete[] array->values;
  }
  delete array;
  *holder = nullptr;
}

bool AllocateArray(const void* object, int32 count, GraphValueArray** holder)
{
  // A null holder fails at once; otherwise the holder is cleared first, so every later failure
  // leaves it null.
  if (holder == nullptr) return false;
  *holder = nullptr;
  CustomDataType* type = TypeOf(object);
  if (type == nullptr || count < 0) return false;
  auto* array = new (std::nothrow) GraphValueArray;
  if (array == nullptr) return false;
  // At least one slot, so a count of 0 still gets a pointer array; the slots start null, so
  // FreeArray after a failed AllocData frees only the values made so far.
  array->values = new (std::nothrow) void*[size_t(count > 0 ? count : 1)]();
  if (array->values == nullptr) {
    delete array;
    return false;
  }
  array->count = count;
  for (int32 i = 0; i < count; ++i) {
    array->values[i] = type->AllocData();
    if (array->values[i] == nullptr) {
      FreeArray(object, &array);
      return false;
    }
  }
  *holder = array;
  return true;
}

// Only a conversion with this type on one side is handled. With both, element index of a is copied
// into b; with only a, the type converts its value into b; with only b, it converts from a into
// its value; with neither the answer is 2.
int32 Convert(const void* object, int32 typeA, GraphValueArray* a, int32 typeB, GraphValueArray* b,
              int32 index)
{
  const CustomDataTypeRecord* record = RecordOf(object);
  if (record == nullptr || record->type == nullptr) return GRAPH_NOT_HANDLED;
  const bool ownA = typeA == record->id;
  const bool ownB = typeB == record->id;
  // A failed copy here answers 2, not 1.
  if (ownA && ownB)
    return CopyValue(record->type, ElementOf(a, index), ElementOf(b, index)) ? GRAPH_DONE : GRAPH_NOT_HANDLED;
  if (ownA) {
    if (!InRange(a, index)) return GRAPH_NOT_HANDLED;
    return record->type->GraphConvertTo(typeB, a->values[index], b, index);
  }
  if (ownB) {
    if (!InRange(b, index)) return GRAPH_NOT_HANDLED;
    return record->type->GraphConvertFrom(typeA, a, index, b->values[index]);
  }
  return GRAPH_NOT_HANDLED;
}

int32 Request(const void* object, int32 type, GraphValueArray* a, GraphValueArray* b,
              GraphValueArray* destination, int32 index, void* argument)
{
  CustomDataType* dataType = TypeOf(object);
  if (dataType == nullptr) return GRAPH_NOT_HANDLED;
  // A copy writes element index of a into element index of destination and answers 1 on failure,
  // unlike a conversion.
  if (type == GRAPH_REQUEST_COPY) {
    if (!InRange(a, index) || !InRange(destination, index)) return GRAPH_NOT_HANDLED;
    return CopyValue(dataType, a->values[index], destination->values[index]) ? GRAPH_DONE : GRAPH_FAILED;
  }
  // Types whose flags have bit 0 set keep their values, so their new-value request goes to
  // GraphMessage like any other request.
  if (type == GRAPH_REQUEST_NEW && (dataType->GetGraphFlags() & GRAPH_FLAG_KEEP_VALUES) == 0) {
    if (!InRange(destination, index)) return GRAPH_NOT_HANDLED;
    // The new value is made first, so that a failure leaves the old one in place.
    void* fresh = dataType->AllocData();
    if (fresh == nullptr) return GRAPH_FAILED;
    if (destination->values[index] != nullptr) dataType->FreeData(destination->values[index]);
    destination->values[index] = fresh;
    return GRAPH_DONE;
  }
  // Any other request goes to the type's message with elements index of a and b, null where
  // absent, and either that element of destination or, for 0x4000, the whole destination array.
  void* target =
    type == GRAPH_REQUEST_WHOLE_DESTINATION ? static_cast<void*>(destination) : ElementOf(destination, index);
  return dataType->GraphMessage(type, ElementOf(a, index), ElementOf(b, index), target, argument);
}

bool CopyOut(const void* object, GraphValueArray* a, GraphValueArray* b, int32 index)
{
  // CopyOut copies a[index] into b[0]; CopyIn below does the reverse, a[0] into b[index].
  return CopyValue(TypeOf(object), ElementOf(a, index), ElementOf(b, 0));
}

bool CopyIn(const void* object, GraphValueArray* a, GraphValueArray* b, int32 index)
{
  return CopyValue(TypeOf(object), ElementOf(a, 0), ElementOf(b, index));
}

int32 ForwardA(const void* object, void* argument)
{
  CustomDataType* type = TypeOf(object);
  // Without a type the forwarded operations answer 0.
  return type != nullptr ? type->GraphOperationA(argument) : 0;
}

int32 ForwardB(const void* object, void* argument)
{
  CustomDataType* type = TypeOf(object);
  return type != nullptr ? type->GraphOperationB(argument) : 0;
}

int32 ForwardObject(const void* object, void* argument)
{
  CustomDataType* type = TypeOf(object);
  return type != nullptr ? type->GraphObjectOperation(argument) : 0;
}

bool Fill(const void* object, GraphValueArray* array, void* argument)
{
  CustomDataType* type = TypeOf(object);
  if (type == nullptr || !InRange(array, 0)) return false;
  // Only element 0 is filled; the others get copies of it, so an array of 3 ends with three equal
  // values.
  type->GraphFill(array->values[0], argument);
  for (int32 i = 1; i < array->count; ++i) CopyValue(type, array->values[0], array->values[i]);
  return true;
}

bool Set(const void* object, GraphValueArray* array, void* argument)
{
  CustomDataType* type = TypeOf(object);
  if (type == nullptr || !InRange(array, 0)) return false;
  // Unlike Fill, only element 0 is set and the others are left as they are.
  type->GraphSet(array->values[0], argument);
  return true;
}

void* Element(GraphValueArray* array, int32 index) { return ElementOf(array, index); }

// Every value type made here shares these adapters; what tells them apart is the object, the
// custom data type's record.
ValueTypeRecord MakeValueTypeRecord(const CustomDataTypeRecord* record, int32 flags)
{
  ValueTypeRecord out{};
  out.id = record->id;
  out.flags = flags;
  out.object = record;
  out.allocateArray = AllocateArray;
  out.freeArray = FreeArray;
  out.convert = Convert;
  out.request = Request;
  out.copyOut = CopyOut;
  out.copyIn = CopyIn;
  out.forwardA = ForwardA;
  out.forwardB = ForwardB;
  out.forwardObject = ForwardObject;
  out.fill = Fill;
  out.set = Set;
  out.engine = GraphViewGetEngine;
  out.element = Element;
  return out;
}

bool RegisterValueTypeRecord(const ValueTypeRecord& record)
{
  ApiGraphViewHost* host = GetGraphViewHost();
  if (host == nullptr || host->RegisterValueType == nullptr) return false;
  // The host receives the record's size with it and answers non-zero for success.
  return host->RegisterValueType(&record, int32(sizeof record)) != 0;
}

// The object operation of a data type goes to the resource data type's own.
int32 ForwardResourceObject(const void* object, void* argument)
{
  const auto* record = static_cast<const ResourceDataTypeRecord*>(object);
  return record != nullptr && record->type != nullptr ? record->type->GraphObjectOperation(argument) : 0;
}

bool RegisterDataTypeRecord(int32 id, int32 baseValueType, const void* object,
                            int32 (*forward)(const void*, void*), const char* name)
{
  ApiGraphViewHost* host = GetGraphViewHost();
  if (host == nullptr || host->RegisterDataType == nullptr) return false;
  DataTypeRecord record{};
  record.id = id;
  record.baseValueType = baseValueType;
  record.gui = GRAPH_DATATYPE_GUI;
  record.object = object;
  record.forwardObject = forward;
  record.engine = GraphViewGetEngine;
  // The name may be null, as RegisterResourceDataType passes it.
  return host->RegisterDataType(&record, int32(sizeof record), name) != 0;
}

// The values of the placeholder type carry whatever value they are given.
class UndefinedValueType : public CustomDataType
{
public:
  int32 GetId() const override { return GRAPH_VALUETYPE_UNDEFINED; }
  // Each value is a ContainerData, so any stored value can be copied, compared, written and read
  // through it.
  void* AllocData() override { return new (std::nothrow) ContainerData; }
  void FreeData(void* data) override { delete static_cast<ContainerData*>(data); }
  bool CopyData(const void* source, void* destination, AliasTable* table) override
  {
    if (source == nullptr || destination == nullptr) return false;
    static_cast<const ContainerData*>(source)->CopyTo(static_cast<ContainerData*>(destination), table);
    return true;
  }
  int32 Compare(const void* a, const void* b) override
  {
    if (a == nullptr || b == nullptr) return 0;
    return static_cast<const ContainerData*>(a)->IsEqual(*static_cast<const ContainerData*>(b)) ? 0 : 1;
  }
  bool WriteData(const void* data, HyperFile* file) override
  {
    return data != nullptr && static_cast<const ContainerData*>(data)->Write(file);
  }
  bool ReadData(void* data, HyperFile* file, int32) override
  {
    return data != nullptr && static_cast<ContainerData*>(data)->Read(file);
  }
};

// What RegisterUndefinedDataType made: the record that serves as the value type's object, with its
// name and type.
CustomDataTypeRecord* g_undefined = nullptr;

// Frees the name and the type before the record itself; does nothing when no record exists.
void FreeUndefinedRecord()
{
  if (g_undefined == nullptr) return;
  delete g_undefined->name;
  g_undefined->name = nullptr;
  delete g_undefined->type;
  g_undefined->type = nullptr;
  delete g_undefined;
  g_undefined = nullptr;
}

} // namespace

bool RegisterCustomValueType(int32 id)
{
  // An id already registered as a value type is refused, as is one without a registered custom
  // data type.
  if (FindGraphValueType(id) != nullptr) return false;
  const CustomDataTypeRecord* record = FindCustomDataTypePlugin(id);
  if (record == nullptr || record->type == nullptr) return false;
  // The type's own graph flags are combined with the required ones.
  return RegisterValueTypeRecord(
    MakeValueTypeRecord(record, record->type->GetGraphFlags() | GRAPH_VALUETYPE_REQUIRED_FLAGS));
}

bool RegisterResourceDataType(int32 id, int32 baseValueType)
{
  // The same refusals hold for data types; here the object is the resource data type record, which
  // ForwardResourceObject reads.
  if (FindGraphDataType(id) != nullptr) return false;
  const ResourceDataTypeRecord* record = FindResourceDataTypePlugin(id);
  if (record == nullptr) return false;
  return RegisterDataTypeRecord(id, baseValueType, record, ForwardResourceObject, nullptr);
}

// Removes every graph value type and data type whose object is registration.
void ForgetGraphRegistrations(const void* registration)
{
  if (registration == nullptr) return;
  for (int32 registryType : {REGISTRYTYPE_GRAPH_VALUETYPE, REGISTRYTYPE_GRAPH_DATATYPE}) {
    RegistryEntry* cursor = nullptr;
    for (RegistryEntry* entry = RegistryGetFirst(registryType, &cursor); entry != nullptr;) {
      // Entries are numbered; the record holds the type's id.
      const bool value = registryType == REGISTRYTYPE_GRAPH_VALUETYPE;
      const int32 id = value ? static_cast<const ValueTypeRecord*>(entry->GetData())->id
                             : static_cast<const DataTypeRecord*>(entry->GetData())->id;
      const void* object = value ? static_cast<const ValueTypeRecord*>(entry->GetData())->object
                                 : static_cast<const DataTypeRecord*>(entry->GetData())->object;
      // The cursor moves on before the entry may be removed, so the walk never steps from a
      // removed entry.
      entry = RegistryGetNext(&cursor);
      if (object != registration) continue;
      if (value)
        RemoveGraphValueType(id);
      else
        RemoveGraphDataType(id);
    }
  }
}

bool RegisterUndefinedDataType()
{
  // A second call is refused while g_undefined exists, as is a call when the id is taken already.
  if (g_undefined != nullptr || FindGraphValueType(GRAPH_VALUETYPE_UNDEFINED) != nullptr) return false;
  g_undefined = new (std::nothrow) CustomDataTypeRecord;
  if (g_undefined == nullptr) return false;
  g_undefined->id = GRAPH_VALUETYPE_UNDEFINED;
  g_undefined->name = new (std::nothrow) String(GeLoadString(IDS_GRAPH_UNDEFINED_VALUETYPE));
  g_undefined->type = new (std::nothrow) UndefinedValueType;
  // The placeholder alone goes without the required flags.
  if (g_undefined->name == nullptr || g_undefined->type == nullptr ||
      !RegisterValueTypeRecord(MakeValueTypeRecord(g_undefined, 0))) {
    // A partial record, with name or type missing or refused by the host, is freed again, so
    // g_undefined is null after any failure.
    FreeUndefinedRecord();
    return false;
  }
  return true;
}

bool RegisterUndefinedGraphType()
{
  if (FindGraphDataType(GRAPH_DATATYPE_UNDEFINED) != nullptr) return false;
  // The C string from GetCStringCopy lasts until the end of the full expression, so it stays valid
  // for the whole register call.
  String name = GeLoadString(IDS_GRAPH_UNDEFINED_DATATYPE);
  // The data type's object is the value type's record once that exists; the forward finds none before.
  return RegisterDataTypeRecord(GRAPH_DATATYPE_UNDEFINED, GRAPH_VALUETYPE_UNDEFINED, nullptr,
                                ForwardResourceObject, name.GetCStringCopy().c_str());
}

void FreeUndefinedTypes()
{
  // The data type goes first, then the value type only when its object is g_undefined, and the
  // record is freed last, once the interface no longer refers to it.
  RemoveGraphDataType(GRAPH_DATATYPE_UNDEFINED);
  // Only the placeholder made here: the interface may hold another record under the id.
  const ValueTypeRecord* placeholder = FindGraphValueType(GRAPH_VALUETYPE_UNDEFINED);
  if (g_undefined != nullptr && placeholder != nullptr && placeholder->object == g_undefined)
    RemoveGraphValueType(GRAPH_VALUETYPE_UNDEFINED);
  FreeUndefinedRecord();
}
