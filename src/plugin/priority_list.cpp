// The execution priority list and the scene hooks' passes over a document.
#include "plugin/priority_list.h"

#include <algorithm>
#include <new>

#include "animation/animator.h"
#include "foundation/ge_list_head.h"
#include "hlv_tag_plugin.h"
#include "plugin/object_plugin.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/scene_hook.h"
#include "system/ge_thread.h"

namespace {

// Stays null until SetExecutionCacheBuilder installs a builder; while it is null, RunElement skips
// the generator step and counts it as a success.
ExecutionCacheBuilder g_cacheBuilder = nullptr;

// A null thread never breaks; any break state at or above BREAK_REQUESTED counts as a break.
bool Breaks(WorkerThread* thread)
{
  return thread != nullptr && thread->TestBreak() >= WorkerThread::BREAK_REQUESTED;
}

// A scene hook node seen together with its first record and first instance, so that callers can
// test one field before calling into the plug-in.
struct Hook
{
  PluginSceneHook* node;
  const SceneHookPluginRecord* record; // null while the plug-in is missing
  PluginDataBase* instance;
};

// Nodes that are not scene hooks give three nulls. The record is also nulled when the hook has no
// instance, so a non-null record always comes with an instance to pass to its functions.
Hook HookOf(ListNode* node)
{
  auto* hook = dynamic_cast<PluginSceneHook*>(node);
  if (hook == nullptr) return {nullptr, nullptr, nullptr};
  PluginDataBase* instance = hook->GetInstance(0);
  const auto* record = reinterpret_cast<const SceneHookPluginRecord*>(hook->GetItem(0));
  return {hook, instance != nullptr ? record : nullptr, instance};
}

// Skips nodes that are not scene hooks. The walk stops as soon as visit answers false.
template <typename Visit>
void ForEachHook(BaseDocument* document, Visit visit)
{
  for (ListNode* node = document->GetSceneHookList()->GetFirst(); node != nullptr; node = node->GetNext()) {
    const Hook hook = HookOf(node);
    if (hook.node != nullptr && !visit(hook)) return;
  }
}

// Gives each hook that has a record a chance to free what its set-up made. It runs both after a
// full pass and after a pass that stopped during set-up.
void FreeHooks(BaseDocument* document)
{
  ForEachHook(document, [&](const Hook& hook) {
    if (hook.record != nullptr && hook.record->FreeSceneHook != nullptr)
      hook.record->FreeSceneHook(hook.instance, hook.node, document);
    return true;
  });
}

// The element's flags are joined with the pass's flags for the plug-in call. For nodeless steps,
// only the element's own flags choose the step. Scene hooks are tested before object plug-ins and
// tags; any other node is treated as done.
int32 RunElement(BaseDocument* document, const PriorityList::Element& element, WorkerThread* thread,
                 int32 flags)
{
  const int32 combined = element.flags | flags;
  if (element.node == nullptr) {
    if (element.flags == EXECUTION_ANIMATION) {
      AnimateDocument(document, 0);
    } else if (element.flags == EXECUTION_GENERATORS && g_cacheBuilder != nullptr &&
               !g_cacheBuilder(document, thread, flags)) {
      return EXECUTION_RESULT_STOP;
    }
    return EXECUTION_RESULT_OK;
  }
  if (dynamic_cast<PluginSceneHook*>(element.node) != nullptr) {
    const Hook hook = HookOf(element.node);
    if (hook.record == nullptr || hook.record->Execute == nullptr) return EXECUTION_RESULT_OK;
    // A hook may move the document's time to look at other frames; the pass goes on at its own.
    const BaseTime time = document->GetTime();
    const int32 result =
      hook.record->Execute(hook.instance, hook.node, document, thread, element.priority, combined);
    document->SetTime(time);
    return result;
  }
  if (auto* object = dynamic_cast<PluginObject*>(element.node))
    return object->Execute(document, thread, element.priority, combined);
  if (auto* tag = dynamic_cast<BaseTag*>(element.node))
    return tag->Execute(document, tag->GetObject(), thread, element.priority, combined);
  return EXECUTION_RESULT_OK;
}

// The hooks by record priority, their list positions breaking ties.
PriorityList HooksByPriority(BaseDocument* document)
{
  PriorityList list;
  ForEachHook(document, [&](const Hook& hook) {
    // Hooks without a record go in at priority 0, so they sort lowest, but they are still listed.
    list.Add(hook.node, hook.record != nullptr ? hook.record->priority : 0, 0);
    return true;
  });
  list.Sort();
  return list;
}

// Calls the hooks highest priority first until visit answers false; answers whether it ran through.
template <typename Visit>
bool FromHighest(BaseDocument* document, Visit visit)
{
  if (document == nullptr) return true;
  const PriorityList list = HooksByPriority(document);
  // The list is sorted in ascending order, so the walk runs from the end. Among equal priorities,
  // the hook later in the document's list comes first.
  for (int32 n = list.GetCount() - 1; n >= 0; --n) {
    const Hook hook = HookOf(list.Get(n).node);
    // A hook without a record is passed over and does not end the walk.
    if (hook.record != nullptr && !visit(hook)) return false;
  }
  return true;
}

} // namespace

