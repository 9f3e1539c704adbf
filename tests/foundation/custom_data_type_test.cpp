// Registration of custom and resource data types: the description set-up through the node-graph
// bridge, the guard against registering during it, the sorted tables, and refusals that leave nothing.
#include <gtest/gtest.h>

#include "foundation/custom_data_type.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "plugin/graph_view_host.h"

namespace {

// Ids used only here; nothing registers SECOND + 1, which the lookup test relies on.
constexpr int32 FIRST = 1600100;
constexpr int32 SECOND = 1600200;
constexpr int32 KIND = 1600300;

// A type without values worth speaking of; it can try to register another type while the bridge asks
// it for its flags, which is while its description is set up.
class PlainType : public CustomDataType
{
public:
  explicit PlainType(int32 id, bool registersAnother = false) : id_(id), registersAnother_(registersAnother)
  {}
  int32 GetId() const override { return id_; }
  void* AllocData() override { return new int32(0); }
  void FreeData(void* data) override { delete static_cast<int32*>(data); }
  bool CopyData(const void* s, void* d, AliasTable*) override
  {
    *static_cast<int32*>(d) = *static_cast<const int32*>(s);
    return true;
  }
  int32 Compare(const void* a, const void* b) override
  {
    // Returns 0 for equal values and 1 otherwise.
    return *static_cast<const int32*>(a) != *static_cast<const int32*>(b);
  }
  bool WriteData(const void*, HyperFile*) override { return true; }
  bool ReadData(void*, HyperFile*, int32) override { return true; }
  // The bridge calls this during the description set-up; with registersAnother it tries to
  // register SECOND right then, records the result in nestedResult and deletes the type only when
  // it was refused.
  int32 GetGraphFlags() const override
  {
    if (registersAnother_) {
      auto* other = new PlainType(SECOND);
      nestedResult = RegisterCustomDataTypePlugin(String("nested"), 0, other, 0);
      if (!nestedResult) delete other;
    }
    return 0;
  }
  // Stays -1 until a nested registration has been tried.
  static inline int nestedResult = -1;

private:
  int32 id_;
  bool registersAnother_;
};

class Kind : public ResourceDataType
{
public:
  explicit Kind(int32 base) : base_(base) {}
  int32 GetId() const override { return KIND; }
  int32 GetBaseType() const override { return base_; }

private:
  int32 base_;
};

class DataTypeRegistrationTest : public testing::Test
{
protected:
  void TearDown() override
  {
    // Frees the tables, types and graph registrations, then reinstalls the graph view tables, so
    // the next test meets the same bridge state and none of this test's ids.
    FreeDataTypeTables();
    FreeCustomDataTypes();
    FreeGraphViewRegistrations();
    InstallGraphViewTables();
  }
};

TEST_F(DataTypeRegistrationTest, InfoBitThreeRegistersTheTypeWithoutItsDescriptionElement)
{
  ASSERT_TRUE(RegisterCustomDataTypePlugin(String("hidden"), DATATYPE_INFO_NOGRAPH, new PlainType(FIRST), 0));
  ASSERT_TRUE(RegisterCustomDataTypePlugin(String("shown"), 0, new PlainType(SECOND), 0));
  // The hidden type is still found as a custom and as a resource type; only its graph value type
  // is missing.
  EXPECT_NE(FindCustomDataTypePlugin(FIRST), nullptr);
  EXPECT_NE(FindResourceDataTypePlugin(FIRST), nullptr);
  EXPECT_EQ(FindGraphValueType(FIRST), nullptr);
  EXPECT_NE(FindGraphValueType(SECOND), nullptr);
}

TEST_F(DataTypeRegistrationTest, LookupsAgreeBeforeAndAfterTheTablesAndFindLaterTypesInTheRegistry)
{
  ASSERT_TRUE(RegisterCustomDataTypePlugin(String("first"), 0, new PlainType(FIRST), 0));
  const CustomDataTypeRecord* before = FindCustomDataTypePlugin(FIRST);
  const ResourceDataTypeRecord* resourceBefore = FindResourceDataTypePlugin(FIRST);
  ASSERT_NE(before, nullptr);
  // Building the tables keeps the same records, so pointers taken before stay equal, and a type
  // registered afterwards is still found.
  ASSERT_TRUE(BuildDataTypeTables());
  EXPECT_EQ(FindCustomDataTypePlugin(FIRST), before);
  EXPECT_EQ(FindResourceDataTypePlugin(FIRST), resourceBefore);

  ASSERT_TRUE(RegisterCustomDataTypePlugin(String("late"), 0, new PlainType(SECOND), 0));
  const CustomDataTypeRecord* late = FindCustomDataTypePlugin(SECOND);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->id, SECOND);
  EXPECT_NE(FindResourceDataTypePlugin(SECOND), nullptr);
  EXPECT_EQ(FindCustomDataTypePlugin(SECOND + 1), nullptr);
}

TEST_F(DataTypeRegistrationTest, ATypeRegisteredWhileAnotherIsSetUpIsRefused)
{
  PlainType::nestedResult = -1;
  ASSERT_TRUE(RegisterCustomDataTypePlugin(String("outer"), 0, new PlainType(FIRST, true), 0));
  // The nested call returned 0 while the outer registration still succeeded, and the refused type
  // leaves nothing in the lookup or the registry.
  EXPECT_EQ(PlainType::nestedResult, 0);
  EXPECT_EQ(FindCustomDataTypePlugin(SECOND), nullptr);
  EXPECT_EQ(RegistryFind(SECOND, REGISTRYTYPE_RESOURCEDATATYPE), nullptr);
  // Once the set-up is over, the same registration goes through.
  auto* later = new PlainType(SECOND);
  EXPECT_TRUE(RegisterCustomDataTypePlugin(String("later"), 0, later, 0));
}

TEST_F(DataTypeRegistrationTest, AResourceKindDescribingNoValueTypeIsWithdrawn)
{
  Kind orphan(0);
  // A kind with base type 0 describes no value type, so registration fails and it is gone from the
  // lookup, the registry and the bridge.
  EXPECT_FALSE(RegisterResourceDataTypePlugin(String("orphan"), 0, &orphan, 0));
  EXPECT_EQ(FindResourceDataTypePlugin(KIND), nullptr);
  EXPECT_EQ(RegistryFind(KIND, REGISTRYTYPE_RESOURCEDATATYPE), nullptr);
  EXPECT_EQ(FindGraphDataType(KIND), nullptr);

  // Kept out of the description set-up, it is not asked and stays.
  auto* quiet = new Kind(0);
  // DATATYPE_INFO_NOGRAPH_ALT keeps the kind out of the set-up, so its base type is not checked
  // and it stays registered.
  EXPECT_TRUE(RegisterResourceDataTypePlugin(String("quiet"), DATATYPE_INFO_NOGRAPH_ALT, quiet, 0));
  EXPECT_NE(FindResourceDataTypePlugin(KIND), nullptr);
}

TEST_F(DataTypeRegistrationTest, AKindOfARegisteredTypeReachesTheBridgeUnderTheTypesValueId)
{
  ASSERT_TRUE(RegisterCustomDataTypePlugin(String("first"), 0, new PlainType(FIRST), 0));
  ASSERT_TRUE(RegisterResourceDataTypePlugin(String("kind"), 0, new Kind(FIRST), 0));
  // The bridge record of the kind carries the base type's id as baseValueType.
  const DataTypeRecord* record = FindGraphDataType(KIND);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->baseValueType, FIRST);
}

} // namespace
