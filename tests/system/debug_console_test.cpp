// The debug trace: silent without the switch, "HLV Trace Start..." first with it, the alert format,
// the 2046-character line limit, and an end-of-run check that never holds in tests.
#include "system/ge_debug_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "foundation/ge_memory.h"
#include "system/ge_app_state.h"

namespace {

TEST(DebugConsoleDeathTest, SilentWithoutTheSwitch)
{
  EXPECT_EXIT(
    {
      GeForceDebugTraceForTest(false);
      GeConsolePrint("nothing %d", 1);
      GeConsoleAlert(10, "file.cpp");
      GeDebugEndOfRun();
      std::exit(GeDebugTraceOn() ? 1 : 0);
    },
    testing::ExitedWithCode(0), "^$");
}

TEST(DebugConsoleDeathTest, SwitchFileInTheWorkingFolderTurnsTheTraceOn)
{
  if (GE_MEMORY_SANITIZED)
    GTEST_SKIP() << "objects made before main do not reach the allocator in this build";
  // The switch is decided at the allocator's start, before main: run this test program again in a
  // folder that holds the file.
  char folder[] = "/tmp/hlv-debug-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/hlv_debug.txt";
  if (FILE* handle = std::fopen(file.c_str(), "w")) std::fclose(handle);
  EXPECT_EXIT(
    {
      if (chdir(folder) != 0) std::exit(2);
      execl("/proc/self/exe", "halvane_tests", "--gtest_filter=StartupFolder.TooLongIsRefusedNotCut",
            static_cast<char*>(nullptr));
      std::exit(3);
    },
    testing::ExitedWithCode(0), "^HLV Trace Start\\.\\.\\.\n");
  std::remove(file.c_str());
  rmdir(folder);
}

TEST(DebugConsoleDeathTest, LinesAlertsAndTheEndOfRun)
{
  EXPECT_EXIT(
    {
      GeForceDebugTraceForTest(true);
      MemRefreshDebugMode();
      GeConsolePrint("%s", std::string(3000, 'x').c_str());
      GeConsoleAlert(77, "ge_view.cpp");
      GeSetDebugHoldPump([] { return true; }); // would hold forever if the hold ran
      void* leak = MemAlloc(10, 5, "leak.cpp");
      (void)leak;
      GeDebugEndOfRun();
      std::exit(GeGetAppState());
    },
    testing::ExitedWithCode(0),
    "^HLV Trace Start\\.\\.\\.\nx{2046}\nALERT: ge_view\\.cpp, Line 77\nleak\\.cpp,5 -> 24 Bytes!\n1 Blocks\n"
    "\n\n\\*\\*\\* Potential Memory Leak Detected \\*\\*\\*\n\n\nHLV Trace End\\.\\.\\.\n$");
}

} // namespace
