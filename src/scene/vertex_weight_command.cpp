// The vertex-weight command.
#include "scene/vertex_weight_command.h"

#include <memory>
#include <new>

#include "app/world.h"
#include "foundation/base_container.h"
#include "foundation/ge_event_queue.h"
#include "geometry/cpolygon.h"
#include "geometry/point_object.h"
#include "scene/base_document.h"
#include "scene/vertex_map_tag.h"

namespace {

VertexWeightDialogHook g_dialog = nullptr;

// The document's editing modes the command works in.
enum : int32
{
  EDITMODE_POINTS = 5,
  EDITMODE_EDGES = 6,
  EDITMODE_POLYGONS = 7,
};

// One byte per point, 1 for the points the command acts on: the selected points in the point mode,
// the corners of the selected polygons otherwise. Null when memory runs out.
uchar* CollectMembers(PointObject* object, int32 mode, int32 points)
{
  if (mode == EDITMODE_POINTS) return object->GetPointS().ToArray(points);
  auto* polygons = static_cast<PolygonObject*>(object);
  auto* members = new (std::nothrow) uchar[size_t(points) + 1]();
  if (members == nullptr) return nullptr;
  const CPolygon* list = polygons->GetPolygons();
  polygons->GetPolygonS().ForEachSelected(polygons->GetPolygonCount(), [&](int32 p) {
    for (int32 corner = 0; corner < 4; ++corner)
      if (list[p][corner] >= 0 && list[p][corner] < points) members[list[p][corner]] = 1;
  });
  return members;
}

VertexmapTag* FindActiveMap(PointObject* object)
{
  for (BaseTag* tag = object->GetFirstTag(); tag != nullptr; tag = static_cast<BaseTag*>(tag->GetNext()))
    if (tag->GetType() == NODE_TYPE_VERTEXMAPTAG && tag->GetBit(BIT_ACTIVE))
      return dynamic_cast<VertexmapTag*>(tag);
  return nullptr;
}

Real Apply(Real weight, Real value, int32 mode)
{
  if (mode == VERTEXWEIGHT_SET) return value;
  if (mode == VERTEXWEIGHT_ADD) {
    weight += value;
    return weight > 1.0f ? 1.0f : weight;
  }
  weight -= value;
  return weight >= 0.0f ? weight : 0.0f;
}

} // namespace

void SetVertexWeightDialogHook(VertexWeightDialogHook hook) { g_dialog = hook; }

bool SetVertexWeights(BaseDocument* document)
{
  if (document == nullptr) return false;
  const int32 mode = document->GetMode();
  if (mode != EDITMODE_POINTS && mode != EDITMODE_EDGES && mode != EDITMODE_POLYGONS) return false;
  BaseObject* active = document->GetActiveObject();
  auto* object = dynamic_cast<PointObject*>(active);
  if (object == nullptr || !active->IsInstanceOf(NODE_TYPE_POINTOBJECT)) return false;
  // Known before the dialog opens: the edge and polygon modes act on polygons only.
  if (mode != EDITMODE_POINTS && dynamic_cast<PolygonObject*>(object) == nullptr) return false;

  BaseContainer& settings = document->GetSettings();
  if (g_dialog == nullptr || !g_dialog(&settings)) return false;
  const int32 points = object->GetPointCount();
  std::unique_ptr<uchar[]> members(CollectMembers(object, mode, points));
  if (members == nullptr) return false;

  document->StartUndo();
  VertexmapTag* map = nullptr;
  if (document->AddUndo(UNDO_OBJECT, object)) {
    map = FindActiveMap(object);
    if (map == nullptr)
      map = dynamic_cast<VertexmapTag*>(object->MakeVariableTag(NODE_TYPE_VERTEXMAPTAG, points));
  }
  if (map != nullptr) {
    const Real value = settings.GetFloat(VERTEXWEIGHT_VALUE);
    const int32 how = settings.GetInt(VERTEXWEIGHT_MODE);
    bool any = false;
    for (int32 j = 0; j < points && !any; ++j) any = members[j] != 0;
    // A map read with another count than the object's points is written below both counts only.
    const int32 limit = map->GetDataCount() < points ? map->GetDataCount() : points;
    Real* weights = map->GetValues();
    for (int32 j = 0; j < limit; ++j)
      if (!any || members[j] != 0) weights[j] = Apply(weights[j], value, how);
    document->SetActiveTag(map, 0);
    object->Message(MSG_MARK_DIRTY, nullptr);
    GeEventAddRedraw(0);
  }
  document->EndUndo();
  return map != nullptr;
}

bool SetVertexWeights()
{
  World* world = GetWorld();
  return SetVertexWeights(world != nullptr ? world->GetActiveDocument() : nullptr);
}
