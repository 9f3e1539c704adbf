// Object plug-ins: the object operations answered through the object record of the first item, the
// contour cache of spline generators, the type function and the creation command.
#include "plugin/object_plugin.h"

#include <new>

#include "foundation/base_container.h"
#include "foundation/ge_event_queue.h"
#include "foundation/ge_recursive_lock.h"
#include "foundation/ge_string.h"
#include "foundation/ge_vector.h"
#include "hlv_command_plugin.h"
#include "hlv_object_plugin.h"
#include "plugin/node_plugin_entry.h"
#include "plugin/register_plugin.h"
#include "resource/ge_load_string.h"
#include "scene/base_document.h"
#include "scene/node_alloc.h"
#include "scene/object_cache.h"
#include "system/ge_win_system_services.h"
#include "view/base_draw.h"

namespace {

// Generators run on render and editor threads at once: the contour caches of all plug-in objects are
// built and dropped under one lock.
RecursiveLock& ContourLock()
{
  // A function-local static is made on the first call, so the lock exists before any guard takes
  // it. It is recursive because GetContour and Generate hold it while BuildContour takes it again
  // on the same thread.
  static RecursiveLock lock;
  return lock;
}

// Holds the contour lock for its own lifetime, so every return path releases it. Copying is
// deleted so that a copy cannot unlock a second time.
class ContourGuard
{
public:
  ContourGuard() { ContourLock().Lock(); }
  ~ContourGuard() { ContourLock().Unlock(); }
  ContourGuard(const ContourGuard&) = delete;
  ContourGuard& operator=(const ContourGuard&) = delete;
};

// The first item's object record with its instance; null record without the plug-in.
struct Plugin
{
  // Null when the first item has no instance; every caller checks this before calling through the
  // record.
  const ObjectPluginRecord* record = nullptr;
  PluginDataBase* instance = nullptr;
};

// The first item's record is read as an object record only when item 0 has an instance. Otherwise
// both members stay null and the object behaves as if it had no plug-in.
Plugin PluginOf(const PluginObject& object)
{
  PluginDataBase* instance = object.GetInstance(0);
  if (instance == nullptr) return {};
  return {reinterpret_cast<const ObjectPluginRecord*>(object.GetItem(0)), instance};
}

} // namespace

PluginObject::~PluginObject()
{
  // The items are freed first; the cached contour is dropped afterwards under the contour lock.
  FreeItems();
  DeleteContour();
}

bool PluginObject::Read(HyperFile* file, int32 id, int32 level)
{
  // Loaded settings replace the ones the cached contour was built from, so the cache is dropped
  // before the base read.
  DeleteContour();
  return BaseObject::Read(file, id, level);
}

bool PluginObject::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if (!BaseObject::CopyData(destination, flags, translator)) return false;
  auto* target = dynamic_cast<PluginObject*>(destination);
  // A target of another class or type keeps only the base copy, and the call still reports
  // success.
  if (target == nullptr || target->GetType() != GetType()) return true;
  // The target's old cache goes first. The source's contour is cloned under the lock, so another
  // thread cannot drop it mid-clone. A failed clone leaves the target without a cache, and it is
  // rebuilt on demand.
  target->DeleteContour();
  const ContourGuard guard;
  if (contour_ != nullptr) target->contour_ = static_cast<BaseObject*>(contour_->GetClone(flags, translator));
  return true;
}

bool PluginObject::Message(int32 id, void* data)
{
  // An update message drops the cache, so the next request rebuilds the contour from the new
  // state.
  if (id == MSG_OBJECT_UPDATE) DeleteContour();
  return BaseObject::Message(id, data);
}

bool PluginObject::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  // The data dirty counter is compared around the base call. Only a call that changed it drops the
  // contour, so a call that leaves the counter unchanged keeps the cache.
  const int32 before = GetDirty(DIRTY_DATA);
  const bool done = BaseObject::SetParameter(id, value, flags);
  if (GetDirty(DIRTY_DATA) != before) DeleteContour();
  return done;
}

