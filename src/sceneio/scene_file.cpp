// Loading, merging and saving scene files through the registered scene filters.
#include "sceneio/scene_file.h"

#include <new>
#include <unordered_set>

#include "app/file_kinds.h"
#include "foundation/ge_event_queue.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "gui/windows/dialog_messages.h"
#include "gui/windows/emu_window.h"
#include "material/base_material.h"
#include "resource/ge_load_string.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/document_hooks.h"
#include "sceneio/convert_old_document.h"
#include "sceneio/scene_filter.h"
#include "system/ge_file_services.h"
#include "system/ge_message_box.h"
#include "system/ge_win_system_services.h"

namespace {

// The resource ids of the texts these loads show. ResultString counts on the four texts after
// STRING_FILEERROR_CLOSE following it in order: codes -3 to -6 map to ids 11971 to 11974.
enum : int32
{
  STRING_OUT_OF_MEMORY = 10002,
  STRING_MISSING_ELEMENT = 10056,
  STRING_UNREADABLE = 11734,
  STRING_LOADING = 11737,
  STRING_FILEERROR_OPEN = 11968,
  STRING_FILEERROR_CLOSE = 11970,
  STRING_MISSING_MODULES = 16300,
  STRING_MISSING_MODULE_ENTRY = 16301,
  STRING_MISSING_MODULE_UNNAMED = 16302,
};

constexpr int32 REDRAW_FLAGS = 2;
constexpr int32 UNDO_MATERIAL_NEW = 15;
// BuildMissingModulesMessage stops after this many entries, and any further missing modules are
// left out of the text without a note.
constexpr int32 MISSING_MODULES_LISTED = 5;

// Set through SetScriptSceneFilterId. RunSceneLoader compares every loader's type with it and
// animates the documents of the matching one.
int32 g_scriptFilterId = 0;

// The message of a result code; 0 for codes without one.
int32 ResultString(int32 result)
{
  switch (result) {
    case -1: return STRING_FILEERROR_OPEN;
    // The close error has its own text after the one of a file that cannot be created.
    case -2: return STRING_FILEERROR_CLOSE;
    case -3:
    case -4:
    case -5:
    // Worked example: -3 gives STRING_FILEERROR_CLOSE + (3 - 2), the first text after the close
    // error, and -6 gives STRING_FILEERROR_CLOSE + 4.
    case -6: return STRING_FILEERROR_CLOSE + (-result - 2);
    case -7: return STRING_OUT_OF_MEMORY;
    // The codes -100, -102, -103 and -104 share the unreadable text. -101 and every unlisted code
    // answer 0, and ReportSceneLoadError then shows the same unreadable text.
    case -100:
    case -102:
    case -103:
    case -104: return STRING_UNREADABLE;
    case -105: return STRING_MISSING_ELEMENT;
    default: return 0;
  }
}

// The top-level elements of the lists a load adds to, taken before the load, so that a failed load can
// take away exactly what it added and nothing the user had.
class DocumentSnapshot
{
public:
  // Records only the top-level nodes of the five lists. An element the load hangs under a node
  // that already existed is not tracked, and DeleteAdded keeps it.
  explicit DocumentSnapshot(BaseDocument* document)
      : lists_{document->GetObjectList(), document->GetMaterialList(), document->GetMarkerList(),
               document->GetList7(), document->GetList8()}
  {
    for (size_t i = 0; i < LIST_COUNT; ++i)
      for (ListNode* node = lists_[i]->GetFirst(); node != nullptr; node = node->GetNext())
        held_[i].insert(node);
  }

  void DeleteAdded()
  {
    for (size_t i = 0; i < LIST_COUNT; ++i) {
      ListNode* node = lists_[i]->GetFirst();
      while (node != nullptr) {
        // The successor is taken before Remove and delete, because the removed node can no longer
        // lead on to the rest of the list.
        ListNode* next = node->GetNext();
        if (held_[i].count(node) == 0) {
          node->Remove();
          delete node;
        }
        node = next;
      }
    }
  }

private:
  static constexpr size_t LIST_COUNT = 5;
  GeListHead* lists_[LIST_COUNT];
  // One set of node addresses per list, in the same order as lists_. They are only compared, never
  // followed.
  std::unordered_set<const ListNode*> held_[LIST_COUNT];
};

// Null both for a missing file and for a file that no scene loader takes.
SceneFilterNode* IdentifySceneFile(const Filename& name)
{
  if (!GeFileExist(name, false)) return nullptr;
  return SceneFilterNode::FromEntry(FindLoaderForFile(name, LOADER_SCENE));
}

// Moves every top-level element of the list into the target list after the one moved before it (the
// first one first), each with an undo entry; answers the first moved.
template <typename Element, typename Insert>
Element* MoveAll(GeListHead* from, BaseDocument* target, int32 undoType, Insert insert)
{
  Element* first = nullptr;
  Element* previous = nullptr;
  while (auto* element = static_cast<Element*>(from->GetFirst())) {
    element->Remove();
    insert(element, previous);
    // The undo entry is added after the insert, so it records the element already in the target.
    target->AddUndo(undoType, element);
    if (first == nullptr) first = element;
    previous = element;
  }
  return first;
}

} // namespace

