// The document module: the shared default camera, view and render data that stand in when a document
// has none, the value type of expression priorities, and the undo recorder of named elements.
#include <new>

#include "objects/camera_object.h"
#include "resource/module_register.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/render_data.h"
#include "view/base_draw.h"

namespace {

constexpr int32 DOCUMENT_MODULE_PRIORITY = 5000;

BaseObject* g_camera = nullptr;
BaseDraw* g_view = nullptr;
RenderData* g_renderData = nullptr;

bool RecordUndo(BaseDocument* document, int32 type, BaseList2D* element)
{
  return document != nullptr && document->AddUndo(type, element);
}

int32 DocumentModuleStart()
{
  if (!RegisterPriorityDataType()) return 0;
  SetUndoRecorder(RecordUndo);
  return InitDocumentGlobals() ? 1 : 0;
}

void DocumentModuleEnd()
{
  SetUndoRecorder(nullptr);
  FreeDocumentGlobals();
}

ModuleRegister g_module(DOCUMENT_MODULE_PRIORITY, DocumentModuleStart, DocumentModuleEnd);

} // namespace

bool InitDocumentGlobals()
{
  FreeDocumentGlobals();
  g_camera = static_cast<BaseObject*>(CameraObject::Alloc());
  g_view = static_cast<BaseDraw*>(BaseDraw::Alloc());
  g_renderData = static_cast<RenderData*>(RenderData::Alloc());
  if (g_camera == nullptr || g_view == nullptr) {
    FreeDocumentGlobals();
    return false;
  }
  return true;
}

void FreeDocumentGlobals()
{
  delete g_camera;
  g_camera = nullptr;
  delete g_view;
  g_view = nullptr;
  delete g_renderData;
  g_renderData = nullptr;
}

BaseObject* GetDefaultCamera() { return g_camera; }
BaseDraw* GetDefaultBaseDraw() { return g_view; }
RenderData* GetDefaultRenderData() { return g_renderData; }