void PluginObject::FillDataContainer(BaseContainer* container)
{
  const Plugin plugin = PluginOf(*this);
  // Without the plug-in or a container nothing is filled, not even the base settings.
  if (plugin.record == nullptr || container == nullptr) return;
  ObjectSettingsMessage message{container, false};
  if (plugin.record->node.Message != nullptr)
    plugin.record->node.Message(plugin.instance, this, MSG_OBJECT_GETSETTINGS, &message);
  // The plug-in gets the first chance; the base fills the container only when the plug-in did not
  // mark the message handled.
  if (!message.handled) BaseObject::FillDataContainer(container);
}

void PluginObject::TakeDataContainer(const BaseContainer& container)
{
  const Plugin plugin = PluginOf(*this);
  // Without the plug-in the container is ignored entirely.
  if (plugin.record == nullptr) return;
  ObjectSettingsMessage message{const_cast<BaseContainer*>(&container), false};
  if (plugin.record->node.Message != nullptr)
    plugin.record->node.Message(plugin.instance, this, MSG_OBJECT_TAKESETTINGS, &message);
  if (!message.handled) BaseObject::TakeDataContainer(container);
}

bool PluginObject::AnnounceChange()
{
  const Plugin plugin = PluginOf(*this);
  // Without a plug-in or a message function the change counts as accepted.
  if (plugin.record == nullptr || plugin.record->node.Message == nullptr) return true;
  return plugin.record->node.Message(plugin.instance, this, MSG_OBJECT_ANNOUNCECHANGE, nullptr);
}

void PluginObject::PrepareDeformer(BaseDocument* document)
{
  (void)document;
  const Plugin plugin = PluginOf(*this);
  // Only objects whose info carries OBJECT_MODIFIER are notified; the document argument is not
  // used.
  if (plugin.record == nullptr || (GetInfo() & OBJECT_MODIFIER) == 0 ||
      plugin.record->ModifyNotification == nullptr)
    return;
  plugin.record->ModifyNotification(plugin.instance, this, 0);
}

BaseObject* PluginObject::GetResultObject()
{
  // Only spline objects have a result. A null document makes BuildContour use the object's own
  // document.
  if ((GetInfo() & OBJECT_ISSPLINE) == 0) return nullptr;
  return GetContour(nullptr, nullptr);
}

bool PluginObject::BuildContour(BaseDocument* document, WorkerThread* thread)
{
  const ContourGuard guard;
  // A cached contour is reused as it is; the plug-in is asked only when there is none.
  if (contour_ != nullptr) return true;
  const Plugin plugin = PluginOf(*this);
  if (plugin.record == nullptr || plugin.record->GetContour == nullptr) return false;
  BaseObject* contour = plugin.record->GetContour(
    plugin.instance, this, document != nullptr ? document : GetDocument(), 1.0f, thread);
  if (contour == nullptr) return false;
  // The spline stands where the object stands: its axes are the object's, scaled.
  const Matrix& rotation = GetRotationMatrix();
  const Vector& scale = GetScale();
  // Each rotation axis is scaled by its own component. For example, a scale of (2, 1, 1) doubles
  // the length of the first axis and leaves the other two unchanged.
  contour->SetMl(Matrix(GetPos(), rotation.v1 * scale.x, rotation.v2 * scale.y, rotation.v3 * scale.z), true);
  contour_ = contour;
  return true;
}

BaseObject* PluginObject::GetContour(BaseDocument* document, WorkerThread* thread)
{
  const ContourGuard guard;
  // The returned contour stays owned by this object and is valid only until the next
  // DeleteContour; holding the lock keeps it alive between the build and the return.
  return BuildContour(document, thread) ? contour_ : nullptr;
}

void PluginObject::DeleteContour()
{
  const ContourGuard guard;
  delete contour_;
  contour_ = nullptr;
}

int32 PluginObject::GetType() const
{
  const PluginLayerItem* item = GetItemAt(0);
  // Without an item the class id is the answer, so an empty node still reports as a plug-in
  // object.
  return item != nullptr ? item->id : NODE_TYPE_PLUGINOBJECT;
}

