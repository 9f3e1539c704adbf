// Data types in the node-graph interface: what is registered for a custom and a resource data type,
// the checks of the interface, and the adapters that forward requests and conversions to the type.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "plugin/graph_view_host.h"
#include "resource/resource_data_graph.h"

namespace {

// The test's custom type, a resource type built on it, and a third id that nothing registers. The
// third id stands for the other side of a conversion the type cannot do itself.
constexpr int32 COUNTER = 1500100;
constexpr int32 COUNTER_RESOURCE = 1500101;
constexpr int32 OTHER_TYPE = 1500200;

struct Counter
{
  int32 value = 0;
};

// The test type: values are counters; a negative counter refuses to be copied. It records the last
// message and conversion it was asked for.
class CounterType : public CustomDataType
{
public:
  int32 GetId() const override { return COUNTER; }
  // failAlloc lets a test make every allocation fail, to observe how arrays and requests react.
  void* AllocData() override { return failAlloc ? nullptr : new Counter; }
  void FreeData(void* data) override { delete static_cast<Counter*>(data); }
  // Refusing negative counters lets the copy request show its refused result (1) in TypedRequests.
  bool CopyData(const void* s, void* d, AliasTable*) override
  {
    if (static_cast<const Counter*>(s)->value < 0) return false;
    *static_cast<Counter*>(d) = *static_cast<const Counter*>(s);
    return true;
  }
  int32 Compare(const void* a, const void* b) override
  {
    // Answers 0 only for equal counters and 1 otherwise, so it carries no ordering.
    return static_cast<const Counter*>(a)->value != static_cast<const Counter*>(b)->value;
  }
  bool WriteData(const void*, HyperFile*) override { return true; }
  bool ReadData(void*, HyperFile*, int32) override { return true; }

  // Bit 0 of flags routes new-value requests (code 1) to GraphMessage, as the end of TypedRequests
  // shows.
  int32 GetGraphFlags() const override { return flags; }
  // Each forward adds its own offset, so the result names the method that ran. An argument of 5
  // gives 105, 205 and 305.
  int32 GraphOperationA(void* argument) override { return 100 + *static_cast<int32*>(argument); }
  int32 GraphOperationB(void* argument) override { return 200 + *static_cast<int32*>(argument); }
  int32 GraphObjectOperation(void* argument) override { return 300 + *static_cast<int32*>(argument); }
  // Records every argument so a test can check what the record passed on, and answers 7, which the
  // record returns unchanged.
  int32 GraphMessage(int32 type, void* a, void* b, void* destination, void* argument) override
  {
    last = {type, a, b, destination, argument};
    return 7;
  }
  int32 GraphConvertTo(int32 type, const void* value, GraphValueArray* array, int32 index) override
  {
    // Records the source value and the whole target array. Answering 0 is what the convert rows
    // expect on success.
    convertedTo = {type, const_cast<void*>(value), array, nullptr, nullptr};
    (void)index;
    return 0;
  }
  int32 GraphConvertFrom(int32 type, const GraphValueArray* array, int32 index, void* value) override
  {
    convertedFrom = {type, const_cast<GraphValueArray*>(array), value, nullptr, nullptr};
    (void)index;
    return 0;
  }

