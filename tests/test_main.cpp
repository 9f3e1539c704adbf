// The test program: every test runs on a temporary program folder (HALVANE_HOME) and on SDL's dummy
// drivers, so that no test needs a display, a person or the network.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
  testing::InitGoogleTest(&argc, argv);
  std::string home = (std::filesystem::temp_directory_path() / "halvane-test-XXXXXX").string();
  const bool made = mkdtemp(home.data()) != nullptr;
  if (made) setenv("HALVANE_HOME", home.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const int result = RUN_ALL_TESTS();
  if (made) {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }
  return result;
}
