// The conversion of documents written by older generations of the program: the message that lets every
// element convert its own settings, the repairs of point and polygon objects whose selections or
// polygons point past their elements, and the document-wide steps of old versions.
#include "sceneio/convert_old_document.h"

#include <cstdint>

#include "foundation/base_time.h"
#include "geometry/cpolygon.h"
#include "geometry/point_object.h"
#include "material/base_material.h"
#include "objects/particle_object.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/render_data.h"

namespace {

// Versions from which a step is no longer needed.
constexpr int32 VERSION_CAMERA_EFFECT = 6400;
constexpr int32 VERSION_CURRENT_TRACKS = 7500;

// Edit modes of older versions that this one no longer has.
constexpr int32 FIRST_OLD_MODE = 12;
constexpr int32 LAST_OLD_MODE = 14;
constexpr int32 MODE_REPLACING_OLD = 1;

constexpr int32 DOCUMENT_PREVIEW_MIN = 10007;
constexpr int32 DOCUMENT_PREVIEW_MAX = 10008;

constexpr int32 MATERIAL_ALPHA_SWITCH = 1027;

constexpr int32 NODE_TYPE_PARTICLETAG = 5630;
constexpr int32 NODE_TYPE_MATERIALWRAPPER = 5705;

void ConvertNoTracks(BaseDocument*, BaseObject*, bool) {}

ConvertOldTracksHook convertOldTracksHook = ConvertNoTracks;

// The next object of a depth-first walk of the objects from a first one and its following siblings;
// null after the last descendant of the last sibling.
BaseObject* NextInWalk(BaseObject* object, const ListNode* walkParent)
{
  if (ListNode* child = object->GetDown()) return static_cast<BaseObject*>(child);
  for (ListNode* node = object; node != nullptr && node != walkParent; node = node->GetUp())
    if (ListNode* next = node->GetNext()) return static_cast<BaseObject*>(next);
  return nullptr;
}

// Whether every range of the selection (its first index never above its last) lies in [0, count); the
// count is 64-bit so that four edges per polygon cannot overflow.
bool RangesWithin(const BaseSelect& selection, int64_t count)
{
  for (int32 i = 0; i < selection.GetRangeCount(); ++i) {
    int32 first = 0;
    int32 last = 0;
    selection.GetRange(i, INT32_MAX, &first, &last);
    if (first < 0 || int64_t(last) >= count) return false;
  }
  return true;
}

void ClearOutside(BaseSelect& selection, int64_t count)
{
  if (!RangesWithin(selection, count)) selection.DeselectAll();
}

// The selections of the object's selection tags of the type.
void ClearTagSelectionsOutside(BaseObject* object, int32 tagType, int64_t count)
{
  for (ListNode* node = object->GetTagList()->GetFirst(); node != nullptr; node = node->GetNext())
    if (node->GetType() == tagType)
      if (auto* tag = dynamic_cast<SelectionTag*>(node)) ClearOutside(tag->GetSelection(), count);
}

int32 GetTagCount(const BaseObject* object, int32 tagType)
{
  const auto* tag = dynamic_cast<const VariableTag*>(object->GetTag(tagType));
  return tag != nullptr ? tag->GetDataCount() : 0;
}

void RepairPointObject(PointObject* object)
{
  const int64_t points = GetTagCount(object, NODE_TYPE_POINTTAG);
  ClearOutside(object->GetPointS(), points);
  ClearOutside(object->GetPointH(), points);
  ClearTagSelectionsOutside(object, NODE_TYPE_POINTSELECTIONTAG, points);
}

void RepairPolygonObject(PolygonObject* object)
{
  const int32 points = GetTagCount(object, NODE_TYPE_POINTTAG);
  auto* polygonTag = dynamic_cast<VariableTag*>(object->GetTag(NODE_TYPE_POLYGONTAG));
  const int32 polygons = polygonTag != nullptr ? polygonTag->GetDataCount() : 0;
  const int64_t edges = int64_t(polygons) * 4;

  ClearOutside(object->GetEdgeS(), edges);
  ClearOutside(object->GetEdgeH(), edges);
  ClearOutside(object->GetPhongBreak(), edges);
  ClearOutside(object->GetPolygonS(), polygons);
  ClearOutside(object->GetPolygonH(), polygons);
  ClearTagSelectionsOutside(object, NODE_TYPE_POLYSELECTIONTAG, polygons);
  ClearTagSelectionsOutside(object, NODE_TYPE_EDGESELECTIONTAG, edges);

  auto* polygon = polygonTag != nullptr ? static_cast<CPolygon*>(polygonTag->GetDataAddress()) : nullptr;
  if (polygon == nullptr) return;
  // A polygon that names a point the object does not have would be read past the point array. As
  // unsigned numbers negative indices are past the end too: one test per corner, without branches.
  const auto count = uint32(points);
  for (int32 i = 0; i < polygons; ++i, ++polygon)
    if ((uint32(polygon->a) >= count) | (uint32(polygon->b) >= count) | (uint32(polygon->c) >= count) |
        (uint32(polygon->d) >= count))
      *polygon = CPolygon();
}

// Materials of older versions whose alpha channel used the colour and transparency texture had the
// alpha switched on implicitly.
void ClearImplicitAlpha(BaseDocument* doc)
{
  for (BaseMaterial* material = doc->GetFirstMaterial(); material != nullptr;
       material = material->GetNextMaterial()) {
    if (material->GetType() != NODE_TYPE_STANDARDMATERIAL) continue;
    const auto* standard = dynamic_cast<const Material*>(material);
    if (standard == nullptr) continue;
    const String& alpha = standard->GetChannel(CHANNEL_ALPHA)->GetTextureName();
    if (alpha == standard->GetChannel(CHANNEL_COLOR)->GetTextureName() &&
        alpha == standard->GetChannel(CHANNEL_TRANSPARENCY)->GetTextureName())
      material->GetSettings().SetInt(MATERIAL_ALPHA_SWITCH, 0);
  }
}

void ClampPreviewRange(BaseDocument* doc)
{
  BaseContainer& settings = doc->GetSettings();
  if (settings.GetTime(DOCUMENT_PREVIEW_MIN) < doc->GetMinTime())
    settings.SetTime(DOCUMENT_PREVIEW_MIN, doc->GetMinTime());
  if (doc->GetMaxTime() < settings.GetTime(DOCUMENT_PREVIEW_MAX))
    settings.SetTime(DOCUMENT_PREVIEW_MAX, doc->GetMaxTime());
}

// An emitter without its particle tag has particles to make: the view scheduler must run it.
void FlagParticleEmitters(BaseDocument* doc)
{
  const ListNode* top = doc->GetObjectList();
  for (BaseObject* object = doc->GetFirstObject(); object != nullptr; object = NextInWalk(object, top))
    if (object->IsInstanceOf(NODE_TYPE_PARTICLEOBJECT) && object->GetTag(NODE_TYPE_PARTICLETAG) == nullptr) {
      doc->SetParticleFlag(true);
      return;
    }
}

// Older versions kept a material's timing in a wrapper element that held the material as its child.
void UnwrapMaterials(BaseDocument* doc)
{
  BaseMaterial* next = nullptr;
  for (BaseMaterial* material = doc->GetFirstMaterial(); material != nullptr; material = next) {
    next = material->GetNextMaterial();
    if (!material->IsInstanceOf(NODE_TYPE_MATERIALWRAPPER)) continue;
    auto* inner = dynamic_cast<BaseList2D*>(material->GetDown());
    if (inner == nullptr) continue;
    inner->Remove();
    inner->InsertBefore(material);
    // Links that pointed at the wrapper now point at the material it held.
    material->CopyAliasData(inner);
    material->Remove();
    delete material;
  }
}

} // namespace

