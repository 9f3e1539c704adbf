// The whole start-up and shut-down on the shipped resources, against the module bands 0-19999 alone
// (started and ended), which are the bulk of it: what the start-up adds around the bands is the world,
// its documents, the preferences and the plug-in scan.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "app/calcmain.h"
#include "bench_temp_folder.h"
#include "foundation/ge_registry.h"
#include "plugin/plugin_registrations.h"
#include "resource/module_register.h"
#include "resource/string_table.h"

namespace {

// The program folder of the run: the shipped resources linked in, the language selected.
bool PrepareProgramFolder()
{
  static const bool ready = [] {
    BenchTempFolder& folder = BenchFolder("startup");
    if (folder.Folder().empty()) return false;
    std::error_code error;
    std::filesystem::create_directory_symlink(HALVANE_SOURCE_DIR "/resource", folder.Path("resource"), error);
    if (error) return false;
    setenv("HALVANE_HOME", folder.Folder().c_str(), 1);
    return SelectLanguage(nullptr);
  }();
  return ready;
}

// A program starts once: every run goes into a child process of its own, which times itself and
// reports the seconds through a pipe (negative when the run failed).
template <typename Run>
void InChild(benchmark::State& state, Run run)
{
  if (!PrepareProgramFolder()) {
    state.SkipWithError("the program folder could not be prepared");
    return;
  }
  for (auto _ : state) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const pid_t child = fork();
    if (child == 0) {
      close(pipeEnds[0]);
      const auto begin = std::chrono::steady_clock::now();
      const bool ok = run();
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      if (!ok) seconds = -1.0;
      const ssize_t written = write(pipeEnds[1], &seconds, sizeof seconds);
      _exit(written == ssize_t(sizeof seconds) ? 0 : 1);
    }
    close(pipeEnds[1]);
    double seconds = -1.0;
    const ssize_t got = child > 0 ? read(pipeEnds[0], &seconds, sizeof seconds) : 0;
    close(pipeEnds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    if (got != ssize_t(sizeof seconds) || seconds < 0.0) {
      state.SkipWithError("the run failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_StartUpAndShutDown(benchmark::State& state)
{
  InChild(state, [] {
    const bool started = Calcmain();
    MainShutDown();
    return started;
  });
}
BENCHMARK(BM_StartUpAndShutDown)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ModuleBandsAlone(benchmark::State& state)
{
  InChild(state, [] {
    const int32 started = ModuleRegister::StartBand(MODULEBAND_FIRST_LOW, MODULEBAND_FIRST_HIGH) &
                          ModuleRegister::StartBand(MODULEBAND_SECOND_LOW, MODULEBAND_SECOND_HIGH);
    ModuleRegister::EndBand(MODULEBAND_FIRST_LOW, MODULEBAND_SECOND_HIGH);
    FreeTypeRegistrations();
    RegistryFreeAll();
    return started == 1;
  });
}
BENCHMARK(BM_ModuleBandsAlone)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
