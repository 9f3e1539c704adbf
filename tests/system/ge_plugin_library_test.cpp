// The plug-in library loader over real shared libraries built for the tests: each records the actions
// it receives in a log file, so that refused and unloaded libraries can be checked afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/ge_filename.h"
#include "system/ge_plugin_library.h"

namespace {

class PluginLibraryTest : public testing::Test
{
protected:
  void SetUp() override
  {
    const char* home = std::getenv("HALVANE_HOME");
    log_ = std::string(home != nullptr ? home : "/tmp") + "/plugin-actions.log";
    std::filesystem::remove(log_);
    setenv("HLV_TEST_PLUGIN_LOG", log_.c_str(), 1);
  }
  void TearDown() override
  {
    GePluginUnloadAll();
    unsetenv("HLV_TEST_PLUGIN_LOG");
  }

  static std::string LibraryPath(const std::string& name)
  {
    return std::string(HALVANE_TEST_PLUGIN_DIR) + "/" + name;
  }
  static Filename Library(const std::string& name) { return Filename(LibraryPath(name).c_str()); }

  // The actions received so far, one "<action> <first> <text>" line each.
  std::vector<std::string> Actions() const
  {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Whether the library is mapped into the process.
  static bool Mapped(const std::string& path)
  {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
      if (line.find(path) != std::string::npos) return true;
    return false;
  }

  static int32 ListedCount()
  {
    int32 count = 0;
    for (PluginModule* m = GePluginGetFirst(); m != nullptr; m = m->GetNext()) ++count;
    return count;
  }

  std::string log_;
};

TEST_F(PluginLibraryTest, AcceptedLibraryIsListedStartedAndMessaged)
{
  int32 version = 0, error = 99;
  int argument = 0;
  PluginModule* module = GePluginLoad(Library("accepting.so"), &argument, &version, &error);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(version, 8205);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(GePluginGetFirst(), module);
  EXPECT_NE(module->GetHandle(), nullptr);

  int32 priority = -1;
  EXPECT_EQ(GePluginQueryPriority(module, &priority), 1);
  EXPECT_EQ(priority, 42);
  EXPECT_EQ(GePluginStart(module, reinterpret_cast<void*>(intptr_t(9)), nullptr), 5);
  EXPECT_EQ(GePluginMessage(module, 1000, nullptr), 7);

  const std::string path = LibraryPath("accepting.so");
  const std::string argumentText = std::to_string(long(reinterpret_cast<intptr_t>(&argument)));
  const std::vector<std::string> expected = {"4 0 ", "1 " + argumentText + " " + path, "6 0 preset 0", "2 9 ",
                                             "6 1000 "};
  EXPECT_EQ(Actions(), expected);

  // Unloading ends the library and keeps the record; later calls reach nothing.
  EXPECT_TRUE(Mapped(path));
  GePluginUnload(module);
  EXPECT_FALSE(Mapped(path));
  EXPECT_EQ(Actions().back(), "3 0 ");
  EXPECT_EQ(module->GetHandle(), nullptr);
  EXPECT_EQ(GePluginGetFirst(), module);
  EXPECT_EQ(GePluginMessage(module, 1000, nullptr), -1);
  EXPECT_EQ(GePluginStart(module, nullptr, nullptr), -1);
  EXPECT_EQ(GePluginQueryPriority(module, &priority), -1);
  GePluginUnload(module);
  EXPECT_EQ(Actions().size(), expected.size() + 1) << "a second unload sends nothing";

  // Unload-all only frees records whose libraries are gone already; twice is harmless.
  GePluginUnloadAll();
  EXPECT_EQ(GePluginGetFirst(), nullptr);
  GePluginUnloadAll();
  EXPECT_EQ(Actions().size(), expected.size() + 1);
}

TEST_F(PluginLibraryTest, UnloadAllEndsEveryLoadedLibraryInListOrder)
{
  PluginModule* first = GePluginLoad(Library("accepting.so"), nullptr, nullptr, nullptr);
  PluginModule* second = GePluginLoad(Library("accepting.so"), nullptr, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetNext(), second);
  EXPECT_EQ(ListedCount(), 2);
  GePluginUnloadAll();
  EXPECT_EQ(ListedCount(), 0);
  const std::vector<std::string> actions = Actions();
  ASSERT_EQ(actions.size(), 6u);
  EXPECT_EQ(actions[4], "3 0 ");
  EXPECT_EQ(actions[5], "3 0 ");
}

// Each refusal answers its code, lists nothing, and a library refused at the query or the
// initialisation still receives the end action.
TEST_F(PluginLibraryTest, RefusalsAnswerTheirCodes)
{
  const std::string folder = std::getenv("HALVANE_HOME") != nullptr ? std::getenv("HALVANE_HOME") : "/tmp";
  std::ofstream(folder + "/text.so") << "not a library\n";
  const std::string longPath = "/" + std::string(1020, 'x') + ".so";
  struct Case
  {
    std::string path;
    int32 error;
    std::vector<std::string> actions;
  };
  const Case cases[] = {
    {LibraryPath("no_entry.so"), -2, {}},
    {LibraryPath("query_one.so"), -3, {"4 0 ", "3 0 "}},
    {LibraryPath("init_refuses.so"), -7, {"4 0 ", "1 0 " + LibraryPath("init_refuses.so"), "3 0 "}},
    {folder + "/text.so", -4, {}},
    {folder + "/missing.so", -4, {}},
    {"plugins/accepting.so", -4, {}}, // not absolute: never searched for by the system
    {LibraryPath("accepting.so") + ".txt", -4, {}},
    {longPath, -4, {}}, // over 1023 bytes: refused, not cut
  };
  for (const Case& c : cases) {
    std::filesystem::remove(log_);
    int32 error = 0, version = 0;
    EXPECT_EQ(GePluginLoad(Filename(c.path.c_str()), nullptr, &version, &error), nullptr) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    EXPECT_EQ(version, 0) << c.path;
    EXPECT_EQ(Actions(), c.actions) << c.path;
    EXPECT_EQ(GePluginGetFirst(), nullptr) << c.path;
    EXPECT_FALSE(Mapped(c.path)) << "nothing stays loaded: " << c.path;
  }
  // The null out pointers are allowed on failure too.
  EXPECT_EQ(GePluginLoad(Library("no_entry.so"), nullptr, nullptr, nullptr), nullptr);
}

TEST_F(PluginLibraryTest, CallsOnNoRecordAnswerMinusOne)
{
  int32 priority = 5;
  EXPECT_EQ(GePluginMessage(nullptr, 1, nullptr), -1);
  EXPECT_EQ(GePluginStart(nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(GePluginQueryPriority(nullptr, &priority), -1);
  EXPECT_EQ(priority, 5);
  GePluginUnload(nullptr);
}

} // namespace