  // One layout serves all three records. In conversions, a holds the source and b the target,
  // whether that is an element or an array.
  struct Call
  {
    int32 type = -1;
    void* a = nullptr;
    void* b = nullptr;
    void* destination = nullptr;
    void* argument = nullptr;
  };
  int32 flags = 0;
  bool failAlloc = false;
  Call last, convertedTo, convertedFrom;
};

// A resource type whose GetBaseType is COUNTER. Its graph data type record takes that as its base
// value type.
class CounterResource : public ResourceDataType
{
public:
  int32 GetId() const override { return COUNTER_RESOURCE; }
  int32 GetBaseType() const override { return COUNTER; }
};

class GraphTypeTest : public testing::Test
{
protected:
  // Registering the custom type also creates its graph value type. Three arrays of 3 are allocated
  // through that record and filled with 10..12, 20..22 and 30..32, so every copy shows its source.
  void SetUp() override
  {
    type_ = new CounterType;
    ASSERT_TRUE(RegisterCustomDataTypePlugin(String("counter"), 0, type_, 0));
    record_ = FindGraphValueType(COUNTER);
    ASSERT_NE(record_, nullptr);
    ASSERT_TRUE(record_->allocateArray(record_->object, 3, &a_));
    ASSERT_TRUE(record_->allocateArray(record_->object, 3, &b_));
    ASSERT_TRUE(record_->allocateArray(record_->object, 3, &destination_));
    for (int32 i = 0; i < 3; ++i) {
      Value(a_, i) = 10 + i;
      Value(b_, i) = 20 + i;
      Value(destination_, i) = 30 + i;
    }
  }
  // The arrays go first, because freeing them needs the record and its type. After the
  // registrations are freed, the tables are installed again for the next test.
  void TearDown() override
  {
    FreeArrays();
    FreeCustomDataTypes();
    FreeGraphViewRegistrations();
    InstallGraphViewTables();
  }

  void FreeArrays()
  {
    // Clearing record_ makes a second call do nothing. TheRecordsGoWithTheirTypes frees the arrays
    // itself before TearDown runs.
    if (record_ == nullptr) return;
    for (GraphValueArray** array : {&a_, &b_, &destination_}) record_->freeArray(record_->object, array);
    record_ = nullptr;
  }

  int32& Value(GraphValueArray* array, int32 i)
  {
    // element answers null for an index outside 0..2, so only valid indexes may be passed here.
    return static_cast<Counter*>(record_->element(array, i))->value;
  }

