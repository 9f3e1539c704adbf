// The scene file tests' start-up, test loader, recording window and files.
#include "scene_file_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "foundation/custom_data_type.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "objects/null_object.h"
#include "resource/module_register.h"
#include "scene/alias_link.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/scene_test_support.h"
#include "sceneio/scene_file.h"

namespace sceneio_test {

// Defaults for the test loader's shared state; SetUp resets all of them except lastHead and
// lastCount before each test.
std::string TestLoader::tag = "TEST";
int32 TestLoader::result = 0;
String TestLoader::errorText;
bool TestLoader::addObject = true;
void (*TestLoader::fill)(BaseDocument*) = nullptr;
int32 TestLoader::lastFlags = -1;
int32 TestLoader::loads = 0;
std::vector<uchar> TestLoader::lastHead;
int32 TestLoader::lastCount = -1;

bool TestLoader::Identify(SceneFilterNode*, const Filename&, const uchar* head, int32 count)
{
  lastHead.assign(head, head + 1024);
  lastCount = count;
  // Acceptance depends only on whether the first tag.size() bytes equal the tag, e.g. the 4 bytes
  // of "TEST".
  return std::string(reinterpret_cast<const char*>(head), tag.size()) == tag;
}

int32 TestLoader::Load(SceneFilterNode*, const Filename&, BaseDocument* document, int32 flags, String* error,
                       int32* imported)
{
  // Counts calls and records the flags, then reports one imported item. It may append a "loaded"
  // object and lets fill add more. Last, it returns the configured result with the configured
  // error text.
  ++loads;
  lastFlags = flags;
  *imported = 1;
  if (addObject) document->InsertObjectLast(Null("loaded"));
  if (fill != nullptr) fill(document);
  *error = errorText;
  return result;
}

bool RegisterTestLoader(int32 id)
{
  // The factory allocates with nothrow, so a failed allocation yields null instead of throwing.
  return RegisterSceneLoaderPlugin(
    id, String("Test"), 0, []() -> SceneLoader* { return new (std::nothrow) TestLoader; }, String(), 0);
}

int32 RecordingWindow::MessageDialog(const String& text, int32 flags)
{
  // Records each dialog's text and flags in order and always answers 1.
  messages.push_back(text.GetUtf8());
  messageFlags.push_back(flags);
  return 1;
}

void RecordingWindow::StatusClear()
{
  calls.push_back("clear");
  // Records the call and still runs the base window's clear.
  EmuWindow::StatusClear();
}

void RecordingWindow::StatusSetBusy() { calls.push_back("busy"); }

void RecordingWindow::StatusSetText(const String& text) { calls.push_back("text:" + text.GetUtf8()); }

void RecordingWindow::StatusSetBar(int32 percent) { calls.push_back("bar:" + std::to_string(percent)); }

void SceneFileTest::SetUp()
{
  ShippedResourceTest::SetUp();
  // The shipped-resource start-up must have run exactly once.
  ASSERT_EQ(started_, 1);
  InstallAliasLinks();
  RegisterPriorityDataType();
  // The scene filter modules start with the second band, as in the program.
  ASSERT_EQ(ModuleRegister::StartBand(MODULEBAND_SECOND_LOW, MODULEBAND_SECOND_HIGH), 1);
  // The folder name includes the process id, so separate test processes do not share files.
  folder_ = std::filesystem::temp_directory_path() / ("hlv_sceneio_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder_);
  // Resets the loader's shared state, so one test's settings do not carry over into the next.
  TestLoader::tag = "TEST";
  TestLoader::result = 0;
  TestLoader::errorText = String();
  TestLoader::addObject = true;
  TestLoader::fill = nullptr;
  TestLoader::loads = 0;
  TestLoader::lastFlags = -1;
}

void SceneFileTest::TearDown()
{
  // Filters are freed first, then the folder is removed with errors ignored, then the base
  // teardown runs, and custom data types are freed last.
  FreeSceneFilters();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
  ShippedResourceTest::TearDown();
  FreeCustomDataTypes();
}

std::string SceneFileTest::Path(const std::string& name) const { return folder_ + "/" + name; }

void SceneFileTest::WriteBytes(const std::string& name, const std::vector<uchar>& bytes) const
{
  FILE* file = std::fopen(Path(name).c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // An empty vector still leaves an empty file, because only the write is skipped.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::vector<uchar> SceneFileTest::Save(BaseDocument* document, const std::string& name)
{
  SceneFilterNode* saver = FindSceneFilter(SCENEFILTER_NATIVE_SAVER, REGISTRYTYPE_SCENE_SAVER);
  EXPECT_NE(saver, nullptr);
  if (saver == nullptr) return {};
  EXPECT_TRUE(saver->Save(Name(name), document, 0));
  return scene_test::ReadFileBytes(Path(name));
}

int32 SceneFileTest::RunNative(BaseDocument* document, const std::string& name, String* error)
{
  String own;
  int32 imported = 0;
  // When no error string is passed, a local one receives the text.
  return RunSceneLoader(FindSceneFilter(SCENEFILTER_NATIVE_LOADER, REGISTRYTYPE_SCENE_LOADER), Name(name),
                        document, SCENELOAD_OBJECTS | SCENELOAD_MATERIALS, error != nullptr ? error : &own,
                        &imported);
}

NullObject* Null(const char* name)
{
  auto* object = static_cast<NullObject*>(NullObject::Alloc());
  object->SetName(String::FromUtf8(name));
  return object;
}

std::vector<uchar> WithoutAliasKeys(std::vector<uchar> bytes)
{
  // For each prefix, every 6-byte match has the 8 bytes after it zeroed, and the bound keeps those
  // 8 bytes inside the vector. For example, a match at offset 10 clears bytes 16 to 23. Both saves
  // are treated the same way, so comparing them ignores those bytes.
  for (const char* prefix : {"agoal1", "alias2"})
    for (size_t at = 0; at + 14 <= bytes.size(); ++at)
      if (std::memcmp(bytes.data() + at, prefix, 6) == 0)
        std::fill(bytes.begin() + long(at) + 6, bytes.begin() + long(at) + 14, 0);
  return bytes;
}

} // namespace sceneio_test
