// Tool entries, their registration with the activation command, the views' calls and the active tool.
#include "plugin/tool_plugin.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/world.h"
#include "foundation/base_container.h"
#include "foundation/ge_event_queue.h"
#include "foundation/ge_registry.h"
#include "plugin/command_plugin.h"
#include "plugin/register_plugin.h"
#include "scene/base_document.h"
#include "system/ge_thread.h"
#include "system/ge_thread_layer.h"
#include "system/ge_win_system_services.h"

namespace {

// The event that the current tool changed.
constexpr int32 EVENT_TOOL_CHANGED = -826267;
// A second activation within this time opens the tool's settings dialog.
constexpr int32 DOUBLE_ACTIVATION_MS = 500;
// The break key is asked at most this often while a tool prepares.
constexpr int32 BREAK_TEST_INTERVAL_MS = 50;

bool DefaultDialog(int32) { return true; }
bool DefaultBreakKey() { return false; }

ToolDialogHook g_dialog = DefaultDialog;
ToolBreakKeyHook g_breakKey = DefaultBreakKey;
ToolClockHook g_clock = GeGetTimer;

// What GetActiveToolPlugin prepared last: the document and tool id it was asked for, and the tool
// when its preparation succeeded.
BaseDocument* g_cachedDocument = nullptr;
int32 g_cachedId = 0;
ToolPlugin* g_cachedTool = nullptr;

// The break test of a tool's preparation: on the application thread it breaks once the break key was
// seen pressed, asking at most every 50 ms; on any other thread it never breaks.
class ToolBreakTest : public WorkerThread
{
public:
  int32 TestBreak() override
  {
    if (!GeIsAppThread()) return BREAK_NONE;
    if (broken_) return BREAK_REQUESTED;
    const int32 now = g_clock();
    if (asked_ && now - last_ < BREAK_TEST_INTERVAL_MS) return BREAK_NONE;
    asked_ = true;
    last_ = now;
    broken_ = g_breakKey();
    return broken_ ? BREAK_REQUESTED : BREAK_NONE;
  }

private:
  bool asked_ = false;
  bool broken_ = false;
  int32 last_ = 0;
};

bool IsOpen(BaseDocument* document)
{
  World* world = GetWorld();
  if (world == nullptr || document == nullptr) return false;
  for (int32 i = 0; BaseDocument* open = GetDocumentByIndex(world, i); ++i)
    if (open == document) return true;
  return false;
}

// The activation command of a tool: makes the tool the document's current tool; a second activation
// within half a second opens the tool's settings dialog.
class ToolActivation : public CommandData
{
public:
  explicit ToolActivation(int32 id) : id_(id) {}
  bool Execute(BaseDocument* document) override
  {
    if (document == nullptr) return true;
    const bool wasCurrent = document->GetTool() == id_;
    // Activating a tool ends a temporary one.
    document->ToggleSavedTool(true);
    document->SetTool(id_);
    GeEventAddMessage(EVENT_TOOL_CHANGED, nullptr, 0);
    GeEventAddRedraw(id_ == TOOL_REDRAW_ALL ? 1 : 0);
    const int32 now = g_clock();
    if (wasCurrent && activated_ && now - last_ < DOUBLE_ACTIVATION_MS) g_dialog(TOOL_SETTINGS_DIALOG);
    activated_ = true;
    last_ = now;
    return true;
  }
  // The tool's own state reduced to its enabled bit, checked while it is the current tool.
  int32 GetState(BaseDocument* document) override
  {
    auto* tool = static_cast<ToolPlugin*>(FindPluginEntry(id_, PLUGINTYPE_TOOL));
    const int32 state = tool != nullptr ? tool->GetState(document) & CMD_ENABLED : 0;
    return state | (document != nullptr && document->GetTool() == id_ ? CMD_VALUE : 0);
  }

private:
  int32 id_;
  bool activated_ = false;
  int32 last_ = 0;
};

bool RegisterTool(int32 id, const String& name, const void* data, int32 recordSize, void* scriptContext)
{
  if (data == nullptr || recordSize < int32(sizeof(PluginRecordHead))) return false;
  // A shorter record has no further callbacks: what it lacks reads as null.
  ToolPluginRecord record{};
  std::memcpy(&record, data, std::min(size_t(recordSize), sizeof record));
  auto* entry = new (std::nothrow) ToolPlugin(id, record);
  if (entry == nullptr) return false;
  entry->SetScriptContext(scriptContext);
  const int32 info = record.head.info;
  if (!AddPluginEntry(entry, id, info, name)) {
    delete entry;
    return false;
  }
  if ((info & PLUGINFLAG_HIDE) == 0) {
    auto* activation = new (std::nothrow) ToolActivation(id);
    // The command registration deletes the activation object when it refuses it.
    if (activation == nullptr ||
        !RegisterCommandPlugin(id, &name, info, record.icon, record.help, activation)) {
      // The tool is withdrawn whole; its user data stays the caller's.
      WithdrawPluginEntry(entry, REGISTRYTYPE_ANY, entry);
      delete entry;
      return false;
    }
  }
  // The caller's help text and bitmap need not outlive the registration: the record points at the
  // host's copies.
  entry->KeepHelpAndIcon(record.help != nullptr ? *record.help : String(), GetCommandPluginIcon(id));
  entry->Own();
  return true;
}

const PluginTypeRegistrar g_tools(PLUGINTYPE_TOOL, RegisterTool);

} // namespace

ToolPlugin::ToolPlugin(int32 id, const ToolPluginRecord& record) : PluginEntry(id, String()), record_(record)
{}

