// OpenGL contexts of the views: the one-time probe of the driver, a context per GL drawport that draws
// into a framebuffer object of the drawport's rectangle, making it current, ending a frame (the frame
// is copied into the parent window's framebuffer and shown) and buffer regions, saved copies of the
// colour and depth of a rectangle. The driver beneath is EGL on Mesa (the surfaceless platform, or a
// 1 x 1 pbuffer of the default display where that is missing); tests put a driver of their own in its
// place. Contexts are made and freed on the application thread only.
#pragma once

#include "foundation/ge_types.h"

class BaseContainer;
class GeWinWindow;

// The driver beneath the layer. Handles are the driver's own; null or 0 is "none".
class GeGlDriver
{
public:
  virtual ~GeGlDriver() = default;
  // Opens the display once; false when there is none.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // A configuration with at least that many depth bits, or null.
  virtual void* ChooseConfig(int32 depthBits) = 0;
  virtual int32 GetDepthBits(void* config) = 0;
  // A compatibility context of the configuration, or null.
  virtual void* CreateContext(void* config) = 0;
  virtual void DestroyContext(void* context) = 0;
  // Makes the context current on the calling thread (null: none); false when the driver refuses.
  virtual bool MakeCurrent(void* context) = 0;
  virtual void* GetCurrentContext() = 0;
  // Of the current context.
  virtual const char* GetExtensions() = 0;
  virtual float GetMaxShininess() = 0;
  // Framebuffer objects of the current context with colour and depth of a size; 0 when refused.
  virtual uint32 CreateTarget(int32 width, int32 height) = 0;
  virtual void DeleteTarget(uint32 target) = 0;
  // Draws into and reads from the target from now on.
  virtual void BindTarget(uint32 target) = 0;
  // Copies colour and depth of (x, y, width, height) of one target to (toX, toY) of another
  // (GL coordinates, y up).
  virtual void CopyTarget(uint32 from, uint32 to, int32 x, int32 y, int32 width, int32 height, int32 toX,
                          int32 toY) = 0;
  // Waits for the drawing and reads the bound target's colour, top row first, as 0x00RRGGBB.
  virtual void ReadFrame(int32 width, int32 height, uint32* pixels, int32 pitch) = 0;
  // Whether the driver saves regions in the second way (the layer's own copies are reported as the
  // first; a test driver may offer both).
  virtual bool HasSecondRegions() { return false; }
};

// Replaces the driver (null: EGL again); for tests. The capabilities stay until the next probe.
void GeGlSetDriver(GeGlDriver* driver);

// The context fields of a GL drawport: written and read here, owned by the drawport.
struct GeGlWindowContext
{
  GeWinWindow* parent = nullptr;
  int32 x1 = -1, y1 = -1, x2 = -1, y2 = -1; // inclusive, in the parent's client coordinates
  void* context = nullptr;
  uint32 target = 0; // the framebuffer object that stands for the child window
  int32 separateSpecular = 0;
  int32 swapHint = 0;
  float maxSpecularExponent = 128.0f;
  int32 width = 0, height = 0;
};

// A saved rectangle of colour and depth: kind 1 (the first way), 2 (the second way), 0 freed.
struct GlBufferRegion
{
  int32 kind = 0;
  uint32 target = 0;
  int32 width = 0, height = 0;
  const GeGlWindowContext* owner = nullptr;
};

// The preference source of the region kind (world preference 1047); installed by the start-up.
void GeGlSetPreferenceHook(int32 (*getPreference)(int32 id));

// Probes the driver: true when a context could be made. Fills the capabilities.
bool GeGlProbe();
// The configuration of at least 24 depth bits, its bits in *depthBits; null with a debug note.
void* GeGlSetPixelFormat(int32* depthBits);
bool GeGlCreateWindowContext(GeGlWindowContext* gl);
void GeGlFreeWindowContext(GeGlWindowContext* gl);
bool GeGlHasWindowContext(const GeGlWindowContext* gl);
void GeGlMakeCurrent(GeGlWindowContext* gl);
// Ends a frame; with swap the frame is copied into the parent's framebuffer at (x1, y1) and shown.
bool GeGlEndDrawing(GeGlWindowContext* gl, bool swap);
bool GeGlHasBufferRegions();
// 1001 first-way regions, 1002 second-way regions, 1004 separate specular colour.
void GeGlGetCapabilities(BaseContainer* bc);
GlBufferRegion* GeGlNewRegion(GeGlWindowContext* gl);
bool GeGlSaveRegion(GlBufferRegion* region, int32 x, int32 y, int32 width, int32 height);
bool GeGlRestoreRegion(GlBufferRegion* region, int32 x, int32 y, int32 width, int32 height, int32 sourceX,
                       int32 sourceY);
void GeGlFreeRegion(GlBufferRegion* region);
// Frees what the GL drawports share and closes the driver; at shut-down.
void GeGlFreeShared();

// Capability ids of GeGlGetCapabilities.
enum
{
  GL_CAPABILITY_REGIONS_FIRST = 1001,
  GL_CAPABILITY_REGIONS_SECOND = 1002,
  GL_CAPABILITY_SEPARATE_SPECULAR = 1004,
};
