// Point objects, their element tags and selection tags.
#include "geometry/point_object.h"

#include <cstring>
#include <new>

#include "foundation/hyper_file.h"
#include "geometry/cpolygon.h"

namespace {

// The elements read as one array value become the tag's elements.
template <typename T>
bool TakeElements(VariableTag* tag, HyperFile* file, T* values, int32 count)
{
  const bool ok = tag->Resize(count);
  if (!ok && count > 0) file->SetError(-7);
  if (ok && count > 0)
    std::memcpy(tag->GetDataAddress(), values, size_t(count) * size_t(tag->GetElementSize()));
  delete[] values;
  return ok;
}

bool FollowCount(VariableTag* tag, int32 message, int32 id, void* data)
{
  if (id != message) return true;
  if (data == nullptr) return false;
  return tag->SetData(static_cast<VariableChanged*>(data));
}

} // namespace

ListNode* PointTag::Alloc() { return new (std::nothrow) PointTag; }
ListNode* PolygonTag::Alloc() { return new (std::nothrow) PolygonTag; }
ListNode* HermiteTag::Alloc() { return new (std::nothrow) HermiteTag; }

bool PointTag::Write(HyperFile* file)
{
  return BaseList2D::Write(file) && file->WriteChunkStart(NODE_TYPE_POINTTAG, 0) &&
         file->WriteVectorArray(static_cast<const Vector*>(GetDataAddress()), GetDataCount()) &&
         file->WriteChunkEnd();
}

bool PointTag::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseTag::Read(file, id, level)) return true;
  if (id != NODE_TYPE_POINTTAG) return false;
  if (level >= 0) {
    Vector* points = nullptr;
    int32 count = 0;
    if (!file->ReadVectorArray(&points, &count) || !TakeElements(this, file, points, count)) return true;
  }
  file->SkipToEndChunk();
  return true;
}

bool PointTag::Message(int32 id, void* data)
{
  if (!FollowCount(this, MSG_POINTS_CHANGED, id, data)) return false;
  return BaseTag::Message(id, data);
}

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
    int32* records = nullptr;
    int32 count = 0;
    if (!file->ReadPolygonArray(&records, &count) || !TakeElements(this, file, records, count)) return true;
  }
  file->SkipToEndChunk();
  return true;
}

bool PolygonTag::Message(int32 id, void* data)
{
  if (!FollowCount(this, MSG_POLYGONS_CHANGED, id, data)) return false;
  return BaseTag::Message(id, data);
}

bool HermiteTag::Message(int32 id, void* data)
{
  if (!FollowCount(this, MSG_POINTS_CHANGED, id, data)) return false;
  return BaseTag::Message(id, data);
}

bool SelectionTag::CopyData(BaseTag* destination, AliasTable*)
{
  auto* target = dynamic_cast<SelectionTag*>(destination);
  return target != nullptr && selection_.CopyTo(&target->selection_);
}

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

bool PointObject::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if (!BaseObject::CopyData(destination, flags, translator)) return false;
  auto* target = dynamic_cast<PointObject*>(destination);
  if (target == nullptr || target->GetType() != GetType()) return true;
  return pointSelection_.CopyTo(&target->pointSelection_) && hiddenPoints_.CopyTo(&target->hiddenPoints_);
}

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
