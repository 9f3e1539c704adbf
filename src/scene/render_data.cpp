// Render settings: the defaults of a new render data, its video-post list chunk, and the conversion of
// the settings of older files.
#include "scene/render_data.h"

#include <cmath>
#include <new>

#include "foundation/base_time.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "resource/ge_load_string.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/node_alloc.h"
#include "system/ge_frame_rate.h"
#include "view/base_draw.h"

namespace {

// Float-precision pi, used only for the defaults of 5045 (2π), 5047 (π/2) and 5048 (−π/2).
constexpr Real PI_F = 3.14159265358979f;

// File versions whose render settings need converting.
constexpr int32 VERSION_OLD_SETTINGS_CHUNK = 7499;
// Files from version 8000 through 8101 inclusive get FixRenderSettings when their base chunk is
// read. Below 8080 the sample count is converted as well; from 8080 on, only 5131 is derived.
constexpr int32 VERSION_FIX_FIRST = 8000;
constexpr int32 VERSION_FIX_LAST = 8101;
constexpr int32 VERSION_SAMPLES_CONVERTED = 8080;
// Below this version, each video post read from the file that has BIT_TIMELINE_SELECTED set also
// gets bit 4.
constexpr int32 VERSION_VIDEOPOST_BITS = 8010;
// Old settings chunks whose level is below 2 also run ConvertOldRenderSettings; level 2 and above
// only get the fixes.
constexpr int32 OLD_CHUNK_LEVEL_CONVERTED = 2;

// One entry of a defaults table: a container id and the value SetInts writes there. The tables are
// applied in array order.
struct IntDefault
{
  int32 id;
  int32 value;
};
struct RealDefault
{
  int32 id;
  Real value;
};

// The integer settings of the first block, in the order they are written.
constexpr IntDefault FIRST_INTS[] = {
  {5001, 3}, {5300, 0}, {5002, 1},   {5003, 1},   {5004, 2}, {5005, 2},
  {5006, 2}, {5007, 2}, {5008, 320}, {5009, 240}, {5010, 0},
};
constexpr RealDefault FILM_REALS[] = {{5011, 4.0f}, {5012, 3.0f}, {5013, 1.0f}, {5014, 1.0f}};
constexpr IntDefault FRAME_INTS[] = {{5021, 0}, {5022, 1}, {5023, 0}, {5024, 1}, {5025, 6}, {5026, 6}};
constexpr IntDefault OUTPUT_INTS[] = {
  {5030, 1}, {5064, 1}, {5032, 1}, {5033, 1100}, {5035, 0}, {5076, 1},   {5077, 0},
  {5036, 0}, {5037, 0}, {5038, 0}, {5039, 0},    {5040, 0}, {5065, 320}, {5066, 240},
};
constexpr IntDefault EFFECT_INTS[] = {{5049, 1}, {5050, 1}, {5051, 1}, {5052, 1},
                                      {5053, 0}, {5054, 1}, {5055, 0}};
constexpr RealDefault STRENGTH_REALS[] = {{5056, 1.0f}, {5057, 1.0f}, {5058, 1.0f}};

void SetInts(BaseContainer& c, const IntDefault* values, size_t count)
{
  for (size_t i = 0; i < count; ++i) c.SetInt(values[i].id, values[i].value);
}
void SetReals(BaseContainer& c, const RealDefault* values, size_t count)
{
  for (size_t i = 0; i < count; ++i) c.SetFloat(values[i].id, values[i].value);
}
// The element count of a table, taken from its array type, so a call can never pass a length that
// differs from its table.
template <typename T, size_t N>
constexpr size_t Count(const T (&)[N])
{
  return N;
}

// Writes every default of a new render data, table by table in the order given. Values between the
// tables are set directly.
void SetDefaults(BaseContainer& c)
{
  SetInts(c, FIRST_INTS, Count(FIRST_INTS));
  SetReals(c, FILM_REALS, Count(FILM_REALS));
  c.SetInt(5016, 1);
  c.SetTime(5017, BaseTime());
  c.SetTime(5018, BaseTime());
  c.SetInt(5019, 0);
  // The frame rate comes from the platform default at construction, not from a constant.
  c.SetInt(RDATA_FRAMERATE, GeGetDefaultFrameRate());
  SetInts(c, FRAME_INTS, Count(FRAME_INTS));
  c.SetFloat(5027, 0.0f);
  c.SetFloat(5028, 0.5f);
  c.SetVector(RDATA_COMIC_EDGECOLOR, Vector(0.0f, 0.0f, 0.0f));
  c.SetVector(RDATA_COMIC_BACKCOLOR, Vector(1.0f, 1.0f, 1.0f));
  c.SetInt(RDATA_COMIC_EDGES, 0);
  c.SetFloat(5061, 1.0f);
  c.SetFloat(RDATA_BLURJITTER, 0.0f);
  c.SetInt(5063, 2);
  SetInts(c, OUTPUT_INTS, Count(OUTPUT_INTS));
  c.SetFilename(5041, Filename());
  c.SetFilename(RDATA_EXTERNAL, Filename());
  c.SetInt(5043, 36);
  c.SetFloat(5044, 0.0f);
  c.SetFloat(5045, 2.0f * PI_F);
  c.SetInt(5046, 19);
  c.SetFloat(5047, PI_F / 2.0f);
  c.SetFloat(5048, -PI_F / 2.0f);
  SetInts(c, EFFECT_INTS, Count(EFFECT_INTS));
  SetReals(c, STRENGTH_REALS, Count(STRENGTH_REALS));
  c.SetInt(10022, 72);

  c.SetInt(5069, 1);
  c.SetInt(5100, 0);
  c.SetInt(5102, 3);
  c.SetInt(5104, 300);
  c.SetFloat(5105, 0.7f);
  c.SetFloat(5129, 0.7f);
  c.SetInt(5130, 1);
  c.SetInt(5117, 3);
  c.SetInt(5106, 70);
  c.SetFloat(5123, 1.0f);
  c.SetFloat(5108, 1.0f);
  c.SetInt(5111, 0);
  c.SetInt(5112, 0);
  c.SetFloat(5113, 2.0f);
  c.SetFloat(5114, 10.0f);
  c.SetInt(5115, 100);
  c.SetFloat(5116, 1.0f);
  // Sets five ids to 0 in one loop; the order does not matter.
  for (int32 id : {5121, 5122, 5125, 5119, 5120}) c.SetInt(id, 0);
  c.SetFloat(5071, 0.1f);
  c.SetFloat(5078, 1.0f);
  constexpr IntDefault LATE_INTS[] = {
    {5070, 0}, {5072, 0}, {5073, 2}, {5074, 1}, {5075, 1},    {5200, 1},
    {5201, 1}, {5211, 0}, {5212, 0}, {5202, 1}, {5203, 1106}, {5205, 0},
  };
  SetInts(c, LATE_INTS, Count(LATE_INTS));
  c.SetFilename(5206, Filename());
  constexpr IntDefault LAST_INTS[] = {{5207, 0}, {5208, 2}, {5210, 1},  {5401, 1},
                                      {5131, 0}, {5127, 1}, {5128, 32}, {10024, 353}};
  SetInts(c, LAST_INTS, Count(LAST_INTS));
}

// A frame rate that cannot be a rate is replaced by the default (files carry what they carry).
void FixFrameRate(BaseContainer& c)
{
  // Only a rate of 0 or below is replaced. Any positive rate is kept as read.
  if (c.GetInt(RDATA_FRAMERATE) <= 0) c.SetInt(RDATA_FRAMERATE, GeGetDefaultFrameRate());
}

} // namespace

