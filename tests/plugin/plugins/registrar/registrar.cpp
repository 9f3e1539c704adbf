// A plug-in library that registers commands and a core message plug-in at its start, and tries the
// plug-in types that the host refuses. It records, in the file HLV_TEST_PLUGIN_LOG names, one line per
// registration ("register <id> <type> <1|0>") and per call of its classes. With REGISTRAR_SINGLE it
// registers one command only.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "hlv_command_plugin.h"
#include "hlv_string.h"

namespace {

void Record(const char* what, long a, long b, long c)
{
  const char* path = std::getenv("HLV_TEST_PLUGIN_LOG");
  if (path == nullptr) return;
  FILE* file = std::fopen(path, "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s %ld %ld %ld\n", what, a, b, c);
  std::fclose(file);
}

class Command : public CommandData
{
public:
  explicit Command(int32 id) : id_(id) {}
  ~Command() override { Record("free", id_, 0, 0); }
  bool Execute(BaseDocument*) override
  {
    Record("execute", id_, 0, 0);
    return true;
  }
  int32 GetState(BaseDocument*) override { return CMD_ENABLED | CMD_VALUE; }

private:
  int32 id_;
};

class Listener : public MessageData
{
public:
  int32 GetTimer() override { return messages_ > 0 ? 100 : 0; }
  bool CoreMessage(int32 id, const BaseContainer*) override
  {
    ++messages_;
    Record("core", id, 0, 0);
    return true;
  }

private:
  int messages_ = 0;
};

void AddCommand(int32 id, const char* name)
{
  HlvString text(name);
  Record("register", id, PLUGINTYPE_COMMAND,
         RegisterCommandPlugin(id, text.Get(), 0, nullptr, nullptr, new Command(id)));
}

} // namespace

bool PluginStart()
{
#ifdef REGISTRAR_SINGLE
  AddCommand(1020010, "Single");
#else
  AddCommand(1020001, "#$01Knot");
  AddCommand(1020002, "Second");
  AddCommand(1020001, "Duplicate");
  HlvString name("Listener");
  Record("register", 1020003, PLUGINTYPE_COREMESSAGE,
         RegisterMessagePlugin(1020003, name.Get(), 0, new Listener));
  const void* record[48] = {};
  for (int32 type : {4, 5, 6, 9, 11, 12, 17, 18, 1, 30})
    Record("register", 1020004, type,
           RegisterPluginRecord(type, 1020004, name.Get(), record, sizeof(record)));
#endif
  return true;
}

void PluginEnd() {}

bool PluginMessage(int32 id, void* data)
{
  if (id != PLUGINMSG_COMMAND_DATA) return false;
  const auto* message = static_cast<const PluginCommandMessage*>(data);
  Record("command-data", message->user != nullptr, message->message != nullptr, message->record != nullptr);
  return true;
}
