// Descriptions: reading a large description from its three files (the grammar's pass with its
// search for elements declared twice), looking parameters up in it, and building the parameter
// editor's entry tree. The description has GROUPS groups of PER_GROUP real parameters.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_temp_folder.h"
#include "foundation/base_container.h"
#include "gui/gadgets/basic_types.h"
#include "resource/command_resource.h"
#include "resource/description.h"
#include "resource/description_resource.h"
#include "resource/string_table.h"

namespace {

constexpr int32 GROUPS = 20;
constexpr int32 PER_GROUP = 25;
constexpr int32 DESCRIPTION_ID = 900100;
constexpr int32 FIRST_PARAMETER = 1000;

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
  std::string folder;
  FolderResource resource;
};

void Write(const std::string& path, const std::string& text)
{
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
}

// The files, the program's description set, the basic types and the registration, made once.
Fixture& Setup()
{
  static Fixture fixture;
  static const bool ready = [] {
    fixture.folder = BenchFolder("description").Folder();
    if (fixture.folder.empty()) return false;
    std::filesystem::create_directories(fixture.folder + "/description");
    std::filesystem::create_directories(fixture.folder + "/strings/description");
    std::string symbols = "enum\n{\n  Dbench = " + std::to_string(DESCRIPTION_ID) + ",\n";
    std::string strings = "STRINGTABLE Dbench\n{\n";
    std::string block = "CONTAINER Dbench\n{\n  NAME Dbench;\n";
    for (int32 g = 0; g < GROUPS; g++) {
      const std::string group = "ID_GROUP_" + std::to_string(g);
      symbols += "  " + group + " = " + std::to_string(100 + g) + ",\n";
      strings += "  " + group + " \"Group " + std::to_string(g) + "\";\n";
      block += "  GROUP " + group + "\n  {\n";
      for (int32 p = 0; p < PER_GROUP; p++) {
        const std::string name = "ID_PARAMETER_" + std::to_string(g * PER_GROUP + p);
        symbols += "  " + name + " = " + std::to_string(FIRST_PARAMETER + g * PER_GROUP + p) + ",\n";
        strings += "  " + name + " \"Parameter\" \"P\";\n";
        block += "    REAL " + name + " { MIN 0; MAX 100; STEP 1; UNIT PERCENT; ANIM MIX; }\n";
      }
      block += "  }\n";
    }
    Write(fixture.folder + "/description/Dbench.h", symbols + "};\n");
    Write(fixture.folder + "/strings/description/Dbench.str", strings + "}\n");
    Write(fixture.folder + "/description/Dbench.res", block + "}\n");
    fixture.resource.resource = Filename(fixture.folder.c_str());
    fixture.resource.strings = Filename((fixture.folder + "/strings").c_str());
    return RegisterBasicTypes() && CommandResourceCreateSets() &&
           RegisterDescription(DESCRIPTION_ID, String("Dbench"), &fixture.resource);
  }();
  (void)ready;
  return fixture;
}

void BM_DescriptionLoad(benchmark::State& state)
{
  Setup();
  DescriptionSet* set = GetProgramDescriptionSet();
  for (auto _ : state) {
    set->Flush();
    benchmark::DoNotOptimize(set->FindDescriptionById(DESCRIPTION_ID));
  }
  state.SetItemsProcessed(state.iterations() * GROUPS * PER_GROUP);
}
BENCHMARK(BM_DescriptionLoad)->Unit(benchmark::kMicrosecond);

void BM_DescriptionGetParameter(benchmark::State& state)
{
  Setup();
  Description* description = Description::Create();
  if (description == nullptr || !description->LoadById(DESCRIPTION_ID)) {
    state.SkipWithError("the description does not load");
    Description::Free(&description);
    return;
  }
  // The ids are made beforehand: the lookup is measured, not making an id.
  constexpr int32 count = GROUPS * PER_GROUP;
  std::vector<ParameterId> ids(count);
  for (int32 i = 0; i < count; ++i)
    ids[size_t(i)] = ParameterId(ParameterIdLevel(FIRST_PARAMETER + i, 19, 0));
  int32 n = 0;
  BaseContainer scratch;
  for (auto _ : state) {
    // Spread over the whole tree: early and late parameters alike.
    n = (n + 7919) % count;
    benchmark::DoNotOptimize(description->GetParameter(ids[size_t(n)], &scratch, nullptr));
  }
  Description::Free(&description);
}
BENCHMARK(BM_DescriptionGetParameter);

// The peer of the lookup: a container's entry of one id among 20 (the last, so all are passed).
void BM_ContainerGetDataOf20(benchmark::State& state)
{
  BaseContainer container(1);
  for (int32 id = 1; id <= 20; ++id) {
    if (id % 2)
      container.SetInt(id, id);
    else
      container.SetFloat(id, Real(id));
  }
  for (auto _ : state) benchmark::DoNotOptimize(container.GetData(20));
}
BENCHMARK(BM_ContainerGetDataOf20);

void BM_DescriptionEntryTree(benchmark::State& state)
{
  Setup();
  Description* description = Description::Create();
  if (description == nullptr || !description->LoadById(DESCRIPTION_ID)) {
    state.SkipWithError("the description does not load");
    Description::Free(&description);
    return;
  }
  BaseContainer names;
  for (auto _ : state) {
    // Sharing the resource again drops the entry tree, so that every round builds it anew.
    description->SetResource(description->GetResource(), false);
    benchmark::DoNotOptimize(description->GetParameterNames(&names));
  }
  Description::Free(&description);
}
BENCHMARK(BM_DescriptionEntryTree)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
