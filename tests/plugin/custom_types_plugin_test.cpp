// Custom data types, resource data types and custom GUI types as plug-in types 28, 29 and 27: a real
// library's types (tests/plugin/plugins/datatypes) serve the host as the program's own do, a resource
// type describing no value type is withdrawn, and records the host cannot call are refused without
// leaving an entry behind.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/base_container.h"
#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "hlv_api.h"
#include "plugin/custom_types_plugin.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"
#include "plugin_folder_support.h"
#include "resource/description_parser.h"
#include "system/ge_plugin_library.h"

namespace {

constexpr int32 ID_PAIR = 1090101;
constexpr int32 ID_PAIR_KIND = 1090102;
constexpr int32 ID_PAIR_GUI = 1090103;
constexpr int32 ID_EMPTY_KIND = 1090104;
constexpr int32 IDENT = 1090199;

// The library's pair value as it lies in memory.
struct Pair
{
  int32 a;
  int32 b;
};

std::vector<uchar> Write(const BaseContainer& container)
{
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile file;
  const bool written = file.Open(IDENT, name, HYPERFILE_WRITE) && file.WriteContainer(container);
  EXPECT_TRUE(file.Close() && written);
  std::vector<uchar> bytes(static_cast<uchar*>(buffer.data), static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();
  return bytes;
}

bool Read(std::vector<uchar> bytes, BaseContainer* container)
{
  Filename name;
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile file;
  const bool read = file.Open(IDENT, name, HYPERFILE_READ) && file.ReadContainer(container, true);
  return file.Close() && read;
}

class DataTypeLibraryTest : public ::testing::Test, protected plugin_test::PluginFolders
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(BuildPluginApiTable());
    ASSERT_TRUE(PluginHostModuleStart());
    Place("datatypes", "plugins/Types/datatypes.so");
    ASSERT_EQ(InitPlugins(), 1);
  }
  void TearDown() override
  {
    plugin_test::EndPluginHost();
    FreeCustomDataTypes();
  }
};

