// Operating-system windows of the program and their events. The GUI never talks to the system about
// windows: it asks for a window record, binds its frame to it and receives everything that happens
// to the window as numbered window events through the one hook it registers. Windows are SDL windows;
// the layer translates SDL's events into the window events below, on the application thread only.
#pragma once

#include "foundation/ge_types.h"

#include "foundation/ge_string.h"

struct SDL_Window;
class BaseBitmap;
struct GeWinFramebuffer;
class SystemFrame; // the GUI frame bound to a window (the GUI toolkit defines it)
class GeWinWindow;

enum GeWinWindowKind : int32
{
  GE_WINKIND_MAIN = 0,        // decorated, sizable, minimize and maximize: accepts dropped files
  GE_WINKIND_SYSMENU = 1,     // decorated, fixed size: accepts dropped files
  GE_WINKIND_POPUP = 2,       // undecorated tool window
  GE_WINKIND_POPUP_FRAME = 3, // undecorated sizable tool window
};

// Window events; there is no event 3.
enum : int32
{
  WINEVENT_INIT = 0,  // answer 0: the window's creation fails
  WINEVENT_CLOSE = 1, // answer 0: the window stays open
  WINEVENT_DESTROY = 2,
  WINEVENT_ACTIVATE = 4,
  WINEVENT_DEACTIVATE = 5,
  WINEVENT_MOVE = 6,
  WINEVENT_SIZE = 7,
  WINEVENT_PAINT = 8, // data: GeWinRect, client coordinates, right and bottom exclusive
  WINEVENT_GLPAINT = 9,
  WINEVENT_INPUT = 10,        // data: GeWinInput
  WINEVENT_OPENFILE = 11,     // data: GeWinOpenFile; window null for the command line and hand-over
  WINEVENT_TIMER = 12,        // no window, no data
  WINEVENT_ASYNCMESSAGE = 13, // data: GeAsyncMessageNode
};

struct GeWinRect
{
  int32 left = 0, top = 0, right = 0, bottom = 0;
};

// Data of WINEVENT_OPENFILE: a word 0, then the file name.
struct GeWinOpenFile
{
  int32 reserved = 0;
  String name;
};

using GeWinEventHook = int32 (*)(GeWinWindow* window, int32 code, void* data);

// Registers the one hook (a second call does nothing and answers false) and readies the layer: it
// creates the hidden measuring window, whose existence is the answer.
bool WindowEventHook(GeWinEventHook hook);
bool GeWinIsReady();
int32 GeWinPostEvent(GeWinWindow* window, int32 code, void* data); // the hook's answer, 0 without one
void GeWinEnd();

class GeWinWindow
{
public:
  static GeWinWindow* Create(int32 kind, GeWinWindow* owner, SystemFrame* frame);
  static void Destroy(GeWinWindow* window);
  static void Free(GeWinWindow* window);
  static void Show(GeWinWindow* window, bool show, bool activate);
  static void BringToFront(GeWinWindow* window);
  static void RunModal(GeWinWindow* window);
  static SystemFrame* GetFrame(GeWinWindow* window);
  static bool IsValid(GeWinWindow* window, bool needsDrawing);
  static void DestroyOsWindow(GeWinWindow* window);
  // Marks an area (null: the whole client area) for painting; the paint comes as WINEVENT_PAINT when
  // no other message waits.
  static void Invalidate(GeWinWindow* window, const GeWinRect* area);