bool PriorityList::Add(BaseList2D* node, int32 priority, int32 flags)
{
  try {
    // The index is the count before the push, so the third Add gets index 2. On bad_alloc the
    // vector is unchanged.
    elements_.push_back({priority, node, int32(elements_.size()), flags});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void PriorityList::Sort()
{
  // std::sort is not stable, so the index tie-break is what keeps equal priorities in the order
  // they were added.
  std::sort(elements_.begin(), elements_.end(), [](const Element& a, const Element& b) {
    return a.priority != b.priority ? a.priority < b.priority : a.index < b.index;
  });
}

void SetExecutionCacheBuilder(ExecutionCacheBuilder builder) { g_cacheBuilder = builder; }

void AddSceneHooksToExecution(BaseDocument* document, PriorityList* list, bool skipMarked)
{
  if (document == nullptr || list == nullptr) return;
  ForEachHook(document, [&](const Hook& hook) {
    // With skipMarked, hooks whose info has bit 0 set add nothing, not even the default element.
    if (skipMarked && (hook.node->GetInfo() & 1) != 0) return true;
    const bool added = hook.record != nullptr && hook.record->AddToExecution != nullptr &&
                       hook.record->AddToExecution(hook.instance, hook.node, list);
    // This default covers both a hook without AddToExecution and one that answered false. Its
    // priority 4000 places it between animation (2000) and generators (5000).
    if (!added) list->Add(hook.node, EXECUTION_PRIORITY_HOOK_DEFAULT, 0);
    return true;
  });
}

bool ExecutePriorityList(BaseDocument* document, PriorityList* list, WorkerThread* thread, int32 flags)
{
  if (document == nullptr || list == nullptr) return false;
  bool aborted = false;
  // First set-up phase: each hook's InitSceneHook runs in list order. The phase stops at the first
  // STOP or at a break.
  ForEachHook(document, [&](const Hook& hook) {
    if (Breaks(thread)) return false;
    if (hook.record != nullptr && hook.record->InitSceneHook != nullptr &&
        hook.record->InitSceneHook(hook.instance, hook.node, document, thread) == EXECUTION_RESULT_STOP)
      aborted = true;
    return !aborted;
  });
  // A STOP during set-up answers false. A break alone answers true, since aborted stays false.
  // Either way the hooks are freed and no element runs.
  if (aborted || Breaks(thread)) {
    FreeHooks(document);
    return !aborted;
  }
  // Sorting happens here, so callers may add elements in any order.
  list->Sort();
  bool ok = true;
  // The loop ends at the first element that answers STOP, which gives false. A break ends it too,
  // keeping the result so far (true).
  for (int32 n = 0; n < list->GetCount() && ok; ++n) {
    if (Breaks(thread)) break;
    ok = RunElement(document, list->Get(n), thread, flags) != EXECUTION_RESULT_STOP;
  }
  FreeHooks(document);
  return ok;
}

bool SceneHooksMouseInput(BaseDocument* document, BaseDraw* view, void* window, const BaseContainer* message)
{
  // FromHighest reports whether every hook passed on the input, so its negation is true when a
  // hook took it. A null document gives false.
  return !FromHighest(document, [&](const Hook& hook) {
    return hook.record->MouseInput == nullptr ||
           !hook.record->MouseInput(hook.instance, hook.node, document, view, window, message);
  });
}

bool SceneHooksKeyboardInput(BaseDocument* document, BaseDraw* view, void* window,
                             const BaseContainer* message, void* further)
{
  return !FromHighest(document, [&](const Hook& hook) {
    return hook.record->KeyboardInput == nullptr ||
           !hook.record->KeyboardInput(hook.instance, hook.node, document, view, window, message, further);
  });
}

bool SceneHooksDraw(BaseDocument* document, BaseDraw* view, void* a, void* b, void* c)
{
  // True when every hook drew or had no Draw; a null document also gives true.
  return FromHighest(document, [&](const Hook& hook) {
    return hook.record->Draw == nullptr ||
           hook.record->Draw(hook.instance, hook.node, document, view, a, b, c);
  });
}