void SetScriptSceneFilterId(int32 id) { g_scriptFilterId = id; }

int32 GetScriptSceneFilterId() { return g_scriptFilterId; }

int32 RunSceneLoader(SceneFilterNode* node, const Filename& name, BaseDocument* document, int32 flags,
                     String* error, int32* imported)
{
  if (node == nullptr || document == nullptr) return SCENELOAD_ERROR_NO_FILTER;
  // Local outputs for callers that pass null, so the loader always has somewhere to write. What it
  // writes there is dropped.
  int32 ownImported = 0;
  String ownError;
  // Taken before the load, so DeleteAdded removes only what this load put into the document.
  DocumentSnapshot before(document);
  const int32 result = node->Load(name, document, flags, error != nullptr ? error : &ownError,
                                  imported != nullptr ? imported : &ownImported);
  // Any nonzero result, a cancel by the user included, takes the additions away again.
  if (result != 0) {
    before.DeleteAdded();
    return result;
  }
  // The native, XML and two older loaders convert with the file's version themselves
  // (LoadDocumentFile calls ConvertOldDocument). Every other loader gets the version-0 conversion
  // here, once.
  const int32 id = node->GetType();
  if (id != SCENEFILTER_NATIVE_LOADER && id != SCENEFILTER_XML_LOADER && id != SCENEFILTER_V4_LOADER &&
      id != SCENEFILTER_V5_LOADER)
    ConvertImportedDocument(document);
  // Runs after the conversion. A null animateDocument hook skips the animation.
  if (id == g_scriptFilterId) {
    if (auto animate = GetDocumentHooks().animateDocument) animate(document, 0);
  }
  return 0;
}

bool ReportSceneLoadError(EmuWindow* window, int32 result, bool show, const String& error,
                          const Filename& name, int32)
{
  // The loader's own text takes precedence over the code's text. With such a text a result of 0
  // stays a success, so a native load that only lists missing modules shows that warning and still
  // loads.
  if (show && error.GetLength() > 0) {
    ShowDialogMessage(window, error, DLG_ICONEXCLAMATION);
    return result != 0;
  }
  if (result == 0) return false;
  // Every other code fails the load; a code without a text of its own shows the general one, a cancel
  // by the user nothing.
  if (show && result != SCENELOAD_CANCELLED) {
    const int32 text = ResultString(result);
    ShowWarningText(window, text != 0 ? text : STRING_UNREADABLE, name.GetFullString());
  }
  return true;
}

void BuildMissingModulesMessage(String* out, const HyperFile* file)
{
  if (out == nullptr) return;
  String list;
  const String& unnamed = GeLoadString(STRING_MISSING_MODULE_UNNAMED);
  int32 listed = 0;
  // With six missing modules only the first five appear, joined by "|". With none, or a null file,
  // the list is empty, yet *out is still overwritten with the headline text.
  for (const HyperFileMissingModule* module = file != nullptr ? file->GetFirstMissingModule() : nullptr;
       module != nullptr && listed < MISSING_MODULES_LISTED;
       module = GetNextMissingModule(module), ++listed) {
    if (listed > 0) list.Append(String("|"));
    const String& name = GetMissingModuleName(module);
    list.Append(GeLoadStringArg2(STRING_MISSING_MODULE_ENTRY, name.GetLength() > 0 ? name : unnamed,
                                 String::FromLong(GetMissingModuleId(module))));
  }
  *out = GeLoadStringArg(STRING_MISSING_MODULES, list);
}