  CounterType* type_ = nullptr;
  const ValueTypeRecord* record_ = nullptr;
  GraphValueArray* a_ = nullptr;
  GraphValueArray* b_ = nullptr;
  GraphValueArray* destination_ = nullptr;
};

TEST_F(GraphTypeTest, TheValueTypeRecordForwardsToTheType)
{
  EXPECT_EQ(record_->id, COUNTER);
  // Both of the low two flag bits must be set, the same pair the host requires in
  // RegistrationsAreChecked.
  EXPECT_EQ(record_->flags & 3, 3);
  EXPECT_EQ(record_->object, FindCustomDataTypePlugin(COUNTER));
  EXPECT_EQ(record_->engine(), 0) << "no node-graph engine is installed";
  int32 argument = 5;
  EXPECT_EQ(record_->forwardA(record_->object, &argument), 105);
  EXPECT_EQ(record_->forwardB(record_->object, &argument), 205);
  EXPECT_EQ(record_->forwardObject(record_->object, &argument), 305);
  // The library's raw conversion makes a value of the custom type from a raw one.
  Counter raw{9};
  ContainerData value;
  // For its own id, the raw conversion answers 0 and fills value with a counter of 9. For any
  // other id it answers 2.
  ASSERT_EQ(type_->ConvertFromRaw(COUNTER, &raw, value), 0);
  ASSERT_EQ(value.GetType(), COUNTER);
  EXPECT_EQ(static_cast<Counter*>(value.GetCustomDataPtr(COUNTER))->value, 9);
  EXPECT_EQ(type_->ConvertFromRaw(OTHER_TYPE, &raw, value), 2);
  // A second registration of the id is refused before anything is built.
  EXPECT_FALSE(RegisterCustomValueType(COUNTER));
  EXPECT_EQ(FindGraphValueType(COUNTER), record_);
}

TEST_F(GraphTypeTest, ArraysHoldCountValues)
{
  // A 3-element array has indexes 0..2. Index 3, index -1 and a null array each give null.
  EXPECT_EQ(record_->element(a_, 3), nullptr);
  EXPECT_EQ(record_->element(a_, -1), nullptr);
  EXPECT_EQ(record_->element(nullptr, 0), nullptr);
  GraphValueArray* empty = nullptr;
  // A zero-length array can be allocated. freeArray clears the caller's pointer.
  ASSERT_TRUE(record_->allocateArray(record_->object, 0, &empty));
  EXPECT_EQ(record_->element(empty, 0), nullptr);
  record_->freeArray(record_->object, &empty);
  EXPECT_EQ(empty, nullptr);

  type_->failAlloc = true;
  GraphValueArray* failed = a_;
  // On failure the out pointer is set to null even though it held a_.
  EXPECT_FALSE(record_->allocateArray(record_->object, 2, &failed));
  EXPECT_EQ(failed, nullptr);
  type_->failAlloc = false;

  // copyOut(a, b, 2) copies a[2] into b[0] (12). copyIn(a, b, 1) copies a[0] into b[1] (10). Index
  // 3 or a null array fails.
  EXPECT_TRUE(record_->copyOut(record_->object, a_, b_, 2));
  EXPECT_EQ(Value(b_, 0), 12);
  EXPECT_TRUE(record_->copyIn(record_->object, a_, b_, 1));
  EXPECT_EQ(Value(b_, 1), 10);
  EXPECT_FALSE(record_->copyIn(record_->object, a_, b_, 3));
  EXPECT_FALSE(record_->copyOut(record_->object, nullptr, b_, 0));

  Counter seven{7};
  // fill sets every element to 7. set changes only element 0, so b[2] keeps 22.
  EXPECT_TRUE(record_->fill(record_->object, a_, &seven));
  EXPECT_EQ(Value(a_, 0), 7);
  EXPECT_EQ(Value(a_, 2), 7);
  Counter eight{8};
  EXPECT_TRUE(record_->set(record_->object, b_, &eight));
  EXPECT_EQ(Value(b_, 0), 8);
  EXPECT_EQ(Value(b_, 2), 22);
  EXPECT_FALSE(record_->fill(record_->object, nullptr, &seven));
}

TEST_F(GraphTypeTest, TypedRequests)
{
  // Copies.
  EXPECT_EQ(record_->request(record_->object, 2, a_, nullptr, destination_, 1, nullptr), 0);
  // Code 2 copies a[1] into destination[1], so 31 becomes 11. A refused copy answers 1, and a
  // missing array or index 3 answers 2.
  EXPECT_EQ(Value(destination_, 1), 11);
  Value(a_, 2) = -1;
  EXPECT_EQ(record_->request(record_->object, 2, a_, nullptr, destination_, 2, nullptr), 1) << "refused copy";
  EXPECT_EQ(record_->request(record_->object, 2, nullptr, nullptr, destination_, 0, nullptr), 2);
  EXPECT_EQ(record_->request(record_->object, 2, a_, nullptr, destination_, 3, nullptr), 2);

  // A new value replaces the destination's element.
  void* old = record_->element(destination_, 0);
  // Code 1 replaces the element with a fresh value from AllocData, so it reads 0. Without a
  // destination the answer is 2, and a failed allocation answers 1.
  EXPECT_EQ(record_->request(record_->object, 1, nullptr, nullptr, destination_, 0, nullptr), 0);
  EXPECT_EQ(Value(destination_, 0), 0);
  EXPECT_EQ(record_->request(record_->object, 1, nullptr, nullptr, nullptr, 0, nullptr), 2);
  type_->failAlloc = true;
  Value(destination_, 0) = 44;
  EXPECT_EQ(record_->request(record_->object, 1, nullptr, nullptr, destination_, 0, nullptr), 1);
  EXPECT_EQ(Value(destination_, 0), 44) << "a failed request keeps the old value";
  type_->failAlloc = false;
  (void)old;

  // Everything else is the type's message: elements, or the whole destination for 0x4000.
  int32 argument = 0;
  // Any other code goes to GraphMessage with pointers to the elements at the index. The null b
  // stays null, and the type's answer of 7 is returned.
  EXPECT_EQ(record_->request(record_->object, 77, a_, nullptr, destination_, 1, &argument), 7);
  EXPECT_EQ(type_->last.type, 77);
  EXPECT_EQ(type_->last.a, record_->element(a_, 1));
  EXPECT_EQ(type_->last.b, nullptr);
  EXPECT_EQ(type_->last.destination, record_->element(destination_, 1));
  EXPECT_EQ(type_->last.argument, &argument);
  // For 0x4000 the destination is passed as the whole array, not its element, while a and b are
  // still elements.
  EXPECT_EQ(record_->request(record_->object, 0x4000, a_, b_, destination_, 2, nullptr), 7);
  EXPECT_EQ(type_->last.b, record_->element(b_, 2));
  EXPECT_EQ(type_->last.destination, destination_);

  // With bit 0 of its flags a type takes new-value requests itself.
  type_->flags = 1;
  // With the flag set, code 1 reaches GraphMessage and answers 7, instead of allocating and
  // answering 0.
  EXPECT_EQ(record_->request(record_->object, 1, nullptr, nullptr, destination_, 1, nullptr), 7);
  EXPECT_EQ(type_->last.type, 1);
}

TEST_F(GraphTypeTest, Conversions)
{
  struct Row
  {
    int32 typeA;
    bool withA;
    int32 typeB;
    bool withB;
    int32 expected;
  };
  // Equal types copy a[1] into b[1]. From COUNTER to another type, GraphConvertTo gets the source
  // element and the whole target array. The reverse uses GraphConvertFrom. A missing array, or no
  // COUNTER on either side, answers 2.
  const Row rows[] = {
    {COUNTER, true, COUNTER, true, 0},       {COUNTER, false, COUNTER, true, 2},
    {COUNTER, true, OTHER_TYPE, true, 0},    {COUNTER, false, OTHER_TYPE, true, 2},
    {OTHER_TYPE, true, COUNTER, true, 0},    {OTHER_TYPE, true, COUNTER, false, 2},
    {OTHER_TYPE, true, OTHER_TYPE, true, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.typeA << (row.withA ? "" : "-") << " " << row.typeB
                                    << (row.withB ? "" : "-"));
    EXPECT_EQ(record_->convert(record_->object, row.typeA, row.withA ? a_ : nullptr, row.typeB,
                               row.withB ? b_ : nullptr, 1),
              row.expected);
  }
  // Only the first row copies. The later rows reach the recording conversions, which leave b[1] at
  // 11.
  EXPECT_EQ(Value(b_, 1), 11) << "same types copy";
  EXPECT_EQ(type_->convertedTo.type, OTHER_TYPE);
  EXPECT_EQ(type_->convertedTo.a, record_->element(a_, 1));
  EXPECT_EQ(type_->convertedTo.b, b_);
  EXPECT_EQ(type_->convertedFrom.type, OTHER_TYPE);
  EXPECT_EQ(type_->convertedFrom.a, a_);
  EXPECT_EQ(type_->convertedFrom.b, record_->element(b_, 1));
}

TEST_F(GraphTypeTest, ResourceDataTypesBecomeDataTypesOnTheirBaseValueType)
{
  // Registering the resource type creates a graph data type whose base value type comes from
  // GetBaseType.
  ASSERT_TRUE(RegisterResourceDataTypePlugin(String("counter kind"), 0, new CounterResource, 0));
  const DataTypeRecord* record = FindGraphDataType(COUNTER_RESOURCE);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->baseValueType, COUNTER);
  EXPECT_EQ(record->gui, 1001110);
  EXPECT_EQ(record->object, FindResourceDataTypePlugin(COUNTER_RESOURCE));
  EXPECT_EQ(record->name[0], '\0');
  int32 argument = 1;
  // forwardObject reaches the base CounterType's GraphObjectOperation, so 1 gives 301.
  EXPECT_EQ(record->forwardObject(record->object, &argument), 301) << "the base type's object operation";
  EXPECT_FALSE(RegisterResourceDataType(COUNTER_RESOURCE, COUNTER));
}

