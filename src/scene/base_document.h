// BaseDocument: one open scene with its object tree, materials, render settings, timeline markers, view
// panels, scene hooks, time settings, undo buffer and editor state (mode, tool, axis locks). Its file
// chunks are written and read by Write and Read; its undo buffer is BaseUndo.
#pragma once

#include <memory>

#include "foundation/base_time.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_list_head.h"
#include "scene/base_list2d.h"

class AtomArray;
class BaseDraw;
class BaseMaterial;
class BaseObject;
class BaseTag;
class BaseUndo;
class RenderData;
class UndoEntry;

constexpr int32 CHUNK_DOCUMENT_PREFS = 110015;
constexpr int32 DOCUMENT_SETTINGS_COUNT = 6;
constexpr int32 DOCUMENT_SWITCHES = 8;

// Editor modes and tools the document itself distinguishes.
enum : int32
{
  DOCUMENT_MODE_DEFAULT = 11,
  DOCUMENT_MODE_PAINT = 12,
  DOCUMENT_TOOL_DEFAULT = 12152,
  DOCUMENT_TOOL_GROUP_RETURN = 12574,
  DOCUMENT_FLAGS_DEFAULT = -4100,
};

// Entries of the document's own data container and of settings container 1.
enum : int32
{
  DOCUMENT_RENDER_VIEW = 10001,
  DOCUMENT_SETTING_FLAG = 10041, // on: a loaded document starts at time 0, the tools redraw lightly
  DOCUMENT_MULTISELECTION_LINK = 50005,
  DOCUMENT_VIEW_FILTER = 50007,
  DOCUMENT_PAINT_SETTINGS = 50003,
  DOCUMENT_TIMELINE_FROM_SELECTION = 10053,
  DOCUMENT_TIMELINE_LIST7 = 10054,
  DOCUMENT_TIMELINE_LIST8 = 10111,
};

// Undo entry types (the scripting names) and the legacy values mapped onto them.
enum : int32
{
  UNDO_OBJECT_REC = 1,
  UNDO_OBJECT = 2,
  UNDO_TAG_DATA = 6,
  UNDO_OBJECT_NEW = 10,
  UNDO_OBJECT_DEL = 17,
  UNDO_CHANGE = 40,
  UNDO_CHANGE_NOCHILDS = 41,
  UNDO_CHANGE_SMALL = 42,
  UNDO_CHANGE_SELECTION = 43,
  UNDO_NEW = 44,
  UNDO_DELETE = 45,
  UNDO_ACTIVATE = 46,
  UNDO_DEACTIVATE = 47,
  UNDO_TLACTIVATE = 48,
  UNDO_TLDEACTIVATE = 49,
  UNDO_AXIS = 9997,
  UNDO_GROUP_START = 9998,
  UNDO_GROUP_END = 9999,
};

// The time settings of a document (chunk 110015).
class DocumentPrefs : public Atom
{
public:
  DocumentPrefs();
  int32 GetType() const override { return CHUNK_DOCUMENT_PREFS; }
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  void CopyFrom(const DocumentPrefs& other);

  Real lod = 1.0f;
  int32 fps = 30;
  BaseTime minTime;
  BaseTime maxTime;
  BaseTime loopMinTime;
  BaseTime loopMaxTime;
  int32 infoSwitch = 0;
  int32 animation[4] = {1, 1, 1, 1};
};

struct AxisLocks
{
  int32 x = 1;
  int32 y = 1;
  int32 z = 1;
  int32 mode = 0;
};

// The document's message that records the placement of an object as keys of one colour (the request's
// fields are filled by the sender; done is set to 1 when every key was recorded).
constexpr int32 MSG_DOCUMENT_RECORD_KEYS = 1000317;
struct KeyRecordRequest
{
  BaseObject* object = nullptr;
  BaseTime keyTime;
  BaseTime start;
  BaseTime end;
  int32 color = 0;
  int32 done = 0;
};

