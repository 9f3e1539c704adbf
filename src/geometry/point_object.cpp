// Point objects, their element tags and selection tags.
#include "geometry/point_object.h"

#include <new>

#include "foundation/hyper_file.h"
#include "geometry/cpolygon.h"

namespace {

// Messages other than the followed one pass as success. For the followed one, a null payload
// fails; otherwise the tag's SetData gets the change record and its result decides. The Message
// overrides below reach BaseTag::Message only when this succeeds.
bool FollowCount(VariableTag* tag, int32 message, int32 id, void* data)
{
  if (id != message) return true;
  if (data == nullptr) return false;
  return tag->SetData(static_cast<VariableChanged*>(data));
}

} // namespace

// Each Alloc uses new (std::nothrow), so running out of memory gives null instead of an exception,
// and every caller checks for it.
ListNode* PointTag::Alloc() { return new (std::nothrow) PointTag; }
ListNode* PolygonTag::Alloc() { return new (std::nothrow) PolygonTag; }
ListNode* HermiteTag::Alloc() { return new (std::nothrow) HermiteTag; }

// The base list data comes first, then a point-tag chunk holding GetDataCount vectors. The &&
// chain stops at the first failed step and returns false.
bool PointTag::Write(HyperFile* file)
{
  return BaseList2D::Write(file) && file->WriteChunkStart(NODE_TYPE_POINTTAG, 0) &&
         file->WriteVectorArray(static_cast<const Vector*>(GetDataAddress()), GetDataCount()) &&
         file->WriteChunkEnd();
}

// A true from BaseTag::Read means the base class took this chunk, and a chunk id other than the
// point tag's is refused. A negative level reads no elements, and SkipToEndChunk then moves past
// whatever is left of the chunk.
bool PointTag::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseTag::Read(file, id, level)) return true;
  if (id != NODE_TYPE_POINTTAG) return false;
  if (level >= 0) {
    if (!ReadElements(file, &HyperFile::ReadVectorArrayInto)) return true;
  }
  file->SkipToEndChunk();
  return true;
}

// On MSG_POINTS_CHANGED the tag follows the change before the base class sees the message; a
// failure stops it there.
bool PointTag::Message(int32 id, void* data)
{
  if (!FollowCount(this, MSG_POINTS_CHANGED, id, data)) return false;
  return BaseTag::Message(id, data);
}

// Mirrors PointTag::Write, with the elements written as an int32 polygon array instead of vectors.
bool PolygonTag::Write(HyperFile* file)
{
  return BaseList2D::Write(file) && file->WriteChunkStart(NODE_TYPE_POLYGONTAG, 0) &&
         file->WritePolygonArray(static_cast<const int32*>(GetDataAddress()), GetDataCount(), false) &&
         file->WriteChunkEnd();
}

bool PolygonTag::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseTag::Read(file, id, level)) return true;
  if (id != NODE_TYPE_POLYGONTAG) return false;
  if (level >= 0) {
    if (!ReadElements(file, &HyperFile::ReadPolygonArrayInto)) return true;
  }
  file->SkipToEndChunk();
  return true;
}

bool PolygonTag::Message(int32 id, void* data)
{
  if (!FollowCount(this, MSG_POLYGONS_CHANGED, id, data)) return false;
  return BaseTag::Message(id, data);
}

// Each element holds two vectors, so the loop writes 2 * count of them after the count; 3 points
// give 6 vectors.
bool HermiteTag::Write(HyperFile* file)
{
  if (!BaseList2D::Write(file) || !file->WriteChunkStart(NODE_TYPE_HERMITETAG, 0) ||
      !file->WriteInt(GetDataCount()))
    return false;
  const auto* tangents = static_cast<const Vector*>(GetDataAddress());
  for (int32 i = 0; i < 2 * GetDataCount(); ++i)
    if (!file->WriteVector(tangents[i])) return false;
  return file->WriteChunkEnd();
}

