// The entries of command and core message plug-ins and their registration.
#include "plugin/command_plugin.h"

#include <memory>
#include <new>

#include "app/world.h"
#include "bitmap/base_bitmap.h"
#include "foundation/base_container.h"
#include "foundation/ge_event_queue.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "hlv_command_plugin.h"
#include "plugin/library.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"
#include "scene/icon_data.h"

namespace {

// Ids of the exchange commands, which work but stay out of the plug-ins menu.
constexpr int32 EXCHANGE_COMMAND_IDS[] = {1001377, 1004199, 1008913};
// Info bits of a command that is not remembered as the last command.
constexpr int32 NOT_REMEMBERED = 0x30000000;

// Only ExecuteCommandPlugin writes this, and it does so before calling Execute, so a command whose
// Execute fails or returns false still becomes the last command.
int32 g_lastCommand = 0;

// These are the defaults that SetCommandFrameHooks restores on null: the start lets every command
// run, and the end passes the command's own result through unchanged.
bool AcceptCommandStart(int32) { return true; }
bool AnswerCommandResult(int32, bool executed) { return executed; }

// SysPluginDoCommand calls these around each command. They are never null, because
// SetCommandFrameHooks replaces a null with the matching default.
CommandFrameStartHook g_frameStart = AcceptCommandStart;
CommandFrameEndHook g_frameEnd = AnswerCommandResult;

BaseDocument* ActiveDocument()
{
  World* world = GetWorld();
  return world != nullptr ? world->GetActiveDocument() : nullptr;
}

// The user data of a record goes with the entry once the registration took it.
template <class Record>
class UserRecordEntry : public PluginEntry
{
public:
  // The entry keeps its own copy of the record and an empty name. Before Own is called, deleting
  // the entry leaves the user data to whoever registered it.
  UserRecordEntry(int32 id, const Record& record) : PluginEntry(id, String()), record_(record) {}
  ~UserRecordEntry() override
  {
    // The user data is freed through the record's free only after Own. A registration that is
    // refused and deleted therefore never frees what its caller still holds.
    if (owned_ && record_.head.free != nullptr) record_.head.free(reinterpret_cast<void*>(record_.head.user));
  }
  // This answers the entry's copy of the record, not the record the plug-in passed in.
  void* GetRecord() const override { return const_cast<Record*>(&record_); }
  Record& GetPluginRecord() { return record_; }
  void* User() const { return reinterpret_cast<void*>(record_.head.user); }
  void Own() { owned_ = true; }

private:
  Record record_;
  bool owned_ = false;
};

// RegisterCommand repoints the record's icon and help at these members, so both pointers stay
// valid exactly as long as the entry.
class CommandEntry : public UserRecordEntry<CommandPluginRecord>
{
public:
  using UserRecordEntry::UserRecordEntry;
  int32 GetPluginType() const override { return PLUGINTYPE_COMMAND; }
  String help_;
  std::unique_ptr<BaseBitmap> icon_;
};

// The icon library: its function at slot 2 fills the icon region registered for an id.
struct IconLibrary
{
  LibraryHeader header;
  void (*reserved0)();
  void (*reserved1)();
  bool (*GetIcon)(int32 id, IconData* icon);
};
// This keeps GetIcon at the slot that FindPooledIcon asks FindLibrary to guarantee.
static_assert(LIBRARY_NEEDS(IconLibrary, GetIcon) == LibrarySlotNeeds(2));

// The region registered for the id with bit 30 first, then for the id itself; false without the
// library or a region.
bool FindPooledIcon(int32 id, IconData* icon)
{
  // The icon library is the one whose slot 1 answers the paint query.
  auto* library =
    reinterpret_cast<IconLibrary*>(FindLibrary(LIBRARY_PAINT_QUERY, LIBRARY_NEEDS(IconLibrary, GetIcon)));
  // A missing library or a missing icon function both count as having no pooled icon.
  if (library == nullptr || library->GetIcon == nullptr) return false;
  // For id 1000 this asks for 1073742824 (1000 | 0x40000000) first, then for 1000. The icon is
  // reset before each ask so that a failed ask leaves no stale fields behind.
  for (int32 asked : {id | 0x40000000, id}) {
    *icon = IconData();
    // A call that succeeds but yields no bitmap still counts as a miss.
    if (library->GetIcon(asked, icon) && icon->bmp != nullptr) return true;
  }
  return false;
}

// The data must point at a CommandPluginRecord. The record size is ignored, and the script context
// is stored on the entry before anything can fail.
bool RegisterCommand(int32 id, const String& name, const void* data, int32, void* scriptContext)
{
  const auto& given = *static_cast<const CommandPluginRecord*>(data);
  auto* entry = new (std::nothrow) CommandEntry(id, given);
  if (entry == nullptr) return false;
  entry->SetScriptContext(scriptContext);
  CommandPluginRecord& record = entry->GetPluginRecord();
  // A failed icon copy aborts before the entry reaches the tree. Deleting it then is harmless,
  // since it was never made the owner.
  if (!CopyPluginIcon(id, record.icon, true, &entry->icon_)) {
    delete entry;
    return false;
  }
  // From here on, the record points at the host's copy of the icon (null when there is none),
  // never at the plug-in's bitmap.
  record.icon = entry->icon_.get();
  if (record.help != nullptr) entry->help_ = *record.help;
  // An empty help text falls back to the plug-in's name. The sort prefix is stripped afterwards,
  // so it is removed from either source.
  if (!entry->help_.Content()) entry->help_ = name;
  entry->help_ = StripPluginSortPrefix(entry->help_);
  record.help = &entry->help_;
  // The flag is set before AddPluginEntry, so the tree receives the hidden state along with the
  // info.
  for (int32 exchange : EXCHANGE_COMMAND_IDS)
    if (id == exchange) record.head.info |= PLUGINFLAG_HIDEPLUGINMENU;
  if (!AddPluginEntry(entry, id, record.head.info, name)) {
    delete entry;
    return false;
  }
  // Ownership passes only after the tree accepted the entry. From then on, deleting the entry
  // frees the user data.
  entry->Own();
  return true;
}

PluginTypeRegistrar g_commands(PLUGINTYPE_COMMAND, RegisterCommand);

CommandEntry* FindCommand(int32 id)
{
  return static_cast<CommandEntry*>(FindPluginEntry(id, PLUGINTYPE_COMMAND));
}

} // namespace