ToolPlugin::~ToolPlugin()
{
  if (g_cachedTool == this) {
    g_cachedTool = nullptr;
    g_cachedDocument = nullptr;
    g_cachedId = 0;
  }
  if (handle_ != nullptr && record_.FreeTool != nullptr) record_.FreeTool(User());
  handle_ = nullptr;
  if (owned_ && record_.head.free != nullptr) record_.head.free(User());
}

void ToolPlugin::KeepHelpAndIcon(const String& help, BaseBitmap* icon)
{
  help_ = help;
  record_.help = &help_;
  record_.icon = icon;
}

BaseContainer* ToolPlugin::GetToolSettings(BaseDocument* document)
{
  if (document != nullptr) {
    if (BaseContainer* tools = document->GetSettingsInstance(DOCUMENT_TOOL_SETTINGS)) {
      if (tools->GetContainerPointer(GetPluginId()) == nullptr)
        tools->SetContainer(GetPluginId(), BaseContainer());
      if (BaseContainer* own = tools->GetContainerPointer(GetPluginId())) return own;
    }
  }
  if (settings_ == nullptr) settings_.reset(new (std::nothrow) BaseContainer);
  return settings_.get();
}

int32 ToolPlugin::GetState(BaseDocument* document) const
{
  return record_.GetState != nullptr ? record_.GetState(User(), document) : 0;
}

bool ToolPlugin::DoInput(bool force, BaseDocument* document, BaseDraw* view, void* window,
                         const BaseContainer* message)
{
  if (!Ready(force) || record_.MouseInput == nullptr) return true;
  return record_.MouseInput(User(), document, GetToolSettings(document), view, window, message);
}

bool ToolPlugin::DoKeyboard(bool force, BaseDocument* document, BaseDraw* view, void* window,
                            const BaseContainer* message, void* further)
{
  if (!Ready(force) || record_.KeyboardInput == nullptr) return false;
  return record_.KeyboardInput(User(), document, GetToolSettings(document), view, window, message, further);
}

bool ToolPlugin::DoDraw(bool force, BaseDocument* document, BaseDraw* view, void* drawData, int32 flags,
                        void* further)
{
  if (!Ready(force) || record_.Draw == nullptr) return false;
  return record_.Draw(User(), document, GetToolSettings(document), view, drawData, flags, further);
}

bool ToolPlugin::DoDrawObject(bool force, BaseDocument* document, BaseDraw* view, void* data)
{
  if (!Ready(force) || record_.DrawObject == nullptr) return false;
  return record_.DrawObject(User(), document, GetToolSettings(document), view, data);
}

bool ToolPlugin::DoDisplayControl(bool force, BaseDocument* document, BaseObject* object, BaseObject* first,
                                  BaseObject* second, BaseDraw* view, void* result)
{
  if (!Ready(force) || record_.DisplayControl == nullptr) return false;
  return record_.DisplayControl(User(), document, object, first, second, view, result);
}

void* ToolPlugin::DoRelease(bool force)
{
  if (!Ready(force) || record_.Release == nullptr) return nullptr;
  return record_.Release(User());
}

void* ToolPlugin::AllocSubDialog(void* parent)
{
  if (handle_ == nullptr || record_.AllocSubDialog == nullptr) return nullptr;
  World* world = GetWorld();
  BaseDocument* document = world != nullptr ? world->GetActiveDocument() : nullptr;
  return record_.AllocSubDialog(User(), GetToolSettings(document), parent, TOOL_SUBDIALOG_GADGET);
}

void ToolPlugin::FreeSubDialog(void* dialog)
{
  if (handle_ != nullptr && record_.FreeSubDialog != nullptr) record_.FreeSubDialog(User(), dialog);
}

bool ToolPlugin::Init(BaseDocument* document, WorkerThread* breakTest)
{
  if (record_.InitTool == nullptr) return false;
  handle_ = record_.InitTool(User(), document, GetToolSettings(document), breakTest);
  // A refused preparation frees what the tool made of it.
  if (handle_ == nullptr && record_.FreeTool != nullptr) record_.FreeTool(User());
  return handle_ != nullptr;
}

void ToolPlugin::Free(BaseDocument* document)
{
  if (handle_ == nullptr) return;
  if (record_.FreeTool != nullptr) record_.FreeTool(User());
  if (record_.Deactivate != nullptr) record_.Deactivate(User(), document, GetToolSettings(document));
  handle_ = nullptr;
}

ToolPlugin* GetActiveToolPlugin(bool init)
{
  World* world = GetWorld();
  BaseDocument* document = world != nullptr ? world->GetActiveDocument() : nullptr;
  if (document == nullptr) return nullptr;
  if (document == g_cachedDocument && document->GetTool() == g_cachedId) return g_cachedTool;
  if (!init) return nullptr;
  if (g_cachedTool != nullptr) g_cachedTool->Free(IsOpen(g_cachedDocument) ? g_cachedDocument : nullptr);
  g_cachedTool = nullptr;
  g_cachedDocument = document;
  g_cachedId = document->GetTool();
  auto* tool = static_cast<ToolPlugin*>(FindPluginEntry(g_cachedId, PLUGINTYPE_TOOL));
  if (tool == nullptr) return nullptr;
  ToolBreakTest breakTest;
  if (!tool->Init(document, &breakTest)) return nullptr;
  g_cachedTool = tool;
  return tool;
}

void SetToolDialogHook(ToolDialogHook hook) { g_dialog = hook != nullptr ? hook : DefaultDialog; }
void SetToolBreakKeyHook(ToolBreakKeyHook hook) { g_breakKey = hook != nullptr ? hook : DefaultBreakKey; }
void SetToolClockHook(ToolClockHook hook) { g_clock = hook != nullptr ? hook : GeGetTimer; }
