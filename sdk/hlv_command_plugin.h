// Commands and core message plug-ins: the two registrations that are not nodes. Their callbacks are
// methods of the plug-in's user data object (a CommandData or a MessageData).
#pragma once

#include "hlv_plugin.h"

// Bits of a command's state.
constexpr int32 CMD_ENABLED = 0x40000000;
constexpr int32 CMD_VALUE = 1; // shown with a check mark

// The command record (plug-in type 7).
struct CommandPluginRecord
{
  PluginRecordHead head;
  void* reserved13[3];
  const String* help; // the host points it to its own copy
  BaseBitmap* icon;   // the host points it to its own copy
  bool (*Execute)(void* user, BaseDocument* document);
  int32 (*GetState)(void* user, BaseDocument* document);
  bool (*RestoreLayout)(void* user, void* data);
  void* reserved21[27];
};
static_assert(offsetof(CommandPluginRecord, help) == 16 * sizeof(void*));
static_assert(offsetof(CommandPluginRecord, Execute) == 18 * sizeof(void*));
static_assert(sizeof(CommandPluginRecord) == 48 * sizeof(void*));

// The core message record (plug-in type 26).
struct MessagePluginRecord
{
  PluginRecordHead head;
  void* reserved13[3];
  // The interval of the timer messages in milliseconds; 0: none.
  int32 (*GetTimer)(void* user);
  bool (*CoreMessage)(void* user, int32 id, const BaseContainer* message);
  void* reserved18[30];
};
static_assert(offsetof(MessagePluginRecord, GetTimer) == 16 * sizeof(void*));
static_assert(sizeof(MessagePluginRecord) == 48 * sizeof(void*));

class CommandData
{
public:
  virtual ~CommandData() = default;
  virtual bool Execute(BaseDocument* document) = 0;
  virtual int32 GetState(BaseDocument* document)
  {
    (void)document;
    return CMD_ENABLED;
  }
  virtual bool RestoreLayout(void* data)
  {
    (void)data;
    return false;
  }
};

class MessageData
{
public:
  virtual ~MessageData() = default;
  virtual int32 GetTimer() { return 0; }
  virtual bool CoreMessage(int32 id, const BaseContainer* message) = 0;
};

// Register the object's class. The registration owns the object from then on; when the host refuses
// the registration the object is deleted here.
bool RegisterCommandPlugin(int32 id, const String* name, int32 info, BaseBitmap* icon, const String* help,
                           CommandData* data);
bool RegisterMessagePlugin(int32 id, const String* name, int32 info, MessageData* data);

// The data of PLUGINMSG_COMMAND_DATA: a command-line message aimed at a registered command.
struct PluginCommandMessage
{
  void* user;                   // the command's user data object
  const BaseContainer* message; // id 'pmsg'; entry 1 the text after the id
  CommandPluginRecord* record;  // the command's registered record
};
