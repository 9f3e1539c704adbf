// Command and core message plug-ins on the host side: their entries (which keep the record), the
// services the command manager and the menus call by id, and the receivers through which core message
// plug-ins hear the program's events.
#pragma once

#include <memory>

#include "foundation/ge_types.h"

class BaseBitmap;
class BaseDocument;
class String;

// Execute of the command of that id (remembered as the last command unless its info has a bit of
// 0x30000000); false without a command entry.
bool ExecuteCommandPlugin(int32 id, BaseDocument* document);
// GetState of the command; 0 without a command entry.
int32 GetCommandPluginState(int32 id, BaseDocument* document);
// A command called by id from the program's own frames: with an active document, and when the main
// window's command frame accepts its start, the command is executed and the frame's end of command
// answers the result; else false.
bool SysPluginDoCommand(int32 id);
// GetState of the command on the active document; 0 without active document or command entry.
int32 SysPluginCommandNotify(int32 id);
// The main window's command frame, as hooks: the start (false: the command does not run; the default
// accepts) and the end, which answers the result (the default answers the command's own result). Null
// restores a default.
using CommandFrameStartHook = bool (*)(int32 id);
using CommandFrameEndHook = bool (*)(int32 id, bool executed);
void SetCommandFrameHooks(CommandFrameStartHook start, CommandFrameEndHook end);
// RestoreLayout of the command; false without a command entry.
bool CommandPluginRestoreLayout(int32 id, void* data);
// The icon an entry keeps of a registration: a copy of the given bitmap, else (askPool) of the region
// that the icon library holds for the id with bit 30 set, then for the id itself. True with a null icon
// when there is nothing to copy; false when a copy failed.
bool CopyPluginIcon(int32 id, BaseBitmap* given, bool askPool, std::unique_ptr<BaseBitmap>* icon);
// The command's icon (the entry's copy), null when it has none.
BaseBitmap* GetCommandPluginIcon(int32 id);
// The command's help text; null without a command entry.
const String* GetCommandPluginHelp(int32 id);
// The id of the last command executed; 0 before the first.
int32 GetLastCommandPlugin();

// A "PLUGIN_MESSAGE_<id>:<text>" argument of the command line: PLUGINMSG_COMMAND_DATA to every library
// when the id is a registered command (the answer of SendPluginMessage); else false, nothing sent.
bool SendCommandLinePluginMessage(int32 id, const String& text);

// The receiver of a core message plug-in, registered as an event receiver while the libraries run.
// Tests and the GUI's timer drive it through these calls.
class CoreMessageReceiver;
// The receiver of the core message plug-in of that id; null when none or outside the running phase.
CoreMessageReceiver* FindCoreMessageReceiver(int32 id);
// A core message as the event dispatcher delivers it; then the plug-in's timer is asked again.
void CoreMessageReceiverDeliver(CoreMessageReceiver* receiver, int32 id, int32 sub, int32 first,
                                int32 second);
// One timer tick: the plug-in's CoreMessage with id 112008 and an empty container.
void CoreMessageReceiverTick(CoreMessageReceiver* receiver);
// The timer interval last set; 0: no timer.
int32 CoreMessageReceiverTimer(const CoreMessageReceiver* receiver);

constexpr int32 COREMSG_TIMER = 112008;