struct SoundFileRecord
{
  Filename file;
  int32 enabled = 1;
  int32 value = 0;
};

class BaseDocument : public BaseList2D
{
public:
  explicit BaseDocument(bool createDefaults = true);
  ~BaseDocument() override;
  // False when the defaults could not be made (a scene hook that would not attach, want of memory).
  bool IsValid() const { return valid_; }

  int32 GetType() const override { return NODE_TYPE_DOCUMENT; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_DOCUMENT || type == NODE_TYPE_BASELIST2D || type == NODE_TYPE_PLUGINLAYER ||
           type == NODE_TYPE_ATOM;
  }
  BaseDocument* AsDocument() override { return this; }
  BaseDocument* GetDocument() override { return this; }
  Atom* GetClone(int32 flags, AliasTable* translator) override;
  bool Message(int32 id, void* data) override;
  int32 GetSubLists(SubListRecord* table, int32 capacity) override;
  bool Write(HyperFile* file) override;
  // Only the document chunk (110059) is taken; true when the file reports no error afterwards.
  bool Read(HyperFile* file, int32 id, int32 level) override;
  bool ReadChunk(HyperFile* file, int32 id, int32 level) override;

  // Sets the defaults; with createDefaults also the render data and the scene hooks. 0 on failure.
  int32 Init(bool createDefaults);
  void FreeElements();

  // Lists.
  BaseObject* GetFirstObject() const;
  BaseMaterial* GetFirstMaterial() const;
  RenderData* GetFirstRenderData() const;
  GeListHead* GetObjectList() { return &objects_; }
  GeListHead* GetMaterialList() { return &materials_; }
  GeListHead* GetRenderDataList() { return &renderData_; }
  GeListHead* GetMarkerList() { return &markers_; }
  GeListHead* GetViewPanelList() { return &viewPanels_; }
  GeListHead* GetSceneHookList() { return &sceneHooks_; }
  GeListHead* GetList7() { return &list7_; }
  GeListHead* GetList8() { return &list8_; }
  // After the predecessor, else first child of the parent, else first at the top level.
  void InsertObject(BaseObject* object, BaseObject* parent, BaseObject* predecessor, bool uniqueName = false);
  void InsertObjectLast(BaseObject* object);
  void InsertMaterial(BaseMaterial* material, BaseMaterial* predecessor = nullptr, bool uniqueName = false);
  void InsertMaterialLast(BaseMaterial* material);
  void InsertRenderData(RenderData* renderData, RenderData* predecessor = nullptr);
  void InsertMarkerLast(BaseList2D* marker);
  // Exact names, depth first; null for an empty name.
  BaseObject* FindObject(const String& name) const;
  BaseMaterial* FindMaterial(const String& name) const;
  BaseList2D* FindMarker(const String& name) const;
  // The element with the highest match score (the first of equals).
  BaseObject* FindBestObject(const String& name) const;
  BaseMaterial* FindBestMaterial(const String& name) const;
  BaseList2D* FindBestMarker(const String& name) const;
  void MakeUniqueObjectName(BaseObject* object) const;
  void MakeUniqueMaterialName(BaseMaterial* material) const;

  // Active elements (mode 1 activate, 2 deactivate, anything else: this one only).
  void SetActiveObject(BaseObject* object, int32 mode = 0);
  void SetActiveTag(BaseTag* tag, int32 mode = 0);
  void SetActiveMat(BaseMaterial* material, int32 mode = 0);
  void SetActiveRData(RenderData* renderData);
  BaseObject* GetActiveObject() const;
  BaseMaterial* GetActiveMaterial() const;
  BaseTag* GetOnlyActiveTag() const;
  BaseTag* GetActiveTag() const;
  // The active render data, else the global default.
  RenderData* GetActiveRenderData() const;