bool PluginObject::IsInstanceOf(int32 type) const
{
  return type == GetType() || type == NODE_TYPE_PLUGINOBJECT || BaseObject::IsInstanceOf(type);
}

int32 PluginObject::GetPluginType() const { return PLUGINTYPE_OBJECT; }

int32 PluginObject::GetInfo() const
{
  // Info 0 without an item clears every flag, which turns off the modifier, spline and generator
  // paths below.
  const NodeData* record = GetItem(0);
  return record != nullptr ? record->head.info : 0;
}

bool PluginObject::Deform(BaseDocument* document, BaseObject* target, const Matrix& objectMatrix,
                          const Matrix& deformerMatrix, Real detail, int32 flags, WorkerThread* breakTest)
{
  const Plugin plugin = PluginOf(*this);
  // A non-modifier, or one without ModifyObject, reports success without touching the target.
  if (plugin.record == nullptr || (GetInfo() & OBJECT_MODIFIER) == 0 ||
      plugin.record->ModifyObject == nullptr)
    return true;
  return plugin.record->ModifyObject(plugin.instance, this, target, document,
                                     const_cast<Matrix*>(&objectMatrix), const_cast<Matrix*>(&deformerMatrix),
                                     breakTest, detail, flags);
}

BaseObject* PluginObject::Generate(HierarchyState* state, int32 flags)
{
  if ((GetInfo() & OBJECT_ISSPLINE) != 0) {
    // The cache is reused only when it exists, the hierarchy does not mark it dirty and the
    // object's own data is clean.
    if (GetCache() != nullptr && !IsCacheDirty(state) && !IsDirty(DIRTY_DATA)) return GetCache();
    DeleteContour();
    // The guard spans the build and every use of contour_, so another thread cannot delete the
    // contour between them.
    const ContourGuard guard;
    if (!BuildContour(state != nullptr ? state->document : nullptr, nullptr)) return nullptr;
    // The spline's own geometry, or the spline itself where it generates none.
    BaseObject* result = contour_->Generate(state, flags);
    if (result == nullptr) result = static_cast<BaseObject*>(contour_->GetClone(0, nullptr));
    if (result == nullptr) return nullptr;
    // The object's tags go onto the result. If that copy fails, the half-built result is deleted
    // and nothing is generated.
    if (!CopyTagsTo(result, -1, -1, -1, nullptr)) {
      delete result;
      return nullptr;
    }
    result->SetName(GetName());
    return result;
  }
  const Plugin plugin = PluginOf(*this);
  // Non-spline objects generate only with the OBJECT_GENERATOR flag and a GetVirtualObjects
  // function; otherwise there is no cache object.
  if (plugin.record == nullptr || (GetInfo() & OBJECT_GENERATOR) == 0 ||
      plugin.record->GetVirtualObjects == nullptr)
    return nullptr;
  return plugin.record->GetVirtualObjects(plugin.instance, this, state);
}

Vector PluginObject::Dimension(bool centre)
{
  const Plugin plugin = PluginOf(*this);
  if (plugin.record == nullptr) return Vector();
  // The vector asked for starts at (-1, -1, -1): one the plug-in leaves there was not answered.
  const Vector unset(-1.0f, -1.0f, -1.0f);
  // Only the vector asked for gets the sentinel, and the other one starts at zero. For example,
  // asking for the size with a plug-in that writes (100, 50, 0) returns that value; one that
  // writes nothing leaves (-1, -1, -1), so a spline then answers with its contour's bounds.
  Vector mid = centre ? unset : Vector();
  Vector size = centre ? Vector() : unset;
  if (plugin.record->GetDimension != nullptr) plugin.record->GetDimension(plugin.instance, this, &mid, &size);
  const Vector& answer = centre ? mid : size;
  if (answer.x != -1.0f || answer.y != -1.0f || answer.z != -1.0f) return answer;
  if ((GetInfo() & OBJECT_ISSPLINE) == 0) return Vector();
  const ContourGuard guard;
  if (!BuildContour(nullptr, nullptr)) return Vector();
  return centre ? contour_->GetBoundingCenter() : contour_->GetBoundingRadius();
}

