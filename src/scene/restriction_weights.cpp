// The weight computation. Selections come first and set the weight of their points to their strength
// (the largest where they overlap); maps then scale that weight, or raise it where they are larger.
#include "scene/restriction_weights.h"

#include <new>

#include "foundation/ge_memory.h"
#include "geometry/cpolygon.h"
#include "geometry/point_object.h"
#include "scene/restriction_tag.h"
#include "scene/typed_container.h"
#include "scene/vertex_map_tag.h"
#include "scene/weight_tag.h"

namespace {

// Six named entries of the restriction and one weight tag.
constexpr int32 MAX_ENTRIES = RESTRICTION_ENTRIES + 1;

struct Entry
{
  int32 kind = 0;
  Real strength = 1.0f;
  BaseTag* tag = nullptr;
};

bool IsSelectionKind(int32 kind)
{
  return kind == NODE_TYPE_POLYSELECTIONTAG || kind == NODE_TYPE_POINTSELECTIONTAG ||
         kind == NODE_TYPE_EDGESELECTIONTAG;
}

// The first selection tag or vertex map of the object with the name, compared in capitals; tags
// without a name of their own are passed over.
BaseTag* FindNamedTag(BaseObject* object, const String& upperName)
{
  for (BaseTag* tag = object->GetFirstTag(); tag != nullptr; tag = static_cast<BaseTag*>(tag->GetNext())) {
    const int32 type = tag->GetType();
    if (!IsSelectionKind(type) &&
        (type != NODE_TYPE_VERTEXMAPTAG || dynamic_cast<PointWeightTag*>(tag) == nullptr))
      continue;
    const String& name = tag->GetOwnName();
    if (!name.IsEmpty() && name.ToUpper() == upperName) return tag;
  }
  return nullptr;
}

// The weight tag of the object that holds the element's weights for its points: a tag linking the
// element, or the shared tag it links, when that is a weight tag of its own and has the point count.
BaseTag* FindWeightSource(BaseDocument* document, BaseObject* object, BaseList2D* element, int32 points)
{
  for (BaseTag* tag = object->GetFirstTag(); tag != nullptr; tag = static_cast<BaseTag*>(tag->GetNext())) {
    if (tag->GetType() != NODE_TYPE_WEIGHTTAG) continue;
    if (GetContainerLink(tag->GetSettings(), WEIGHTTAG_ELEMENT, document) != element) continue;
    BaseList2D* source = GetContainerLink(tag->GetSettings(), WEIGHTTAG_SHARED, document);
    if (source == nullptr)
      source = tag;
    else if (source->GetType() != NODE_TYPE_WEIGHTTAG ||
             GetContainerLink(source->GetSettings(), WEIGHTTAG_SHARED, document) != nullptr)
      continue;
    auto* weights = dynamic_cast<WeightTag*>(source);
    if (weights != nullptr && weights->GetDataCount() == points) return weights;
  }
  return nullptr;
}

// Calls visit(point) for every point of the selection entry: selected points, or the points of selected
// polygons or edges of a polygon object. Points outside [0, points) are left out.
template <typename Visit>
void ForEachMember(BaseObject* object, const Entry& entry, int32 points, Visit visit)
{
  auto inside = [&](int32 point) {
    if (point >= 0 && point < points) visit(point);
  };
  auto* tag = dynamic_cast<SelectionTag*>(entry.tag);
  if (tag == nullptr) return;
  const BaseSelect& selection = tag->GetSelection();
  if (entry.kind == NODE_TYPE_POINTSELECTIONTAG) {
    selection.ForEachSelected(points, visit);
    return;
  }
  auto* polygons = dynamic_cast<PolygonObject*>(object);
  if (polygons == nullptr || polygons->GetType() != NODE_TYPE_POLYGONOBJECT) return;
  const int32 count = polygons->GetPolygonCount();
  if (entry.kind == NODE_TYPE_POLYSELECTIONTAG) {
    const CPolygon* list = polygons->GetPolygons();
    selection.ForEachSelected(count, [&](int32 p) {
      for (int32 corner = 0; corner < 4; ++corner) inside(list[p][corner]);
    });
    return;
  }
  const int64_t edges = int64_t(count) * 4;
  selection.ForEachSelected(edges > INT32_MAX ? INT32_MAX : int32(edges), [&](int32 e) {
    int32 first = 0, second = 0;
    if (!polygons->GetEdge(e / 4, e % 4, &first, &second)) return;
    inside(first);
    inside(second);
  });
}

} // namespace

Real* GetRestrictionWeights(BaseDocument* document, BaseObject* object, BaseList2D* element)
{
  if (object == nullptr || element == nullptr) return nullptr;
  RestrictionTag* restriction = nullptr;
  if (auto* owner = dynamic_cast<BaseObject*>(element))
    restriction = dynamic_cast<RestrictionTag*>(owner->GetTag(NODE_TYPE_RESTRICTIONTAG));
  const int32 points = GetPointCount(object);

  Entry entries[MAX_ENTRIES];
  int32 count = 0;
  bool anySelection = false;
  for (int32 n = 0; restriction != nullptr && n < RESTRICTION_ENTRIES; ++n) {
    const String name = restriction->GetEntryName(n);
    if (name.IsEmpty()) continue;
    BaseTag* tag = FindNamedTag(object, name.ToUpper());
    if (tag == nullptr) continue;
    entries[count++] = {tag->GetType(), restriction->GetEntryStrength(n), tag};
    anySelection = anySelection || IsSelectionKind(tag->GetType());
  }
  if (BaseTag* weights = FindWeightSource(document, object, element, points))
    entries[count++] = {NODE_TYPE_WEIGHTTAG, 1.0f, weights};
  if (count == 0 && restriction == nullptr) return nullptr;

  // One value even for an object without points, so that a restricted element never answers null.
  const size_t values = points > 0 ? size_t(points) : 1;
  auto* result = static_cast<Real*>(MemAllocSize(values * sizeof(Real), __LINE__, __FILE__));
  if (result == nullptr || count == 0) return result;

  // The mark of a point: 0 outside every selection, 1 inside one, 2 once the first map scaled it.
  uchar* marks = nullptr;
  if (anySelection) {
    marks = new (std::nothrow) uchar[values]();
    if (marks == nullptr) {
      GeFree(result);
      return nullptr;
    }
    for (int32 e = 0; e < count; ++e) {
      if (!IsSelectionKind(entries[e].kind)) continue;
      const Real strength = entries[e].strength;
      ForEachMember(object, entries[e], points, [&](int32 i) {
        result[i] = marks[i] != 0 && result[i] > strength ? result[i] : strength;
        marks[i] = 1;
      });
    }
  }
  for (int32 e = 0; e < count; ++e) {
    if (IsSelectionKind(entries[e].kind)) continue;
    auto* map = static_cast<PointWeightTag*>(entries[e].tag);
    const Real strength = entries[e].strength;
    for (int32 j = 0; j < points; ++j) {
      const Real value = map->GetValue(j) * strength;
      if (marks == nullptr || marks[j] >= 2) {
        if (value > result[j]) result[j] = value;
      } else if (marks[j] == 1) {
        result[j] *= value;
        marks[j] = 2;
      }
    }
  }
  delete[] marks;
  return result;
}