// The icon is cleared first, so every path that copies nothing or fails leaves it null.
bool CopyPluginIcon(int32 id, BaseBitmap* given, bool askPool, std::unique_ptr<BaseBitmap>* icon)
{
  icon->reset();
  IconData pooled;
  if (given == nullptr && !(askPool && FindPooledIcon(id, &pooled))) return true;
  icon->reset(new (std::nothrow) BaseBitmap);
  // A given bitmap is copied whole, while a pooled icon copies only its x, y, w, h region of the
  // shared bitmap.
  const bool copied =
    *icon != nullptr &&
    (given != nullptr ? given->CopyTo(icon->get())
                      : pooled.bmp->CopyPartTo(icon->get(), pooled.x, pooled.y, pooled.w, pooled.h));
  if (!copied) icon->reset();
  return copied;
}

// The stand-in of the GUI system frame that receives the core messages for a plug-in.
class CoreMessageReceiver : public GeEventReceiver
{
public:
  // The receiver points into the record of the MessageEntry that owns it, so the record outlives
  // the receiver.
  explicit CoreMessageReceiver(MessagePluginRecord* record) : record_(record) {}
  void Event(int32 id, int32 serial, void* object, int32 parameter) override
  {
    // The event's object pointer is narrowed to an int32 and delivered as the first value.
    CoreMessageReceiverDeliver(this, id, serial, int32(reinterpret_cast<intptr_t>(object)), parameter);
  }
  MessagePluginRecord* record_;
  int32 timer_ = 0;
  int32 registryId_ = 0;
};