Vector PluginObject::GetBoundingCenter() { return Dimension(true); }

Vector PluginObject::GetBoundingRadius() { return Dimension(false); }

int32 PluginObject::Draw(int32 pass, BaseDraw* view)
{
  const Plugin plugin = PluginOf(*this);
  if (plugin.record == nullptr || plugin.record->Draw == nullptr) return 1;
  // A missing Draw function counts as drawn (1); a false answer from the plug-in becomes 0.
  return plugin.record->Draw(plugin.instance, this, pass, view, nullptr) ? 1 : 0;
}

int32 PluginObject::DrawPass1(BaseDraw* view) { return Draw(1, view); }
int32 PluginObject::DrawPass0(BaseDraw* view)
{
  // The construction plane is drawn only by the view that looks through it.
  if (GetType() == PLUGIN_ID_CONSTRUCTION_PLANE &&
      (view == nullptr || view->GetSceneCamera(GetDocument()) != this))
    return 1;
  return Draw(0, view);
}
int32 PluginObject::DrawPass2(BaseDraw* view) { return Draw(2, view); }

int32 PluginObject::DetectHandle(BaseDraw* view, int32 x, int32 y)
{
  const Plugin plugin = PluginOf(*this);
  if (plugin.record == nullptr || plugin.record->DetectHandle == nullptr)
    return BaseObject::DetectHandle(view, x, y);
  // The full form is used with no qualifiers and tool mode 0, so a hit here also sets the grab
  // state.
  return DetectHandle(view, x, y, false, false, 0);
}

int32 PluginObject::DetectHandle(BaseDraw* view, int32 x, int32 y, bool first, bool second, int32 toolMode)
{
  // The modes of the tools that move no handles.
  if (toolMode == 5 || toolMode == 6 || toolMode == 7) return -1;
  const Plugin plugin = PluginOf(*this);
  if (plugin.record == nullptr || plugin.record->DetectHandle == nullptr) return -1;
  // The qualifier is a bit mask: first is 1 and second is 2, so both together give 3.
  const int32 qualifier = (first ? 1 : 0) | (second ? 2 : 0);
  handle_ = plugin.record->DetectHandle(plugin.instance, this, view, x, y, qualifier);
  // A miss (-1) releases any earlier grab; the qualifier is kept only for a hit, so MoveHandle
  // reuses the one the handle was grabbed with.
  grabbed_ = handle_ != -1;
  if (grabbed_) qualifier_ = qualifier;
  return handle_;
}

bool PluginObject::MoveHandle(BaseObject* source, const Vector& move)
{
  // Without a grabbed handle the base moves its own handle, and the call still returns false.
  if (!grabbed_) {
    BaseObject::MoveHandle();
    return false;
  }
  const Plugin plugin = PluginOf(*this);
  if (plugin.record == nullptr || plugin.record->MoveHandle == nullptr || source == nullptr ||
      source->GetType() != GetType())
    return false;
  // A local copy is passed because the record takes a non-const vector that it may change.
  Vector by = move;
  if (!plugin.record->MoveHandle(plugin.instance, this, source, &by, handle_, qualifier_)) return false;
  // A moved handle changes the geometry, so the cached contour is dropped.
  DeleteContour();
  return true;
}

int32 PluginObject::Execute(BaseDocument* document, WorkerThread* thread, int32 priority, int32 flags)
{
  const Plugin plugin = PluginOf(*this);
  // Without an Execute function the object reports 1.
  if (plugin.record == nullptr || plugin.record->Execute == nullptr) return 1;
  return plugin.record->Execute(plugin.instance, this, document, thread, priority, flags);
}

