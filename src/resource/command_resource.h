// The command resource module: it owns the program-wide resource sets (commands, removed commands,
// menus, icon pools, dialogs, descriptions). Its start reads the command, command-string, menu and
// icon resource files; its end offers to save changed menus and deletes the sets. The sets exist only
// between the module's start and end; outside that every accessor answers null.
#pragma once

#include "foundation/ge_types.h"

class CResource;
class CommandSet;

// The module's start-up priority (after the symbol headers and the string tables).
constexpr int32 COMMAND_RESOURCE_PRIORITY = 2020;

// 'rcmd' the command set, 'rmnu' the menu set, 'rdlg' the dialog resource set, 'ricn' the icon pool
// set; null for any other code or when the set does not exist.
CResource* GetCResource(int32 kind);
CommandSet* GetCommandSet();
CommandSet* GetRemovedCommandSet();
// The description set ('rdst'), which the descriptions fill; null outside the module's lifetime.
CResource* GetDescriptionSet();
// Set at the end of a successful start, cleared by the end.
bool CommandResourceIsStarted();

// Creates the six sets; false when memory runs out (sets already made stay until the end).
bool CommandResourceCreateSets();
// The module's start (1 on success) and end, as the start-up list runs them.
int32 CommandResourceStart();
void CommandResourceEnd();