  // Views: view n mod 4 of panel n / 4, else the global default view.
  BaseDraw* GetBaseDraw(int32 n) const;
  // View n mod 4 of panel n / 4; null when the document has no such view.
  BaseDraw* GetPanelBaseDraw(int32 n) const;
  BaseDraw* GetActiveBaseDraw() const { return GetBaseDraw(activeView_); }
  BaseDraw* GetRenderBaseDraw() const { return GetBaseDraw(GetRenderViewIndex()); }
  void SetActiveBaseDraw(int32 n);
  int32 GetActiveViewIndex() const { return activeView_; }
  int32 GetRenderViewIndex() const;
  void SetRenderViewIndex(int32 n);
  void ApplyViewPanelsToWindows();
  void StoreViewPanelsFromWindows();
  BaseDraw* GetEmbeddedBaseDraw() const { return embeddedDraw_.get(); }
  BaseObject* FindVisibleObjectOfType(int32 type, bool editor) const;
  // Sky, foreground, background and environment object.
  void GetEnvironmentObjects(bool editor, BaseObject* result[4]) const;
  bool IsObjectKindShown(const BaseObject* object) const;

  // Editor state.
  void SetMode(int32 mode);
  int32 GetMode() const { return mode_; }
  int32 GetPreviousMode() const { return previousMode_; }
  bool SetTool(int32 tool, bool keep = false);
  int32 GetTool() const { return tool_; }
  int32 GetGroupReturnTool() const { return groupReturnTool_; }
  void ToggleSavedTool(bool onlyRestore);
  AxisLocks* GetToolAxisLocks();
  AxisLocks& GetAxisLocks(int32 n) { return axisLocks_[n & 3]; }
  int32& OptionSwitchA(int32 n) { return switchesA_[n & 7]; }
  int32& OptionSwitchB(int32 n) { return switchesB_[n & 7]; }
  int32 GetDocumentFlags() const { return flags_; }
  void SetDocumentFlags(int32 flags) { flags_ = flags; }
  void SetChanged(bool alsoUndo = false);
  void ClearChanged() { changed_ = 0; }
  bool GetChanged() const { return changed_ != 0; }
  // Settings container n, 1 to 6.
  BaseContainer* GetSettingsInstance(int32 n);
  // Setting 10041 of settings container 1.
  bool GetSettingFlag() const { return settings_[0].GetInt(DOCUMENT_SETTING_FLAG, 0) != 0; }
  BaseObject* GetAxisObject() const { return axis_.get(); }
  bool& ActiveObjectsChanged() { return activeObjectsChanged_; }
  int32& SelectionState() { return selectionState_; }
  // The opaque word (a file version) last received with message 13.
  int32 GetConvertedVersion() const { return convertedVersion_; }
  const Filename& GetDocumentPath() const { return path_; }
  const Filename& GetDocumentName() const { return name_; }
  void SetDocumentPath(const Filename& path) { path_ = path; }
  void SetDocumentName(const Filename& name) { name_ = name; }
  // Set by particle emitters when they report their state; the view scheduler reads and clears it.
  bool GetParticleFlag() const { return particleFlag_; }
  void SetParticleFlag(bool on) { particleFlag_ = on; }
  SoundFileRecord& GetSoundA() { return soundA_; }
  SoundFileRecord& GetSoundB() { return soundB_; }

  // Time.
  void SetTime(const BaseTime& t) { time_ = t; }
  const BaseTime& GetTime() const { return time_; }
  void SetMinTime(const BaseTime& t);
  void SetMaxTime(const BaseTime& t);
  void SetLoopMinTime(const BaseTime& t);
  void SetLoopMaxTime(const BaseTime& t);
  const BaseTime& GetMinTime() const { return prefs_.minTime; }
  const BaseTime& GetMaxTime() const { return prefs_.maxTime; }
  const BaseTime& GetLoopMinTime() const { return prefs_.loopMinTime; }
  const BaseTime& GetLoopMaxTime() const { return prefs_.loopMaxTime; }
  int32 GetFps() const { return prefs_.fps; }
  void SetFps(int32 fps) { prefs_.fps = fps; }
  Real GetLOD() const { return prefs_.lod; }
  void SetLOD(Real lod) { prefs_.lod = lod; }
  DocumentPrefs& GetDocumentPrefs() { return prefs_; }
  void GetAnimatedTimeRange(BaseTime* start, BaseTime* end) const;
  // Widens the document's range to the animation's.
  void FitTimeToAnimation();

