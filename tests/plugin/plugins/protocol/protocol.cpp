// A plug-in library for the tests of the entry protocol and the start order. It records every call it
// receives, one line each, in the file that the environment variable HLV_TEST_PLUGIN_LOG names:
// "<library name> <what> <number>". Build flags choose its name and its answer to the priority query:
// PROTOCOL_PRIORITY is written as the priority (PROTOCOL_SILENT: nothing is written) and
// PROTOCOL_PRIORITY_ANSWER is the answer.
#include <cstdio>
#include <cstdlib>

#include "hlv_plugin.h"

#ifndef PROTOCOL_NAME
#define PROTOCOL_NAME "protocol"
#endif
#ifndef PROTOCOL_PRIORITY
#define PROTOCOL_PRIORITY 0
#endif
#ifndef PROTOCOL_PRIORITY_ANSWER
#define PROTOCOL_PRIORITY_ANSWER true
#endif

namespace {

void Record(const char* what, long number)
{
  const char* path = std::getenv("HLV_TEST_PLUGIN_LOG");
  if (path == nullptr) return;
  FILE* file = std::fopen(path, "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s %s %ld\n", PROTOCOL_NAME, what, number);
  std::fclose(file);
}

} // namespace

bool PluginStart()
{
  Record("start", HlvGetApi() != nullptr ? HlvGetApi()->version : 0);
  return true;
}

void PluginEnd() { Record("end", 0); }

bool PluginMessage(int32 id, void* data)
{
  if (id == PLUGINMSG_QUERY_PRIORITY) {
    auto* priority = static_cast<int32*>(data);
    Record("priority-preset", *priority);
#ifndef PROTOCOL_SILENT
    *priority = PROTOCOL_PRIORITY;
#endif
    return PROTOCOL_PRIORITY_ANSWER;
  }
  Record("message", id);
  return true;
}