bool HermiteTag::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseTag::Read(file, id, level)) return true;
  if (id != NODE_TYPE_HERMITETAG) return false;
  if (level >= 0) {
    int32 count = 0;
    if (!file->ReadInt(&count)) return false;
    // Two vector values (a type byte and 12 bytes each) per element: a count the file cannot hold is
    // damage, not a reason to allocate.
    constexpr int32 ELEMENT_BYTES = 2 * 13;
    // The division keeps count * 26 from overflowing. With 260 bytes left, at most 10 elements
    // pass and 11 is rejected.
    if (count < 0 || count > file->GetRemaining() / ELEMENT_BYTES) {
      file->SetError(HYPERFILE_ERROR_FORMAT);
      return false;
    }
    // The 24-byte elements each hold two 12-byte vectors, so after Resize the buffer takes the 2 *
    // count vectors read below.
    if (!Resize(count)) {
      file->SetError(ELEMENT_ERROR_MEMORY);
      return false;
    }
    auto* tangents = static_cast<Vector*>(GetDataAddress());
    for (int32 i = 0; i < 2 * count; ++i)
      if (!file->ReadVector(&tangents[i])) return false;
  }
  file->SkipToEndChunk();
  return true;
}

bool HermiteTag::Message(int32 id, void* data)
{
  if (!FollowCount(this, MSG_POINTS_CHANGED, id, data)) return false;
  return BaseTag::Message(id, data);
}

// Only another SelectionTag can receive the selection; any other destination gives false.
bool SelectionTag::CopyData(BaseTag* destination, AliasTable*)
{
  auto* target = dynamic_cast<SelectionTag*>(destination);
  return target != nullptr && selection_.CopyTo(&target->selection_);
}

// The tag's type decides which change it follows. Edge selections are renumbered with RemapEdges
// because edge ids are 4 * polygon + k. A null payload skips the renumbering, but the message
// still reaches the base class.
bool SelectionTag::Message(int32 id, void* data)
{
  const int32 follows = type_ == NODE_TYPE_POINTSELECTIONTAG ? MSG_POINTS_CHANGED : MSG_POLYGONS_CHANGED;
  if (id == follows && data != nullptr) {
    auto* change = static_cast<const VariableChanged*>(data);
    if (!(type_ == NODE_TYPE_EDGESELECTIONTAG ? selection_.RemapEdges(change) : selection_.Remap(change)))
      return false;
  }
  return BaseTag::Message(id, data);
}

// The three allocators differ only in the type id, which GetType returns for the tag's whole life.
ListNode* SelectionTag::AllocPolygonSelection()
{
  return new (std::nothrow) SelectionTag(NODE_TYPE_POLYSELECTIONTAG);
}
ListNode* SelectionTag::AllocPointSelection()
{
  return new (std::nothrow) SelectionTag(NODE_TYPE_POINTSELECTIONTAG);
}
ListNode* SelectionTag::AllocEdgeSelection()
{
  return new (std::nothrow) SelectionTag(NODE_TYPE_EDGESELECTIONTAG);
}

// The selections are copied only when the destination is a point object of exactly the same type.
// Otherwise the base copy alone counts as success.
bool PointObject::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if (!BaseObject::CopyData(destination, flags, translator)) return false;
  auto* target = dynamic_cast<PointObject*>(destination);
  if (target == nullptr || target->GetType() != GetType()) return true;
  return pointSelection_.CopyTo(&target->pointSelection_) && hiddenPoints_.CopyTo(&target->hiddenPoints_);
}

// DIRTY_DATA is set on every MSG_POINTS_CHANGED, even with a null payload. Null only means there
// is nothing to renumber.
bool PointObject::Message(int32 id, void* data)
{
  if (!BaseObject::Message(id, data)) return false;
  if (id != MSG_POINTS_CHANGED) return true;
  SetDirty(DIRTY_DATA);
  auto* change = static_cast<const VariableChanged*>(data);
  return change == nullptr || (pointSelection_.Remap(change) && hiddenPoints_.Remap(change));
}

// PointObject::Message runs first, so point changes are handled there. Polygon changes renumber
// the five selections, and the first failure stops the rest.
bool PolygonObject::Message(int32 id, void* data)
{
  if (!PointObject::Message(id, data)) return false;
  if (id != MSG_POLYGONS_CHANGED) return true;
  SetDirty(DIRTY_DATA);
  auto* change = static_cast<const VariableChanged*>(data);
  return change == nullptr ||
         (polygonSelection_.Remap(change) && hiddenPolygons_.Remap(change) && edgeSelection_.Remap(change) &&
          hiddenEdges_.Remap(change) && phongBreak_.Remap(change));
}

