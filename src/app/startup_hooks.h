// The hooks through which the main start-up and shut-down reach the subsystems that are not built
// into them: the splash, the GUI, the render jobs, the managers and windows, the materials and the
// painting module. One record per concern; every hook has a default that succeeds without making
// anything (the editor's default is the headless editor, the layout's opens the placeholder window),
// so that a start without a display runs every step. A subsystem fills its record when it starts; a
// manager whose hook makes nothing leaves its slot null, and every user of a slot tests it.
#pragma once

#include "foundation/ge_types.h"

class BaseContainer;
class Editor;
class Filename;
class String;
class TLtexture;
class WorkerThread;
class BaseBitmap;

struct SplashHooks
{
  void (*showText)(const String& text);
  void (*close)();
};

struct GuiHooks
{
  void (*defaultPrefs)(BaseContainer* preferences); // GeGuiDefaultPrefs
  bool (*start)();                                  // GeGuiStart: the GUI lock and script context
  void (*freeStart)();                              // frees what start made
  bool (*runLayoutScript)();                        // the plug-in scan's GUI step
  bool (*loadLayout)(int32 flag);                   // GeLoadLayout
  void (*endFrames)();                              // the GUI frames end
  void (*descriptionGuiEnd)();
};

struct RenderHooks
{
  WorkerThread* (*newRenderJob)(); // null hook: no render job; null answer: the start-up fails
  void (*freeRenderJob)(WorkerThread* job);
  void (*moduleEnd)();
};

// The manager windows that the start-up makes in this order (table steps 4-15, the coordinate values
// and the editor apart).
enum WorldManager : int32
{
  WORLDMANAGER_OBJECTS,
  WORLDMANAGER_TIMELINE,
  WORLDMANAGER_FCURVES,
  WORLDMANAGER_STRUCTURE,
  WORLDMANAGER_MATERIALS,
  WORLDMANAGER_MATERIAL_EDITOR,
  WORLDMANAGER_EXPRESSION_EDITOR,
  WORLDMANAGER_PICTURE_VIEWER,
  WORLDMANAGER_CONSOLE,
  WORLDMANAGER_BROWSER,
  WORLDMANAGER_COUNT
};

struct ManagerFactory
{
  void* (*create)(); // null hook: none made; null answer: the start-up fails
  void (*destroy)(void* manager);
};

struct ManagerHooks
{
  ManagerFactory managers[WORLDMANAGER_COUNT];
  Editor* (*newEditor)(); // default: the headless editor
  WorkerThread* (*newViewScheduler)();
  void (*freeViewScheduler)(WorkerThread* scheduler);
  void (*registerTrackList)(); // the F-curve manager's track list
  // The browser's window (catalogs open into it once the start-up is over).
  bool (*browserIsOpen)();
  void (*browserOpen)();
  void (*browserRefresh)();
  // The picture viewer shows an image file; false when it cannot.
  bool (*showImageFile)(const Filename& name);
  bool (*showBitmap)(BaseBitmap* bitmap);
  // The four timeline values of the selection cache, while the timeline window is open.
  bool (*timelineValues)(int32 values[4]);
};

struct MaterialHooks
{
  void (*previewsEnd)();
  void (*editorEnd)(); // the material editor's shared state
};

struct PaintHooks
{
  void (*toolsEnd)();  // PaintToolsEnd
  void (*moduleEnd)(); // the painting module's end
  void (*makeTextureCurrent)(TLtexture* texture, int32 flags);
};

// What tests watch: each step of the start-up (1-30) and the shut-down (1-15) as it begins.
struct StartUpTrace
{
  void (*startStep)(int32 step);
  void (*endStep)(int32 step);
};

SplashHooks& GetSplashHooks();
GuiHooks& GetGuiHooks();
RenderHooks& GetRenderHooks();
ManagerHooks& GetManagerHooks();
MaterialHooks& GetMaterialHooks();
PaintHooks& GetPaintHooks();
StartUpTrace& GetStartUpTrace();
// Every record back to its defaults.
void ResetStartUpHooks();

// The GUI services the rest of the program calls, through the hooks.
bool GeGuiRunLayoutScript();
bool GeLoadLayout(int32 flag);
void ShowProgressBitmap(const String& text);
