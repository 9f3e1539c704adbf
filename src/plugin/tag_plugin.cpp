// Tag plug-ins: the tag operations answered through the tag record of the first item.
#include "plugin/tag_plugin.h"

#include <new>

#include "hlv_tag_plugin.h"

namespace {

// Without the plug-in a tag draws nothing and takes no part in the execution.
constexpr int32 TAG_INFO_WITHOUT_PLUGIN = 3;

// The instance of the first item is written through the out-parameter in every case, and callers
// pass it to the record's callbacks. The record is answered only when that instance exists, so a
// tag whose item has no instance is handled like a tag without the plug-in.
const TagPluginRecord* RecordOf(const PluginTag& tag, PluginDataBase** instance)
{
  *instance = tag.GetInstance(0);
  return *instance != nullptr ? reinterpret_cast<const TagPluginRecord*>(tag.GetItem(0)) : nullptr;
}

} // namespace

PluginTag::~PluginTag() { FreeItems(); }

int32 PluginTag::GetType() const
{
  const PluginLayerItem* item = GetItemAt(0);
  // Answers the id of the first plug-in item, or NODE_TYPE_PLUGINTAG (5691) when the tag has no
  // item.
  return item != nullptr ? item->id : NODE_TYPE_PLUGINTAG;
}

bool PluginTag::IsInstanceOf(int32 type) const
{
  return type == NODE_TYPE_PLUGINTAG || BaseTag::IsInstanceOf(type);
}

int32 PluginTag::GetPluginType() const { return PLUGINTYPE_TAG; }

int32 PluginTag::GetInfo() const
{
  const NodeData* record = GetItem(0);
  // Reads the record directly rather than through RecordOf. A tag with a record but no instance
  // therefore still reports the record's info word.
  return record != nullptr ? record->head.info : TAG_INFO_WITHOUT_PLUGIN;
}

int32 PluginTag::Execute(BaseDocument* document, BaseObject* object, void* thread, int32 priority,
                         int32 flags)
{
  PluginDataBase* instance = nullptr;
  const TagPluginRecord* record = RecordOf(*this, &instance);
  // Without a record, instance or Execute callback, the tag counts as executed successfully.
  if (record == nullptr || record->Execute == nullptr) return EXECUTION_RESULT_OK;
  return record->Execute(instance, this, document, object, static_cast<WorkerThread*>(thread), priority,
                         flags);
}

bool PluginTag::AddToExecution(void* list)
{
  PluginDataBase* instance = nullptr;
  const TagPluginRecord* record = RecordOf(*this, &instance);
  // The expression bit is read through GetInfo. When the record, the bit or the callback is
  // missing, the answer is true and nothing is added to the list.
  if (record == nullptr || (GetInfo() & TAG_EXPRESSION) == 0 || record->AddToExecution == nullptr)
    return true;
  return record->AddToExecution(instance, this, static_cast<PriorityList*>(list));
}

bool PluginTag::Draw(BaseObject* object, BaseDraw* view, void* drawData)
{
  PluginDataBase* instance = nullptr;
  const TagPluginRecord* record = RecordOf(*this, &instance);
  // Drawing succeeds trivially when there is nothing to call. Otherwise the callback's answer is
  // returned.
  return record == nullptr || record->Draw == nullptr || record->Draw(instance, this, object, view, drawData);
}

// Uses the nothrow form, so a failed allocation answers null instead of throwing.
ListNode* PluginTag::Alloc() { return new (std::nothrow) PluginTag; }
