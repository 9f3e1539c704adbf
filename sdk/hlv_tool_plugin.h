// Tool plug-ins (plug-in type 14): a tool becomes the document's current tool and gets the views' input
// and drawing while it is. Its callbacks are methods of the plug-in's user data object (a ToolData); each
// is handed the tool settings, a container the host keeps for the tool in the document. The host adds an
// activation command of the tool's id (unless the tool is hidden), through which menus and palettes
// make it the current tool.
#pragma once

#include "hlv_command_plugin.h"

class BaseDraw;
class BaseObject;
class WorkerThread;

// The gadget id the active tool dialog hands a tool for its sub-dialog.
constexpr int32 TOOL_SUBDIALOG_GADGET = 1000;

// The tool record (plug-in type 14).
struct ToolPluginRecord
{
  PluginRecordHead head;
  void* reserved13[3];
  const String* help; // shown as the activation command's help
  BaseBitmap* icon;   // the activation command's icon
  // A handle that is not null says the tool is ready; the break test (a thread object) says whether the
  // user stopped a long preparation. A library asks it through the thread table, which the host does not
  // fill yet: until then a library's tool prepares without it.
  void* (*InitTool)(void* user, BaseDocument* document, BaseContainer* settings, WorkerThread* breakTest);
  void (*FreeTool)(void* user);
  bool (*MouseInput)(void* user, BaseDocument* document, BaseContainer* settings, BaseDraw* view,
                     void* window, const BaseContainer* message);
  int32 (*GetState)(void* user, BaseDocument* document);
  bool (*KeyboardInput)(void* user, BaseDocument* document, BaseContainer* settings, BaseDraw* view,
                        void* window, const BaseContainer* message, void* further);
  bool (*Draw)(void* user, BaseDocument* document, BaseContainer* settings, BaseDraw* view, void* drawData,
               int32 flags, void* further);
  void* (*AllocSubDialog)(void* user, BaseContainer* settings, void* parent, int32 gadget);
  void (*FreeSubDialog)(void* user, void* dialog);
  bool (*DrawObject)(void* user, BaseDocument* document, BaseContainer* settings, BaseDraw* view, void* data);
  void* (*Release)(void* user);
  bool (*DisplayControl)(void* user, BaseDocument* document, BaseObject* object, BaseObject* first,
                         BaseObject* second, BaseDraw* view, void* result);
  void (*Deactivate)(void* user, BaseDocument* document, BaseContainer* settings);
  void* reserved30[18];
};
static_assert(offsetof(ToolPluginRecord, help) == 16 * sizeof(void*));
static_assert(offsetof(ToolPluginRecord, InitTool) == 18 * sizeof(void*));
static_assert(offsetof(ToolPluginRecord, Deactivate) == 29 * sizeof(void*));
static_assert(sizeof(ToolPluginRecord) == 48 * sizeof(void*));

class ToolData
{
public:
  virtual ~ToolData() = default;
  // The handle of the prepared tool; null refuses (the tool is then not current for input). The default
  // answers the object itself.
  virtual void* InitTool(BaseDocument* document, BaseContainer* settings, WorkerThread* breakTest)
  {
    (void)document, (void)settings, (void)breakTest;
    return this;
  }
  virtual void FreeTool() {}
  virtual bool MouseInput(BaseDocument* document, BaseContainer* settings, BaseDraw* view, void* window,
                          const BaseContainer* message)
  {
    (void)document, (void)settings, (void)view, (void)window, (void)message;
    return true;
  }
  // CMD_ENABLED while the tool can be chosen; the host adds the check mark of the current tool.
  virtual int32 GetState(BaseDocument* document)
  {
    (void)document;
    return CMD_ENABLED;
  }
  virtual bool KeyboardInput(BaseDocument* document, BaseContainer* settings, BaseDraw* view, void* window,
                             const BaseContainer* message, void* further)
  {
    (void)document, (void)settings, (void)view, (void)window, (void)message, (void)further;
    return false;
  }
  virtual bool Draw(BaseDocument* document, BaseContainer* settings, BaseDraw* view, void* drawData,
                    int32 flags, void* further)
  {
    (void)document, (void)settings, (void)view, (void)drawData, (void)flags, (void)further;
    return true;
  }
  virtual void* AllocSubDialog(BaseContainer* settings, void* parent, int32 gadget)
  {
    (void)settings, (void)parent, (void)gadget;
    return nullptr;
  }
  virtual void FreeSubDialog(void* dialog) { (void)dialog; }
  virtual bool DrawObject(BaseDocument* document, BaseContainer* settings, BaseDraw* view, void* data)
  {
    (void)document, (void)settings, (void)view, (void)data;
    return false;
  }
  virtual void* Release() { return nullptr; }
  virtual bool DisplayControl(BaseDocument* document, BaseObject* object, BaseObject* first,
                              BaseObject* second, BaseDraw* view, void* result)
  {
    (void)document, (void)object, (void)first, (void)second, (void)view, (void)result;
    return false;
  }
  virtual void Deactivate(BaseDocument* document, BaseContainer* settings) { (void)document, (void)settings; }
};

// Registers the object's class as a tool. The registration owns the object from then on; when the host
// refuses the registration the object is deleted here.
bool RegisterToolPlugin(int32 id, const String* name, int32 info, BaseBitmap* icon, const String* help,
                        ToolData* data);
