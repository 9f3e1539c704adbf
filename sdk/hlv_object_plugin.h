// Object plug-ins: the record of plug-in type 8 and the class object whose operations it forwards to.
// A generator builds geometry (GetVirtualObjects, or GetContour for a spline generator), a deformer
// modifies its parent's geometry, and any object may draw, offer handles and take part in the
// scene's execution.
#pragma once

#include "hlv_node_data.h"

class BaseContainer;
class BaseDraw;
class BaseObject;
class WorkerThread;
class PriorityList;
struct HierarchyState;
struct Vector;

// Info bits of an object record.
constexpr int32 OBJECT_MODIFIER = 1;  // a deformer: ModifyObject is used
constexpr int32 OBJECT_GENERATOR = 4; // GetVirtualObjects is used
constexpr int32 OBJECT_PARTICLEMODIFIER = 0x20;
constexpr int32 OBJECT_ISSPLINE = 0x80; // the contour makes the cache

// Messages to an object's instance (its Message).
enum : int32
{
  MSG_OBJECT_UPDATE = 5,            // the object changed: a spline generator's contour is built again
  MSG_OBJECT_MENUPREPARE = 22,      // data: the document the creation command inserts the object into
  MSG_OBJECT_TAKESETTINGS = 112000, // data: ObjectSettingsMessage with the settings to take
  MSG_OBJECT_GETSETTINGS = 112001,  // data: ObjectSettingsMessage with the container to fill
  MSG_OBJECT_ANNOUNCECHANGE = 112004,
};

// Old files: before an object reads its plug-in data from chunk 5706 of a file older than version 7500,
// its data container is read first when its info has NODEINFO_CONTAINER_FIRST, and it is sent
// MSG_OLD_PLUGIN_DATA (declared with the material messages, hlv_material_plugin.h) with OldPluginData
// {the file, its plug-in id}. Other chunks and newer files send nothing.

// The data of the two settings messages. A plug-in that fills or takes the container itself sets
// handled; else the host copies the object's data container.
struct ObjectSettingsMessage
{
  BaseContainer* container;
  bool handled;
};

class ObjectData : public PluginDataBase
{
public:
  // Fills the bounding box: the centre and the half size in object space. A plug-in that leaves the
  // radius or centre untouched lets a spline generator's contour answer.
  virtual void GetDimension(BaseObject* node, Vector* centre, Vector* radius)
  {
    (void)node, (void)centre, (void)radius;
  }
  // Pass 0 draws the object, 1 its handles, 2 its highlight; false stops the drawing.
  virtual bool Draw(BaseObject* node, int32 pass, BaseDraw* view, void* drawData)
  {
    (void)node, (void)pass, (void)view, (void)drawData;
    return true;
  }
  // The handle under the point; -1 for none.
  virtual int32 DetectHandle(BaseObject* node, BaseDraw* view, int32 x, int32 y, int32 qualifier)
  {
    (void)node, (void)view, (void)x, (void)y, (void)qualifier;
    return -1;
  }
  virtual bool MoveHandle(BaseObject* node, BaseObject* source, Vector* move, int32 handle, int32 qualifier)
  {
    (void)node, (void)source, (void)move, (void)handle, (void)qualifier;
    return false;
  }
  virtual BaseObject* GetVirtualObjects(BaseObject* node, HierarchyState* help)
  {
    (void)node, (void)help;
    return nullptr;
  }
  virtual bool ModifyObject(BaseObject* node, BaseObject* target, void* a, void* b, void* c, void* d,
                            Real lod, int32 flags)
  {
    (void)node, (void)target, (void)a, (void)b, (void)c, (void)d, (void)lod, (void)flags;
    return true;
  }
  virtual void ModifyNotification(BaseObject* node, int32 value) { (void)node, (void)value; }
  virtual BaseObject* GetContour(BaseObject* node, BaseDocument* document, Real lod, WorkerThread* thread)
  {
    (void)node, (void)document, (void)lod, (void)thread;
    return nullptr;
  }
  virtual bool AddToExecution(BaseObject* node, PriorityList* list)
  {
    (void)node, (void)list;
    return false;
  }
  virtual int32 Execute(BaseObject* node, BaseDocument* document, WorkerThread* thread, int32 priority,
                        int32 flags)
  {
    (void)node, (void)document, (void)thread, (void)priority, (void)flags;
    return 1;
  }
};

struct ObjectPluginRecord
{
  NodeData node;
  BaseBitmap* commandIcon = nullptr; // word 40: the icon of the creation command (null: the icon pool's)
  void (*GetDimension)(PluginDataBase* self, BaseObject* node, Vector* centre, Vector* radius) = nullptr;
  bool (*Draw)(PluginDataBase* self, BaseObject* node, int32 pass, BaseDraw* view, void* drawData) = nullptr;
  int32 (*DetectHandle)(PluginDataBase* self, BaseObject* node, BaseDraw* view, int32 x, int32 y,
                        int32 qualifier) = nullptr;
  bool (*MoveHandle)(PluginDataBase* self, BaseObject* node, BaseObject* source, Vector* move, int32 handle,
                     int32 qualifier) = nullptr;
  BaseObject* (*GetVirtualObjects)(PluginDataBase* self, BaseObject* node, HierarchyState* help) = nullptr;
  bool (*ModifyObject)(PluginDataBase* self, BaseObject* node, BaseObject* target, void* a, void* b, void* c,
                       void* d, Real lod, int32 flags) = nullptr;
  void (*ModifyNotification)(PluginDataBase* self, BaseObject* node, int32 value) = nullptr;
  BaseObject* (*GetContour)(PluginDataBase* self, BaseObject* node, BaseDocument* document, Real lod,
                            WorkerThread* thread) = nullptr;
  void* particleCallback = nullptr; // word 49: particle objects (not part of this interface yet)
  bool (*AddToExecution)(PluginDataBase* self, BaseObject* node, PriorityList* list) = nullptr;
  int32 (*Execute)(PluginDataBase* self, BaseObject* node, BaseDocument* document, WorkerThread* thread,
                   int32 priority, int32 flags) = nullptr;
  void* rest[HLV_NODE_RECORD_WORDS - 52] = {};
};
static_assert(offsetof(ObjectPluginRecord, commandIcon) == 40 * sizeof(void*));
static_assert(offsetof(ObjectPluginRecord, GetVirtualObjects) == 45 * sizeof(void*));
static_assert(offsetof(ObjectPluginRecord, Execute) == 51 * sizeof(void*));
static_assert(sizeof(ObjectPluginRecord) == HLV_NODE_RECORD_SIZE);

// The common part (with the allocator; the data word null) and the object's forwarders.
ObjectPluginRecord* FillObjectPluginCallbacks(ObjectPluginRecord* record, PluginDataAllocator allocator,
                                              int32 info, int32 value, int32 version);