// The list head is built with this element before the settings container receives every default.
RenderData::RenderData() : videoPosts_(this) { SetDefaults(GetSettings()); }

// Flushes the video-post list when the render data is destroyed.
RenderData::~RenderData() { videoPosts_.FlushAll(); }

// Returns null instead of throwing when memory runs out.
ListNode* RenderData::Alloc() { return new (std::nothrow) RenderData; }

String RenderData::GetDefaultName() const { return GeLoadString(STRING_RENDERDATA_NAME); }

// The registry entry is set before CopyTo. If the copy fails, the partly built clone is deleted
// and null is returned.
Atom* RenderData::GetClone(int32 flags, AliasTable* translator)
{
  auto* clone = new (std::nothrow) RenderData;
  if (clone == nullptr) return nullptr;
  clone->SetRegistryEntry(GetRegistryEntry());
  if (!CopyTo(clone, flags, translator)) {
    delete clone;
    return nullptr;
  }
  return clone;
}

bool RenderData::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  // For a destination that is not a RenderData, the cast gives null, and only the base data is
  // copied, still reporting success.
  auto* target = dynamic_cast<RenderData*>(destination);
  if (!BaseList2D::CopyData(destination, flags, translator)) return false;
  if (target == nullptr) return true;
  return videoPosts_.CopyTo(&target->videoPosts_, flags, translator);
}