TEST_F(GraphTypeTest, TheRecordsGoWithTheirTypes)
{
  // The arrays were made by the type: they go before it.
  FreeArrays();
  // The value type record is removed together with its custom type.
  FreeCustomDataTypes();
  EXPECT_EQ(FindGraphValueType(COUNTER), nullptr);
}

// A value type with every callback the host requires (none of them is called at registration).
ValueTypeRecord ValidValueType(int32 id)
{
  // Value-initialised, so engine stays null, which the host accepts. Every other callback answers
  // failure.
  ValueTypeRecord record{};
  record.id = id;
  record.flags = GRAPH_VALUETYPE_REQUIRED_FLAGS;
  record.allocateArray = [](const void*, int32, GraphValueArray**) { return false; };
  record.freeArray = [](const void*, GraphValueArray**) {};
  record.convert = [](const void*, int32, GraphValueArray*, int32, GraphValueArray*, int32) { return 2; };
  record.request = [](const void*, int32, GraphValueArray*, GraphValueArray*, GraphValueArray*, int32,
                      void*) { return 2; };
  record.copyOut =
    record.copyIn = [](const void*, GraphValueArray*, GraphValueArray*, int32) { return false; };
  record.forwardA = record.forwardB = record.forwardObject = [](const void*, void*) { return 0; };
  record.fill = record.set = [](const void*, GraphValueArray*, void*) { return false; };
  record.element = [](GraphValueArray*, int32) -> void* { return nullptr; };
  return record;
}