  // Undo.
  BaseUndo* GetUndo() const { return undo_.get(); }
  bool AddUndo(int32 type, BaseList2D* element);
  bool StartUndo();
  bool EndUndo();
  bool DoUndo();
  bool DoRedo();

  // The multi-selection field 28 and further state the editor keeps (stored, not interpreted).
  int32 linkWord = 0;
  int32 field29 = 0;
  int32 values30[2] = {0, 0};
  Real ratios31[2] = {0.5f, 0.5f};
  int32 switches32[2] = {0, 0};

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  bool ReadList(HyperFile* file, GeListHead* head);
  bool ReadListAppending(HyperFile* file, GeListHead* head);
  bool ReadSceneHooks(HyperFile* file);
  bool ReadDocumentData(HyperFile* file, int32 level);
  void SetDefaults();
  void ClampLoop();

  int32 activeView_ = 0;
  std::unique_ptr<BaseDraw> embeddedDraw_;
  int32 changed_ = 0;
  BaseTime time_;
  int32 mode_ = DOCUMENT_MODE_DEFAULT;
  int32 previousMode_ = DOCUMENT_MODE_DEFAULT;
  int32 tool_ = DOCUMENT_TOOL_DEFAULT;
  int32 groupReturnTool_ = DOCUMENT_TOOL_GROUP_RETURN;
  int32 savedTool_ = 0;
  int32 switchesA_[DOCUMENT_SWITCHES] = {};
  int32 switchesB_[DOCUMENT_SWITCHES] = {};
  AxisLocks axisLocks_[4];
  GeListHead objects_;
  GeListHead materials_;
  GeListHead renderData_;
  GeListHead markers_;
  GeListHead viewPanels_;
  GeListHead sceneHooks_;
  int32 convertedVersion_ = 0;
  std::unique_ptr<BaseObject> axis_;
  bool activeObjectsChanged_ = false;
  int32 selectionState_ = 0;
  int32 flags_ = DOCUMENT_FLAGS_DEFAULT;
  int32 reservedSwitch_ = 1;
  GeListHead list7_;
  GeListHead list8_;
  BaseTime times34_[2];
  BaseContainer settings_[DOCUMENT_SETTINGS_COUNT];
  std::unique_ptr<BaseUndo> undo_;
  Filename path_;
  Filename name_;
  SoundFileRecord soundA_;
  SoundFileRecord soundB_;
  DocumentPrefs prefs_;
  bool particleFlag_ = false;
  bool valid_ = true;
};

// The shared elements that stand in when a document has no view or no active render data; made by the
// document module at start-up.
BaseObject* GetDefaultCamera();
BaseDraw* GetDefaultBaseDraw();
RenderData* GetDefaultRenderData();
// Makes and frees them (the document module's start and end; tests call them directly). False when
// the camera or the view cannot be made.
bool InitDocumentGlobals();
void FreeDocumentGlobals();

// The collectors of active elements.
void GetActiveObjects(const BaseDocument* document, AtomArray* array, bool children);
void GetActiveTags(const BaseDocument* document, AtomArray* array);
void GetActiveMaterials(const BaseDocument* document, AtomArray* array);
void CollectActiveObjectsAndTags(const BaseDocument* document, AtomArray* objects, AtomArray* tags,
                                 bool nested);
// Turns the object name under nameId of the element's settings into a link under linkId.
void ConvertNameToLink(BaseList2D* element, const BaseDocument* document, int32 nameId, int32 linkId);
