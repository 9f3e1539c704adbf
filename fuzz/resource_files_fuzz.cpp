// Fuzz target of the readers of resource files that the program and plug-ins ship: any bytes are read
// as the parameter block of a description (with the basic parameter types registered, its own strings
// and symbols, and a second description to include) or, when the first byte is odd, as a dialog layout
// and, after the first zero byte, its texts. A description that loads is walked, searched and turned
// into the parameter editor's entry tree. Nothing may crash, hang or leak; every message box answers at
// once.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/base_container.h"
#include "gui/gadgets/basic_types.h"
#include "plugin/plugin_registrations.h"
#include "resource/command_resource.h"
#include "resource/description.h"
#include "resource/description_resource.h"
#include "resource/dialog_resource.h"
#include "resource/string_table.h"
#include "resource/symbol_table.h"
#include "system/ge_message_box.h"

namespace {
constexpr int32 ID_FUZZED = 1;
constexpr int32 ID_INCLUDED = 2;

// Every box is answered with OK and forgotten.
class SilentMessageBox : public MessageBoxService
{
public:
  int32 ShowMessage(const String&, const String&, int32) override { return DLG_R_OK; }
  int32 ChooseFile(const GeFileChooserRequest&, String&) override { return GE_CHOOSER_CANCELLED; }
  bool ChooseColor(GeChooserColor&, GeChooserColor*) override { return false; }
  bool ChooseFont(GeFontDescription&, bool) override { return false; }
};

class FolderResource : public GeResource
{
public:
  Filename GetResourceFolder() override { return resource; }
  Filename GetStringsFolder() override { return strings; }
  Filename resource;
  Filename strings;
};

struct Fixture
{
  std::string root;
  FolderResource folders;
  DialogResourceSet* dialogs = nullptr;
  SymbolTable symbols;
};

Fixture* g_fixture = nullptr;

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

void WriteText(const std::string& path, const char* text)
{
  WriteFile(path, reinterpret_cast<const uint8_t*>(text), std::string(text).size());
}

const char* const kSymbols = "enum { Fz = 1, ID_A = 1000, ID_B, ID_C, ID_G, ID_S, IDS_A, IDS_B };\n";
const char* const kStrings = "STRINGTABLE Fz { Fz \"Fuzzed\"; ID_A \"A\"; ID_B \"B\" \"b\"; ID_C \"C\"; }\n";

Fixture* Setup()
{
  static SilentMessageBox silent;
  GeSetMessageBoxService(&silent);
  auto* fixture = new Fixture;
  char pattern[] = "/tmp/hlv_resource_fuzz_XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  fixture->root = pattern;
  const std::string& root = fixture->root;
  for (const char* folder : {"/description", "/strings/description", "/res/dialogs", "/strings/dialogs"})
    std::filesystem::create_directories(root + folder);
  WriteText(root + "/description/Fz.h", kSymbols);
  WriteText(root + "/strings/description/Fz.str", kStrings);
  WriteText(root + "/description/Fy.h", "enum { Fy = 2, ID_Y = 2000 };\n");
  WriteText(root + "/strings/description/Fy.str", "STRINGTABLE Fy { ID_Y \"Y\"; }\n");
  WriteText(root + "/description/Fy.res",
            "CONTAINER Fy { NAME Fy; GROUP { REAL ID_Y { MIN 0; MAX 1; UNIT PERCENT; } } }\n");
  fixture->folders.resource = Filename(String(root.c_str()));
  fixture->folders.strings = Filename(String((root + "/strings").c_str()));

  if (!RegisterBasicTypes() || !CommandResourceCreateSets()) std::abort();
  if (!RegisterDescription(ID_FUZZED, String("Fz"), &fixture->folders) ||
      !RegisterDescription(ID_INCLUDED, String("Fy"), &fixture->folders))
    std::abort();
  for (const char* name : {"DLG_FUZZ", "IDC_A", "IDC_B", "IDS_A", "IDS_B"})
    fixture->symbols.Add(String(name), int32(fixture->symbols.GetCount() + 10));
  fixture->dialogs =
    DialogResourceSet::Create(&fixture->symbols, fixture->folders.resource, fixture->folders.strings);
  if (fixture->dialogs == nullptr) std::abort();
  // What the fixture registered goes before the registry itself does at the end of the run.
  std::atexit([] {
    delete g_fixture->dialogs;
    CommandResourceEnd();
    FreeBasicTypes();
    FreeTypeRegistrations();
    std::filesystem::remove_all(g_fixture->root);
    delete g_fixture;
    g_fixture = nullptr;
  });
  return fixture;
}

void ReadDescription(const uint8_t* data, size_t size)
{
  WriteFile(g_fixture->root + "/description/Fz.res", data, size);
  DescriptionSet* set = GetProgramDescriptionSet();
  set->Flush();
  Description* description = Description::Create();
  if (description == nullptr || !description->LoadById(ID_FUZZED)) {
    Description::Free(&description);
    return;
  }
  DescriptionIterator* iterator = description->CreateIterator();
  const BaseContainer* settings = nullptr;
  ParameterId id, parent;
  int32 walked = 0;
  while (description->GetNext(iterator, &settings, &id, &parent) && ++walked < 10000) {
    BaseContainer scratch;
    description->GetParameter(id, &scratch, nullptr);
  }
  description->FreeIterator(&iterator);
  BaseContainer names;
  description->GetParameterNames(&names);
  // A private copy of the loaded tree, changed and merged with the shared one.
  description->SetParameter(ParameterId(ParameterIdLevel(ID_FUZZED + 5000, 19, 0)), BaseContainer(19),
                            ParameterId());
  int32 unchanged = 1;
  description->Intersect(set->FindDescriptionById(ID_FUZZED), &unchanged);
  Description::Free(&description);
}

void ReadDialog(const uint8_t* data, size_t size)
{
  size_t split = 0;
  while (split < size && data[split] != 0) ++split;
  WriteFile(g_fixture->root + "/res/dialogs/DLG_FUZZ.res", data, split);
  const size_t rest = split < size ? split + 1 : size;
  WriteFile(g_fixture->root + "/strings/dialogs/DLG_FUZZ.str", data + rest, size - rest);
  g_fixture->dialogs->Flush();
  g_fixture->dialogs->LoadDialog(String("DLG_FUZZ"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (g_fixture == nullptr) g_fixture = Setup();
  if (size == 0) return 0;
  if ((data[0] & 1) != 0)
    ReadDialog(data + 1, size - 1);
  else
    ReadDescription(data + 1, size - 1);
  return 0;
}