TEST(GraphViewHost, RegistrationsAreChecked)
{
  auto valid = [] { return ValidValueType(1500300); };
  ApiGraphViewHost* host = GetGraphViewHost();
  ASSERT_NE(host, nullptr);
  const int32 full = int32(sizeof(ValueTypeRecord));

  ValueTypeRecord record = valid();
  // Flag value 1 alone lacks one of the two required flags, so registration is refused.
  record.flags = 1;
  EXPECT_EQ(host->RegisterValueType(&record, full), 0) << "both required flags";
  record.id = GRAPH_VALUETYPE_UNDEFINED;
  record.flags = 0;
  EXPECT_NE(host->RegisterValueType(&record, full), 0) << "the placeholder goes without them";
  record = valid();
  // A declared size of 0, or one larger than the record, is refused.
  EXPECT_EQ(host->RegisterValueType(&record, 0), 0);
  EXPECT_EQ(host->RegisterValueType(&record, full + 1), 0);
  // A shorter record lacks the element function.
  EXPECT_EQ(host->RegisterValueType(&record, int32(offsetof(ValueTypeRecord, element))), 0);
  // Every callback but the engine's is required.
  for (auto missing :
       {&ValueTypeRecord::forwardA, &ValueTypeRecord::forwardB, &ValueTypeRecord::forwardObject}) {
    ValueTypeRecord lacking = valid();
    // The pointer-to-member clears one forward callback at a time, so each refusal is tied to that
    // callback.
    lacking.*missing = nullptr;
    EXPECT_EQ(host->RegisterValueType(&lacking, full), 0);
  }
  ValueTypeRecord noConvert = valid();
  noConvert.convert = nullptr;
  EXPECT_EQ(host->RegisterValueType(&noConvert, full), 0);
  ValueTypeRecord noSet = valid();
  noSet.set = nullptr;
  EXPECT_EQ(host->RegisterValueType(&noSet, full), 0);
  record.engine = nullptr;
  // The record carries every required callback, so the first registration succeeds and the second
  // with the same id is refused.
  EXPECT_NE(host->RegisterValueType(&record, full), 0);
  EXPECT_EQ(host->RegisterValueType(&record, full), 0) << "the id is taken";
  ASSERT_NE(FindGraphValueType(1500300), nullptr);
  EXPECT_NE(FindGraphValueType(1500300), &record) << "the host keeps a copy";

  // A name of 31 characters is taken, into the caller's record too; one of 32 refuses the type.
  DataTypeRecord data{};
  data.id = 1500301;
  data.baseValueType = 1500300;
  data.forwardObject = [](const void*, void*) { return 0; };
  data.engine = GraphViewGetEngine;
  const std::string longest(31, 'n');
  // Thirty-two characters are refused. No data type is created, and the caller's name stays empty.
  EXPECT_EQ(host->RegisterDataType(&data, int32(sizeof data), (longest + "n").c_str()), 0);
  EXPECT_EQ(FindGraphDataType(1500301), nullptr);
  EXPECT_EQ(data.name[0], '\0') << "a refused name is not written";
  EXPECT_NE(host->RegisterDataType(&data, int32(sizeof data), longest.c_str()), 0);
  EXPECT_EQ(std::string(data.name), longest);
  ASSERT_NE(FindGraphDataType(1500301), nullptr);
  EXPECT_EQ(std::string(FindGraphDataType(1500301)->name), longest);
  EXPECT_EQ(host->RegisterDataType(&data, int32(sizeof data), nullptr), 0) << "the id is taken";
  data.id = 1500302;
  data.engine = nullptr;
  // Unlike a value type, a data type without an engine is refused, and so is one on base value
  // type 0.
  EXPECT_EQ(host->RegisterDataType(&data, int32(sizeof data), nullptr), 0);
  data.engine = GraphViewGetEngine;
  data.baseValueType = 0;
  EXPECT_EQ(host->RegisterDataType(&data, int32(sizeof data), nullptr), 0);
  // Drops the data type and also the placeholder value type registered above.
  FreeGraphViewRegistrations();
  EXPECT_EQ(FindGraphDataType(1500301), nullptr);
  EXPECT_EQ(FindGraphValueType(GRAPH_VALUETYPE_UNDEFINED), nullptr);
}

