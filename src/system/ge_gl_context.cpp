// OpenGL contexts of the GL drawports over the driver of ge_gl_egl (or a test's).
#include "system/ge_gl_context.h"

#include "foundation/base_container.h"
#include "foundation/ge_debug_sink.h"
#include "system/ge_gl_egl.h"
#include "system/ge_thread_layer.h"
#include "system/ge_win_display.h"
#include "system/ge_win_framebuffer.h"
#include "system/ge_win_window.h"
#include "system/gl_drawport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Null means the EGL driver; whatever GeGlSetDriver installs serves every later call, including
// Close at shut-down.
GeGlDriver* g_driver = nullptr;
int32 (*g_preference)(int32) = nullptr;

// What the probe found of the driver.
struct Capabilities
{
  // Reset at the start of each probe, so a probe that fails leaves every capability reported off.
  bool firstRegions = false;
  bool secondRegions = false;
  bool separateSpecular = false;
} g_caps;

GeGlDriver& Driver() { return g_driver ? *g_driver : *GeGlGetEglDriver(); }

// Whether a name stands whole in a space-separated extension string.
bool Names(const char* extensions, const char* name)
{
  if (!extensions) return false;
  const std::size_t length = std::strlen(name);
  // A hit counts only with a space or the string's start before it and a space or the end after
  // it, so GL_EXT_a inside GL_EXT_ab is passed over.
  for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += length) {
    const bool startsWord = at == extensions || at[-1] == ' ';
    const char end = at[length];
    if (startsWord && (end == ' ' || end == '\0')) return true;
  }
  return false;
}

void ClearFields(GeGlWindowContext* gl)
{
  gl->parent = nullptr;
  gl->context = nullptr;
  gl->target = 0;
  gl->x1 = gl->y1 = gl->x2 = gl->y2 = -1;
}

// Clips a copy of (x, y, width, height) inside a w x h target, moving the other end along; false when
// nothing is left.
bool ClipCopy(int32 w, int32 h, int32& x, int32& y, int32& width, int32& height, int32& otherX, int32& otherY)
{
  // Example: size 100, at -10, length 50, other 5 gives at 0, length 40, other 15, then length
  // min(40, 100, 85) = 40. A negative other moves at along in the same way.
  auto clip = [](int32 size, int32& at, int32& length, int32& other) {
    if (at < 0) {
      length += at;
      other -= at;
      at = 0;
    }
    if (other < 0) {
      length += other;
      at -= other;
      other = 0;
    }
    length = std::min({length, size - at, size - other});
  };
  clip(w, x, width, otherX);
  clip(h, y, height, otherY);
  return width > 0 && height > 0;
}

} // namespace

void GeGlSetDriver(GeGlDriver* driver) { g_driver = driver; }

void GeGlSetPreferenceHook(int32 (*getPreference)(int32)) { g_preference = getPreference; }

void* GeGlSetPixelFormat(int32* depthBits)
{
  GeGlDriver& driver = Driver();
  // The deepest buffer on the first request; a driver that gives less than 24 bits is asked again.
  void* config = driver.ChooseConfig(32);
  if (!config || driver.GetDepthBits(config) < 24) {
    config = driver.ChooseConfig(24);
    if (!config) {
      GeDebugSink("ChoosePixelFormat FEHLER", __LINE__, __FILE__);
      return nullptr;
    }
  }
  if (depthBits) *depthBits = driver.GetDepthBits(config);
  return config;
}

bool GeGlProbe()
{
  g_caps = Capabilities();
  GeGlDriver& driver = Driver();
  if (!driver.Open()) return false;
  void* config = GeGlSetPixelFormat(nullptr);
  void* context = config ? driver.CreateContext(config) : nullptr;
  if (!context) return false;
  // The caller's current context is put back afterwards, whether or not the probe context became
  // current, and only then is the probe context destroyed.
  void* previous = driver.GetCurrentContext();
  bool made = driver.MakeCurrent(context);
  if (made) {
    const char* extensions = driver.GetExtensions();
    g_caps.separateSpecular = Names(extensions, "GL_EXT_separate_specular_color");
    // Regions are the layer's own copies, which every context with framebuffer objects can make.
    g_caps.firstRegions = true;
    g_caps.secondRegions = driver.HasSecondRegions();
  }
  driver.MakeCurrent(previous);
  driver.DestroyContext(context);
  return made;
}