bool LoadSceneFile(BaseDocument* document, EmuWindow* window, const Filename& name, bool show,
                   int32* imported)
{
  if (document == nullptr || !GeFileExist(name, false)) return false;
  if (window != nullptr) SetMousePointer(MOUSE_BUSY);
  SceneFilterNode* loader = SceneFilterNode::FromEntry(FindLoaderForFile(name, LOADER_SCENE));
  if (loader == nullptr) {
    if (window != nullptr) SetMousePointer(MOUSE_NORMAL);
    return false;
  }
  // Objects and materials are always read here. Progress needs a window, and messages need both a
  // window and show.
  int32 flags = SCENELOAD_OBJECTS | SCENELOAD_MATERIALS;
  if (window != nullptr) {
    flags |= SCENELOAD_PROGRESS;
    if (show) flags |= SCENELOAD_MESSAGES;
    SetMousePointer(MOUSE_BUSY);
    window->StatusSetBusy();
    window->StatusSetText(GeLoadStringArg(STRING_LOADING, name.GetFullString()));
  }
  String error;
  const int32 result = RunSceneLoader(loader, name, document, flags, &error, imported);
  if (result != 0) {
    if (window != nullptr) window->StatusClear();
  } else if (document->GetSettingFlag()) {
    document->SetTime(BaseTime());
  }
  if (window != nullptr) {
    window->StatusClear();
    SetMousePointer(MOUSE_NORMAL);
  }
  // The redraw is queued after a failed load as well.
  GeEventAddRedraw(REDRAW_FLAGS);
  // A true from ReportSceneLoadError means the load failed, so it becomes false here.
  return !ReportSceneLoadError(window, result, show, error, name, 0);
}

bool MergeSceneFile(BaseDocument* target, EmuWindow* window, const Filename& name, bool objects,
                    bool materials)
{
  if (target == nullptr) return false;
  SceneFilterNode* loader = IdentifySceneFile(name);
  if (loader == nullptr) return false;
  // The file is read into its own document, so a failed read never touches the target.
  // RunSceneLoader's snapshot then covers only this temporary document.
  auto* temporary = new (std::nothrow) BaseDocument;
  if (temporary == nullptr) return false;
  if (!temporary->IsValid()) {
    delete temporary;
    return false;
  }
  int32 flags = 0;
  if (objects) flags |= SCENELOAD_OBJECTS;
  if (materials) flags |= SCENELOAD_MATERIALS;
  if (window != nullptr) {
    window->StatusSetBusy();
    window->StatusSetText(GeLoadStringArg(STRING_LOADING, name.GetFullString()));
  }
  String error;
  int32 imported = 0;
  const int32 result = RunSceneLoader(loader, name, temporary, flags, &error, &imported);
  if (result == 0) {
    // The flag is cleared before the move, so no merged material arrives in the target marked
    // active.
    for (BaseMaterial* material = temporary->GetFirstMaterial(); material != nullptr;
         material = static_cast<BaseMaterial*>(material->GetNext()))
      material->DelBit(BIT_ACTIVE);
    if (objects) {
      BaseObject* first = MoveAll<BaseObject>(temporary->GetObjectList(), target, UNDO_OBJECT_NEW,
                                              [&](BaseObject* object, BaseObject* previous) {
                                                target->InsertObject(object, nullptr, previous, false);
                                              });
      if (first != nullptr) target->SetActiveObject(first, 0);
    }
    if (materials) {
      MoveAll<BaseMaterial>(temporary->GetMaterialList(), target, UNDO_MATERIAL_NEW,
                            [&](BaseMaterial* material, BaseMaterial* previous) {
                              target->InsertMaterial(material, previous, false);
                            });
    }
    target->FitTimeToAnimation();
    GeEventAddRedraw(REDRAW_FLAGS);
  }
  // Deleting the temporary document after the moves frees only what stayed behind. For example,
  // with objects off, the objects read are deleted with it.
  delete temporary;
  if (window != nullptr) window->StatusClear();
  return !ReportSceneLoadError(window, result, true, error, name, 0);
}

bool SaveSceneFile(BaseDocument* document, EmuWindow* window, int32 flags, int32 saverId)
{
  if (document == nullptr) return false;
  SceneFilterNode* saver = FindSceneFilter(saverId, REGISTRYTYPE_SCENE_SAVER);
  if (saver == nullptr) return false;
  // The file path comes from the document's own folder and name. An empty name stops here, before
  // any saver runs or the mouse pointer changes.
  const Filename name = Filename::Add(document->GetDocumentPath(), document->GetDocumentName());
  if (!name.Content()) return false;
  if (window != nullptr) SetMousePointer(MOUSE_BUSY);
  // The flags go through unchanged; the native savers ignore them.
  const bool saved = saver->Save(name, document, flags);
  if (window != nullptr) SetMousePointer(MOUSE_NORMAL);
  return saved;
}