bool PluginObject::AddToExecution(PriorityList* list)
{
  const Plugin plugin = PluginOf(*this);
  // Without the function the object is not added to the execution list.
  if (plugin.record == nullptr || plugin.record->AddToExecution == nullptr) return false;
  return plugin.record->AddToExecution(plugin.instance, this, list);
}

ListNode* PluginObject::Alloc() { return new (std::nothrow) PluginObject; }

namespace {

// The command object of an object's creation command.
class CreateObject final : public CommandData
{
public:
  explicit CreateObject(int32 id) : id_(id) {}
  bool Execute(BaseDocument* document) override
  {
    if (document == nullptr) return false;
    // A node of another class, or a failed allocation, makes the command fail with nothing
    // inserted.
    auto* object = dynamic_cast<BaseObject*>(NewObjectById(id_));
    if (object == nullptr) return false;
    SetMousePointer(MOUSE_BUSY);
    // An object that refuses the menu preparation is deleted, and the mouse pointer is restored
    // before the command returns.
    if (!object->Message(MSG_OBJECT_MENUPREPARE, document)) {
      delete object;
      SetMousePointer(MOUSE_NORMAL);
      return false;
    }
    // The insert and its undo entry are one undo step.
    document->StartUndo();
    document->InsertObject(object, nullptr, nullptr, true);
    document->AddUndo(UNDO_OBJECT_NEW, object);
    document->EndUndo();
    document->SetActiveObject(object);
    SetMousePointer(MOUSE_NORMAL);
    GeEventAddRedraw(0);
    return true;
  }

private:
  int32 id_;
};

// Objects register as node plug-ins; one that is not hidden also gets its creation command, whose
// refusal leaves the object registered (it is made by id all the same).
bool RegisterObjectType(int32 id, const String& name, const void* record, int32 recordSize,
                        void* scriptContext)
{
  if (!RegisterNodePluginOfType(PLUGINTYPE_OBJECT, PluginObject::Alloc, id, name, record, recordSize,
                                scriptContext))
    return false;
  // The entry is looked up again so that the command uses the host's kept copy of the record, with
  // its info and command icon, and not the caller's record.
  PluginEntry* entry = FindPluginEntry(id, PLUGINTYPE_OBJECT);
  const auto* kept = entry != nullptr ? static_cast<const ObjectPluginRecord*>(entry->GetRecord()) : nullptr;
  if (kept != nullptr && (kept->node.head.info & PLUGINFLAG_HIDE) == 0)
    RegisterObjectCreationCommand(id, name, kept->node.head.info, kept->commandIcon);
  return true;
}

// A namespace-scope object, so object plug-ins gain their type function when this file's statics
// are made.
const PluginTypeRegistrar g_object(PLUGINTYPE_OBJECT, RegisterObjectType);

} // namespace

bool RegisterObjectCreationCommand(int32 id, const String& name, int32 info, BaseBitmap* icon)
{
  // The command becomes the record's user data, and HlvDeleteObject is set as the function that
  // frees it.
  auto* command = new (std::nothrow) CreateObject(id);
  if (command == nullptr) return false;
  CommandPluginRecord record{};
  record.head.info = info;
  record.head.free = HlvDeleteObject<CommandData>;
  record.head.user = reinterpret_cast<intptr_t>(static_cast<CommandData*>(command));
  // The help text is the object's name without its sort prefix, put into the
  // IDS_PLUGIN_OBJECT_HELP string.
  const String help = GeLoadStringArg(IDS_PLUGIN_OBJECT_HELP, StripPluginSortPrefix(name));
  record.help = &help;
  record.icon = icon;
  record.Execute = HlvForward<&CommandData::Execute>::Call;
  record.GetState = HlvForward<&CommandData::GetState>::Call;
  record.RestoreLayout = HlvForward<&CommandData::RestoreLayout>::Call;
  // On success the registration holds the command; only the refusal path below still owns it.
  if (RegisterPluginInternal(PLUGINTYPE_COMMAND, id, &name, &record, int32(sizeof record))) return true;
  // A refused registration never takes the user data.
  delete command;
  return false;
}
