// The catalogue of the basic parameter types: the description settings each type starts with, what is
// registered under which id, what is offered to the node graph, and that registering types under the
// value kinds' ids leaves container values as they were.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_string.h"
#include "foundation/ge_vector.h"
#include "foundation/hyper_file.h"
#include "gui/gadgets/basic_types.h"
#include "plugin/graph_view_host.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_registrations.h"
#include "resource/description_resource.h"
#include "resource/module_register.h"

namespace {

// Fixture with no shipped resources: it only registers the basic types. TearDown frees them and
// the type registrations, then reinstalls the graph view tables.
class BasicTypesTest : public testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(RegisterBasicTypes()); }
  void TearDown() override
  {
    FreeBasicTypes();
    FreeTypeRegistrations();
    InstallGraphViewTables();
  }

  // Builds a container whose id is the type and fills it from that type's resource data type
  // record. When the record is missing, the failure names the type id and the container holds no
  // settings.
  static BaseContainer Defaults(int32 type)
  {
    BaseContainer settings(type);
    const ResourceDataTypeRecord* record = FindResourceDataTypePlugin(type);
    EXPECT_NE(record, nullptr) << type;
    if (record != nullptr) record->type->FillDefaults(&settings);
    return settings;
  }
};

// Helpers that wrap values as ContainerData, so one table can mix integers, floats, vectors, times
// and text.
ContainerData Long(int32 v) { return ContainerData(v); }
ContainerData Float(Real v) { return ContainerData(v); }
ContainerData Vec(Real x, Real y, Real z) { return ContainerData(Vector(x, y, z)); }
ContainerData Time(Real n, Real d) { return ContainerData(BaseTime(n, d)); }
ContainerData Text(const char* text) { return ContainerData(String(text)); }

