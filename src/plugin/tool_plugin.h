// Tool plug-ins on the host side: the entry that keeps a tool's record and the handle of its
// preparation, the views' calls that reach the current tool with its settings, and the tool of the
// active document, prepared when it becomes current and freed when another tool or document takes its
// place. Each tool also gets an activation command of its id that makes it the current tool.
#pragma once

#include <memory>

#include "hlv_tool_plugin.h"
#include "plugin/plugin_entry.h"

class BaseBitmap;
class BaseContainer;
class BaseDocument;
class BaseDraw;
class BaseObject;

// The dialog that a second activation of the current tool within half a second opens.
constexpr int32 TOOL_SETTINGS_DIALOG = 1000459;
// The tool whose activation redraws the views with flag 1.
constexpr int32 TOOL_REDRAW_ALL = 100001620;
// The document's settings container that holds the tools' settings, one sub-container per tool id.
constexpr int32 DOCUMENT_TOOL_SETTINGS = 6;

class ToolPlugin : public PluginEntry
{
public:
  ToolPlugin(int32 id, const ToolPluginRecord& record);
  // A tool still prepared is freed; the user data goes when the registration took it.
  ~ToolPlugin() override;
  int32 GetPluginType() const override { return PLUGINTYPE_TOOL; }
  void* GetRecord() const override { return const_cast<ToolPluginRecord*>(&record_); }
  const ToolPluginRecord& GetToolRecord() const { return record_; }

  bool IsInitialised() const { return handle_ != nullptr; }
  // The sub-container of the document's tool settings under the tool's id (made empty on first use);
  // without a document (or when it cannot be made) the entry's own container.
  BaseContainer* GetToolSettings(BaseDocument* document);
  // The record's state of the tool.
  int32 GetState(BaseDocument* document) const;

  // The views' calls. Each hands the tool its settings. While the tool is not prepared (and the call
  // is not forced) the tool is not called: input answers true, every other call false or null.
  bool DoInput(bool force, BaseDocument* document, BaseDraw* view, void* window,
               const BaseContainer* message);
  bool DoKeyboard(bool force, BaseDocument* document, BaseDraw* view, void* window,
                  const BaseContainer* message, void* further);
  bool DoDraw(bool force, BaseDocument* document, BaseDraw* view, void* drawData, int32 flags, void* further);
  bool DoDrawObject(bool force, BaseDocument* document, BaseDraw* view, void* data);
  bool DoDisplayControl(bool force, BaseDocument* document, BaseObject* object, BaseObject* first,
                        BaseObject* second, BaseDraw* view, void* result);
  void* DoRelease(bool force);
  // The sub-dialog the active tool dialog shows (the settings of the active document's tool), and its
  // end when that dialog closes.
  void* AllocSubDialog(void* parent);
  void FreeSubDialog(void* dialog);

  // Prepares the tool (InitTool with the break test); false when it answers no handle.
  bool Init(BaseDocument* document, WorkerThread* breakTest);
  // Frees a prepared tool: FreeTool, then Deactivate with the document (null when it is closed).
  void Free(BaseDocument* document);
  // The user data goes with the entry once the registration took it.
  void Own() { owned_ = true; }
  // Points the record's help text at the entry's copy and its icon at the activation command's.
  void KeepHelpAndIcon(const String& help, BaseBitmap* icon);

private:
  void* User() const { return reinterpret_cast<void*>(record_.head.user); }
  bool Ready(bool force) const { return force || handle_ != nullptr; }

  ToolPluginRecord record_;
  void* handle_ = nullptr;
  bool owned_ = false;
  String help_;
  std::unique_ptr<BaseContainer> settings_;
};

// The tool of the active document's current tool: the cached entry while document and tool are the
// ones cached; else, with init, the previous tool is freed and the new one prepared (null when the id
// is no tool or its preparation fails); without init null. Null without an active document.
ToolPlugin* GetActiveToolPlugin(bool init);

// The GUI's part of tools, as hooks whose defaults succeed: the settings dialog of the active tool is
// opened (the default opens nothing and answers true), the main window says whether the break key
// (32805) is pressed (the default: never) and the activation clock in milliseconds (the default: the
// system's monotonic timer). Null restores a default.
using ToolDialogHook = bool (*)(int32 dialogId);
using ToolBreakKeyHook = bool (*)();
using ToolClockHook = int32 (*)();
void SetToolDialogHook(ToolDialogHook hook);
void SetToolBreakKeyHook(ToolBreakKeyHook hook);
void SetToolClockHook(ToolClockHook hook);