  // Drawing (ge_win_draw.cpp). Coordinates are client pixels, rectangles inclusive corners. Every
  // operation but DrawBegin and the geometry needs drawing begun: a debug note and nothing otherwise.
  static GeWinWindow* DrawBegin(GeWinWindow* window); // enters the GDI lock
  static void DrawEnd(GeWinWindow* window);           // leaves it; shows what was drawn at the last end
  static void SetClipping(GeWinWindow* window, int32 x1, int32 y1, int32 x2, int32 y2); // all 0: none
  static void ClearClipping(GeWinWindow* window);
  static void OffScreenOn(GeWinWindow* window, int32 x1, int32 y1, int32 x2, int32 y2, bool clear);
  static void OffScreenOff(GeWinWindow* window);
  static void SetFont(GeWinWindow* window, int32 kind);
  static void SetColorIndex(GeWinWindow* window, int32 index); // pen and brush
  static void SetColor(GeWinWindow* window, int32 red, int32 green, int32 blue);
  static void SetTextColorIndex(GeWinWindow* window, int32 index);
  static void SetTextColor(GeWinWindow* window, int32 red, int32 green, int32 blue);
  static void SetBackgroundColorIndex(GeWinWindow* window, int32 index); // the text background
  static void SetBackgroundColor(GeWinWindow* window, int32 red, int32 green, int32 blue);
  static void DrawLine(GeWinWindow* window, int32 x1, int32 y1, int32 x2, int32 y2);
  static void DrawXorLine(GeWinWindow* window, int32 x1, int32 y1, int32 x2, int32 y2);
  static void FillRect(GeWinWindow* window, int32 x1, int32 y1, int32 x2, int32 y2);
  static void DrawText(GeWinWindow* window, const String& text, int32 x, int32 y, bool transparent);
  static void DrawTextBox(GeWinWindow* window, const String& text, int32 x1, int32 y1, int32 x2, int32 y2,
                          int32 flags);
  static void DrawBitmap(GeWinWindow* window, BaseBitmap* bitmap, int32 x1, int32 y1, int32 x2, int32 y2,
                         int32 sx1, int32 sy1, int32 sx2, int32 sy2);
  static void Scroll(GeWinWindow* window, int32 dx, int32 dy, int32 x1, int32 y1, int32 x2, int32 y2);
  // Geometry: right and bottom exclusive, screen coordinates; state 1 maximized, 2 minimized.
  static void SetPosition(GeWinWindow* window, int32 x1, int32 y1, int32 x2, int32 y2, int32 state);
  static void GetPosition(GeWinWindow* window, int32* x1, int32* y1, int32* x2, int32* y2, int32* state);
  static void GetClientPosition(GeWinWindow* window, int32* x1, int32* y1, int32* x2, int32* y2);
  static void SetTitle(GeWinWindow* window, const String& title);

  // The record, in the order the drawing layer relies on. The system's device context and the GDI
  // objects become the drawing layer's framebuffer, which it keeps in deviceContext.
  SDL_Window* window = nullptr; // null before creation and after reset
  uint32 windowId = 0;
  void* deviceContext = nullptr;
  GeWinRect clip;     // all 0 = no clip
  int32 fontKind = 3; // matches no font kind, so the next selection always happens
  GeWinWindow* owner = nullptr;
  SystemFrame* frame = nullptr; // null for the layer's own windows, which never produce events
  int32 modal = 0;              // 1 while run through RunModal
  int32 destroyed = 0;          // 1 after reset
  int32 drawNesting = 0;
  int32 maximized = 0;
  int32 kind = GE_WINKIND_POPUP;
  void* tabletContext = nullptr;
  int32 paintPending = 0; // an area waits for painting
  GeWinRect paintArea;    // its union, right and bottom exclusive
  int32 keepRecord = 0;   // the record is being freed by Free: the destroy path only resets it

  // Drawing state (ge_win_draw.cpp): colours 0x00RRGGBB; pen and brush are always one colour.
  uint32 penColor = 0xC0C0C0;
  uint32 textColor = 0x000000;
  uint32 backgroundColor = 0xC0C0C0;
  GeWinFramebuffer* offScreen = nullptr; // kept between passes; it only grows
  int32 offScreenActive = 0;             // drawing goes to offScreen
  GeWinRect offScreenRect;               // where it lands in the window, right and bottom exclusive
  int32 drawnPending = 0;                // framebuffer pixels changed and not yet shown
  GeWinRect drawnArea;                   // their union, right and bottom exclusive
};

GeWinWindow* GeWinWindowFromId(uint32 windowId); // the record of an SDL window id, or null
SDL_Window* GeWinGetWindowHandle(GeWinWindow* window);
GeWinWindow* GeWinGetMeasuringWindow();
GeWinWindow* GeWinGetActiveWindow();
GeWinWindow* GeWinGetLastActivatedWindow();
GeWinWindow* GeWinGetModalWindow();
bool GeNoModalWindow();
bool GeWinIsOtherModal(GeWinWindow* window); // a modal window exists and it is another one
int32 GeWinCountWindows();                   // live records, the measuring window excluded
void GeWinRestoreMinimizedMainWindows();

// System dialogs (message boxes, choosers): the owner to use, which counts as modal meanwhile.
// While the count is above 0, a hand-over from a second start waits (see the main loop).
GeWinWindow* GeWinBeginSystemDialog(int32& setFlag);
void GeWinEndSystemDialog(int32 setFlag);
int32 GeWinSystemDialogCount();

// Takes the next window whose area waits for painting (filter: only that window), or null.
GeWinWindow* GeWinNextPaintWindow(GeWinWindow* filter);
// Delivers the paint of one window: WINEVENT_PAINT with the waiting area, which is cleared first.
void GeWinPaint(GeWinWindow* window);