TEST_F(BasicTypesTest, EveryTypeStartsWithTheDefaultsOfTheCatalogue)
{
  struct Row
  {
    int32 type;
    int32 setting;
    ContainerData expected;
  };
  // Each row is one type, one setting id, and the exact kind and value FillDefaults must give it.
  // The ELEM_CUSTOMGUI values match the GUI ids registered in GuiTypesDeclareTheDataTypesTheyShow:
  // STRING 130, LONG 15, REAL 19, VECTOR 23, MATRIX 25, BASETIME 22, STATICTEXT 12, BOOL 400006001
  // and COLOR 1000492.
  const Row rows[] = {
    {DA_STRING, ELEM_NAME, Text("")},
    {DA_STRING, ELEM_SHORTNAME, Text("")},
    {DA_STRING, ELEM_ANIMATE, Long(1)},
    {DA_STRING, ELEM_CUSTOMGUI, Long(130)},
    // The integer range leaves out -2147483648.
    {DA_LONG, ELEM_MIN, Long(-2147483647)},
    {DA_LONG, ELEM_MAX, Long(2147483647)},
    {DA_LONG, ELEM_MINEX, Long(0)},
    {DA_LONG, ELEM_STEP, Long(1)},
    {DA_LONG, ELEM_UNIT, Long(DESCUNIT_LONG)},
    {DA_LONG, ELEM_CUSTOMGUI, Long(15)},
    {DA_REAL, ELEM_MIN, Float(-10000000.0f)},
    {DA_REAL, ELEM_MAX, Float(10000000.0f)},
    {DA_REAL, ELEM_STEP, Float(1.0f)},
    {DA_REAL, ELEM_UNIT, Long(DESCUNIT_REAL)},
    {DA_REAL, ELEM_CUSTOMGUI, Long(19)},
    {DA_VECTOR, ELEM_MIN, Vec(-10000000.0f, -10000000.0f, -10000000.0f)},
    {DA_VECTOR, ELEM_MAX, Vec(10000000.0f, 10000000.0f, 10000000.0f)},
    {DA_VECTOR, ELEM_STEP, Vec(1.0f, 1.0f, 1.0f)},
    {DA_VECTOR, ELEM_UNIT, Long(DESCUNIT_REAL)},
    {DA_VECTOR, ELEM_CUSTOMGUI, Long(23)},
    {DA_MATRIX, ELEM_ANIMATE, Long(1)},
    {DA_MATRIX, ELEM_CUSTOMGUI, Long(25)},
    {DA_TIME, ELEM_MIN, Time(-10000, 1)},
    {DA_TIME, ELEM_MAX, Time(10000, 1)},
    {DA_TIME, ELEM_STEP, Time(1, 1)},
    {DA_TIME, ELEM_CUSTOMGUI, Long(22)},
    {DA_ALIASLINK, ELEM_ANIMATE, Long(1)},
    {DA_ALIASLINK, ELEM_CUSTOMGUI, Long(1009415)},
    {DA_FILENAME, ELEM_ANIMATE, Long(1)},
    {DA_FILENAME, ELEM_CUSTOMGUI, Long(1000478)},
    // Static text is not animatable although its base STRING is.
    {DATATYPE_STATICTEXT, ELEM_NAME, Text("")},
    {DATATYPE_STATICTEXT, ELEM_ANIMATE, Long(0)},
    {DATATYPE_STATICTEXT, ELEM_CUSTOMGUI, Long(12)},
    {DATATYPE_BOOL, ELEM_MIN, Long(0)},
    {DATATYPE_BOOL, ELEM_MAX, Long(1)},
    {DATATYPE_BOOL, ELEM_STEP, Long(1)},
    {DATATYPE_BOOL, ELEM_CUSTOMGUI, Long(400006001)},
    {DATATYPE_COLOR, ELEM_MIN, Vec(0, 0, 0)},
    {DATATYPE_COLOR, ELEM_MAX, Vec(100.0f, 100.0f, 100.0f)},
    {DATATYPE_COLOR, ELEM_STEP, Vec(0.01f, 0.01f, 0.01f)},
    {DATATYPE_COLOR, ELEM_UNIT, Long(DESCUNIT_REAL)},
    {DATATYPE_COLOR, ELEM_CUSTOMGUI, Long(1000492)},
    {DATATYPE_TEXTURE, ELEM_ANIMATE, Long(1)},
    {DATATYPE_TEXTURE, ELEM_CUSTOMGUI, Long(1000484)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "type " << row.type << " setting " << row.setting);
    BaseContainer settings = Defaults(row.type);
    const ContainerData* value = settings.GetData(row.setting);
    // The kind is asserted first, so a wrong kind stops the row before IsEqual compares values of
    // different kinds. For example, DA_REAL's ELEM_UNIT must be a LONG, not a float.
    ASSERT_EQ(value->GetType(), row.expected.GetType());
    EXPECT_TRUE(value->IsEqual(row.expected));
  }

  // What a type does not set stays absent.
  EXPECT_EQ(Defaults(DA_TIME).FindIndex(ELEM_NAME), -1);
  // FindIndex returns -1 when the id is absent. A matrix has no minimum, a file name has no name,
  // and a texture has no unit.
  EXPECT_EQ(Defaults(DA_MATRIX).FindIndex(ELEM_MIN), -1);
  EXPECT_EQ(Defaults(DA_FILENAME).FindIndex(ELEM_NAME), -1);
  EXPECT_EQ(Defaults(DATATYPE_TEXTURE).FindIndex(ELEM_UNIT), -1);
}

// The link's ELEM_ACCEPT container must hold exactly one entry, LINK_DEFAULT_ACCEPT, whose value
// is a string of length zero.
TEST_F(BasicTypesTest, LinkAcceptsEveryElementByDefault)
{
  BaseContainer settings = Defaults(DA_ALIASLINK);
  BaseContainer accept;
  // GetContainer copies the nested container out into accept.
  settings.GetContainer(ELEM_ACCEPT, &accept);
  ASSERT_EQ(accept.GetCount(), 1);
  EXPECT_EQ(accept.GetIndexId(0), LINK_DEFAULT_ACCEPT);
  EXPECT_EQ(accept.GetData(LINK_DEFAULT_ACCEPT)->GetType(), DA_STRING);
  EXPECT_EQ(accept.GetString(LINK_DEFAULT_ACCEPT).GetLength(), 0);
}

