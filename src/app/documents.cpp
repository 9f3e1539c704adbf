// The world's documents and LoadDocument.
#include "app/documents.h"

#include <new>

#include "app/file_kinds.h"
#include "app/recent_file.h"
#include "app/startup_hooks.h"
#include "app/world.h"
#include "editor/editor.h"
#include "foundation/base_container.h"
#include "foundation/ge_event_queue.h"
#include "foundation/ge_registry.h"
#include "gui/windows/dialog_messages.h"
#include "material/texture_paths.h"
#include "painter/formats/texture_loader.h"
#include "plugin/command_plugin.h"
#include "resource/ge_load_string.h"
#include "scene/base_document.h"
#include "scene/base_undo.h"
#include "sceneio/scene_file.h"
#include "system/ge_file_services.h"
#include "system/ge_global_lock.h"
#include "system/ge_message_box.h"
#include "system/ge_startup_path.h"

namespace {

// The scene loader asks for this event when the file it read came from another program.
constexpr int32 EVENT_SCENE_IMPORTED = -1005;
// NewDocument loads this file from the program folder as the template for each new document, and
// AddRecentFile never lists a file of this name.
constexpr const char* NEW_DOCUMENT_FILE = "new.hlv";
constexpr const char* PLUGIN_MESSAGE_PREFIX = "PLUGIN_MESSAGE_";

// The counter starts at 1 and is never reset, so untitled names stay distinct for the whole
// session.
int32 g_untitledCounter = 1;
// This stays true until SetStartingUp(false). While it is true, LoadCatalog hands catalogs
// straight to their reader instead of going through the browser.
bool g_startingUp = true;
// Set while NewDocument loads "new.hlv": a failed load then leaves making the empty document to it
// instead of starting another new document that would load the same file again.
bool g_makingNewDocument = false;

// The name is string 11492, a space and the counter. With the counter at 3 the name ends in " 3",
// and the next call gives 4.
Filename NextUntitledName()
{
  String name = GeLoadString(STRING_UNTITLED);
  name += String(" ");
  name += String::FromLong(g_untitledCounter++);
  return Filename(name);
}

// Compares node pointers without dereferencing the document, so InsertDocument deletes an active
// document only when it really is in the list.
bool IsListed(World* world, const BaseDocument* document)
{
  for (ListNode* node = world->GetDocumentList().GetFirst(); node != nullptr; node = node->GetNext())
    if (node == document) return true;
  return false;
}

// Another open document stored in the same file, as the file system tells it.
bool HasDocumentOfFile(World* world, const Filename& name)
{
  // GeIsSameFile compares the files, not the spelling of their paths. Documents that have no name
  // yet are skipped.
  for (ListNode* node = world->GetDocumentList().GetFirst(); node != nullptr; node = node->GetNext()) {
    BaseDocument* document = node->AsDocument();
    if (document != nullptr && document->GetDocumentName().Content() &&
        GeIsSameFile(document->GetDocumentPath() + document->GetDocumentName(), name))
      return true;
  }
  return false;
}

// "PLUGIN_MESSAGE_<id>:<text>"; false when the id is not a number.
bool SplitPluginMessage(const String& argument, int32* id, String* text)
{
  const String prefix(PLUGIN_MESSAGE_PREFIX);
  // The caller has already checked the prefix. For "PLUGIN_MESSAGE_12:hello" the rest is
  // "12:hello".
  const String rest = argument.SubStr(prefix.GetLength(), argument.GetLength() - prefix.GetLength());
  int32 colon = 0;
  // Without a colon the whole rest is the id, and the text comes out empty.
  if (!rest.FindFirstChar(':', &colon)) colon = rest.GetLength();
  const String digits = rest.Left(colon);
  // An empty id, as in "PLUGIN_MESSAGE_:x", is refused. So is any character other than a digit,
  // which rules out signs and spaces.
  if (!digits.Content()) return false;
  for (int32 i = 0; i < digits.GetLength(); ++i)
    if (digits[i] < '0' || digits[i] > '9') return false;
  int32 error = 0;
  *id = digits.ParseToLong(&error);
  // A nonzero parse error refuses the argument even when every character was a digit.
  if (error != 0) return false;
  *text = colon < rest.GetLength() ? rest.SubStr(colon + 1, rest.GetLength() - colon - 1) : String();
  return true;
}

// Outside start-up the browser is opened when it is closed. If it still is not open, nothing is
// loaded.
bool LoadCatalog(World* world, FileKind* kind, const Filename& name)
{
  if (IsStartingUp()) return kind->Load(name) != 0;
  const ManagerHooks& hooks = GetManagerHooks();
  const auto isOpen = [&] { return hooks.browserIsOpen != nullptr && hooks.browserIsOpen(); };
  if (!isOpen() && hooks.browserOpen != nullptr) hooks.browserOpen();
  if (!isOpen()) {
    // With a null document KillDocument deletes nothing. It only makes sure a document exists and
    // one is active before the failure is reported.
    KillDocument(world, nullptr);
    return false;
  }
  const bool loaded = kind->Load(name) != 0;
  // The browser is refreshed whether or not the reader accepted the file.
  if (hooks.browserRefresh != nullptr) hooks.browserRefresh();
  return loaded;
}

bool LoadTextureFile(const Filename& name)
{
  TLtexture* texture = LoadTexture(name, -1, nullptr);
  if (texture == nullptr) return false;
  // Without the paint hook the texture still loads, and the load still counts as a success.
  const PaintHooks& hooks = GetPaintHooks();
  if (hooks.makeTextureCurrent != nullptr) hooks.makeTextureCurrent(texture, 0);
  return true;
}

// The three results let LoadDocument report a cancel as true with no recent entry, and a failure
// as false.
enum SceneLoad
{
  SCENE_FAILED,
  SCENE_LOADED,
  SCENE_CANCELLED,
};

// The scene path of LoadDocument.
SceneLoad LoadScene(World* world, Editor* editor, const Filename& name, bool noQuestion)
{
  // The document is made before the question, so a cancel or a failed load goes through
  // KillDocument. When allocation fails, KillDocument(null) still keeps a document active.
  BaseDocument* document = NewEmptyDocument();
  if (document == nullptr) {
    KillDocument(world, nullptr);
    return SCENE_FAILED;
  }
  bool unnamed = false;
  // The question is asked only when another open document is stored in the same file. Yes keeps
  // the name, so two documents share the file. No loads it without a name, and InsertDocument then
  // names it untitled.
  if (!noQuestion && HasDocumentOfFile(world, name)) {
    switch (editor->Question(STRING_SAME_NAME_QUESTION, DLG_YESNOCANCEL | DLG_ICONQUESTION)) {
      case DLG_R_YES: break;
      case DLG_R_NO: unnamed = true; break;
      default: KillDocument(world, document); return SCENE_CANCELLED;
    }
  }
  if (!unnamed) {
    document->SetDocumentPath(name.GetDirectory());
    document->SetDocumentName(Filename(name.GetLastString()));
  }
  // LoadSceneFile sets this to nonzero when it reports an import, and the scene-imported event is
  // then queued.
  int32 imported = 0;
  if (!LoadSceneFile(document, editor, name, true, &imported)) {
    KillDocument(world, document);
    return SCENE_FAILED;
  }
  if (imported != 0) GeEventAddMessage(EVENT_SCENE_IMPORTED, nullptr, 0);
  SetLastFolder(name, 0);
  // The world takes the document only after a successful load. An untouched start document may
  // give way to it.
  InsertDocument(world, document);
  return SCENE_LOADED;
}

} // namespace