// Index 0 to 4 maps to polygon, hidden polygon, edge, hidden edge and phong-break selections; any
// other index gives null. Both copy loops pair the selections by this index.
BaseSelect* PolygonObject::GetPolygonSelections(int32 n)
{
  BaseSelect* all[] = {&polygonSelection_, &hiddenPolygons_, &edgeSelection_, &hiddenEdges_, &phongBreak_};
  return n >= 0 && n < 5 ? all[n] : nullptr;
}

bool PolygonObject::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if (!PointObject::CopyData(destination, flags, translator)) return false;
  auto* target = dynamic_cast<PolygonObject*>(destination);
  if (target == nullptr || target->GetType() != GetType()) return true;
  for (int32 i = 0; i < 5; ++i)
    if (!GetPolygonSelections(i)->CopyTo(target->GetPolygonSelections(i))) return false;
  return true;
}

// The count comes from the first polygon tag; a missing tag, or one that is not a VariableTag,
// gives 0.
int32 PolygonObject::GetPolygonCount() const
{
  auto* tag = dynamic_cast<VariableTag*>(GetTag(NODE_TYPE_POLYGONTAG));
  return tag != nullptr ? tag->GetDataCount() : 0;
}

const CPolygon* PolygonObject::GetPolygons() const
{
  return static_cast<const CPolygon*>(GetTagData(this, NODE_TYPE_POLYGONTAG, 0));
}

// For the triangle (4, 7, 9, 9): edge 0 is 4 to 7, edge 1 is 7 to 9, edge 2 is 9 to 9 and gives
// false, and edge 3 wraps through (3 + 1) & 3 = 0 to give 9 to 4.
bool PolygonObject::GetEdge(int32 polygon, int32 edge, int32* first, int32* second) const
{
  const CPolygon* polygons = GetPolygons();
  if (polygons == nullptr || polygon < 0 || polygon >= GetPolygonCount() || edge < 0 || edge > 3)
    return false;
  const CPolygon& p = polygons[polygon];
  const int32 from = p[edge], to = p[(edge + 1) & 3];
  // The edge that joins a triangle's third corner with itself is no edge.
  if (from == to) return false;
  *first = from;
  *second = to;
  return true;
}

// Both tags are allocated before either is inserted. A failure can then delete all three objects
// with nothing attached, and delete of a null pointer does nothing.
ListNode* PolygonObject::Alloc()
{
  auto* object = new (std::nothrow) PolygonObject;
  if (object == nullptr) return nullptr;
  auto* points = static_cast<BaseTag*>(PointTag::Alloc());
  auto* polygons = static_cast<BaseTag*>(PolygonTag::Alloc());
  if (points == nullptr || polygons == nullptr) {
    delete points;
    delete polygons;
    delete object;
    return nullptr;
  }
  object->InsertTag(points);
  object->InsertTag(polygons, points);
  return object;
}

// Like PolygonObject::Alloc, but with only the point tag.
ListNode* SplineObject::Alloc()
{
  auto* object = new (std::nothrow) SplineObject;
  if (object == nullptr) return nullptr;
  auto* points = static_cast<BaseTag*>(PointTag::Alloc());
  if (points == nullptr) {
    delete object;
    return nullptr;
  }
  object->InsertTag(points);
  return object;
}

// Unlike CopyData, this does not require the two types to match. Objects that are not point
// objects give true with nothing copied. The polygon selections are copied only when both objects
// are polygon objects.
bool CopyObjectSelections(BaseObject* from, BaseObject* to)
{
  auto* source = dynamic_cast<PointObject*>(from);
  auto* target = dynamic_cast<PointObject*>(to);
  if (source == nullptr || target == nullptr) return true;
  if (!source->GetPointS().CopyTo(&target->GetPointS()) || !source->GetPointH().CopyTo(&target->GetPointH()))
    return false;
  auto* polygons = dynamic_cast<PolygonObject*>(from);
  auto* polygonTarget = dynamic_cast<PolygonObject*>(to);
  if (polygons == nullptr || polygonTarget == nullptr) return true;
  for (int32 i = 0; i < 5; ++i)
    if (!polygons->GetPolygonSelections(i)->CopyTo(polygonTarget->GetPolygonSelections(i))) return false;
  return true;
}