// Always counts one more list than the base class. The record is written only when table is
// non-null and has room. For example, base count 2 with capacity 2 writes nothing and returns 3,
// so a caller can size its table by passing null first.
int32 RenderData::GetSubLists(SubListRecord* table, int32 capacity)
{
  int32 count = BaseList2D::GetSubLists(table, capacity);
  if (table != nullptr && count < capacity) table[count] = {&videoPosts_, nullptr, NODE_TYPE_VIDEOPOST, 1};
  return count + 1;
}

BaseContainer* RenderData::AddVideoPost(int32 id)
{
  BaseList2D* post = NewElementById(id, REGISTRYTYPE_VIDEOPOST);
  if (post == nullptr) return nullptr;
  videoPosts_.InsertLast(post);
  return &post->GetSettings();
}

// The video-post chunk is written only for a non-empty list. A file without it leaves the list as
// it is on read.
bool RenderData::Write(HyperFile* file)
{
  if (!BaseList2D::Write(file)) return false;
  if (videoPosts_.GetFirst() == nullptr) return true;
  return file->WriteChunkStart(CHUNK_RENDERDATA_VIDEOPOSTS, 0) && videoPosts_.Write(file) &&
         file->WriteChunkEnd();
}

// Chunks are tried in order: first the base class, then the video-post chunk, then the old
// settings chunk; any other chunk returns false. For example, a base chunk at version 8050 gets
// FixRenderSettings with sample conversion, at 8090 without it, and at 8200 only the frame-rate
// check.
bool RenderData::Read(HyperFile* file, int32 id, int32 level)
{
  if (file == nullptr) return false;
  const int32 version = file->GetFileVersion();
  if (BaseList2D::Read(file, id, level)) {
    if (id == CHUNK_BASELIST2D) {
      if (version >= VERSION_FIX_FIRST && version <= VERSION_FIX_LAST)
        FixRenderSettings(GetSettings(), version < VERSION_SAMPLES_CONVERTED);
      FixFrameRate(GetSettings());
    }
    return true;
  }
  if (id == CHUNK_RENDERDATA_VIDEOPOSTS) {
    if (!videoPosts_.ReadListValue(file)) return true; // the error on the file fails the read
    // Applies to every post in the list, including any already there before this chunk.
    if (version < VERSION_VIDEOPOST_BITS)
      for (ListNode* node = videoPosts_.GetFirst(); node != nullptr; node = node->GetNext()) {
        auto* post = static_cast<BaseList2D*>(node);
        if (post->GetBit(BIT_TIMELINE_SELECTED)) post->SetBit(4);
      }
    file->SkipToEndChunk();
    return true;
  }
  // Only files up to version 7499 carry the settings as one container chunk. The element's name is
  // then taken from the RDATA_NAME entry of that container.
  if (id == NODE_TYPE_RENDERDATA && version <= VERSION_OLD_SETTINGS_CHUNK) {
    if (!file->ReadContainer(&GetSettings(), false)) return true;
    if (level < OLD_CHUNK_LEVEL_CONVERTED) ConvertOldRenderSettings(this);
    SetName(GetSettings().GetString(RDATA_NAME));
    file->SkipToEndChunk();
    // The old chunk always gets sample conversion, after the switches have become video posts.
    FixRenderSettings(GetSettings(), true);
    FixFrameRate(GetSettings());
    return true;
  }
  return false;
}

