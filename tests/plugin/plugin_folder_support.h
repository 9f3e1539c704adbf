// What the tests of real plug-in libraries share: copies of the test libraries in the plug-in folders
// of the test's HALVANE_HOME, the log they write their calls to, the console text of the host, and
// the host's shut-down.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/custom_data_type.h"
#include "plugin/plugin_host.h"
#include "system/ge_console.h"
#include "system/ge_plugin_library.h"

namespace plugin_test {

// The plug-in host's part of the program's shut-down, in its order: the libraries' data types go
// while their libraries are loaded, the libraries hear of the end, the plug-in tree goes, then the
// libraries are unloaded and the host's state is freed. Whatever holds nodes or values of the
// libraries' types must be gone before.
inline void EndPluginHost()
{
  FreeDataTypeTables();
  EndPlugins(false);
  EndPlugins(true);
  GePluginUnloadAll();
  PluginHostModuleEnd();
}

class PluginFolders
{
public:
  // Points the libraries' log into the home and collects the console.
  PluginFolders() : home_(std::getenv("HALVANE_HOME")), log_((home_ / "plugins.log").string())
  {
    setenv("HLV_TEST_PLUGIN_LOG", log_.c_str(), 1);
    Console().clear();
    GeSetConsoleSink([](const char* text) { Console() += text; });
  }
  ~PluginFolders() { GeSetConsoleSink(nullptr); }
  PluginFolders(const PluginFolders&) = delete;
  PluginFolders& operator=(const PluginFolders&) = delete;

  // Puts a copy of a test library at a path below the program folder.
  void Place(const std::string& library, const std::string& relative) const
  {
    const std::filesystem::path target = home_ / relative;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(std::filesystem::path(HALVANE_TEST_SDK_PLUGIN_DIR) / (library + ".so"),
                               target);
  }
  std::vector<std::string> Log() const
  {
    std::ifstream file(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  // The log lines that hold the word.
  std::vector<std::string> Lines(const std::string& word) const
  {
    std::vector<std::string> chosen;
    for (const std::string& line : Log())
      if (line.find(word) != std::string::npos) chosen.push_back(line);
    return chosen;
  }
  const std::filesystem::path& Home() const { return home_; }
  static std::string& Console()
  {
    static std::string text;
    return text;
  }

private:
  std::filesystem::path home_;
  std::string log_;
};

} // namespace plugin_test