BaseDocument* NewEmptyDocument()
{
  BaseDocument* document = new (std::nothrow) BaseDocument;
  if (document != nullptr && !document->IsValid()) {
    delete document;
    document = nullptr;
  }
  return document;
}

bool IsStartingUp() { return g_startingUp; }
void SetStartingUp(bool on) { g_startingUp = on; }

bool LoadDocument(const Filename& name, bool noQuestion, bool addToRecent)
{
  World* world = GetWorld();
  Editor* editor = world != nullptr ? world->GetEditor() : nullptr;
  // The third check (GeFileExist with false) also turns away folders, as the header states.
  if (!name.Content() || editor == nullptr || !GeFileExist(name, false)) return false;
  // LOADDOCUMENT_FLAGS, 0x24E, is LOADER_LAYOUT | LOADER_CATALOG | LOADER_SCENE | LOADER_MOVIE |
  // LOADER_IMAGE. Sound files are never claimed here. LOADER_FILTER_SUFFIX is not set, so every
  // image and movie loader is asked.
  RegistryEntry* loader = FindLoaderForFile(name, LOADDOCUMENT_FLAGS);
  if (loader == nullptr) {
    ShowWarningText(editor, STRING_UNKNOWN_FILE, name.GetFullString());
    // Even an unknown file goes through KillDocument(null), so a document remains active.
    KillDocument(world, nullptr);
    return false;
  }
  bool images = false;
  switch (loader->GetRegistryType()) {
    // Layout and catalog files return here and never enter a recent list.
    case REGISTRYTYPE_LAYOUT_FILE: {
      FileKind* kind = GetFileKind(loader->GetId());
      return kind != nullptr && kind->Load(name) != 0;
    }
    case REGISTRYTYPE_CATALOG: {
      FileKind* kind = GetFileKind(loader->GetId());
      return kind != nullptr && LoadCatalog(world, kind, name);
    }
    case REGISTRYTYPE_BITMAP_LOADER:
    case REGISTRYTYPE_MOVIE_LOADER:
      if (!LoadTextureFile(name)) return false;
      // Images and movies go to the recent image list instead of the scene list.
      images = true;
      break;
    case REGISTRYTYPE_SCENE_LOADER:
      switch (LoadScene(world, editor, name, noQuestion)) {
        case SCENE_FAILED: return false;
        case SCENE_CANCELLED: return true; // nothing opened, nothing to report
        case SCENE_LOADED: break;
      }
      break;
    default: return false;
  }
  if (addToRecent) AddRecentFile(world, name, images);
  return true;
}

