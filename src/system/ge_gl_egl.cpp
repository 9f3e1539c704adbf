// The OpenGL driver of the context layer over EGL on Mesa: a display of the surfaceless platform (or
// the default display with a 1 x 1 pbuffer to be current on), compatibility contexts, and the
// framebuffer objects that stand for the windows of the GL drawports.
#define GL_GLEXT_PROTOTYPES 1
#include "system/ge_gl_egl.h"

#include "system/ge_gl_context.h"

#include <SDL.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <map>

#ifndef GL_MAX_SHININESS_NV
// Defined only when the GL headers lack it, so the query in GetMaxShininess builds against any
// glext.h.
#define GL_MAX_SHININESS_NV 0x8504
#endif

namespace {

// The driver holds one EGL display for the process, plus a record of every context it made.
// Drawing goes into framebuffer objects that callers know only by their GL names.
class EglDriver final : public GeGlDriver
{
public:
  // Calling it again while a display is open just returns true. It tries the Mesa surfaceless
  // platform first, then the default display. On failure display_ is left as EGL_NO_DISPLAY, so
  // the other context methods give their empty answers.
  bool Open() override
  {
    if (display_ != EGL_NO_DISPLAY) return true;
    // Left alone, SDL shows window surfaces through an OpenGL renderer of its own under X, whose
    // context and ours would take the thread's current context from each other.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Client extensions are asked of EGL_NO_DISPLAY, and the answer is null when EGL has none,
    // hence the null check below.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (client && std::strstr(client, "EGL_MESA_platform_surfaceless") && getPlatformDisplay) {
      display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      // A surfaceless display that will not initialise is dropped, so the default display is tried
      // next.
      if (display_ != EGL_NO_DISPLAY && !eglInitialize(display_, nullptr, nullptr)) display_ = EGL_NO_DISPLAY;
    }
    if (display_ == EGL_NO_DISPLAY) {
      display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
      if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
        display_ = EGL_NO_DISPLAY;
        return false;
      }
    }
    const char* ext = eglQueryString(display_, EGL_EXTENSIONS);
    // This decides whether CreateContext must make a pbuffer: with EGL_KHR_surfaceless_context a
    // context can be current with no surface at all.
    surfaceless_ = ext && std::strstr(ext, "EGL_KHR_surfaceless_context");
    // EGL's client API defaults to OpenGL ES and is set per thread; without this call
    // eglCreateContext would not make desktop GL contexts.
    if (!eglBindAPI(EGL_OPENGL_API)) {
      Close();
      return false;
    }
    return true;
  }

  // The current context is released first so that the pbuffers can be destroyed. The contexts
  // themselves are left to eglTerminate.
  void Close() override
  {
    if (display_ == EGL_NO_DISPLAY) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    for (auto& [context, surface] : surfaces_)
      if (surface != EGL_NO_SURFACE) eglDestroySurface(display_, surface);
    surfaces_.clear();
    eglTerminate(display_);
    // This drops the thread's EGL state, the bound API included, so a later Open binds OpenGL
    // again.
    eglReleaseThread();
    display_ = EGL_NO_DISPLAY;
  }

  // The config must support pbuffers even on a surfaceless display, because CreateContext may make
  // one from it. depthBits is only a minimum, so GetDepthBits tells what was granted. Returns null
  // with no display or no match.
  void* ChooseConfig(int32 depthBits) override
  {
    if (display_ == EGL_NO_DISPLAY) return nullptr;
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_DEPTH_SIZE,
                                 depthBits,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display_, attributes, &config, 1, &count) || count < 1) return nullptr;
    return config;
  }

  int32 GetDepthBits(void* config) override
  {
    EGLint bits = 0;
    if (display_ == EGL_NO_DISPLAY || !config) return 0;
    eglGetConfigAttrib(display_, config, EGL_DEPTH_SIZE, &bits);
    return bits;
  }

  // Asks for a compatibility profile with no version and no shared context. Returns null, leaving
  // nothing behind, when either the context or its pbuffer fails.
  void* CreateContext(void* config) override
  {
    if (display_ == EGL_NO_DISPLAY || !config) return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display_, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
    if (!surfaceless_) {
      // Without surfaceless contexts a context needs some surface to be current on; the drawing goes
      // into framebuffer objects all the same.
      const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
      surface = eglCreatePbufferSurface(display_, config, size);
      if (surface == EGL_NO_SURFACE) {
        eglDestroyContext(display_, context);
        return nullptr;
      }
    }
    // The entry is recorded even as EGL_NO_SURFACE, so MakeCurrent and DestroyContext treat every
    // context made here alike.
    surfaces_[context] = surface;
    return context;
  }

  void DestroyContext(void* context) override
  {
    if (display_ == EGL_NO_DISPLAY || !context) return;
    // Destroying a context that is still current would only mark it for deletion, so it is
    // released first.
    if (eglGetCurrentContext() == context)
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    auto found = surfaces_.find(context);
    if (found != surfaces_.end()) {
      if (found->second != EGL_NO_SURFACE) eglDestroySurface(display_, found->second);
      surfaces_.erase(found);
    }
    eglDestroyContext(display_, context);
  }

  bool MakeCurrent(void* context) override
  {
    if (display_ == EGL_NO_DISPLAY) return false;
    // A null context releases whatever is current on this thread.
    if (!context) return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    auto found = surfaces_.find(context);
    // A context not made here gets no surface, which succeeds only on a surfaceless display.
    EGLSurface surface = found != surfaces_.end() ? found->second : EGL_NO_SURFACE;
    return eglMakeCurrent(display_, surface, surface, context);
  }

  void* GetCurrentContext() override
  {
    EGLContext context = eglGetCurrentContext();
    return context == EGL_NO_CONTEXT ? nullptr : context;
  }

  const char* GetExtensions() override
  {
    // A compatibility context still answers the whole string.
    const GLubyte* text = glGetString(GL_EXTENSIONS);
    // glGetString gives null with no current context; the empty string keeps callers' searches
    // working.
    return text ? reinterpret_cast<const char*>(text) : "";
  }

  float GetMaxShininess() override
  {
    GLfloat value = 0.0f;
    glGetFloatv(GL_MAX_SHININESS_NV, &value);
    // This clears the error left behind by a driver without the NV token, so the error cannot make
    // a later CreateTarget fail. value then stays 0.
    glGetError();
    return value;
  }

  // Needs a current context. It builds an RGBA8 colour renderbuffer and a 24-bit depth
  // renderbuffer of width x height and leaves framebuffer 0 bound. It returns 0, with every object
  // deleted, on failure; 0 is also the default framebuffer.
  uint32 CreateTarget(int32 width, int32 height) override
  {
    GLuint framebuffer = 0, buffers[2] = {0, 0};
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(2, buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // glGetError catches a failed allocation that the status may miss. An error still pending from
    // earlier calls also fails the target.
    if (!complete || glGetError() != GL_NO_ERROR) {
      glDeleteFramebuffers(1, &framebuffer);
      glDeleteRenderbuffers(2, buffers);
      return 0;
    }
    return framebuffer;
  }

  // The renderbuffer names are read back from the attachments, so a target needs nothing stored
  // beyond its framebuffer name. A target of 0 is ignored.
  void DeleteTarget(uint32 target) override
  {
    if (!target) return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    GLint buffers[2] = {0, 0};
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &buffers[0]);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &buffers[1]);
    // Restores the caller's binding, except that 0 is bound when the target itself was bound, so
    // the binding never names a deleted framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous) == target ? 0 : GLuint(previous));
    const GLuint names[2] = {GLuint(buffers[0]), GLuint(buffers[1])};
    glDeleteRenderbuffers(2, names);
    const GLuint framebuffer = target;
    glDeleteFramebuffers(1, &framebuffer);
  }

  void BindTarget(uint32 target) override { glBindFramebuffer(GL_FRAMEBUFFER, target); }

  // Blits colour and depth one to one between two targets, 0 being the default framebuffer.
  // GL_NEAREST is required whenever depth is blitted. Both bindings are restored afterwards.
  void CopyTarget(uint32 from, uint32 to, int32 x, int32 y, int32 width, int32 height, int32 toX,
                  int32 toY) override
  {
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(x, y, x + width, y + height, toX, toY, toX + width, toY + height,
                      GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
  }

  void ReadFrame(int32 width, int32 height, uint32* pixels, int32 pitch) override
  {
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // pitch counts pixels, not bytes, both here and in the pointer arithmetic below.
    glPixelStorei(GL_PACK_ROW_LENGTH, pitch);
    // GL rows go bottom up: read each into its place from the top.
    for (int32 row = 0; row < height; ++row)
      glReadPixels(0, height - 1 - row, width, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                   pixels + std::size_t(row) * pitch);
    // Resets the row length so that later reads elsewhere assume tightly packed rows.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    for (int32 row = 0; row < height; ++row) {
      uint32* line = pixels + std::size_t(row) * pitch;
      // With BGRA and 8_8_8_8_REV the top byte is alpha, so every pixel ends as 0x00RRGGBB
      // whatever alpha the framebuffer holds.
      for (int32 x = 0; x < width; ++x) line[x] &= 0x00FFFFFFu;
    }
  }

private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  bool surfaceless_ = false;
  // The pbuffer of each context, keyed by context; it is EGL_NO_SURFACE on a surfaceless display.
  std::map<EGLContext, EGLSurface> surfaces_;
};

} // namespace

GeGlDriver* GeGlGetEglDriver()
{
  // Built on first call and kept until exit; the display opens only when Open is called.
  static EglDriver driver;
  return &driver;
}
