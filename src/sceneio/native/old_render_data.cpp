// Repairs of old render settings in native files: the movie-saver exchange and the post effects that
// files of versions 7000 to 7499 kept as sub-containers of setting 5402.
#include "sceneio/native/old_render_data.h"

#include "foundation/container_data.h"
#include "foundation/ge_registry.h"
#include "scene/node_alloc.h"
#include "scene/render_data.h"

namespace {

constexpr int32 RDATA_SAVER = 5033;
constexpr int32 FIRST_MOVIE_SAVER = 1120; // 1120-1122 and their counterparts 1123-1125
constexpr int32 MOVIE_SAVER_PAIRS = 3;
constexpr int32 OLD_EFFECT_ON = 1;
constexpr int32 BIT_VIDEOPOST_OFF = 4;
// An effect that only a module outside the program registers: nothing of its old settings is kept.
constexpr int32 VIDEOPOST_FOREIGN = 1001400;
constexpr int32 SCENEMOTIONBLUR_SAMPLES = 1000;

// The effect ids of the old indices 1000-1010; any other index is the effect id itself.
constexpr int32 FIRST_OLD_EFFECT_INDEX = 1000;
constexpr int32 OLD_EFFECT_IDS[] = {
  VIDEOPOST_FOREIGN,          VIDEOPOST_LENSEFFECTS, VIDEOPOST_GLOW,
  VIDEOPOST_COLORCORRECT,     VIDEOPOST_CARTOON,     VIDEOPOST_SCENEMOTIONBLUR,
  VIDEOPOST_OBJECTMOTIONBLUR, VIDEOPOST_SOFTFILTER,  VIDEOPOST_SHARPFILTER,
  VIDEOPOST_DEPTHFILTER,      VIDEOPOST_EXTERNAL,
};

int32 EffectIdOfOldIndex(int32 index)
{
  const int32 slot = index - FIRST_OLD_EFFECT_INDEX;
  constexpr int32 count = int32(sizeof(OLD_EFFECT_IDS) / sizeof(OLD_EFFECT_IDS[0]));
  return slot >= 0 && slot < count ? OLD_EFFECT_IDS[slot] : index;
}

bool IsSaverRegistered(int32 id) { return RegistryFind(id, REGISTRYTYPE_BITMAP_SAVER) != nullptr; }

} // namespace

bool SwapMovieSaver(RenderData* renderData)
{
  if (renderData == nullptr) return false;
  BaseContainer& settings = renderData->GetSettings();
  const int32 saver = settings.GetInt(RDATA_SAVER, 0);
  const int32 slot = saver - FIRST_MOVIE_SAVER;
  if (slot < 0 || slot >= 2 * MOVIE_SAVER_PAIRS) return false;
  const int32 partner = slot < MOVIE_SAVER_PAIRS ? saver + MOVIE_SAVER_PAIRS : saver - MOVIE_SAVER_PAIRS;
  if (IsSaverRegistered(saver) || !IsSaverRegistered(partner)) return false;
  return settings.SetInt(RDATA_SAVER, partner);
}

void ConvertOldPostEffects(RenderData* renderData)
{
  if (renderData == nullptr) return;
  BaseContainer* old = renderData->GetSettings().GetContainerPointer(RDATA_CAMERA_SETTINGS);
  if (old == nullptr) return;
  for (int32 i = 0; i < old->GetCount(); ++i) {
    const ContainerData* value = old->GetIndexData(i);
    if (value == nullptr || value->GetType() != DA_CONTAINER || value->GetContainer() == nullptr) continue;
    const BaseContainer& effect = *value->GetContainer();
    const int32 id = EffectIdOfOldIndex(old->GetIndexId(i));
    BaseList2D* post = NewElementById(id, REGISTRYTYPE_VIDEOPOST);
    if (post == nullptr) continue;
    // Each effect goes first, so the effects end up in the reverse order of the old entries.
    renderData->GetVideoPostList()->Insert(post, nullptr, nullptr);
    BaseContainer& settings = post->GetSettings();
    if (id != VIDEOPOST_FOREIGN) {
      settings.MergeFrom(effect);
      // The old scene motion blur counted its samples from one.
      if (id == VIDEOPOST_SCENEMOTIONBLUR && settings.GetInt(SCENEMOTIONBLUR_SAMPLES) > 0)
        settings.SetInt(SCENEMOTIONBLUR_SAMPLES, settings.GetInt(SCENEMOTIONBLUR_SAMPLES) - 1);
    }
    if (effect.GetInt(OLD_EFFECT_ON, 0) == 0) post->SetBit(BIT_VIDEOPOST_OFF);
    settings.RemoveData(OLD_EFFECT_ON);
  }
  renderData->GetSettings().RemoveData(RDATA_CAMERA_SETTINGS);
}