// Steps run in a fixed order. A failed AddVideoPost returns false at once, and posts added before
// it stay in the list. Antialiasing above 2 is clamped: for example, 3 becomes 2.
bool ConvertOldRenderSettings(RenderData* renderData)
{
  if (renderData == nullptr) return false;
  BaseContainer& c = renderData->GetSettings();
  if (c.GetInt(RDATA_ANTIALIASING) > 2) c.SetInt(RDATA_ANTIALIASING, 2);

  const int32 mode = c.GetInt(RDATA_RENDERMODE);
  // Render modes 1 and 2 both become a cartoon post. Its entry 1000 is 1 for mode 2 and 0 for mode
  // 1.
  if (mode == 1 || mode == 2) {
    BaseContainer* post = renderData->AddVideoPost(VIDEOPOST_CARTOON);
    if (post == nullptr) return false;
    post->SetInt(1000, mode == 2 ? 1 : 0);
    post->SetInt(1001, c.GetInt(RDATA_COMIC_ILLUMINATION));
    post->SetInt(1002, c.GetInt(RDATA_COMIC_OUTLINE));
    post->SetInt(1003, c.GetInt(RDATA_COMIC_EDGES));
    post->SetVector(1004, c.GetVector(RDATA_COMIC_EDGECOLOR, Vector()));
    post->SetVector(1005, c.GetVector(RDATA_COMIC_BACKCOLOR, Vector()));
    post->SetInt(1006, 1);
    post->SetInt(1007, 6);
  }
  if (const int32 blur = c.GetInt(RDATA_SCENEMB); blur != 0) {
    BaseContainer* post = renderData->AddVideoPost(VIDEOPOST_SCENEMOTIONBLUR);
    if (post == nullptr) return false;
    // The post's entry 1000 is the stored value minus one, so a stored 1 becomes 0.
    post->SetInt(1000, blur - 1);
    post->SetFloat(1001, c.GetFloat(RDATA_SCENESTRENGTH));
    post->SetFloat(1002, c.GetFloat(RDATA_BLURJITTER));
  }
  // Only a non-empty filename creates the external post.
  if (const Filename external = c.GetFilename(RDATA_EXTERNAL); external.GetFullString().GetLength() > 0) {
    BaseContainer* post = renderData->AddVideoPost(VIDEOPOST_EXTERNAL);
    if (post == nullptr) return false;
    post->SetFilename(1000, external);
  }
  // Removes and deletes only the first video post of the given type, if there is one. Later posts
  // of that type stay.
  auto deleteFirst = [renderData](int32 type) {
    for (ListNode* node = renderData->GetVideoPostList()->GetFirst(); node != nullptr; node = node->GetNext())
      if (node->GetType() == type) {
        node->Remove();
        delete node;
        return;
      }
  };
  if (c.GetInt(RDATA_LENSEFFECTS) == 0) deleteFirst(VIDEOPOST_LENSEFFECTS);
  if (c.GetInt(RDATA_GLOWEFFECTS) == 0) deleteFirst(VIDEOPOST_GLOW);
  const int32 filter = c.GetInt(RDATA_FILTER);
  if (filter >= 1 && filter <= 3) {
    // The three filter classes have consecutive ids, so filter 1 gives VIDEOPOST_SOFTFILTER, 2
    // gives VIDEOPOST_SHARPFILTER and 3 gives VIDEOPOST_DEPTHFILTER.
    BaseContainer* post = renderData->AddVideoPost(VIDEOPOST_SOFTFILTER + filter - 1);
    if (post == nullptr) return false;
    post->SetFloat(1000, c.GetFloat(RDATA_FILTERSTRENGTH));
  }
  return true;
}

void FixRenderSettings(BaseContainer& c, bool convertSamples)
{
  // The sample count n becomes r = round(sqrt(n/π)) and s = round(r·π), then v = r·s·1.5,
  // truncated, clamped to 1..10000. For example, n = 32 gives r = 3, s = 9, v = 27 + 13 = 40. A
  // count of 0 gives 1.
  if (convertSamples && c.GetInt(5100) != 0 && c.GetInt(5126) != 0) {
    c.SetFloat(5129, 0.0f);
    const LReal n = c.GetInt(5128);
    // A sample count of 0 or below has no radius; the products are 64-bit so that no count overflows.
    const int64_t r = n > 0.0 ? int64_t(0.5 + std::sqrt(n / 3.14159265358979323846)) : 0;
    const int64_t s = int64_t(0.5 + LReal(r) * 3.14159265358979323846);
    int64_t v = r * s;
    v += v >> 1;
    c.SetInt(5128, v <= 0 ? 1 : v > 10000 ? 10000 : int32(v));
  }
  // 5126 takes precedence: set, it makes 5131 equal 1; otherwise 5124 makes it 2; with neither
  // set, 5131 keeps its value.
  if (c.GetInt(5126) != 0)
    c.SetInt(5131, 1);
  else if (c.GetInt(5124) != 0)
    c.SetInt(5131, 2);
}

bool RenderData::ClearCameraDependentEntry(BaseDocument* document)
{
  if (document == nullptr) return false;
  // A render view that names no view of the document's panels means no view (not the default one).
  BaseDraw* view = document->GetPanelBaseDraw(document->GetRenderViewIndex());
  BaseList2D* camera = view != nullptr ? view->GetSceneCamera(document) : nullptr;
  if (camera == nullptr) return false;
  // Only an element of type 5103 with both 1111 and 1114 non-zero stops the clearing, and then
  // false is returned too.
  if (camera->GetType() == 5103 && camera->GetSettings().GetInt(1111) != 0 &&
      camera->GetSettings().GetInt(1114) != 0)
    return false;
  // Visits every render data of the document. Those without the sub-container are skipped.
  for (ListNode* node = document->GetFirstRenderData(); node != nullptr; node = node->GetNext())
    if (BaseContainer* settings =
          static_cast<BaseList2D*>(node)->GetSettings().GetContainerPointer(RDATA_CAMERA_SETTINGS))
      settings->RemoveData(1000);
  return true;
}
