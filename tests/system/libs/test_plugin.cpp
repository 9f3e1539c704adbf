// A plug-in library for the loader's tests. It answers the version query and the initialisation as
// its build flags say and records every action it receives, one line each, in the file that the
// environment variable HLV_TEST_PLUGIN_LOG names: "<action> <first argument as a number> <text>".
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#ifndef TEST_QUERY_ANSWER
#define TEST_QUERY_ANSWER 2
#endif
#ifndef TEST_INIT_ANSWER
#define TEST_INIT_ANSWER 0
#endif

#ifdef TEST_NO_ENTRY
extern "C" __attribute__((visibility("default"))) int32_t hlv_other(int32_t action) { return action; }
#else
namespace {

void Record(int action, long first, const char* text)
{
  const char* path = std::getenv("HLV_TEST_PLUGIN_LOG");
  if (path == nullptr) return;
  FILE* file = std::fopen(path, "a");
  if (file == nullptr) return;
  std::fprintf(file, "%d %ld %s\n", action, first, text != nullptr ? text : "");
  std::fclose(file);
}

long Number(void* value) { return long(reinterpret_cast<intptr_t>(value)); }

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t hlv_main(int32_t action, void* first, void* second,
                                                                   void* third)
{
  switch (action) {
    case 4: Record(action, Number(first), nullptr); return TEST_QUERY_ANSWER;
    case 1: Record(action, Number(second), static_cast<const char*>(third)); return TEST_INIT_ANSWER;
    case 2: Record(action, Number(first), nullptr); return 5;
    case 3: Record(action, 0, nullptr); return 0;
    case 6:
      if (Number(first) == 0 && second != nullptr) {
        auto* priority = static_cast<int32_t*>(second);
        Record(action, 0, *priority == 0 ? "preset 0" : "preset not 0");
        *priority = 42;
        return 1;
      }
      Record(action, Number(first), nullptr);
      return 7;
    default: return -1;
  }
}
#endif