TEST_F(DataTypeLibraryTest, TheLibrarysTypesServeTheHostAsBuiltInOnes)
{
  EXPECT_EQ(Lines("registered").size(), 3u);
  EXPECT_EQ(Lines("refused " + std::to_string(ID_EMPTY_KIND)).size(), 1u);

  // The custom data type: a value in a container is written with the library's operations and read
  // back equal. The values go before their type does, as in the program.
  const CustomDataTypeRecord* record = FindCustomDataTypePlugin(ID_PAIR);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->version, 2);
  EXPECT_EQ(record->name->GetUtf8(), "Pair");
  {
    ContainerData value;
    ASSERT_TRUE(value.InitType(ID_PAIR));
    auto* pair = static_cast<Pair*>(value.GetCustomDataPtr(ID_PAIR));
    ASSERT_NE(pair, nullptr);
    pair->a = 17;
    pair->b = -4;
    BaseContainer container(5);
    ASSERT_TRUE(container.SetData(1, value));
    const std::vector<uchar> bytes = Write(container);
    BaseContainer back;
    ASSERT_TRUE(Read(bytes, &back));
    ASSERT_NE(back.GetData(1), nullptr);
    EXPECT_TRUE(back.GetData(1)->IsEqual(value));
    const auto* read = static_cast<const Pair*>(back.GetData(1)->GetCustomDataPtr(ID_PAIR));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->a, 17);
    EXPECT_EQ(read->b, -4);

    // The default raw conversion makes a value holding a copy.
    ContainerData converted;
    const Pair raw{5, 6};
    ASSERT_EQ(record->type->ConvertFromRaw(ID_PAIR, &raw, converted), 0);
    const auto* made = static_cast<const Pair*>(converted.GetCustomDataPtr(ID_PAIR));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->b, 6);
    EXPECT_EQ(record->type->ConvertFromRaw(DA_LONG, &raw, converted), 2) << "another type";
  }

  // Its entry holds the record, registered under the library's file, and is not in the tree.
  PluginEntry* entry = FindDataTypeEntry(ID_PAIR, PLUGINTYPE_CUSTOMDATATYPE);
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(entry->GetFile().GetFullString().GetUtf8().find("Types"), std::string::npos);
  EXPECT_NE(entry->GetRecord(), nullptr);
  EXPECT_EQ(FindPluginEntry(ID_PAIR, PLUGINTYPE_ANY), nullptr);
  auto* custom = dynamic_cast<CustomDataTypePluginEntry*>(entry);
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->GetDataTypeId(), ID_PAIR);
  EXPECT_EQ(custom->GetResourceDataTypeId(), ID_PAIR);
  // A library looking its types up reads the records it registered, before the tables and after.
  ApiGeneral* general = GetPluginApiTable()->general;
  for (const bool built : {false, true}) {
    SCOPED_TRACE(built ? "with the tables" : "through the registry");
    if (built) {
      ASSERT_TRUE(BuildDataTypeTables());
    }
    EXPECT_EQ(general->FindCustomDataTypePlugin(ID_PAIR), entry->GetRecord());
    EXPECT_EQ(general->FindResourceDataTypePlugin(ID_PAIR_KIND),
              FindDataTypeEntry(ID_PAIR_KIND, PLUGINTYPE_RESOURCEDATATYPE)->GetRecord());
    EXPECT_EQ(general->FindCustomDataTypePlugin(ID_PAIR_KIND), nullptr);
    EXPECT_EQ(general->FindResourceDataTypePlugin(ID_EMPTY_KIND), nullptr);
  }
  // The custom type brings a resource data type of its own id and symbol.
  const ResourceDataTypeRecord* own = FindResourceDataTypePlugin(ID_PAIR);
  ASSERT_NE(own, nullptr);
  EXPECT_STREQ(own->type->GetResourceSymbol(), "PAIR");

  // The resource data type: found by the symbol the description parser compares, on its base type.
  const ResourceDataTypeRecord* kind = FindResourceDataTypePlugin(ID_PAIR_KIND);
  ASSERT_NE(kind, nullptr);
  EXPECT_STREQ(kind->type->GetResourceSymbol(), "PAIRKIND");
  EXPECT_EQ(GetResourceDataTypeBase(ID_PAIR_KIND), ID_PAIR);
  // One that describes no value type was withdrawn.
  EXPECT_EQ(RegistryFind(ID_EMPTY_KIND, REGISTRYTYPE_RESOURCEDATATYPE), nullptr);
  EXPECT_EQ(FindDataTypeEntry(ID_EMPTY_KIND, PLUGINTYPE_RESOURCEDATATYPE), nullptr);

  // The custom GUI: in the tree, found by its symbol and id, showing the kind; the library's object is
  // reached only through its record.
  auto* gui = dynamic_cast<CustomGuiRegistration*>(FindCustomGuiPlugin(GetFirstPluginEntry(), "PAIRGUI"));
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ(gui, FindPluginEntry(ID_PAIR_GUI, PLUGINTYPE_CUSTOMGUI));
  EXPECT_TRUE(gui->ShowsDataType(ID_PAIR_KIND));
  EXPECT_FALSE(gui->ShowsDataType(ID_PAIR));
  EXPECT_EQ(gui->GetType(), nullptr);

  // Tables built after the start give the same records; the library's types go with the tables'
  // shut-down step.
  ASSERT_TRUE(BuildDataTypeTables());
  EXPECT_EQ(FindCustomDataTypePlugin(ID_PAIR), record);
  EXPECT_EQ(FindResourceDataTypePlugin(ID_PAIR_KIND), kind);
  FreeDataTypeTables();
  EXPECT_EQ(FindCustomDataTypePlugin(ID_PAIR), nullptr);
  EXPECT_EQ(FindResourceDataTypePlugin(ID_PAIR), nullptr);
  EXPECT_EQ(FindResourceDataTypePlugin(ID_PAIR_KIND), nullptr);
}

// The host's own registrations of bad records.
class DataTypeRecordTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(PluginHostModuleStart()); }
  void TearDown() override
  {
    FreeCustomDataTypes();
    FreeCustomGuiPlugins();
    PluginHostModuleEnd();
  }
};

class Plain : public CustomDataType
{
public:
  explicit Plain(int32 id) : id_(id) {}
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
    return *static_cast<const int32*>(a) != *static_cast<const int32*>(b);
  }
  bool WriteData(const void*, HyperFile*) override { return true; }
  bool ReadData(void*, HyperFile*, int32) override { return true; }

private:
  int32 id_;
};

class Gui : public CustomGuiData
{
public:
  int32 GetId() const override { return 1090303; }
  const char* GetSymbol() const override { return "PLAINGUI"; }
  int32 GetResourceDataTypes(const int32**) const override { return 0; }
};

