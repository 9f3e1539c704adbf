// BaseTag: the base class of every tag, a named element in the tag list of one object that adds data or
// behaviour to it. Every tag answers the expression switch and priority, the undo and state messages
// and the old tag chunk; concrete classes add their data through CopyData and their behaviour through
// the operations after it. PriorityData is the value type of the expression priority.
#pragma once

#include "scene/base_list2d.h"

class BaseObject;
class EmuWindow;

constexpr int32 NODE_TYPE_TAG = 5694;
constexpr int32 NODE_TYPE_VARIABLETAG = 5695;
constexpr int32 CHUNK_OLD_TAG = 110060;
constexpr int32 FILE_VERSION_OLD_TAG = 7499;

// Info bits of tag classes.
enum : int32
{
  TAG_INFO_DISPLAY = 1,
  TAG_INFO_MULTIPLE = 2,
  TAG_INFO_KEEP = 4,
  TAG_INFO_EXPRESSION = 8,
};

// Parameters every tag answers.
enum : int32
{
  TAGEXPR_ENABLE = 1000999,
  TAGEXPR_PRIORITY = 1000998,
};

// Scene messages of tags and objects.
enum : int32
{
  MSG_UPDATE = 5, // the element's data changed
  MSG_MARK_DIRTY = 7,
  MSG_DOCUMENT_LOADED = 13,
  MSG_ADD_UNDO = 16,
  MSG_QUERY_STATE = 17,
  MSG_EDIT = 21,
  // Sent through an object's tree before it is copied to the clipboard: each user of a material sets
  // BIT_MATMARK on it.
  MSG_MARK_MATERIALS = 0x40000004,
};

// The bit of a material that MSG_MARK_MATERIALS sets.
constexpr int32 BIT_MATMARK = 4;

// The data of MSG_DOCUMENT_LOADED: the document that was read and the version of its file.
struct DocumentLoadedData
{
  BaseDocument* document = nullptr;
  int32 version = 0;
};

// The data of MSG_QUERY_STATE: flags are ORed in (1 active, 2 inactive, 4 answered).
struct QueryStateData
{
  int32 flags = 0;
};

constexpr int32 STRING_TAG_KIND = 11573;
constexpr int32 STRING_EXPRESSION_TAG_KIND = 11574;

// The expression priority: mode (0-4), an offset added to its base priority and a switch of the
// scene-execution pass. Stored as three LONG values.
constexpr int32 CUSTOMDATATYPE_PRIORITY = 1009369;
struct PriorityData
{
  int32 mode = 2;
  int32 offset = 0;
  int32 flag = 0;
};
// Registers the value type; false when it cannot be (a second registration included).
bool RegisterPriorityDataType();

class BaseTag : public BaseList2D
{
public:
  int32 GetType() const override { return NODE_TYPE_TAG; }
  int32 GetBaseType() const override { return NODE_TYPE_TAG; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == GetType() || type == NODE_TYPE_TAG || type == NODE_TYPE_BASELIST2D ||
           PluginLayerIsInstance(type);
  }
  Atom* GetClone(int32 flags, AliasTable* translator) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  bool Message(int32 id, void* data) override;
  bool GetParameter(const ParameterId& id, ContainerData& value, int32 flags) override;
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;
  // The generic kind text: the expression text for expression tags.
  String GetExtraText() const override;

  // The object the tag hangs on; null while it hangs on none.
  BaseObject* GetObject();
  // The tag this one was cloned from (the head of a clone chain); null for a tag made otherwise.
  BaseTag* GetOrigin() const { return origin_; }

  // The class's own data copied into a tag of the same type; true on success.
  virtual bool CopyData(BaseTag* destination, AliasTable* translator);
  // Draws the tag's icon 24 x 24 at (x, y) into the drawing target.
  virtual void DrawIcon(int32 x, int32 y, EmuWindow* target);
  virtual bool PrepareMaterial(void* a, void* b, void* c);
  // 2 stops the scene-execution pass.
  virtual int32 Execute(BaseDocument* document, BaseObject* object, void* thread, int32 priority,
                        int32 flags);
  // True when the pass must not add the tag itself.
  virtual bool AddToExecution(void* list);

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;
  static bool PluginLayerIsInstance(int32 type)
  {
    return type == NODE_TYPE_PLUGINLAYER || type == NODE_TYPE_ATOM;
  }

private:
  BaseTag* origin_ = nullptr;
};