bool GeGlCreateWindowContext(GeGlWindowContext* gl)
{
  if (!gl) return false;
  gl->separateSpecular = 0;
  gl->swapHint = 0;
  GeGlDriver& driver = Driver();
  auto fail = [gl] {
    ClearFields(gl);
    return false;
  };
  if (!GeIsAppThread()) {
    GeDebugSink("OPENGL-ERROR: Init only from main thread", __LINE__, __FILE__);
    return fail();
  }
  if (!gl->parent) {
    GeDebugSink("OPENGL-ERROR: no parent window", __LINE__, __FILE__);
    return fail();
  }
  // The corners are inclusive, so x1 0 and x2 639 give 640. 64-bit arithmetic keeps extreme
  // corners from overflowing before the 1 to 16384 range check.
  const int64 width = int64(gl->x2) - gl->x1 + 1, height = int64(gl->y2) - gl->y1 + 1;
  if (width < 1 || height < 1 || width > 16384 || height > 16384 || !driver.Open()) return fail();
  void* config = GeGlSetPixelFormat(nullptr);
  void* context = config ? driver.CreateContext(config) : nullptr;
  if (!context) return fail();
  if (!driver.MakeCurrent(context)) {
    driver.DestroyContext(context);
    return fail();
  }
  const uint32 target = driver.CreateTarget(int32(width), int32(height));
  if (!target) {
    // From here a failure releases the context before destroying it; every failure also clears the
    // fields through fail.
    driver.MakeCurrent(nullptr);
    driver.DestroyContext(context);
    return fail();
  }
  driver.BindTarget(target);
  gl->context = context;
  gl->target = target;
  gl->width = int32(width);
  gl->height = int32(height);
  const char* extensions = driver.GetExtensions();
  // 128 stays unless the driver advertises GL_NV_light_max_exponent and reports a limit of at
  // least 128.
  gl->maxSpecularExponent = 128.0f;
  if (Names(extensions, "GL_NV_light_max_exponent")) {
    const float largest = driver.GetMaxShininess();
    if (largest >= 128.0f) gl->maxSpecularExponent = largest;
  }
  gl->separateSpecular = Names(extensions, "GL_EXT_separate_specular_color") ? 1 : 0;
  return true;
}

void GeGlFreeWindowContext(GeGlWindowContext* gl)
{
  if (!gl) return;
  GeGlDriver& driver = Driver();
  if (gl->context) {
    // The target can only be deleted while its context is current; if that fails, the context is
    // still released and destroyed.
    if (driver.MakeCurrent(gl->context)) driver.DeleteTarget(gl->target);
    driver.MakeCurrent(nullptr);
    driver.DestroyContext(gl->context);
  }
  ClearFields(gl);
}

bool GeGlHasWindowContext(const GeGlWindowContext* gl) { return gl && gl->context && gl->target; }

void GeGlMakeCurrent(GeGlWindowContext* gl)
{
  if (!gl || !gl->context) return;
  GeGlDriver& driver = Driver();
  // When the context is already current nothing is bound again; the bound target stays as it is.
  if (driver.GetCurrentContext() == gl->context) return;
  if (driver.MakeCurrent(gl->context)) driver.BindTarget(gl->target);
}

bool GeGlEndDrawing(GeGlWindowContext* gl, bool swap)
{
  if (!gl || !gl->context) return false;
  GeGlDriver& driver = Driver();
  // Without swap, or when this context is not the current one, nothing is copied; the release
  // below still runs.
  if (swap && driver.GetCurrentContext() == gl->context) {
    std::unique_ptr<uint32[]> frame(new (std::nothrow) uint32[std::size_t(gl->width) * gl->height]);
    if (frame) {
      driver.ReadFrame(gl->width, gl->height, frame.get(), gl->width);
      // The framebuffer is written only under the GDI lock. Presenting follows after the lock is
      // released, for a non-empty rectangle only.
      GeGdiLock();
      GeWinFramebuffer* fb = GeWinGetFramebuffer(gl->parent);
      GeWinRect shown;
      if (fb) {
        // Example: x1 -10, width 100 and a framebuffer 50 wide give left 0 and right 50, and each
        // row is read from column left - x1 = 10 of the frame. Rows are clipped the same way.
        const int32 left = std::max(gl->x1, 0), top = std::max(gl->y1, 0);
        const int32 right = std::min(gl->x1 + gl->width, fb->width);
        const int32 bottom = std::min(gl->y1 + gl->height, fb->height);
        for (int32 y = top; y < bottom; ++y)
          std::memcpy(fb->pixels + std::size_t(y) * fb->pitch + left,
                      frame.get() + std::size_t(y - gl->y1) * gl->width + (left - gl->x1),
                      std::size_t(std::max(right - left, 0)) * 4);
        shown = GeWinRect{left, top, right, bottom};
      }
      GeGdiUnlock();
      if (fb && shown.left < shown.right && shown.top < shown.bottom) GeWinPresent(gl->parent, &shown);
    }
  }
  return driver.MakeCurrent(nullptr);
}

