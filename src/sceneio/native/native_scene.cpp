// The native scene loader and saver, and their registration at start-up.
#include "sceneio/native/native_scene.h"

#include <new>

#include "app/file_kinds.h"
#include "app/world.h"
#include "foundation/base_container.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "foundation/xml_hyper_file.h"
#include "gui/windows/emu_window.h"
#include "resource/module_register.h"
#include "scene/base_document.h"
#include "scene/load_context.h"
#include "scene/render_data.h"
#include "sceneio/convert_old_document.h"
#include "sceneio/native/old_render_data.h"
#include "sceneio/scene_file.h"

namespace {

// The versions whose render settings keep the post effects as sub-containers.
constexpr int32 VERSION_OLD_POST_EFFECTS_FIRST = 7000;
constexpr int32 VERSION_OLD_POST_EFFECTS_LAST = 7499;

// The reading progress in the editor window's status bar.
class WindowProgress : public HyperFileProgress
{
public:
  explicit WindowProgress(EmuWindow* window) : window_(window) {}
  void SetPercent(int32 percent) override { window_->StatusSetBar(percent); }
  void Step() override { window_->StatusSetBusy(); }

private:
  EmuWindow* window_;
};

// Reads the document chunk: after at most one leading LONG, a chunk start handed to the document.
// False when the content is not that, whether or not the file recorded an error.
bool ReadDocumentChunk(HyperFile* file, BaseDocument* document)
{
  uchar type = 0;
  if (!file->PeekValueType(&type)) return false;
  if (type == HYPERFILE_LONG) {
    int32 leading = 0;
    if (!file->ReadInt(&leading)) return false;
  }
  int32 id = 0, level = 0;
  return file->ReadValueType(&type) && type == HYPERFILE_CHUNK_START && file->ReadChunkStart(&id, &level) &&
         document->Read(file, id, level);
}

SceneLoader* AllocNativeLoader() { return new (std::nothrow) NativeSceneLoader; }
SceneSaver* AllocNativeSaver() { return new (std::nothrow) NativeSceneSaver; }
SceneLoader* AllocXmlLoader() { return new (std::nothrow) XmlSceneLoader; }
SceneSaver* AllocXmlSaver() { return new (std::nothrow) XmlSceneSaver; }

// The native load through either form of the chunked file: the document chunk, the repairs of old
// render settings and the conversion from the file's version. The result is the file's error code.
int32 LoadDocumentFile(HyperFile& file, const Filename& name, BaseDocument* document, int32 flags,
                       String* error)
{
  if (document == nullptr) return FILEERROR_INVALID;
  SceneLoadContext context;
  if (!context.IsValid()) return FILEERROR_MEMORY;
  BaseContainer extra;
  context.layout = &extra;
  context.document = document;
  context.readObjects = (flags & SCENELOAD_OBJECTS) != 0;
  context.readMaterials = (flags & SCENELOAD_MATERIALS) != 0;

  World* world = GetWorld();
  EmuWindow* window =
    (flags & SCENELOAD_PROGRESS) != 0 && world != nullptr ? world->GetEditorWindow() : nullptr;
  WindowProgress progress(window);
  if (file.Open(NATIVE_SCENE_IDENT, name, HYPERFILE_READ, window != nullptr ? &progress : nullptr, 0, 0,
                NATIVE_SCENE_FILETYPE)) {
    context.Attach(&file);
    if (ReadDocumentChunk(&file, document)) {
      context.Finish();
      const int32 version = file.GetFileVersion();
      for (RenderData* renderData = document->GetFirstRenderData(); renderData != nullptr;
           renderData = static_cast<RenderData*>(renderData->GetNext())) {
        SwapMovieSaver(renderData);
        if (version >= VERSION_OLD_POST_EFFECTS_FIRST && version <= VERSION_OLD_POST_EFFECTS_LAST)
          ConvertOldPostEffects(renderData);
      }
      ConvertOldDocument(document, version);
      if (error != nullptr && file.GetFirstMissingModule() != nullptr)
        BuildMissingModulesMessage(error, &file);
    } else if (file.GetError() == HYPERFILE_ERROR_NONE) {
      // Content that is no document chunk fails the load rather than leaving half a document.
      file.SetError(HYPERFILE_ERROR_FORMAT);
    }
    SceneLoadContext::Detach(&file);
  }
  file.Close();
  return file.GetError();
}

// Writes the document through either form; a document that did not write itself whole must not
// replace the previous file.
bool SaveDocumentFile(HyperFile& file, const Filename& name, BaseDocument* document)
{
  if (document == nullptr) return false;
  if (!file.Open(NATIVE_SCENE_IDENT, name, HYPERFILE_WRITE, nullptr, 0, 0, NATIVE_SCENE_FILETYPE))
    return false;
  const bool written = document->Write(&file);
  if (!written && file.GetError() == HYPERFILE_ERROR_NONE) file.SetError(HYPERFILE_ERROR_FORMAT);
  const bool closed = file.Close();
  return written && closed && file.GetError() == HYPERFILE_ERROR_NONE;
}

int32 NativeModuleStart() { return RegisterNativeSceneFilters() ? 1 : 0; }

void NativeModuleEnd()
{
  UnregisterSceneFilter(SCENEFILTER_XML_SAVER, REGISTRYTYPE_SCENE_SAVER);
  UnregisterSceneFilter(SCENEFILTER_XML_LOADER, REGISTRYTYPE_SCENE_LOADER);
  UnregisterSceneFilter(SCENEFILTER_NATIVE_SAVER, REGISTRYTYPE_SCENE_SAVER);
  UnregisterSceneFilter(SCENEFILTER_NATIVE_LOADER, REGISTRYTYPE_SCENE_LOADER);
}

ModuleRegister g_module(SCENEFILTER_MODULE_ORDER, NativeModuleStart, NativeModuleEnd);

} // namespace

