// The registrations of the program's own post effects.
#include "render/video_post.h"

#include <iterator>
#include <new>

#include "plugin/videopost_plugin.h"
#include "resource/ge_load_string.h"
#include "resource/module_register.h"

namespace {

// After the plug-in host (5000), whose registration path the effects take.
constexpr int32 VIDEOPOST_MODULE_PRIORITY = 5010;

// The effect a render settings' effect node carries until the render subsystem gives each its work:
// settings live in the node's container, and the render calls answer their defaults.
class ProgramEffect : public VideoPostEffect
{
public:
  static PluginDataBase* Alloc() { return new (std::nothrow) ProgramEffect; }
};

struct ProgramEffectRegistration
{
  int32 id;
  int32 nameString; // 0: the effect has no name of its own yet
  int32 priority;
};

// In the order of registration: remote, median, sharpen, soft, object motion blur, scene motion blur,
// comic, colour correction, glow, lens.
constexpr ProgramEffectRegistration PROGRAM_EFFECTS[] = {
  {1001015, 0, 100},     {1001014, 16262, 100}, {1001013, 16261, 100}, {1001012, 16260, 100},
  {1001011, 16259, 400}, {1001010, 16258, 100}, {1001009, 16257, 600}, {1001008, 16256, 500},
  {1001007, 16255, 500}, {1001049, 0, 200},
};

int32 VideoPostStart() { return RegisterVideoPosts() ? 1 : 0; }

ModuleRegister g_module(VIDEOPOST_MODULE_PRIORITY, VideoPostStart, FreeVideoPosts);

} // namespace

bool RegisterVideoPosts()
{
  for (size_t i = 0; i < std::size(PROGRAM_EFFECTS); ++i) {
    const ProgramEffectRegistration& effect = PROGRAM_EFFECTS[i];
    const String name = effect.nameString != 0 ? GeLoadString(effect.nameString) : String();
    // The settings pages (description resources) come with the effects' own work.
    if (RegisterVideoPostPlugin(effect.id, name, 0, ProgramEffect::Alloc, String(), 0, effect.priority))
      continue;
    // Only this call's registrations go again: a refused id may be another's.
    while (i-- > 0) UnregisterVideoPostPlugin(PROGRAM_EFFECTS[i].id);
    return false;
  }
  return true;
}

void FreeVideoPosts()
{
  for (const ProgramEffectRegistration& effect : PROGRAM_EFFECTS) UnregisterVideoPostPlugin(effect.id);
}