// Without a world the document is only deleted, and the result is false.
bool KillDocument(World* world, BaseDocument* document)
{
  if (world == nullptr) {
    delete document;
    return false;
  }
  // Threads are stopped before the lock is taken and the document is destroyed.
  StopAllThreads(true, true, true);
  {
    GeGlobalLocker lock;
    delete document; // forgets itself as the active document and leaves the list
    if (GetFirstDocument(world) == nullptr) {
      // While NewDocument is loading the template, this return leaves the list empty and skips the
      // activation and the texture flush. NewDocument then makes an empty document itself.
      if (g_makingNewDocument) return true;
      if (!NewDocument()) return false;
    }
    // Only when no document is active does the first one become active, so killing an inactive
    // document keeps the current one.
    if (world->GetActiveDocument() == nullptr) world->SetActiveDocument(GetFirstDocument(world));
  }
  FlushUnusedTextures();
  return true;
}

void InsertDocument(World* world, BaseDocument* document)
{
  if (world == nullptr || document == nullptr) return;
  // Threads stay stopped and the global lock is held for the whole insertion, including the
  // deletion of the start document.
  StopAllThreads(true, true, true);
  GeGlobalLocker lock;
  BaseDocument* active = world->GetActiveDocument();
  // Only a start document that nobody touched gives way; one with changes, even without elements,
  // is the user's.
  if (active != nullptr && active != document && IsListed(world, active) &&
      active->GetFirstObject() == nullptr && active->GetFirstMaterial() == nullptr && !active->GetChanged())
    delete active;
  // A scene loaded after a "No" answer arrives here without a name and gets an untitled one.
  if (!document->GetDocumentName().Content()) document->SetDocumentName(NextUntitledName());
  document->InsertUnder(&world->GetDocumentList());
  world->SetActiveDocument(document);
}