TEST_F(DataTypeRecordTest, RecordsTheHostCannotCallAreRefusedAndLeaveNothing)
{
  const String name("bad");
  Plain object(1090301);
  CustomDataTypePluginRecord full;
  ASSERT_NE(FillCustomDataTypeCallbacks(&full, DATATYPE_INFO_NOGRAPH, &object, 0), nullptr);

  struct Case
  {
    const char* what;
    int32 type;
    std::function<void(CustomDataTypePluginRecord&)> spoil;
    int32 size;
  };
  const Case cases[] = {
    {"a record that ends before the value operations", PLUGINTYPE_CUSTOMDATATYPE, nullptr, 16},
    {"no allocation", PLUGINTYPE_CUSTOMDATATYPE, [](auto& r) { r.AllocData = nullptr; }, int32(sizeof full)},
    {"no reading", PLUGINTYPE_CUSTOMDATATYPE, [](auto& r) { r.ReadData = nullptr; }, int32(sizeof full)},
    {"no class object", PLUGINTYPE_CUSTOMDATATYPE, [](auto& r) { r.head.user = 0; }, int32(sizeof full)},
    {"a negative size", PLUGINTYPE_CUSTOMDATATYPE, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CustomDataTypePluginRecord record = full;
    if (c.spoil) c.spoil(record);
    EXPECT_FALSE(RegisterPlugin(PLUGIN_API_VERSION, c.type, 1090301, &name, &record, c.size));
    EXPECT_EQ(RegistryFind(1090301, REGISTRYTYPE_CUSTOMDATATYPE), nullptr);
    EXPECT_EQ(RegistryFind(1090301, REGISTRYTYPE_RESOURCEDATATYPE), nullptr);
    EXPECT_EQ(FindDataTypeEntry(1090301, PLUGINTYPE_CUSTOMDATATYPE), nullptr);
  }

  // A custom GUI record without its symbol is refused and not in the tree.
  Gui gui;
  CustomGuiPluginRecord guiRecord;
  ASSERT_NE(FillCustomGuiCallbacks(&guiRecord, 0, &gui), nullptr);
  guiRecord.GetSymbol = nullptr;
  EXPECT_FALSE(RegisterPlugin(PLUGIN_API_VERSION, PLUGINTYPE_CUSTOMGUI, 1090303, &name, &guiRecord,
                              int32(sizeof guiRecord)));
  EXPECT_EQ(FindPluginEntry(1090303, PLUGINTYPE_CUSTOMGUI), nullptr);

  // Null class objects are refused by the wrappers.
  EXPECT_FALSE(RegisterCustomDataTypePlugin(name, 0, nullptr, 0));
  EXPECT_FALSE(RegisterResourceDataTypePlugin(name, 0, nullptr, 0));
  EXPECT_FALSE(RegisterCustomGuiPlugin(name, 0, nullptr));
}

TEST_F(DataTypeRecordTest, TheProgramsOwnTypesAreCalledDirectlyAndTheRecordIsTheHostsCopy)
{
  auto* type = new Plain(1090302);
  ASSERT_TRUE(RegisterCustomDataTypePlugin(String("plain"), DATATYPE_INFO_NOGRAPH, type, 4));
  const CustomDataTypeRecord* record = FindCustomDataTypePlugin(1090302);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->type, type);
  EXPECT_EQ(record->version, 4);
  PluginEntry* entry = FindDataTypeEntry(1090302, PLUGINTYPE_CUSTOMDATATYPE);
  ASSERT_NE(entry, nullptr);
  const auto* kept = static_cast<const CustomDataTypePluginRecord*>(entry->GetRecord());
  EXPECT_EQ(kept->version, 4);
  EXPECT_EQ(reinterpret_cast<CustomDataTypeData*>(kept->head.user), type);
  // A second registration of the id is refused and leaves the first.
  Plain second(1090302);
  EXPECT_FALSE(RegisterCustomDataTypePlugin(String("again"), 0, &second, 0));
  EXPECT_EQ(FindCustomDataTypePlugin(1090302), record);

  auto* gui = new Gui;
  ASSERT_TRUE(RegisterCustomGuiPlugin(String("Plain"), 0, gui));
  auto* entryGui = static_cast<CustomGuiRegistration*>(FindPluginEntry(1090303, PLUGINTYPE_CUSTOMGUI));
  ASSERT_NE(entryGui, nullptr);
  EXPECT_EQ(entryGui->GetType(), gui);
  EXPECT_STREQ(entryGui->GetResourceSymbol(), "PLAINGUI");
  // Freed, the registration deletes the object (the leak check sees it) and the next one starts a tree.
  FreeCustomGuiPlugins();
  EXPECT_EQ(FindPluginEntry(1090303, PLUGINTYPE_CUSTOMGUI), nullptr);
  ASSERT_TRUE(RegisterCustomGuiPlugin(String("Plain"), 0, new Gui));
  EXPECT_EQ(GetFirstPluginEntry(), FindPluginEntry(1090303, PLUGINTYPE_CUSTOMGUI));
}

} // namespace
