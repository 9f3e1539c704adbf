// The execution priority list: what the scene execution pass runs and in which order (animation,
// generators, scene hooks, object plug-ins and expression tags), and the scene hooks' dispatch of
// view input and drawing, highest record priority first.
#pragma once

#include <vector>

#include "foundation/ge_types.h"

class BaseContainer;
class BaseDocument;
class BaseDraw;
class BaseList2D;
class WorkerThread;

// Elements without node: animate the document, build the generator and deformer caches.
constexpr int32 EXECUTION_ANIMATION = 100;
constexpr int32 EXECUTION_GENERATORS = 101;
constexpr int32 EXECUTION_PRIORITY_ANIMATION = 2000;
constexpr int32 EXECUTION_PRIORITY_HOOK_DEFAULT = 4000;
constexpr int32 EXECUTION_PRIORITY_GENERATORS = 5000;

class PriorityList
{
public:
  struct Element
  {
    int32 priority = 0;
    BaseList2D* node = nullptr; // null for the pass's own steps
    int32 index = 0;            // the order of adding
    int32 flags = 0;
  };

  // Appends with the next index; false when memory runs out.
  bool Add(BaseList2D* node, int32 priority, int32 flags);
  // By priority ascending; equal priorities keep the order of adding.
  void Sort();
  int32 GetCount() const { return int32(elements_.size()); }
  const Element& Get(int32 n) const { return elements_[size_t(n)]; }

private:
  std::vector<Element> elements_;
};

// The document's scene hooks (without those whose info has bit 0 when asked) add themselves; a hook
// that does not adds the host at priority 4000.
void AddSceneHooksToExecution(BaseDocument* document, PriorityList* list, bool skipMarked);
// Runs the list: the hooks' set-up, the elements by priority, the hooks' end. False when a hook's
// set-up or an element answered 2 (stop), or the cache build failed.
bool ExecutePriorityList(BaseDocument* document, PriorityList* list, WorkerThread* thread, int32 flags);

// Builds the generator and deformer caches of a document for the execution's step 101; installed by
// the view's execution pass, without one the step succeeds.
using ExecutionCacheBuilder = bool (*)(BaseDocument* document, WorkerThread* thread, int32 flags);
void SetExecutionCacheBuilder(ExecutionCacheBuilder builder);

// View input and drawing through the document's scene hooks, highest record priority first. Input
// ends with the first hook that takes it (true); drawing ends with the first hook that fails.
bool SceneHooksMouseInput(BaseDocument* document, BaseDraw* view, void* window, const BaseContainer* message);
bool SceneHooksKeyboardInput(BaseDocument* document, BaseDraw* view, void* window,
                             const BaseContainer* message, void* further);
bool SceneHooksDraw(BaseDocument* document, BaseDraw* view, void* a, void* b, void* c);