bool NewDocument()
{
  World* world = GetWorld();
  if (world == nullptr) return false;
  // The outgoing active document keeps its view panels before another document takes its place.
  if (BaseDocument* active = world->GetActiveDocument()) active->StoreViewPanelsFromWindows();
  const Filename file = GeGetStartupPath() + Filename(NEW_DOCUMENT_FILE);
  // The flag check keeps the template from being loaded again while it is already loading.
  if (!g_makingNewDocument && GeFileExist(file, false)) {
    g_makingNewDocument = true;
    const bool loaded = LoadDocument(file, false, false);
    g_makingNewDocument = false;
    if (loaded) {
      BaseDocument* active = world->GetActiveDocument();
      if (active == nullptr) return false;
      // LoadScene gave the copy the template's name and folder. Renaming it untitled with an empty
      // path detaches it from "new.hlv".
      active->SetDocumentName(NextUntitledName());
      active->SetDocumentPath(Filename());
      // The title is refreshed because the name changed after the document was inserted.
      world->UpdateTitle(false);
      return true;
    }
  }
  // Reached when the template is missing, fails to load, or is already loading.
  BaseDocument* document = NewEmptyDocument();
  if (document == nullptr) return false;
  InsertDocument(world, document);
  return true;
}

void AddRecentFile(World* world, const Filename& name, bool images)
{
  if (world == nullptr || !name.Content()) return;
  // The list length defaults to 5 when the preference is not set.
  const int32 most = world->GetPreferences().GetInt(WPREF_MAX_LAST, 5);
  // Only the last part of the name is compared, so "new.hlv" in any folder is left out.
  if (most < 1 || Filename(name.GetLastString()).IsEQ(Filename(NEW_DOCUMENT_FILE))) return;
  GeListHead& list = images ? world->GetRecentImages() : world->GetRecentScenes();
  for (ListNode* node = list.GetFirst(); node != nullptr; node = node->GetNext()) {
    auto* entry = static_cast<RecentFileEntry*>(node);
    // A name already listed moves to the front, and nothing is deleted.
    if (entry->GetFilename().IsEQ(name)) {
      entry->Remove();
      entry->InsertUnder(&list);
      return;
    }
  }
  int32 count = 0;
  for (ListNode* node = list.GetFirst(); node != nullptr; node = node->GetNext()) ++count;
  // Entries are trimmed from the end until there is room. With most at 3 and 5 entries, three are
  // deleted and the new name makes 3.
  for (; count >= most; --count) delete list.GetLast();
  auto* entry = new (std::nothrow) RecentFileEntry(name);
  // If allocation fails, the list stays trimmed without the new name.
  if (entry != nullptr) entry->InsertUnder(&list);
}

void SetLastFolder(const Filename& name, int32 flags)
{
  if (World* world = GetWorld())
    world->SetLastFolder((flags & LASTFOLDER_NAME_ITSELF) != 0 ? name : name.GetDirectory());
}

void SetUndoDepth(World* world, int32 n)
{
  if (world == nullptr) return;
  for (ListNode* node = world->GetDocumentList().GetFirst(); node != nullptr; node = node->GetNext()) {
    BaseDocument* document = node->AsDocument();
    if (document != nullptr && document->GetUndo() != nullptr) document->GetUndo()->Flush();
  }
  // For example, 0 becomes 1, 5000 becomes 1000, and 50 stays 50.
  const int32 depth = n < UNDO_DEPTH_MIN ? UNDO_DEPTH_MIN : (n > UNDO_DEPTH_MAX ? UNDO_DEPTH_MAX : n);
  world->GetPreferences().SetInt(WPREF_MAX_UNDOS, depth);
}

bool ShowBitmap(const Filename& name)
{
  const ManagerHooks& hooks = GetManagerHooks();
  return hooks.showImageFile != nullptr && hooks.showImageFile(name);
}

bool ShowBitmap(BaseBitmap* bitmap)
{
  const ManagerHooks& hooks = GetManagerHooks();
  return bitmap != nullptr && hooks.showBitmap != nullptr && hooks.showBitmap(bitmap);
}

// A name is treated as a plug-in message only when it begins with the exact prefix. A malformed
// message returns false and is never tried as a file.
bool OpenFileArgument(const String& name)
{
  if (GetWorld() == nullptr) return false;
  const String prefix(PLUGIN_MESSAGE_PREFIX);
  if (name.GetLength() >= prefix.GetLength() && name.Left(prefix.GetLength()) == prefix) {
    int32 id = 0;
    String text;
    return SplitPluginMessage(name, &id, &text) && SendCommandLinePluginMessage(id, text);
  }
  // Any other name is loaded with the same-name question enabled and goes into the recent list.
  return LoadDocument(Filename(name), false, true);
}
