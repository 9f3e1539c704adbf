// The fixture of the description file tests: description files are written into a fresh folder that a
// resource record of the test's own points at, the program's description set exists, and small resource
// data types stand in for the basic parameter types. A tree dump turns a loaded description into text
// that a test compares with what the files must give.
#pragma once

#include <cstdio>
#include <string>

#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_vector.h"
#include "plugin/plugin_entry.h"
#include "resource/command_resource.h"
#include "resource/description_parser.h"
#include "resource/description_resource.h"
#include "resource/resource_test_folder.h"
#include "resource/string_table.h"

// A resource record whose folders are the test's.
class TestFolderResource : public GeResource
{
public:
  Filename GetResourceFolder() override { return resource; }
  Filename GetStringsFolder() override { return strings; }
  Filename resource;
  Filename strings;
};

// A resource data type with a keyword, a table of further keywords and a few defaults.
class TestResourceType : public ResourceDataType
{
public:
  TestResourceType(int32 id, const char* symbol, const ResourceDataTypeKeyword* keywords)
      : id_(id), symbol_(symbol), keywords_(keywords)
  {}
  int32 GetId() const override { return id_; }
  int32 GetBaseType() const override { return id_; }
  const char* GetResourceSymbol() const override { return symbol_; }
  const ResourceDataTypeKeyword* GetKeywords() const override { return keywords_; }
  void FillDefaults(BaseContainer* settings) override
  {
    settings->SetInt(ELEM_ANIMATE, 1);
    if (id_ == DA_REAL || id_ == DA_VECTOR) settings->SetInt(ELEM_UNIT, DESCUNIT_REAL);
    if (id_ == DA_REAL) settings->SetFloat(ELEM_STEP, 1.0f);
  }

private:
  int32 id_;
  const char* symbol_;
  const ResourceDataTypeKeyword* keywords_;
};

// The further keywords of the test LONG: every form, and one form that does not exist.
inline const ResourceDataTypeKeyword TEST_LONG_KEYWORDS[] = {
  {1, 1000, "FLAGWORD"}, {2, 1001, "COUNT"},  {3, 1002, "FACTOR"}, {4, 1003, "LABEL"},
  {5, 1004, "OFFSET"},   {9, 1005, "BROKEN"}, {0, 0, nullptr},
};

// Registers a TestResourceType; the registration takes it, a refused one is deleted here.
inline bool RegisterTestResourceType(int32 id, const char* symbol, const ResourceDataTypeKeyword* keywords)
{
  auto* type = new TestResourceType(id, symbol, keywords);
  if (RegisterResourceDataTypePlugin(String(symbol), 0, type, 0)) return true;
  delete type;
  return false;
}

inline void RegisterTestResourceTypes()
{
  const struct
  {
    int32 id;
    const char* symbol;
    const ResourceDataTypeKeyword* keywords;
  } types[] = {
    {DA_LONG, "LONG", TEST_LONG_KEYWORDS},
    {DA_REAL, "REAL", nullptr},
    {DA_VECTOR, "VECTOR", nullptr},
    {DA_STRING, "STRING", nullptr},
    {DA_TIME, "BASETIME", nullptr},
    // The on/off switch and the colour of the shipped descriptions.
    {DA_LONG_ALTERNATE, "BOOL", nullptr},
    {3, "COLOR", nullptr},
  };
  for (const auto& type : types) RegisterTestResourceType(type.id, type.symbol, type.keywords);
}

class DescriptionFileTest : public ResourceTestFolder
{
protected:
  void SetUp() override
  {
    ResourceTestFolder::SetUp();
    ASSERT_TRUE(CommandResourceCreateSets());
    FreeCustomDataTypes();
    RegisterTestResourceTypes();
    resource_.resource = Name("res");
    resource_.strings = Name("strings");
  }
  void TearDown() override
  {
    SetFirstPluginEntry(nullptr);
    CommandResourceEnd();
    FreeCustomDataTypes();
    ResourceTestFolder::TearDown();
  }