namespace {

class MessageEntry : public UserRecordEntry<MessagePluginRecord>
{
public:
  using UserRecordEntry::UserRecordEntry;
  // Unregistering on destruction keeps the registry from holding a receiver whose entry is gone.
  ~MessageEntry() override { Unregister(); }
  int32 GetPluginType() const override { return PLUGINTYPE_COREMESSAGE; }
  void Register()
  {
    // Registering twice is a no-op.
    if (receiver_ != nullptr) return;
    receiver_.reset(new (std::nothrow) CoreMessageReceiver(&GetPluginRecord()));
    if (receiver_ == nullptr) return;
    // If no id can be drawn or the add is refused, the receiver is dropped.
    // FindCoreMessageReceiver then answers null for this entry.
    if (!RegistryNewId(&receiver_->registryId_) ||
        !RegistryAdd(receiver_->registryId_, REGISTRYTYPE_EVENT_RECEIVER, receiver_.get()))
      receiver_.reset();
  }
  void Unregister()
  {
    if (receiver_ == nullptr) return;
    // The timer is cleared before removal, so a pending tick sees no interval.
    receiver_->timer_ = 0;
    RegistryRemove(receiver_->registryId_, REGISTRYTYPE_EVENT_RECEIVER);
    receiver_.reset();
  }
  CoreMessageReceiver* GetReceiver() const { return receiver_.get(); }

private:
  std::unique_ptr<CoreMessageReceiver> receiver_;
};

// No receiver is made here; receivers exist only after SetCoreMessageReceivers(true).
bool RegisterMessage(int32 id, const String& name, const void* data, int32, void*)
{
  auto* entry = new (std::nothrow) MessageEntry(id, *static_cast<const MessagePluginRecord*>(data));
  if (entry == nullptr) return false;
  if (!AddPluginEntry(entry, id, entry->GetPluginRecord().head.info, name)) {
    delete entry;
    return false;
  }
  entry->Own();
  return true;
}

PluginTypeRegistrar g_messages(PLUGINTYPE_COREMESSAGE, RegisterMessage);

// This walks siblings through GetNext and descends through GetDown, so core message entries at any
// depth of the plug-in tree are switched.
void SetReceiversBelow(PluginEntry* first, bool on)
{
  for (PluginEntry* entry = first; entry != nullptr; entry = entry->GetNext()) {
    if (entry->GetPluginType() == PLUGINTYPE_COREMESSAGE) {
      auto* message = static_cast<MessageEntry*>(entry);
      if (on)
        message->Register();
      else
        message->Unregister();
    }
    SetReceiversBelow(entry->GetDown(), on);
  }
}

} // namespace

void SetCoreMessageReceivers(bool on) { SetReceiversBelow(GetFirstPluginEntry(), on); }

CoreMessageReceiver* FindCoreMessageReceiver(int32 id)
{
  auto* entry = static_cast<MessageEntry*>(FindPluginEntry(id, PLUGINTYPE_COREMESSAGE));
  return entry != nullptr ? entry->GetReceiver() : nullptr;
}

void CoreMessageReceiverDeliver(CoreMessageReceiver* receiver, int32 id, int32 sub, int32 first, int32 second)
{
  if (receiver == nullptr) return;
  MessagePluginRecord* record = receiver->record_;
  void* user = reinterpret_cast<void*>(record->head.user);
  // The container carries the id at "MciI", the serial at "scid" and the two values at "Mci1" and
  // "Mci2".
  BaseContainer message(GeFourCC("sync"));
  message.SetInt(GeFourCC("MciI"), id);
  message.SetInt(GeFourCC("scid"), sub);
  message.SetInt(GeFourCC("Mci1"), first);
  message.SetInt(GeFourCC("Mci2"), second);
  if (record->CoreMessage != nullptr) record->CoreMessage(user, id, &message);
  // The timer is asked after the message, so a plug-in can change its interval in response. A
  // missing GetTimer yields 0, which stops the timer.
  const int32 interval = record->GetTimer != nullptr ? record->GetTimer(user) : 0;
  if (interval != receiver->timer_) receiver->timer_ = interval;
}