TEST_F(BasicTypesTest, CustomDataTypesAreRegisteredWithSymbolValueTypeAndInfo)
{
  struct Row
  {
    int32 id;
    const char* symbol;
    int32 valueType;
    int32 info;
  };
  // Columns are id, resource symbol, value type id and info. The six value kinds report value type
  // ids in the 400007000 range. LINK and FILENAME report their own ids (133 and 131) and info 0.
  const Row rows[] = {
    {130, "STRING", 400007008, 8}, {15, "LONG", 400007002, 8},   {19, "REAL", 400007003, 8},
    {23, "VECTOR", 400007004, 25}, {25, "MATRIX", 400007006, 9}, {22, "BASETIME", 400007007, 8},
    {133, "LINK", 133, 0},         {131, "FILENAME", 131, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.symbol);
    const CustomDataTypeRecord* record = FindCustomDataTypePlugin(row.id);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->type->GetResourceSymbol(), row.symbol);
    EXPECT_EQ(record->type->GetValueTypeId(), row.valueType);
    EXPECT_EQ(record->info, row.info);
    // Every custom data type is also a keyword of descriptions, with its own defaults.
    const ResourceDataTypeRecord* resource = FindResourceDataTypePlugin(row.id);
    ASSERT_NE(resource, nullptr);
    EXPECT_STREQ(resource->type->GetResourceSymbol(), row.symbol);
    EXPECT_EQ(GetResourceDataTypeBase(row.id), row.id);
  }

  // Keyword arrays are read until a row whose form is 0. The link's properties hold one HIDE_ICON
  // row (form 1, id 10000), and the file name's keywords start with DIRECTORY.
  const ResourceDataTypeKeyword* link = FindCustomDataTypePlugin(DA_ALIASLINK)->type->GetProperties();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link[0].form, 1);
  EXPECT_EQ(link[0].id, 10000);
  EXPECT_STREQ(link[0].keyword, "HIDE_ICON");
  EXPECT_EQ(link[1].form, 0);
  const ResourceDataTypeKeyword* file = FindResourceDataTypePlugin(DA_FILENAME)->type->GetKeywords();
  ASSERT_NE(file, nullptr);
  EXPECT_STREQ(file[0].keyword, "DIRECTORY");
  EXPECT_EQ(file[1].form, 0);
  // STRING has no property array at all, so the call returns null rather than an array holding
  // only the end row.
  EXPECT_EQ(FindCustomDataTypePlugin(DA_STRING)->type->GetProperties(), nullptr);
}

TEST_F(BasicTypesTest, ResourceDataTypesStandOnTheirBaseTypes)
{
  struct Row
  {
    int32 id;
    const char* symbol;
    int32 base;
    int32 info;
  };
  // Resource-only types rest on a base: STATICTEXT and TEXTURE on STRING (130), BOOL on LONG (15),
  // and COLOR on VECTOR (23). GetBaseType and GetResourceDataTypeBase must agree, and only
  // STATICTEXT carries info 0x20000000.
  const Row rows[] = {{12, "STATICTEXT", 130, 0x20000000},
                      {400006001, "BOOL", 15, 8},
                      {3, "COLOR", 23, 0},
                      {7, "TEXTURE", 130, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.symbol);
    const ResourceDataTypeRecord* record = FindResourceDataTypePlugin(row.id);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->type->GetResourceSymbol(), row.symbol);
    EXPECT_EQ(record->type->GetBaseType(), row.base);
    EXPECT_EQ(GetResourceDataTypeBase(row.id), row.base);
    EXPECT_EQ(record->info, row.info);
  }
}