TEST(GraphViewHost, TypesAreNumberedInTheRegistryAndFoundByTheirOwnId)
{
  // Installing and then freeing gives an empty registry, so the second type registered here is the
  // registry entry found under 2.
  InstallGraphViewTables();
  FreeGraphViewRegistrations();
  ApiGraphViewHost* host = GetGraphViewHost();
  for (int32 id : {1500400, 1500401}) {
    const ValueTypeRecord record = ValidValueType(id);
    ASSERT_NE(host->RegisterValueType(&record, int32(sizeof record)), 0) << id;
  }
  RegistryEntry* second = RegistryFind(2, REGISTRYTYPE_GRAPH_VALUETYPE);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(static_cast<const ValueTypeRecord*>(second->GetData())->id, 1500401);
  EXPECT_EQ(RegistryFind(1500400, REGISTRYTYPE_GRAPH_VALUETYPE), nullptr) << "the type's id is no entry";
  ASSERT_NE(FindGraphValueType(1500400), nullptr);
  // Removing one value type leaves the other registered.
  EXPECT_TRUE(RemoveGraphValueType(1500400));
  EXPECT_EQ(FindGraphValueType(1500400), nullptr);
  EXPECT_NE(FindGraphValueType(1500401), nullptr) << "the other stays";
  FreeGraphViewRegistrations();
  EXPECT_EQ(FindGraphValueType(1500401), nullptr);
  // Once freed, the registry holds no value-type entries.
  EXPECT_EQ(RegistryGetFirst(REGISTRYTYPE_GRAPH_VALUETYPE, &second), nullptr);
}

TEST(GraphViewHost, WithoutTheInterfaceTypesStillRegister)
{
  // Without a host, the custom type still registers but gets no graph value type. Explicit
  // registrations fail until the tables are installed.
  SetGraphViewHost(nullptr);
  EXPECT_TRUE(RegisterCustomDataTypePlugin(String("counter"), 0, new CounterType, 0));
  EXPECT_NE(FindCustomDataTypePlugin(COUNTER), nullptr);
  EXPECT_EQ(FindGraphValueType(COUNTER), nullptr);
  EXPECT_FALSE(RegisterCustomValueType(COUNTER));
  EXPECT_FALSE(RegisterUndefinedDataType());
  InstallGraphViewTables();
  EXPECT_TRUE(RegisterCustomValueType(COUNTER));
  // The value type registered after installation still goes when its custom type is freed.
  FreeCustomDataTypes();
  EXPECT_EQ(FindGraphValueType(COUNTER), nullptr);
}

TEST(GraphViewHost, TypesThatOptOutAreNotOffered)
{
  // Each of these info values makes registration skip the graph value type, while the custom type
  // itself registers.
  for (int32 info : {8, 0x20000000}) {
    EXPECT_TRUE(RegisterCustomDataTypePlugin(String("counter"), info, new CounterType, 0));
    EXPECT_EQ(FindGraphValueType(COUNTER), nullptr) << info;
    FreeCustomDataTypes();
  }
}

} // namespace