bool NativeSceneLoader::Identify(SceneFilterNode*, const Filename&, const uchar* head, int32)
{
  return IsChunkedFileHead(head, uint32(NATIVE_SCENE_IDENT));
}

int32 NativeSceneLoader::Load(SceneFilterNode*, const Filename& name, BaseDocument* document, int32 flags,
                              String* error, int32*)
{
  HyperFile file(document);
  return LoadDocumentFile(file, name, document, flags, error);
}

bool NativeSceneSaver::Save(SceneFilterNode*, const Filename& name, BaseDocument* document, int32)
{
  HyperFile file(document);
  return SaveDocumentFile(file, name, document);
}

bool XmlSceneLoader::Identify(SceneFilterNode*, const Filename&, const uchar* head, int32 count)
{
  static const char start[] = "<?xml ";
  if (head == nullptr || count < 6) return false;
  for (int32 i = 0; i < 6; ++i)
    if (head[i] == 0 || head[i] != uchar(start[i])) return false;
  return true;
}

int32 XmlSceneLoader::Load(SceneFilterNode*, const Filename& name, BaseDocument* document, int32 flags,
                           String*, int32*)
{
  XmlHyperFile file(document);
  return LoadDocumentFile(file, name, document, flags, nullptr);
}

bool XmlSceneSaver::Save(SceneFilterNode*, const Filename& name, BaseDocument* document, int32)
{
  XmlHyperFile file(document);
  return SaveDocumentFile(file, name, document);
}

bool RegisterNativeSceneFilters()
{
  return RegisterSceneLoaderPlugin(SCENEFILTER_NATIVE_LOADER, String("Halvane"), PLUGINFLAG_HIDDEN,
                                   AllocNativeLoader, String(), 0) &&
         RegisterSceneSaverPlugin(SCENEFILTER_NATIVE_SAVER, String("Halvane"), PLUGINFLAG_HIDDEN,
                                  AllocNativeSaver, String(), String("hlv"), 0) &&
         RegisterSceneLoaderPlugin(SCENEFILTER_XML_LOADER, String("Halvane XML"), PLUGINFLAG_HIDDEN,
                                   AllocXmlLoader, String(), 0) &&
         RegisterSceneSaverPlugin(SCENEFILTER_XML_SAVER, String("Halvane XML"), 0, AllocXmlSaver, String(),
                                  String("xml"), 0);
}
