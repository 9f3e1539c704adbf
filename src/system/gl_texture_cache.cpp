// The texture cache of the GL drawport: texture objects made from bitmaps, keyed by the number of each
// bitmap's image, kept from frame to frame. Odd blue values mark transparent pixels.
#include "bitmap/base_bitmap.h"
#include "foundation/ge_debug_sink.h"
#include "system/gl_drawport.h"
#include "system/gl_drawport_work.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int32 LARGEST_SIDE = 2048;

// The work buffer of the uploads, made on first need and kept for the process.
uchar* g_work = nullptr;

uchar* WorkBuffer()
{
  // The allocation does not throw. On failure g_work stays null, the next call tries again, and
  // PrepareBitmaps stops uploading for this call.
  if (!g_work) g_work = new (std::nothrow) uchar[std::size_t(LARGEST_SIDE) * LARGEST_SIDE * 4];
  return g_work;
}

// Reads the bitmap into the work buffer at up to 2048 x 2048 pixels (a larger side is sampled down to
// fit) and answers the uploaded size and whether a pixel was transparent.
bool ReadTexture(BaseBitmap* bitmap, uchar* work, int32& w, int32& h, bool& transparent)
{
  const int32 fullW = bitmap->GetImage()->width, fullH = bitmap->GetImage()->height;
  w = std::min(fullW, LARGEST_SIDE);
  h = std::min(fullH, LARGEST_SIDE);
  // A bitmap with a side of zero or less reads nothing, and PrepareBitmaps skips it.
  if (w < 1 || h < 1) return false;
  std::unique_ptr<uchar[]> row;
  // The full source row is needed only when the width is sampled down. With fullW 4096 and w 2048,
  // output pixel i takes source pixel i * 4096 / 2048 = 2i.
  if (w != fullW) {
    row.reset(new (std::nothrow) uchar[std::size_t(fullW) * 4]);
    if (!row) return false;
  }
  transparent = false;
  for (int32 j = 0; j < h; ++j) {
    // Rows are sampled the same way. With fullH 3000 and h 2048, row j 1024 reads source row 1024
    // * 3000 / 2048 = 1500.
    const int32 y = int32(int64(j) * fullH / h);
    uchar* out = work + std::size_t(j) * w * 4;
    if (row) {
      bitmap->GetPixelRun(0, y, fullW, row.get(), 4);
      for (int32 i = 0; i < w; ++i)
        std::copy_n(row.get() + std::size_t(int64(i) * fullW / w) * 4, 3, out + i * 4);
    } else {
      bitmap->GetPixelRun(0, y, w, out, 4);
    }
    for (int32 i = 0; i < w; ++i) {
      // Alpha becomes 0 or 255, so SetTexture's alpha test against 0.5 drops exactly the marked
      // texels.
      const bool clear = (out[i * 4 + 2] & 1) != 0;
      out[i * 4 + 3] = clear ? 0 : 255;
      transparent = transparent || clear;
    }
  }
  return true;
}

} // namespace

void GLDrawPort::FreeShared()
{
  // WorkBuffer makes the buffer again on its next need.
  delete[] g_work;
  g_work = nullptr;
}

void GLDrawPort::ForgetTextures() { textureCount_ = 0; }

void GLDrawPort::PrepareBitmaps(BaseBitmap** list, int32 count, Bool linear)
{
  if (!gl_.context) return;
  if (mode_ == GLMODE_NONE) GeDebugSink("GLDrawPort: textures prepared outside a pass", __LINE__, __FILE__);
  SetMode(GLMODE_STATE);
  if (!list) count = 0;
  glEnable(GL_TEXTURE_2D);
  const GLTextureEntry* previous = textures_[currentTable_];
  const int32 previousCount = textureCount_;
  // The two tables alternate. The old one is read while the other is filled, so kept entries are
  // copied across without overwriting entries not yet read.
  currentTable_ ^= 1;
  GLTextureEntry* table = textures_[currentTable_];
  textureCount_ = 0;

  auto imageOf = [&](int32 i) -> DrawPort* { return list[i] ? list[i]->GetImage() : nullptr; };
  std::vector<char> present(std::size_t(std::max(count, 0)), 0);
  auto markPresent = [&](int32 image) {
    bool any = false;
    for (int32 i = 0; i < count; ++i)
      if (DrawPort* port = imageOf(i); port && port->serial == image) present[i] = any = true;
    return any;
  };

  for (int32 k = 0; k < previousCount; ++k) {
    const GLTextureEntry& entry = previous[k];
    // An entry is kept only if the filter is unchanged and the list still holds its image.
    // markPresent also flags those list items so that the loop below does not upload them again.
    // Every other entry's texture is deleted.
    if (linear == textureLinear_ && markPresent(entry.image)) {
      table[textureCount_++] = entry;
    } else {
      const GLuint name = entry.name;
      glDeleteTextures(1, &name);
    }
  }

  // Bitmaps beyond GL_TEXTURE_ENTRIES get no texture, and SetTexture reports them as not found.
  for (int32 i = 0; i < count && textureCount_ < GL_TEXTURE_ENTRIES; ++i) {
    DrawPort* image = imageOf(i);
    if (present[i] || !image) continue;
    uchar* work = WorkBuffer();
    if (!work) break;
    int32 w = 0, h = 0;
    bool transparent = false;
    if (!ReadTexture(list[i], work, w, h, transparent)) continue;
    GLuint name = 0;
    glGenTextures(1, &name);
    GLTextureEntry& entry = table[textureCount_++];
    entry.name = name;
    entry.image = image->serial;
    entry.keep = 0;
    entry.transparent = transparent ? 1 : 0;
    // Rows of RGBA bytes are packed with no padding between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, name);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, work);
    ++GlShared().uploads;
    // The same image further down the list shares the texture.
    markPresent(entry.image);
  }
  // The next call compares against this value to decide whether the kept textures still have the
  // wanted filter.
  textureLinear_ = linear;
  glDisable(GL_TEXTURE_2D);
}

void GLDrawPort::SetTexture(DrawPort* image, int32 repeat, int32 noAlphaTest)
{
  if (!gl_.context) return;
  SetMode(GLMODE_STATE);
  // Separate specular colour is switched on for textured drawing and back to single colour without
  // a texture. This happens only when lighting is on and the context supports it.
  const bool colourControl = lighting_ && gl_.separateSpecular;
  if (!image) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    if (colourControl) glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
    return;
  }
  const GLTextureEntry* table = textures_[currentTable_];
  const GLTextureEntry* found = nullptr;
  for (int32 k = 0; k < textureCount_ && !found; ++k)
    if (table[k].image == image->serial) found = &table[k];
  if (!found) {
    GeDebugSink("GL_TEX not found!", __LINE__, __FILE__);
    glDisable(GL_TEXTURE_2D);
    return;
  }
  glEnable(GL_TEXTURE_2D);
  // Only textures that had a transparent pixel at upload turn on the alpha test, and noAlphaTest
  // overrides it.
  if (found->transparent && !noAlphaTest) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
  } else {
    glDisable(GL_ALPHA_TEST);
  }
  if (colourControl) glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glBindTexture(GL_TEXTURE_2D, found->name);
  // Wrap is a parameter of the bound texture object, so it is set again on each call for the
  // texture just bound.
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}