bool GeGlHasBufferRegions() { return g_caps.firstRegions || g_caps.secondRegions; }

void GeGlGetCapabilities(BaseContainer* bc)
{
  if (!bc) return;
  bc->FlushAll();
  bc->SetInt(GL_CAPABILITY_REGIONS_FIRST, g_caps.firstRegions ? 1 : 0);
  bc->SetInt(GL_CAPABILITY_REGIONS_SECOND, g_caps.secondRegions ? 1 : 0);
  bc->SetInt(GL_CAPABILITY_SEPARATE_SPECULAR, g_caps.separateSpecular ? 1 : 0);
}

GlBufferRegion* GeGlNewRegion(GeGlWindowContext* gl)
{
  if (!gl || !gl->context || gl->width < 1 || gl->height < 1) return nullptr;
  int32 kind = 0;
  // With both ways available, preference 1047 non-zero picks the first and zero picks the second;
  // a missing hook counts as 0. With one way that one is used; with none, no region is made.
  const bool dualPlanes = g_preference && g_preference(1047) != 0;
  if (g_caps.firstRegions && (!g_caps.secondRegions || dualPlanes))
    kind = 1;
  else if (g_caps.secondRegions)
    kind = 2;
  if (!kind) return nullptr;
  auto* region = new (std::nothrow) GlBufferRegion;
  if (!region) return nullptr;
  GeGlMakeCurrent(gl);
  region->target = Driver().CreateTarget(gl->width, gl->height);
  // The drawport's own target is bound again, even when creating the region's target failed, so
  // drawing continues into the drawport.
  Driver().BindTarget(gl->target);
  if (!region->target) {
    delete region;
    return nullptr;
  }
  region->kind = kind;
  region->width = gl->width;
  region->height = gl->height;
  region->owner = gl;
  return region;
}

bool GeGlSaveRegion(GlBufferRegion* region, int32 x, int32 y, int32 width, int32 height)
{
  // Freed regions (kind 0) and regions whose owner no longer has a context are refused.
  if (!region || (region->kind != 1 && region->kind != 2) || !region->owner->context) return false;
  int32 toX = x, toY = y;
  // Copies the owner's (x, y) to the same point of the region, clipped to the region's size, which
  // was the owner's size at creation. Nothing left after clipping still answers true.
  if (ClipCopy(region->width, region->height, x, y, width, height, toX, toY))
    Driver().CopyTarget(region->owner->target, region->target, x, y, width, height, toX, toY);
  return true;
}

bool GeGlRestoreRegion(GlBufferRegion* region, int32 x, int32 y, int32 width, int32 height, int32 sourceX,
                       int32 sourceY)
{
  if (!region || (region->kind != 1 && region->kind != 2) || !region->owner->context) return false;
  // Reads (sourceX, sourceY) of the region and writes (x, y) of the owner; both ends are clipped
  // the same way.
  if (ClipCopy(region->width, region->height, sourceX, sourceY, width, height, x, y))
    Driver().CopyTarget(region->target, region->owner->target, sourceX, sourceY, width, height, x, y);
  return true;
}

void GeGlFreeRegion(GlBufferRegion* region)
{
  if (!region) return;
  // The region's target is deleted only while the owner's context is current; otherwise only the
  // record is freed.
  if (region->owner && region->owner->context && Driver().GetCurrentContext() == region->owner->context)
    Driver().DeleteTarget(region->target);
  region->kind = 0;
  delete region;
}

void GeGlFreeShared()
{
  GLDrawPort::FreeShared();
  Driver().Close();
}