void ConvertOldTracks(BaseDocument* doc, BaseObject* object, bool native)
{
  convertOldTracksHook(doc, object, native);
}

ConvertOldTracksHook SetConvertOldTracksHook(ConvertOldTracksHook hook)
{
  ConvertOldTracksHook previous = convertOldTracksHook;
  convertOldTracksHook = hook != nullptr ? hook : ConvertNoTracks;
  return previous;
}

void ConvertObjects(BaseDocument* doc, BaseObject* object, int32 version)
{
  if (object == nullptr) return;
  const ListNode* walkParent = object->GetUp();
  for (; object != nullptr; object = NextInWalk(object, walkParent)) {
    // A freshly loaded scene is met cold: the next sibling is fetched while this object is converted.
    __builtin_prefetch(object->GetNext());
    if (version < VERSION_CURRENT_TRACKS) ConvertOldTracks(doc, object, version != 0);
    // The type test first: most objects of a scene hold no points, and the cast alone costs more.
    if (object->IsInstanceOf(NODE_TYPE_POINTOBJECT))
      if (auto* points = dynamic_cast<PointObject*>(object)) RepairPointObject(points);
    if (object->GetType() == NODE_TYPE_POLYGONOBJECT)
      if (auto* polygons = dynamic_cast<PolygonObject*>(object)) RepairPolygonObject(polygons);
    object->Message(MSG_UPDATE, nullptr);
  }
}

void ConvertOldDocument(BaseDocument* doc, int32 version)
{
  if (doc == nullptr) return;
  DocumentLoadedData loaded;
  loaded.document = doc;
  loaded.version = version;
  doc->MultiMessage(MULTIMSG_SUBALL, MSG_DOCUMENT_LOADED, &loaded);

  ConvertObjects(doc, doc->GetFirstObject(), version);

  if (doc->GetMode() >= FIRST_OLD_MODE && doc->GetMode() <= LAST_OLD_MODE) doc->SetMode(MODE_REPLACING_OLD);

  if (version != 0) {
    if (version < VERSION_CAMERA_EFFECT) {
      RenderData::ClearCameraDependentEntry(doc);
      ClearImplicitAlpha(doc);
    }
    if (version < VERSION_CURRENT_TRACKS) ClampPreviewRange(doc);
  }

  FlagParticleEmitters(doc);
  UnwrapMaterials(doc);
}

void ConvertImportedDocument(BaseDocument* doc) { ConvertOldDocument(doc, 0); }
