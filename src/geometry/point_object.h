// Point objects and the tags that hold their elements, as the scene core needs them so far: a point
// object finds its points in its first point tag and keeps point and hidden-point selections; polygon
// objects add polygon and edge selections and a polygon tag; spline objects a point tag. The tags are
// variable tags of 12 (point), 16 (polygon) and 24 (tangent pair) bytes; selection tags hold a
// selection. Editing, drawing and picking belong to the geometry subsystem.
#pragma once

#include "geometry/base_select.h"
#include "scene/base_object.h"
#include "scene/variable_tag.h"

struct CPolygon;

constexpr int32 NODE_TYPE_POLYGONOBJECT = 5100;
constexpr int32 NODE_TYPE_SPLINEOBJECT = 5101;
constexpr int32 NODE_TYPE_POINTTAG = 5600;
constexpr int32 NODE_TYPE_POLYGONTAG = 5604;
constexpr int32 NODE_TYPE_HERMITETAG = 5617;
constexpr int32 NODE_TYPE_POLYSELECTIONTAG = 5673;
constexpr int32 NODE_TYPE_POINTSELECTIONTAG = 5674;
constexpr int32 NODE_TYPE_EDGESELECTIONTAG = 5701;

class PointTag : public VariableTag
{
public:
  PointTag() : VariableTag(12) {}
  int32 GetType() const override { return NODE_TYPE_POINTTAG; }
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  bool Message(int32 id, void* data) override;
  static ListNode* Alloc();
};

class PolygonTag : public VariableTag
{
public:
  PolygonTag() : VariableTag(16) {}
  int32 GetType() const override { return NODE_TYPE_POLYGONTAG; }
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  bool Message(int32 id, void* data) override;
  static ListNode* Alloc();
};

class HermiteTag : public VariableTag
{
public:
  HermiteTag() : VariableTag(24) {}
  int32 GetType() const override { return NODE_TYPE_HERMITETAG; }
  // Chunk 5617: the count, then the left and the right tangent of each point.
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  bool Message(int32 id, void* data) override;
  static ListNode* Alloc();
};

class SelectionTag : public BaseTag
{
public:
  explicit SelectionTag(int32 type) : type_(type) {}
  int32 GetType() const override { return type_; }
  int32 GetInfo() const override { return TAG_INFO_DISPLAY | TAG_INFO_MULTIPLE; }
  // Point selections follow MSG_POINTS_CHANGED, polygon and edge selections MSG_POLYGONS_CHANGED.
  bool Message(int32 id, void* data) override;
  BaseSelect& GetSelection() { return selection_; }
  using BaseTag::CopyData;
  bool CopyData(BaseTag* destination, AliasTable* translator) override;
  static ListNode* AllocPolygonSelection();
  static ListNode* AllocPointSelection();
  static ListNode* AllocEdgeSelection();

private:
  int32 type_;
  BaseSelect selection_;
};

class PointObject : public BaseObject
{
public:
  int32 GetType() const override { return NODE_TYPE_POINTOBJECT; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_POINTOBJECT || BaseObject::IsInstanceOf(type);
  }
  BaseSelect& GetPointS() { return pointSelection_; }
  BaseSelect& GetPointH() { return hiddenPoints_; }
  // MSG_POINTS_CHANGED marks the object changed and renumbers both point selections (after the tags).
  bool Message(int32 id, void* data) override;
  int32 GetPointCount() const { return ::GetPointCount(this); }
  Vector* GetPoints() const { return ::GetPoints(this); }

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  BaseSelect pointSelection_;
  BaseSelect hiddenPoints_;
};

class PolygonObject : public PointObject
{
public:
  int32 GetType() const override { return NODE_TYPE_POLYGONOBJECT; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_POLYGONOBJECT || PointObject::IsInstanceOf(type);
  }
  BaseSelect& GetPolygonS() { return polygonSelection_; }
  BaseSelect& GetPolygonH() { return hiddenPolygons_; }
  BaseSelect& GetEdgeS() { return edgeSelection_; }
  BaseSelect& GetEdgeH() { return hiddenEdges_; }
  BaseSelect& GetPhongBreak() { return phongBreak_; }
  // MSG_POLYGONS_CHANGED marks the object changed and renumbers the five polygon and edge selections.
  bool Message(int32 id, void* data) override;
  // The five polygon and edge selections in their order.
  BaseSelect* GetPolygonSelections(int32 n);
  // The element count and array of the first polygon tag (0 and null without one).
  int32 GetPolygonCount() const;
  const CPolygon* GetPolygons() const;
  // The two points of edge 0-3 of the polygon (edge k joins corner k and corner k + 1, edge 3 corner d
  // and a); false when the polygon or the edge does not exist (edge 2 of a triangle, c to c).
  bool GetEdge(int32 polygon, int32 edge, int32* first, int32* second) const;
  // A polygon object with empty point and polygon tags; null when memory runs out.
  static ListNode* Alloc();

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  BaseSelect polygonSelection_;
  BaseSelect hiddenPolygons_;
  EdgeSelect edgeSelection_;
  EdgeSelect hiddenEdges_;
  EdgeSelect phongBreak_;
};

class SplineObject : public PointObject
{
public:
  int32 GetType() const override { return NODE_TYPE_SPLINEOBJECT; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_SPLINEOBJECT || PointObject::IsInstanceOf(type);
  }
  // A spline object with an empty point tag; null when memory runs out.
  static ListNode* Alloc();
};

// The selections of a point object (two) and of a polygon object (five more) copied onto another
// object of those kinds; false when memory runs out.
bool CopyObjectSelections(BaseObject* from, BaseObject* to);
