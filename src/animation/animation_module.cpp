// The animation module: installs what the scene core asks of the animation core.
#include "animation/animation_module.h"

#include "animation/base_sequence.h"
#include "animation/base_track.h"
#include "animation/key_recording.h"
#include "resource/module_register.h"
#include "scene/document_hooks.h"

namespace {

// Start function given to the module register; it installs both hooks and answers 1 in every case.
int32 AnimationModuleStart()
{
  InstallAnimationHooks();
  return 1;
}

// Clears both hooks, so the document hooks no longer point at functions of this module once it has
// ended.
void AnimationModuleEnd()
{
  GetDocumentHooks().animatedRange = nullptr;
  GetDocumentHooks().recordPlacementKeys = nullptr;
}

// The start and end functions run through this register at ANIMATION_MODULE_PRIORITY.
ModuleRegister g_module(ANIMATION_MODULE_PRIORITY, AnimationModuleStart, AnimationModuleEnd);

} // namespace

bool GetAnimatedRange(BaseList2D* element, BaseTime* start, BaseTime* end)
{
  if (element == nullptr) return false;
  // Whichever sequence comes first seeds both bounds. For example, sequences with T1 10, end 25
  // and T1 5, end 8 give start 5 and end 25.
  bool any = false;
  BaseTime first, last;
  for (ListNode* node = element->GetFirstTrack(); node != nullptr; node = node->GetNext()) {
    // Nodes in the track list that are not tracks are skipped.
    if (!node->IsInstanceOf(NODE_TYPE_TRACK)) continue;
    for (BaseSequence* s = static_cast<BaseTrack*>(node)->GetFirstSequence(); s != nullptr;
         s = static_cast<BaseSequence*>(s->GetNext())) {
      const BaseTime stop = s->GetEnd();
      if (!any || s->GetT1() < first) first = s->GetT1();
      if (!any || stop > last) last = stop;
      any = true;
    }
  }
  if (!any) return false;
  if (start != nullptr) *start = first;
  if (end != nullptr) *end = last;
  return true;
}

void InstallAnimationHooks()
{
  GetDocumentHooks().animatedRange = GetAnimatedRange;
  GetDocumentHooks().recordPlacementKeys = RecordPlacementKeys;
}
