// Tag plug-ins (plug-in type 10) and scene hooks (type 15): their records and the class objects whose
// operations the records forward to. A tag sits on an object, draws and may take part in the scene's
// execution; a scene hook serves a whole document: execution, view input and drawing.
#pragma once

#include "hlv_node_data.h"

class BaseDraw;
class BaseObject;
class BaseTag;
class WorkerThread;
class PriorityList;

// Info bit of a tag record: the tag takes part in the execution (AddToExecution is asked).
constexpr int32 TAG_EXPRESSION = 8;

// Answers of Execute: go on, or stop the whole execution pass.
constexpr int32 EXECUTION_RESULT_OK = 1;
constexpr int32 EXECUTION_RESULT_STOP = 2;

// Each default leaves a tag inert: Draw reports success, Execute answers EXECUTION_RESULT_OK and
// AddToExecution declines.
class TagData : public PluginDataBase
{
public:
  virtual bool Draw(BaseTag* node, BaseObject* object, BaseDraw* view, void* drawData)
  {
    (void)node, (void)object, (void)view, (void)drawData;
    return true;
  }
  virtual int32 Execute(BaseTag* node, BaseDocument* document, BaseObject* object, WorkerThread* thread,
                        int32 priority, int32 flags)
  {
    (void)node, (void)document, (void)object, (void)thread, (void)priority, (void)flags;
    return EXECUTION_RESULT_OK;
  }
  // The default answers false, so the tag does not add itself to the priority list.
  virtual bool AddToExecution(BaseTag* node, PriorityList* list)
  {
    (void)node, (void)list;
    return false;
  }
};

// The node part fills words 0 to 39, and the three tag callbacks take words 40 to 42; rest pads
// the record out to HLV_NODE_RECORD_WORDS.
struct TagPluginRecord
{
  NodeData node;
  bool (*Draw)(PluginDataBase* self, BaseTag* node, BaseObject* object, BaseDraw* view,
               void* drawData) = nullptr;
  int32 (*Execute)(PluginDataBase* self, BaseTag* node, BaseDocument* document, BaseObject* object,
                   WorkerThread* thread, int32 priority, int32 flags) = nullptr;
  bool (*AddToExecution)(PluginDataBase* self, BaseTag* node, PriorityList* list) = nullptr;
  // 43 is the 40 node words plus the three callback pointers; the size assert below checks that
  // the padding is right.
  void* rest[HLV_NODE_RECORD_WORDS - 43] = {};
};
// These asserts fix Draw at word 40 and AddToExecution at word 42, and since every member is
// pointer-sized, Execute must sit at word 41.
static_assert(offsetof(TagPluginRecord, Draw) == 40 * sizeof(void*));
static_assert(offsetof(TagPluginRecord, AddToExecution) == 42 * sizeof(void*));
static_assert(sizeof(TagPluginRecord) == HLV_NODE_RECORD_SIZE);

// By default a hook does not take mouse or keyboard input (false), draws successfully, stays out
// of the priority list, lets the pass start and executes with EXECUTION_RESULT_OK.
class SceneHookData : public PluginDataBase
{
public:
  virtual bool MouseInput(BaseList2D* node, BaseDocument* document, BaseDraw* view, void* window,
                          const BaseContainer* message)
  {
    (void)node, (void)document, (void)view, (void)window, (void)message;
    return false;
  }
  virtual bool KeyboardInput(BaseList2D* node, BaseDocument* document, BaseDraw* view, void* window,
                             const BaseContainer* message, void* further)
  {
    (void)node, (void)document, (void)view, (void)window, (void)message, (void)further;
    return false;
  }
  virtual bool Draw(BaseList2D* node, BaseDocument* document, BaseDraw* view, void* a, void* b, void* c)
  {
    (void)node, (void)document, (void)view, (void)a, (void)b, (void)c;
    return true;
  }
  virtual bool AddToExecution(BaseList2D* node, PriorityList* list)
  {
    (void)node, (void)list;
    return false;
  }
  // Before the execution pass; EXECUTION_RESULT_STOP aborts it.
  virtual int32 InitSceneHook(BaseList2D* node, BaseDocument* document, WorkerThread* thread)
  {
    (void)node, (void)document, (void)thread;
    return EXECUTION_RESULT_OK;
  }
  // The default does nothing.
  virtual void FreeSceneHook(BaseList2D* node, BaseDocument* document) { (void)node, (void)document; }
  virtual int32 Execute(BaseList2D* node, BaseDocument* document, WorkerThread* thread, int32 priority,
                        int32 flags)
  {
    (void)node, (void)document, (void)thread, (void)priority, (void)flags;
    return EXECUTION_RESULT_OK;
  }
};

// The words used are 40 for the node part, 1 for priority and 7 callbacks (41 to 47), which makes
// 48; so rest has HLV_NODE_RECORD_WORDS - 48 entries.
struct SceneHookPluginRecord
{
  NodeData node;
  // The int32 still takes a whole word, because MouseInput needs pointer alignment; that padding
  // keeps MouseInput at word 41.
  int32 priority = 0; // word 40: input and drawing go highest first
  bool (*MouseInput)(PluginDataBase* self, BaseList2D* node, BaseDocument* document, BaseDraw* view,
                     void* window, const BaseContainer* message) = nullptr;
  bool (*KeyboardInput)(PluginDataBase* self, BaseList2D* node, BaseDocument* document, BaseDraw* view,
                        void* window, const BaseContainer* message, void* further) = nullptr;
  bool (*Draw)(PluginDataBase* self, BaseList2D* node, BaseDocument* document, BaseDraw* view, void* a,
               void* b, void* c) = nullptr;
  bool (*AddToExecution)(PluginDataBase* self, BaseList2D* node, PriorityList* list) = nullptr;
  int32 (*InitSceneHook)(PluginDataBase* self, BaseList2D* node, BaseDocument* document,
                         WorkerThread* thread) = nullptr;
  void (*FreeSceneHook)(PluginDataBase* self, BaseList2D* node, BaseDocument* document) = nullptr;
  int32 (*Execute)(PluginDataBase* self, BaseList2D* node, BaseDocument* document, WorkerThread* thread,
                   int32 priority, int32 flags) = nullptr;
  void* rest[HLV_NODE_RECORD_WORDS - 48] = {};
};
// Priority at word 40 and Execute at word 47 together pin the seven callbacks in between to words
// 41 to 47.
static_assert(offsetof(SceneHookPluginRecord, priority) == 40 * sizeof(void*));
static_assert(offsetof(SceneHookPluginRecord, Execute) == 47 * sizeof(void*));
static_assert(sizeof(SceneHookPluginRecord) == HLV_NODE_RECORD_SIZE);

// A null record answers null. Otherwise it fills the node part with the allocator, a null data
// word, value and version, points the three callbacks at forwarders to TagData's methods and
// answers the record.
TagPluginRecord* FillTagPluginCallbacks(TagPluginRecord* record, PluginDataAllocator allocator, int32 info,
                                        int32 value, int32 version);
// Works the same way, but also stores priority at word 40 and sets the seven forwarders to
// SceneHookData's methods.
SceneHookPluginRecord* FillSceneHookPluginCallbacks(SceneHookPluginRecord* record,
                                                    PluginDataAllocator allocator, int32 info, int32 priority,
                                                    int32 value, int32 version);
