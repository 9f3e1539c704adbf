// The registration wrappers of commands and core message plug-ins.
#include "hlv_command_plugin.h"

namespace {

// Points the head's free word at the deleter for Data and stores the object's address as the user
// word, then hands the record and its byte size to the host. The object is deleted here only when
// the host refuses, so after a true answer the registration alone owns it.
template <class Record, class Data>
bool RegisterUserRecord(Record& record, int32 type, int32 id, const String* name, int32 info, Data* data)
{
  record.head.info = info;
  record.head.free = HlvDeleteObject<Data>;
  record.head.user = reinterpret_cast<intptr_t>(data);
  if (RegisterPluginRecord(type, id, name, &record, int32(sizeof(record)))) return true;
  delete data;
  return false;
}

} // namespace

bool RegisterCommandPlugin(int32 id, const String* name, int32 info, BaseBitmap* icon, const String* help,
                           CommandData* data)
{
  // A null object is refused before any record is built, so nothing is registered and nothing is
  // deleted.
  if (data == nullptr) return false;
  // Value-initialised, so the reserved words and every callback not set below stay null.
  CommandPluginRecord record{};
  record.help = help;
  record.icon = icon;
  record.Execute = HlvForward<&CommandData::Execute>::Call;
  record.GetState = HlvForward<&CommandData::GetState>::Call;
  record.RestoreLayout = HlvForward<&CommandData::RestoreLayout>::Call;
  return RegisterUserRecord(record, PLUGINTYPE_COMMAND, id, name, info, data);
}

bool RegisterMessagePlugin(int32 id, const String* name, int32 info, MessageData* data)
{
  if (data == nullptr) return false;
  MessagePluginRecord record{};
  record.GetTimer = HlvForward<&MessageData::GetTimer>::Call;
  record.CoreMessage = HlvForward<&MessageData::CoreMessage>::Call;
  return RegisterUserRecord(record, PLUGINTYPE_COREMESSAGE, id, name, info, data);
}