TEST_F(BasicTypesTest, GuiTypesDeclareTheDataTypesTheyShow)
{
  struct Row
  {
    int32 id;
    const char* symbol;
    int32 shows;
    int32 info;
  };
  // Each GUI shows exactly one data type. MULTISTRING shows STRING, the LONG slider shows LONG and
  // the two REAL sliders show REAL. The COLOR GUI 1000492 shows data type 3 and is the only row
  // with info 1.
  const Row rows[] = {
    {130, "STRING", 130, 0},
    {200000007, "MULTISTRING", 130, 0},
    {12, "STATICTEXT", 12, 0},
    {15, "LONG", 15, 0},
    {1000490, "LONGSLIDER", 15, 0},
    {400006001, "BOOL", 400006001, 0},
    {19, "REAL", 19, 0},
    {1000489, "REALSLIDER", 19, 0},
    {200000006, "REALSLIDERONLY", 19, 0},
    {23, "VECTOR", 23, 0},
    {25, "MATRIX", 25, 0},
    {22, "BASETIME", 22, 0},
    {1000492, "COLOR", 3, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.symbol);
    auto* gui = static_cast<CustomGuiRegistration*>(FindPluginEntry(row.id, PLUGINTYPE_CUSTOMGUI));
    ASSERT_NE(gui, nullptr);
    EXPECT_STREQ(gui->GetResourceSymbol(), row.symbol);
    const int32* types = nullptr;
    // GetResourceDataTypes returns the count and points types at the list, so types[0] is valid
    // only after the count of 1 is asserted.
    ASSERT_EQ(gui->GetResourceDataTypes(&types), 1);
    EXPECT_EQ(types[0], row.shows);
    EXPECT_TRUE(gui->ShowsDataType(row.shows));
    // The neighbouring id must not be accepted. For example, the STRING GUI shows 130 but not 131,
    // the FILENAME id.
    EXPECT_FALSE(gui->ShowsDataType(row.shows + 1));
    EXPECT_EQ(gui->GetInfo(), row.info);
    EXPECT_EQ(gui->GetProperties(), nullptr);
    BaseContainer settings;
    // Alloc with empty settings returns null for every GUI in the table.
    EXPECT_EQ(gui->GetType()->Alloc(settings), nullptr);
  }
}

TEST_F(BasicTypesTest, OnlyLinksFileNamesColoursAndTexturesAreOfferedToTheNodeGraph)
{
  // Only the link and the file name get node-graph value types; the six value kinds get none.
  EXPECT_NE(FindGraphValueType(DA_ALIASLINK), nullptr);
  EXPECT_NE(FindGraphValueType(DA_FILENAME), nullptr);
  for (int32 id : {DA_STRING, DA_LONG, DA_REAL, DA_VECTOR, DA_MATRIX, DA_TIME})
    EXPECT_EQ(FindGraphValueType(id), nullptr) << id;

  const DataTypeRecord* color = FindGraphDataType(DATATYPE_COLOR);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->baseValueType, GRAPH_VALUETYPE_VECTOR);
  EXPECT_EQ(color->gui, GRAPH_DATATYPE_GUI);
  // The graph record's object is the same record pointer the resource registry returns for COLOR.
  EXPECT_EQ(color->object, FindResourceDataTypePlugin(DATATYPE_COLOR));
  const DataTypeRecord* texture = FindGraphDataType(DATATYPE_TEXTURE);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->baseValueType, GRAPH_VALUETYPE_STRING);
  EXPECT_EQ(FindGraphDataType(DATATYPE_BOOL), nullptr);
  EXPECT_EQ(FindGraphDataType(DATATYPE_STATICTEXT), nullptr);

  // The placeholders come first and go with the module's end.
  EXPECT_NE(FindGraphValueType(GRAPH_VALUETYPE_UNDEFINED), nullptr);
  EXPECT_NE(FindGraphDataType(GRAPH_DATATYPE_UNDEFINED), nullptr);
  FreeBasicTypes();
  EXPECT_EQ(FindGraphValueType(GRAPH_VALUETYPE_UNDEFINED), nullptr);
  EXPECT_EQ(FindGraphDataType(GRAPH_DATATYPE_UNDEFINED), nullptr);
}

// SetUp has already registered the types, so this second call returns false. The module's priority
// is also checked to be 10001.
TEST_F(BasicTypesTest, ASecondRegistrationFailsAtTheFirstStep)
{
  EXPECT_FALSE(RegisterBasicTypes());
  EXPECT_EQ(BasicTypesRegister.GetPriority(), BASICTYPES_MODULE_PRIORITY);
  EXPECT_EQ(BASICTYPES_MODULE_PRIORITY, 10001);
}

// A plain test with no fixture. With a null graph view host, registration fails and leaves neither
// the STRING data type nor its GUI registered.
TEST(BasicTypesWithoutGraph, MissingNodeGraphInterfaceFailsBeforeAnythingIsRegistered)
{
  SetGraphViewHost(nullptr);
  EXPECT_FALSE(RegisterBasicTypes());
  EXPECT_EQ(FindCustomDataTypePlugin(DA_STRING), nullptr);
  EXPECT_EQ(FindPluginEntry(CUSTOMGUI_STRING, PLUGINTYPE_CUSTOMGUI), nullptr);
  // Reinstalls the graph tables before freeing, so later tests start from the normal host.
  InstallGraphViewTables();
  FreeBasicTypes();
}