  // The three files of a description; an empty header text writes no header, empty strings an empty
  // string table.
  void WriteDescription(const std::string& name, const std::string& header, const std::string& block,
                        const std::string& strings) const
  {
    if (!header.empty()) MakeFile("res/description/" + name + ".h", header);
    MakeFile("res/description/" + name + ".res", block);
    MakeFile("strings/description/" + name + ".str",
             strings.empty() ? "STRINGTABLE " + name + " { }\n" : strings);
  }
  static std::string Container(const std::string& name, const std::string& body)
  {
    return "CONTAINER " + name + "\n{\n" + body + "\n}\n";
  }
  bool Register(int32 id, const char* name) { return RegisterDescription(id, String(name), &resource_); }
  DescriptionResource* Find(const char* name)
  {
    return GetProgramDescriptionSet()->FindDescriptionByName(String(name));
  }

  TestFolderResource resource_;
};

inline std::string DumpFourCC(int32 code)
{
  std::string text = "'";
  for (int shift = 24; shift >= 0; shift -= 8) text += char((uint32(code) >> shift) & 0xFF);
  return text + "'";
}

inline std::string DumpReal(Real value)
{
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", double(value));
  return buffer;
}

inline std::string DumpValue(int32 id, const ContainerData& value)
{
  switch (value.GetType()) {
    case DA_LONG: return id == ELEM_UNIT ? DumpFourCC(value.GetLong()) : std::to_string(value.GetLong());
    case DA_REAL: return DumpReal(value.GetReal());
    case DA_VECTOR: {
      const Vector& v = value.GetVector();
      return "(" + DumpReal(v.x) + "," + DumpReal(v.y) + "," + DumpReal(v.z) + ")";
    }
    case DA_TIME: return DumpReal(value.GetTime().GetSecond()) + "s";
    case DA_STRING: return "\"" + value.GetString().GetUtf8() + "\"";
    case DA_FILENAME: return "file:" + value.GetFilename().GetFullString().GetUtf8();
    case DA_CONTAINER: {
      std::string text = "{";
      ContainerBrowser browser(value.GetContainer());
      int32 entryId = 0;
      ContainerData* entry = nullptr;
      while (browser.GetNext(&entryId, &entry)) {
        if (text.size() > 1) text += " ";
        text += std::to_string(entryId) + ":" + DumpValue(entryId, *entry);
      }
      return text + "}";
    }
    default: return "type" + std::to_string(value.GetType());
  }
}

// One line per element: its levels (id/kind, automatic ids as "auto"), then its properties in order;
// children indented by two blanks.
inline void DumpElements(const DescriptionElement* first, int depth, std::string* out)
{
  for (const DescriptionElement* element = first; element; element = element->GetNextElement()) {
    *out += std::string(size_t(depth) * 2, ' ');
    const ParameterId& id = element->GetId();
    for (int32 i = 0; i < id.GetCount(); i++) {
      const ParameterIdLevel& level = id.GetLevel(i);
      if (i > 0) *out += " ";
      *out += (level.id >= DESCRIPTION_AUTO_ID_FIRST ? std::string("auto") : std::to_string(level.id)) + "/" +
              std::to_string(level.dtype);
    }
    *out += " |";
    ContainerBrowser browser(&element->GetSettings());
    int32 entryId = 0;
    ContainerData* value = nullptr;
    while (browser.GetNext(&entryId, &value))
      *out += " " + std::to_string(entryId) + "=" + DumpValue(entryId, *value);
    *out += "\n";
    DumpElements(element->GetFirstChild(), depth + 1, out);
  }
}

inline std::string DumpTree(const DescriptionResource* description)
{
  std::string text;
  if (description) DumpElements(description->GetRoot()->GetFirstChild(), 0, &text);
  return text;
}
