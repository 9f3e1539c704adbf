// What the scene file tests share: the program's start-up as far as scene files need it (resources,
// classes, the scene filter module), test loaders, a status window that records what it is asked, and
// files on disk.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/ge_filename.h"
#include "gui/windows/emu_window.h"
#include "resource/shipped_resource_fixture.h"
#include "sceneio/scene_filter.h"

class BaseDocument;
class NullObject;

namespace sceneio_test {

// A loader that claims files beginning with its tag, records how it was called, may add an object
// named "loaded" to the document, and answers a fixed result with a fixed error text.
class TestLoader : public SceneLoader
{
public:
  bool Identify(SceneFilterNode* node, const Filename& name, const uchar* head, int32 count) override;
  int32 Load(SceneFilterNode* node, const Filename& name, BaseDocument* document, int32 flags, String* error,
             int32* imported) override;

  // Set by the tests before a load.
  static std::string tag;
  static int32 result;
  static String errorText;
  static bool addObject;
  static void (*fill)(BaseDocument* document); // more for the document, when set
  // What the last calls saw.
  static int32 lastFlags;
  static int32 loads;
  static std::vector<uchar> lastHead;
  static int32 lastCount;
};

// Registers a TestLoader under the id; true when registered.
bool RegisterTestLoader(int32 id);

// Records the status bar calls and message boxes it is asked for, in order.
class RecordingWindow : public EmuWindow
{
public:
  int32 MessageDialog(const String& text, int32 flags) override;
  void StatusClear() override;
  void StatusSetBusy() override;
  void StatusSetText(const String& text) override;
  void StatusSetBar(int32 percent) override;

  std::vector<std::string> calls;    // "busy", "text:...", "clear", "bar:n"
  std::vector<std::string> messages; // the texts of the boxes
  std::vector<int32> messageFlags;
};

class SceneFileTest : public ShippedResourceTest
{
protected:
  void SetUp() override;
  void TearDown() override;

  // A path in the test's own folder.
  std::string Path(const std::string& name) const;
  Filename Name(const std::string& name) const { return Filename(String::FromUtf8(Path(name).c_str())); }
  void WriteBytes(const std::string& name, const std::vector<uchar>& bytes) const;
  // Saves the document with the native saver to the file; the bytes written.
  std::vector<uchar> Save(BaseDocument* document, const std::string& name);
  // Loads the native file with the native loader through the runner into the document; the result.
  int32 RunNative(BaseDocument* document, const std::string& name, String* error = nullptr);

  std::string folder_;
};

// A named null object.
NullObject* Null(const char* name);

// The bytes with the keys of alias identities and links zeroed: those are serials of the run that
// wrote the file, so two saves differ there and only there.
std::vector<uchar> WithoutAliasKeys(std::vector<uchar> bytes);

} // namespace sceneio_test
