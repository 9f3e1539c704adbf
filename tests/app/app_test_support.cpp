/*
 * Shared helpers for the start-up and document tests: paths inside the program folder reported by
 * the start-up path, a "resource" symlink into the source tree, scene files written through the
 * registered native saver, truncated copies of files, and the texts of scripted message boxes.
 * LinkResources creates the link first and only then selects the language, so the selection reads
 * through the link; UnlinkResources removes only the link.
 */
#include "app_test_support.h"

#include <filesystem>
#include <fstream>

#include "foundation/ge_registry.h"
#include "objects/null_object.h"
#include "resource/string_table.h"
#include "scene/base_document.h"
#include "sceneio/scene_file.h"
#include "sceneio/scene_filter.h"
#include "system/ge_startup_path.h"

namespace app_test {

std::string ProgramFolder() { return GeGetStartupPath().GetFullString().GetUtf8(); }

std::string InProgramFolder(const std::string& name) { return ProgramFolder() + "/" + name; }

void LinkResources()
{
  const std::string link = InProgramFolder("resource");
  // Any earlier entry is removed first because create_directory_symlink fails when the name
  // exists; the error_code overload keeps a missing entry from throwing.
  std::error_code ignored;
  std::filesystem::remove(link, ignored);
  // The throwing overload: a failed link raises an exception that ends the test.
  std::filesystem::create_directory_symlink(std::string(HALVANE_SOURCE_DIR) + "/resource", link);
  ASSERT_TRUE(SelectLanguage(nullptr));
}

void UnlinkResources()
{
  std::error_code ignored;
  std::filesystem::remove(InProgramFolder("resource"), ignored);
}

bool SaveNativeScene(const std::string& path, const char* objectName)
{
  // Without a registered native saver this returns false instead of failing the test itself.
  SceneFilterNode* saver = FindSceneFilter(SCENEFILTER_NATIVE_SAVER, REGISTRYTYPE_SCENE_SAVER);
  if (saver == nullptr) return false;
  BaseDocument document;
  auto* object = static_cast<NullObject*>(NullObject::Alloc());
  object->SetName(String::FromUtf8(objectName));
  document.InsertObjectLast(object);
  return saver->Save(Filename(path.c_str()), &document, 0);
}

void CutFile(const std::string& from, const std::string& to, size_t keep)
{
  std::ifstream in(from, std::ios::binary);
  // A source that cannot be opened reads as no bytes, so the target is written empty.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A keep larger than the file copies it whole, e.g. a 100-byte file with keep 4096 stays 100
  // bytes.
  bytes.resize(std::min(bytes.size(), keep));
  WriteFile(to, bytes);
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
  // Truncation replaces any earlier content of the target.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::string> ShownTexts(const ScriptedMessageBox& boxes)
{
  std::vector<std::string> texts;
  for (const auto& shown : boxes.GetShown()) texts.push_back(shown.text.GetUtf8());
  return texts;
}

} // namespace app_test
