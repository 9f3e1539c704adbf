// A plug-in library of tools, registered through the interface library's wrapper: "Knife" (its state
// carries more bits than the enabled one), "Hidden" (no activation command) and "Stubborn", whose
// preparation fails. Each logs its calls, one line each, to the file HLV_TEST_PLUGIN_LOG names: the call,
// the tool id, and the address of the tool settings it was handed (or of the dialog, or the gadget id).
#include <cstdio>
#include <cstdlib>

#include "hlv_string.h"
#include "hlv_tool_plugin.h"

namespace {

constexpr int32 ID_KNIFE = 1030401;
constexpr int32 ID_HIDDEN = 1030402;
constexpr int32 ID_STUBBORN = 1030403;
// Bits the host drops from a tool's state for its activation command.
constexpr int32 EXTRA_STATE = 0x100 | CMD_VALUE;

void Log(const char* call, long id, const void* what = nullptr, long value = 0)
{
  const char* path = std::getenv("HLV_TEST_PLUGIN_LOG");
  FILE* file = path != nullptr ? std::fopen(path, "a") : nullptr;
  if (file == nullptr) return;
  std::fprintf(file, "%s %ld %p %ld\n", call, id, what, value);
  std::fclose(file);
}

template <int32 ID>
class Tool : public ToolData
{
public:
  void* InitTool(BaseDocument*, BaseContainer* settings, WorkerThread*) override
  {
    Log("init", ID, settings);
    return ID == ID_STUBBORN ? nullptr : this;
  }
  void FreeTool() override { Log("free", ID); }
  void Deactivate(BaseDocument* document, BaseContainer* settings) override
  {
    Log("deactivate", ID, settings, document != nullptr);
  }
  bool MouseInput(BaseDocument*, BaseContainer* settings, BaseDraw*, void*, const BaseContainer*) override
  {
    Log("mouse", ID, settings);
    return false;
  }
  bool KeyboardInput(BaseDocument*, BaseContainer* settings, BaseDraw*, void*, const BaseContainer*,
                     void*) override
  {
    Log("keyboard", ID, settings);
    return true;
  }
  bool Draw(BaseDocument*, BaseContainer* settings, BaseDraw*, void*, int32 flags, void*) override
  {
    Log("draw", ID, settings, flags);
    return true;
  }
  void* AllocSubDialog(BaseContainer* settings, void* parent, int32 gadget) override
  {
    Log("subdialog", ID, settings, gadget);
    return parent;
  }
  void FreeSubDialog(void* dialog) override { Log("closedialog", ID, dialog); }
  int32 GetState(BaseDocument*) override { return CMD_ENABLED | EXTRA_STATE; }
};

void Register(int32 id, const char* name, int32 info, const char* help, ToolData* data)
{
  HlvString text(name);
  HlvString helpText(help);
  const bool done = RegisterToolPlugin(id, text.Get(), info, nullptr, helpText.Get(), data);
  Log(done ? "registered" : "refused", id);
}

} // namespace

bool PluginStart()
{
  Register(ID_KNIFE, "Knife", 0, "", new Tool<ID_KNIFE>);
  Register(ID_HIDDEN, "Hidden", PLUGINFLAG_HIDE, "Hidden tool", new Tool<ID_HIDDEN>);
  Register(ID_STUBBORN, "Stubborn", 0, "Cannot start", new Tool<ID_STUBBORN>);
  return true;
}

void PluginEnd() {}

bool PluginMessage(int32, void*) { return false; }