// Bytes of a container written to a chunked file in memory.
std::vector<uchar> Written(const BaseContainer& container)
{
  // Writes the container through a HyperFile backed by a memory buffer, using the chunk ident
  // "TYPS".
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile file;
  EXPECT_TRUE(file.Open(int32(GeFourCC("TYPS")), name, HYPERFILE_WRITE));
  EXPECT_TRUE(file.WriteContainer(container));
  EXPECT_TRUE(file.Close());
  // The bytes are copied into the vector before buffer.Free releases the memory they point to.
  std::vector<uchar> bytes(static_cast<uchar*>(buffer.data), static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();
  return bytes;
}

TEST(BasicTypesValues, RegisteredValueKindsStayBuiltInValues)
{
  // One value of each built-in kind under ids 1 to 6: integer, float, vector, matrix, string and
  // time.
  BaseContainer values(1);
  values.SetInt(1, -7);
  values.SetFloat(2, 0.25f);
  values.SetVector(3, Vector(1, 2, 3));
  values.SetMatrix(4, Matrix(Vector(1, 2, 3), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, 0, 1)));
  values.SetString(5, String("text"));
  values.SetTime(6, BaseTime(3, 25));
  const std::vector<uchar> before = Written(values);

  ASSERT_TRUE(RegisterBasicTypes());
  {
    // The byte image must be identical after registration, so registering custom types under the
    // value kinds' ids does not change how those values are written.
    EXPECT_EQ(Written(values), before);
    ContainerData fresh;
    // InitType on an empty value must give the stored kind DA_VECTOR with a zero vector, and then
    // DA_LONG with 0.
    ASSERT_TRUE(fresh.InitType(DA_VECTOR));
    EXPECT_EQ(fresh.GetStoredType(), DA_VECTOR);
    EXPECT_TRUE(fresh.GetVector() == Vector());
    ASSERT_TRUE(fresh.InitType(DA_LONG));
    EXPECT_EQ(fresh.GetLong(), 0);

    std::vector<uchar> bytes = Written(values);
    Filename name;
    name.SetMemoryRead(bytes.data(), int32(bytes.size()));
    HyperFile file;
    ASSERT_TRUE(file.Open(int32(GeFourCC("TYPS")), name, HYPERFILE_READ));
    BaseContainer back;
    // Reads the written bytes back into a new container. It must equal the source, and ids 1 and 3
    // must still be stored as DA_LONG and DA_VECTOR.
    ASSERT_TRUE(file.ReadContainer(&back, true));
    EXPECT_TRUE(back.IsEqual(values));
    EXPECT_EQ(back.GetData(1)->GetStoredType(), DA_LONG);
    EXPECT_EQ(back.GetData(3)->GetStoredType(), DA_VECTOR);
  }
  // No fixture here, so the registrations are freed by hand.
  FreeBasicTypes();
  FreeTypeRegistrations();
}

TEST(BasicTypesValues, OnlyValueKindsRegisterBelowTheCustomRange)
{
  // Minimal custom data type that stores one int32 and reports whatever id it was built with.
  class Odd : public CustomDataType
  {
  public:
    explicit Odd(int32 id) : id_(id) {}
    int32 GetId() const override { return id_; }
    void* AllocData() override { return new int32(0); }
    void FreeData(void* data) override { delete static_cast<int32*>(data); }
    bool CopyData(const void*, void*, AliasTable*) override { return true; }
    int32 Compare(const void*, const void*) override { return 0; }
    bool WriteData(const void*, HyperFile*) override { return true; }
    bool ReadData(void*, HyperFile*, int32) override { return true; }

  private:
    int32 id_;
  };
  // An id that is neither a value kind nor a custom id could not be stored in a container.
  Odd odd(500);
  // Id 500 is neither a value kind nor in the custom range, so registration returns false.
  EXPECT_FALSE(RegisterCustomDataTypePlugin(String("odd"), 8, &odd, 0));
  auto* kind = new Odd(DA_LONG);
  // DA_LONG is a value kind id, so registering under it succeeds.
  EXPECT_TRUE(RegisterCustomDataTypePlugin(String("long"), 8, kind, 0));
  FreeCustomDataTypes();
}

} // namespace