void CoreMessageReceiverTick(CoreMessageReceiver* receiver)
{
  // Without a CoreMessage function, a tick does nothing.
  if (receiver == nullptr || receiver->record_->CoreMessage == nullptr) return;
  const BaseContainer empty;
  receiver->record_->CoreMessage(reinterpret_cast<void*>(receiver->record_->head.user), COREMSG_TIMER,
                                 &empty);
}

int32 CoreMessageReceiverTimer(const CoreMessageReceiver* receiver)
{
  return receiver != nullptr ? receiver->timer_ : 0;
}

bool ExecuteCommandPlugin(int32 id, BaseDocument* document)
{
  CommandEntry* entry = FindCommand(id);
  if (entry == nullptr || entry->GetPluginRecord().Execute == nullptr) return false;
  // Info 0x10000000 has a bit in 0x30000000, so such a command runs but does not replace the last
  // command.
  if ((entry->GetInfo() & NOT_REMEMBERED) == 0) g_lastCommand = id;
  return entry->GetPluginRecord().Execute(entry->User(), document);
}

int32 GetCommandPluginState(int32 id, BaseDocument* document)
{
  CommandEntry* entry = FindCommand(id);
  if (entry == nullptr || entry->GetPluginRecord().GetState == nullptr) return 0;
  return entry->GetPluginRecord().GetState(entry->User(), document);
}

// The document is checked before the start hook. When either check fails, the end hook is not
// called at all.
bool SysPluginDoCommand(int32 id)
{
  BaseDocument* document = ActiveDocument();
  if (document == nullptr || !g_frameStart(id)) return false;
  const bool executed = ExecuteCommandPlugin(id, document);
  return g_frameEnd(id, executed);
}

int32 SysPluginCommandNotify(int32 id)
{
  BaseDocument* document = ActiveDocument();
  return document != nullptr ? GetCommandPluginState(id, document) : 0;
}

void SetCommandFrameHooks(CommandFrameStartHook start, CommandFrameEndHook end)
{
  g_frameStart = start != nullptr ? start : AcceptCommandStart;
  g_frameEnd = end != nullptr ? end : AnswerCommandResult;
}

bool CommandPluginRestoreLayout(int32 id, void* data)
{
  CommandEntry* entry = FindCommand(id);
  if (entry == nullptr || entry->GetPluginRecord().RestoreLayout == nullptr) return false;
  return entry->GetPluginRecord().RestoreLayout(entry->User(), data);
}

BaseBitmap* GetCommandPluginIcon(int32 id)
{
  CommandEntry* entry = FindCommand(id);
  return entry != nullptr ? entry->icon_.get() : nullptr;
}

const String* GetCommandPluginHelp(int32 id)
{
  CommandEntry* entry = FindCommand(id);
  return entry != nullptr ? &entry->help_ : nullptr;
}

int32 GetLastCommandPlugin() { return g_lastCommand; }

// The container "pmsg" holds the text at id 1. The bundled pointers refer to locals and to the
// entry, valid only during SendPluginMessage.
bool SendCommandLinePluginMessage(int32 id, const String& text)
{
  CommandEntry* entry = FindCommand(id);
  if (entry == nullptr) return false;
  BaseContainer message(GeFourCC("pmsg"));
  message.SetString(1, text);
  PluginCommandMessage data{entry->User(), &message, &entry->GetPluginRecord()};
  return SendPluginMessage(PLUGINMSG_COMMAND_DATA, &data);
}
