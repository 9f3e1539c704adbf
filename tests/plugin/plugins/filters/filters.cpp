// A plug-in library of file formats: a loader and a saver of the tiny image format (class objects made
// into records by the interface library), a second saver registered from a record without suffix or
// callbacks of its own, and a scene saver, registered as any library registers them. A tiny image file begins with "TINYIMG" and a state letter: 'k' a sound
// image, 'd' a damaged one. The library has no bitmap or file services of the host, so its loader
// answers from the head it identified and both savers write nothing: every call leaves one line in the
// file HLV_TEST_PLUGIN_LOG names.
#include <cstring>

#include "../valued_data.h"
#include "hlv_filter_plugin.h"
#include "hlv_scene_filter.h"
#include "hlv_string.h"

namespace {

constexpr int32 ID_TINY_LOADER = 1030501;
constexpr int32 ID_TINY_SAVER = 1030502;
constexpr int32 ID_BARE_SAVER = 1030503;
constexpr int32 ID_SCENE_SAVER = 1030504;

constexpr char TINY_MAGIC[] = "TINYIMG";
constexpr int32 TINY_HEAD = 8; // the magic and the state letter

// The image results of the image layer.
constexpr int32 IMAGE_OK = 1;
constexpr int32 IMAGE_DAMAGED = -5;

class TinyLoader : public BitmapLoaderPlugin
{
public:
  ~TinyLoader() override { Record("loader-free", ID_TINY_LOADER, 0); }
  bool Identify(const Filename&, const uint8* head, int32 count) override
  {
    if (count < TINY_HEAD || std::memcmp(head, TINY_MAGIC, TINY_HEAD - 1) != 0) return false;
    damaged_ = head[TINY_HEAD - 1] != 'k';
    return true;
  }
  // The image layer loads right after the loader identified the file.
  int32 Load(const Filename&, BaseBitmap* bitmap, int32 frame) override
  {
    Record("bitmap-load", frame, bitmap != nullptr);
    return damaged_ ? IMAGE_DAMAGED : IMAGE_OK;
  }

private:
  bool damaged_ = true;
};

class TinySaver : public BitmapSaverPlugin
{
public:
  int32 Save(const Filename&, BaseBitmap* bitmap, BaseContainer* settings, int32 flags) override
  {
    Record("bitmap-save", flags, bitmap != nullptr && settings != nullptr);
    return IMAGE_OK;
  }
  int32 EditSettings(BaseContainer* settings) override
  {
    Record("bitmap-settings", settings != nullptr, 0);
    return 1;
  }
  int32 SupportsAlpha(BaseContainer*) override { return 1; }
};

class SceneWriter : public SceneSaverData
{
public:
  bool Save(BaseList2D* node, const Filename*, BaseDocument* document, int32 flags) override
  {
    Record("scene-save", flags, node != nullptr && document != nullptr);
    return true;
  }
};

PluginDataBase* MakeSceneWriter() { return new SceneWriter; }

} // namespace

bool PluginStart()
{
  BitmapLoaderRecord loader;
  FillBitmapLoaderPluginCallbacks(&loader, 0, new TinyLoader);
  AddRecord(PLUGINTYPE_BITMAPLOADER, ID_TINY_LOADER, "Tiny", loader);

  HlvString suffix("tny");
  BitmapSaverRecord saver;
  FillBitmapSaverPluginCallbacks(&saver, BITMAPSAVER_INFO_FORCESUFFIX, new TinySaver, suffix.Get());
  AddRecord(PLUGINTYPE_BITMAPSAVER, ID_TINY_SAVER, "Tiny", saver);

  BitmapSaverRecord bare = {};
  AddRecord(PLUGINTYPE_BITMAPSAVER, ID_BARE_SAVER, "Bare", bare);

  HlvString sceneSuffix("tsc");
  SceneSaverPluginRecord scene;
  FillSceneSaverPluginCallbacks(&scene, MakeSceneWriter, 0, sceneSuffix.Get(), HLV_API_VERSION);
  AddRecord(PLUGINTYPE_SCENESAVER, ID_SCENE_SAVER, "Tiny scenes", scene);
  return true;
}

void PluginEnd() {}

bool PluginMessage(int32, void*) { return false; }
