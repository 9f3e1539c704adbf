// RenderData: the render-settings element of a document. Its settings container holds every render
// setting; it owns the list of video-post elements (the post effects run after rendering). Files of
// older versions held the settings as one container chunk and switches that are video posts today;
// reading converts them.
#pragma once

#include "foundation/ge_list_head.h"
#include "scene/base_list2d.h"

class BaseDocument;

constexpr int32 NODE_TYPE_RENDERDATA = 110304;
constexpr int32 NODE_TYPE_VIDEOPOST = 5709; // the family of video-post elements
constexpr int32 CHUNK_RENDERDATA_VIDEOPOSTS = 110130;
constexpr int32 STRING_RENDERDATA_NAME = 11918;

// Render settings of the container (the scripting names).
enum : int32
{
  RDATA_NAME = 5000,
  RDATA_RENDERMODE = 5001,
  RDATA_ANTIALIASING = 5002,
  RDATA_FRAMERATE = 5020,
  RDATA_BLURJITTER = 5062,
  RDATA_COMIC_EDGECOLOR = 5029,
  RDATA_COMIC_ILLUMINATION = 5030,
  RDATA_COMIC_OUTLINE = 5032,
  RDATA_COMIC_BACKCOLOR = 5059,
  RDATA_COMIC_EDGES = 5060,
  RDATA_EXTERNAL = 5042,
  RDATA_LENSEFFECTS = 5050,
  RDATA_GLOWEFFECTS = 5051,
  RDATA_SCENEMB = 5053,
  RDATA_FILTER = 5055,
  RDATA_SCENESTRENGTH = 5056,
  RDATA_FILTERSTRENGTH = 5058,
  RDATA_CAMERA_SETTINGS = 5402, // a sub-container whose entry 1000 depends on the render camera
};

// The video-post classes that old render switches turn into, and those of a new document.
enum : int32
{
  VIDEOPOST_GLOW = 1001007,
  VIDEOPOST_COLORCORRECT = 1001008,
  VIDEOPOST_CARTOON = 1001009,
  VIDEOPOST_SCENEMOTIONBLUR = 1001010,
  VIDEOPOST_OBJECTMOTIONBLUR = 1001011,
  VIDEOPOST_SOFTFILTER = 1001012,
  VIDEOPOST_SHARPFILTER = 1001013,
  VIDEOPOST_DEPTHFILTER = 1001014,
  VIDEOPOST_EXTERNAL = 1001015,
  VIDEOPOST_LENSEFFECTS = 1001049,
};

class RenderData : public BaseList2D
{
public:
  RenderData();
  ~RenderData() override;

  int32 GetType() const override { return NODE_TYPE_RENDERDATA; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_RENDERDATA || BaseList2D::IsInstanceOf(type);
  }
  String GetDefaultName() const override;
  Atom* GetClone(int32 flags, AliasTable* translator) override;
  int32 GetSubLists(SubListRecord* table, int32 capacity) override;

  GeListHead* GetVideoPostList() { return &videoPosts_; }
  BaseList2D* GetFirstVideoPost() const { return static_cast<BaseList2D*>(videoPosts_.GetFirst()); }
  // A new video post of the id (registry type 23) appended to the list; its settings container, or
  // null when the id cannot be made.
  BaseContainer* AddVideoPost(int32 id);

  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;

  // Removes entry 1000 of sub-container 5402 of every render data of the document unless the render
  // view's camera is a camera with parameters 1111 and 1114 set, or there is no such view or camera
  // (then false).
  static bool ClearCameraDependentEntry(BaseDocument* document);

  static ListNode* Alloc();

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  GeListHead videoPosts_;
};

// Turns the switches of old render settings into video-post elements; false when one cannot be made
// (the conversion then stops).
bool ConvertOldRenderSettings(RenderData* renderData);
// Converts the sample count of old files (when asked) and derives entry 5131 from 5126 and 5124.
void FixRenderSettings(BaseContainer& settings, bool convertSamples);
