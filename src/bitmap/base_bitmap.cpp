// BaseBitmap: argument checks against the bitmap's size, the alpha channels, the dirty rectangle, and
// copying and scaling of the image with its channels. Pixels live in the image (a DrawPort).
#include "bitmap/base_bitmap.h"

#include <algorithm>
#include <new>

#include "bitmap/image_filter.h"
#include "foundation/base_container.h"
#include "foundation/ge_bitmap_io.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_memory.h"
#include "gui/windows/emu_window.h"
#include "resource/load_image_resource.h"
#include "system/win_drawport.h"

BaseBitmap::BaseBitmap()
{
  ResetDirtyRect();
  // The load rectangle starts as empty as the dirty rectangle, so both stay empty until Init or
  // SetWholeRects sets them to the whole image.
  loadRect_[0] = loadRect_[1] = DIRTY_EMPTY_MIN;
  loadRect_[2] = loadRect_[3] = DIRTY_EMPTY_MAX;
}

BaseBitmap::~BaseBitmap() { FreeImage(); }

void BaseBitmap::ResetDirtyRect()
{
  dirtyRect_[0] = dirtyRect_[1] = DIRTY_EMPTY_MIN;
  dirtyRect_[2] = dirtyRect_[3] = DIRTY_EMPTY_MAX;
}

// Grows the rectangle to include one point. After ResetDirtyRect, widening by (5,7) gives
// (5,7,5,7), and then by (2,9) gives (2,7,5,9). No bounds check is made here; the drawing callers
// check Inside first.
void BaseBitmap::WidenDirtyRect(int32 x, int32 y)
{
  dirtyRect_[0] = std::min(dirtyRect_[0], x);
  dirtyRect_[1] = std::min(dirtyRect_[1], y);
  dirtyRect_[2] = std::max(dirtyRect_[2], x);
  dirtyRect_[3] = std::max(dirtyRect_[3], y);
}

// Needs a live image_, since it reads the image's own size. A 640x480 image gives (0,0,639,479)
// for both the dirty and the load rectangle.
void BaseBitmap::SetWholeRects()
{
  dirtyRect_[0] = dirtyRect_[1] = 0;
  dirtyRect_[2] = image_->width - 1;
  dirtyRect_[3] = image_->height - 1;
  for (int32 i = 0; i < 4; ++i) loadRect_[i] = dirtyRect_[i];
}

// Channels are deleted before the image, and their primary flags are cleared so no stale flag
// survives. Zeroing width_ and height_ makes every Inside check fail until the next Init. Always
// answers 0.
int32 BaseBitmap::FreeImage()
{
  for (ChannelPlace& place : channels_) {
    delete place.channel;
    place.channel = nullptr;
    place.primary = 0;
  }
  delete image_;
  image_ = nullptr;
  width_ = height_ = 0;
  return 0;
}

// Freeing first means every failure below leaves the bitmap empty, with no image and no channels.
int32 BaseBitmap::Init(int32 w, int32 h, int32 depth, int32 kind, void* extra)
{
  FreeImage();
  // Depths 0, 33 or 40 become 16, while 96 is kept as it is.
  if ((depth < 1 || depth > 32) && depth != 96) depth = 16;
  // With kindFlag_ set, a plain image of 24, 32 or 96 bits becomes the flagged kind; lower depths
  // stay plain.
  if (kind == DRAWPORT_KIND_PLAIN && kindFlag_ && depth > 23) kind = DRAWPORT_KIND_PLAIN_FLAGGED;
  image_ = WinDrawPort::Alloc(kind, depth, extra);
  if (!image_) return -3;
  image_->owner = this;
  // Sizes are clamped before the image's Init, so a request of 0x0 yields a 1x1 image and width_
  // and height_ record the clamped values.
  w = std::max(w, 1);
  h = std::max(h, 1);
  int32 result = image_->Init(w, h);
  // Any non-positive result from the image counts as out of memory; the half-made image is deleted
  // so image_ is never left uninitialised.
  if (result <= 0) {
    delete image_;
    image_ = nullptr;
    return -3;
  }
  width_ = w;
  height_ = h;
  SetWholeRects();
  return result;
}

// The bitmap is emptied before loading, so a failed load leaves it without an image rather than
// keeping the old one.
int32 BaseBitmap::Load(const Filename& name, int32 frame, Bool* isMovie)
{
  FreeImage();
  return LoadImageFile(name, this, frame, isMovie);
}

int32 BaseBitmap::LoadResourceImage(int32 id) { return LoadImageResource(this, id); }

int32 BaseBitmap::Save(const Filename& name, int32 format, const BaseContainer* settings, int32 saveFlags)
{
  return SaveImageFile(name, this, format, settings, saveFlags);
}

// These read the image's own fields, not width_ and height_, which the argument checks use.
int32 BaseBitmap::GetWidth() const { return image_ ? image_->width : 0; }
int32 BaseBitmap::GetHeight() const { return image_ ? image_->height : 0; }
int32 BaseBitmap::GetDepth() const { return image_ ? image_->depth : 0; }
int32 BaseBitmap::GetBytesPerLine() const { return image_ ? image_->bytesPerRow : 0; }

// Channels ----------------------------------------------------------------------------------------------

BaseBitmap* BaseBitmap::Channel(int32 channel) const
{
  // Channel numbers 1 to 4 map to slots 0 to 3; any other number yields null.
  if (channel < 1 || channel > 4) return nullptr;
  return channels_[channel - 1].channel;
}

// Takes the first empty slot, so the answer is that slot's number. Each channel is an 8-bit bitmap
// of the channel kind, sized to the image. The answer is 0 without an image, when all four slots
// are full, or when allocation or the channel's Init fails; that Init must answer exactly 1. The
// second argument is ignored. Several channels may carry the primary flag.
int32 BaseBitmap::AddChannel(Bool primary, int32)
{
  if (!image_) return 0;
  for (int32 i = 0; i < 4; ++i) {
    if (channels_[i].channel) continue;
    BaseBitmap* channel = new (std::nothrow) BaseBitmap;
    if (!channel) return 0;
    if (channel->Init(image_->width, image_->height, 8, DRAWPORT_KIND_CHANNEL, nullptr) != 1) {
      delete channel;
      return 0;
    }
    channels_[i].channel = channel;
    channels_[i].primary = primary;
    return i + 1;
  }
  return 0;
}

// The other slots keep their numbers; removing channel 2 does not move channel 3 down.
void BaseBitmap::RemoveChannel(int32 channel)
{
  if (channel < 1 || channel > 4) return;
  ChannelPlace& place = channels_[channel - 1];
  delete place.channel;
  place.channel = nullptr;
  place.primary = 0;
}

BaseBitmap* BaseBitmap::GetChannel(int32 channel) { return Channel(channel); }

// Answers the lowest-numbered occupied slot whose primary flag is set, or 0.
int32 BaseBitmap::GetPrimaryChannel()
{
  for (int32 i = 0; i < 4; ++i)
    if (channels_[i].channel && channels_[i].primary) return i + 1;
  return 0;
}

int32 BaseBitmap::GetChannelCount()
{
  int32 count = 0;
  for (const ChannelPlace& place : channels_) count += place.channel ? 1 : 0;
  return count;
}

// Maps a 0-based index among the occupied slots to a channel number. With slots 1 and 3 occupied,
// i=0 gives 1, i=1 gives 3 and i=2 gives 0.
int32 BaseBitmap::GetChannelNumber(int32 i)
{
  for (int32 place = 0; place < 4; ++place) {
    if (!channels_[place].channel) continue;
    if (i-- == 0) return place + 1;
  }
  return 0;
}

// Copies one byte per pixel for the channel's full width, so the buffer must hold that many bytes.
// Inside(0, y) checks the row against the channel's own height.
void BaseBitmap::GetChannelLine(int32 y, uchar* buffer, int32 channel)
{
  BaseBitmap* c = Channel(channel);
  if (c && buffer && c->Inside(0, y)) std::copy_n(c->image_->Row(y), c->image_->width, buffer);
}

void BaseBitmap::SetChannelLine(int32 y, const uchar* buffer, int32 channel)
{
  BaseBitmap* c = Channel(channel);
  if (c && buffer && c->Inside(0, y)) std::copy_n(buffer, c->image_->width, c->image_->Row(y));
}

// Only one byte of the channel is read into the UWORD.
void BaseBitmap::GetChannelPixel(int32 channel, int32 x, int32 y, UWORD* value)
{
  BaseBitmap* c = Channel(channel);
  if (!c || !value || !c->Inside(x, y)) return;
  *value = c->image_->Row(y)[x];
}

// The same value goes to every component. DrawPixel does the bounds check and widens the channel's
// dirty rectangle, not this bitmap's.
void BaseBitmap::SetChannelPixel(int32 channel, int32 x, int32 y, int32 value)
{
  BaseBitmap* c = Channel(channel);
  if (c) c->DrawPixel(x, y, value, value, value, value);
}

// Both ends of the run are checked, and the end is computed in 64 bits so a huge count cannot
// wrap. With x=10 and count=5, columns 10 and 14 must both be inside, or nothing is written. The
// step strides through data, again in 64 bits.
void BaseBitmap::SetChannelPixelRun(int32 x, int32 y, int32 count, const uchar* data, int32 step,
                                    int32 channel)
{
  BaseBitmap* c = Channel(channel);
  if (!c || !data || count < 1 || !c->Inside(x, y) || !c->Inside(int32(int64(x) + count - 1), y)) return;
  uchar* row = c->image_->Row(y) + x;
  for (int32 i = 0; i < count; ++i) row[i] = data[int64(i) * step];
}

// Same checks as SetChannelPixelRun: the whole run must lie inside one row of the channel, or data
// is left untouched.
void BaseBitmap::GetChannelPixelRun(int32 x, int32 y, int32 count, uchar* data, int32 step, int32 channel)
{
  BaseBitmap* c = Channel(channel);
  if (!c || !data || count < 1 || !c->Inside(x, y) || !c->Inside(int32(int64(x) + count - 1), y)) return;
  const uchar* row = c->image_->Row(y) + x;
  for (int32 i = 0; i < count; ++i) data[int64(i) * step] = row[i];
}

// -1 when the channel does not exist; otherwise the channel bitmap's own Save answers.
int32 BaseBitmap::SaveChannel(int32 channel, const Filename& name)
{
  BaseBitmap* c = Channel(channel);
  if (!c) return -1;
  // Channels are saved as one-sample grey images.
  return c->Save(name, FILTER_TIF, nullptr, SAVEBIT_GREY);
}

// Forwarding ---------------------------------------------------------------------------------------------

void BaseBitmap::Blit(GeWinWindow* window, int32 dx1, int32 dy1, int32 dx2, int32 dy2, int32 sx1, int32 sy1,
                      int32 sx2, int32 sy2)
{
  if (image_) image_->Blit(window, dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2);
}

void BaseBitmap::SetPen(const Vector& colour)
{
  if (image_) image_->SetPen(colour);
}

void BaseBitmap::SetPenRGB(int32 r, int32 g, int32 b)
{
  if (image_) image_->SetPenRGB(r, g, b);
}

Bool BaseBitmap::SetParameter(int32 id, const ContainerData* value)
{
  return image_ ? image_->SetParameter(id, value) : 0;
}

// Without an image, out is freed and returned, so out must never be null.
ContainerData* BaseBitmap::GetParameter(ContainerData* out, int32 id)
{
  if (image_) return image_->GetParameter(out, id);
  out->Free();
  return out;
}

void BaseBitmap::CopyToClipboard()
{
  if (image_) image_->CopyToClipboard();
}

// The whole image, from (0,0) to its full size, is drawn into the element's rectangle. Nothing is
// drawn when the window reports no rectangle.
void BaseBitmap::DrawToWindow(EmuWindow* window, int32 elementId)
{
  if (!window || !image_) return;
  int32 x = 0, y = 0, w = 0, h = 0;
  if (!window->GetElementRect(elementId, &x, &y, &w, &h)) return;
  window->DrawBitmap(this, x, y, w, h, 0, 0, image_->width, image_->height, 1);
}

// The image operations 27 to 56 forward unchanged and answer 0 without an image.
#define HLV_FORWARD(call)                                                                                    \
  if (image_) return image_->call;                                                                           \
  return {}
// HLV_FORWARD answers a value-initialised result without an image, which is 0 for Bool and int32
// and null for the view-state pointers.
#define HLV_FORWARD_VOID(call)                                                                               \
  if (image_) image_->call

Bool BaseBitmap::IsAvailable() { HLV_FORWARD(IsAvailable()); }
Bool BaseBitmap::StoreBackBuffer(Bool p, Bool d, Bool o) { HLV_FORWARD(StoreBackBuffer(p, d, o)); }
Bool BaseBitmap::RestoreBackBuffer(Bool p, Bool d, Bool o) { HLV_FORWARD(RestoreBackBuffer(p, d, o)); }
Bool BaseBitmap::HasBackBuffer() { HLV_FORWARD(HasBackBuffer()); }
Bool BaseBitmap::AllocBackBuffer() { HLV_FORWARD(AllocBackBuffer()); }
void BaseBitmap::FreeBackBuffer(Bool free) { HLV_FORWARD_VOID(FreeBackBuffer(free)); }
DrawPortViewState* BaseBitmap::SetPointSize(Real size) { HLV_FORWARD(SetPointSize(size)); }
void BaseBitmap::DrawPoint3D(const Vector& p, int32 flags) { HLV_FORWARD_VOID(DrawPoint3D(p, flags)); }
void BaseBitmap::DrawLine3D(const Vector& a, const Vector& b, int32 flags)
{
  HLV_FORWARD_VOID(DrawLine3D(a, b, flags));
}
void BaseBitmap::SetDepthOffset(int32 offset) { HLV_FORWARD_VOID(SetDepthOffset(offset)); }
DrawPortViewState* BaseBitmap::LineStripBegin() { HLV_FORWARD(LineStripBegin()); }
void BaseBitmap::LineStrip(const Vector& p, const Vector& c, int32 flags)
{
  HLV_FORWARD_VOID(LineStrip(p, c, flags));
}
DrawPortViewState* BaseBitmap::LineStripEnd() { HLV_FORWARD(LineStripEnd()); }
void BaseBitmap::DrawPolygon3D(const Vector* points, const Vector* colours, const Vector* normals,
                               int32 count, int32 flags)
{
  HLV_FORWARD_VOID(DrawPolygon3D(points, colours, normals, count, flags));
}
void BaseBitmap::DrawPolygon3DTextured(const Vector* points, const Vector* colours, const Vector* normals,
                                       const Vector* uvs, int32 count, int32 flags)
{
  HLV_FORWARD_VOID(DrawPolygon3DTextured(points, colours, normals, uvs, count, flags));
}
void BaseBitmap::DrawPolygonOutline3D(const Vector* points, const CPolygon* poly, int32 flags)
{
  HLV_FORWARD_VOID(DrawPolygonOutline3D(points, poly, flags));
}
Bool BaseBitmap::SetPointArray(const Vector* points, int32 colourMode, void* paint, int32 flags)
{
  HLV_FORWARD(SetPointArray(points, colourMode, paint, flags));
}
DrawPortViewState* BaseBitmap::ClearPointArray() { HLV_FORWARD(ClearPointArray()); }
void BaseBitmap::DrawPointIndexed(int32 i) { HLV_FORWARD_VOID(DrawPointIndexed(i)); }
void BaseBitmap::DrawLineIndexed(int32 i, int32 j) { HLV_FORWARD_VOID(DrawLineIndexed(i, j)); }
void BaseBitmap::DrawPolygonIndexed(const CPolygon* poly, const Vector* colours, const Vector* normals)
{
  HLV_FORWARD_VOID(DrawPolygonIndexed(poly, colours, normals));
}
void BaseBitmap::DrawPolygonIndexedTextured(const CPolygon* poly, const Vector* colours,
                                            const Vector* normals, const Vector* uvs)
{
  HLV_FORWARD_VOID(DrawPolygonIndexedTextured(poly, colours, normals, uvs));
}
int32 BaseBitmap::DrawPolygonOutlineIndexed(const CPolygon* poly)
{
  HLV_FORWARD(DrawPolygonOutlineIndexed(poly));
}
void BaseBitmap::PaintPolygonIndexed(const CPolygon* poly, const Vector* colours, const Vector* colours2,
                                     const Vector* uvs, BreakCallback* brk)
{
  HLV_FORWARD_VOID(PaintPolygonIndexed(poly, colours, colours2, uvs, brk));
}
DrawPortViewState* BaseBitmap::SetZBufferUse(Bool on) { HLV_FORWARD(SetZBufferUse(on)); }
DrawPortViewState* BaseBitmap::SetScreenMode() { HLV_FORWARD(SetScreenMode()); }
void BaseBitmap::SetObjectMatrix(const Matrix& m, Matrix* out) { HLV_FORWARD_VOID(SetObjectMatrix(m, out)); }
void BaseBitmap::SetTransform(const Matrix& m) { HLV_FORWARD_VOID(SetTransform(m)); }
void BaseBitmap::SetProjection(int32 type, const Matrix& cameraMatrix, Real angle, const Vector& offset,
                               const Vector& scale, const Vector& skew, Real xmin, Real xmax, Real ymin,
                               Real ymax, Matrix* out)
{
  HLV_FORWARD_VOID(
    SetProjection(type, cameraMatrix, angle, offset, scale, skew, xmin, xmax, ymin, ymax, out));
}
int32 BaseBitmap::SetLights(const void* lights, int32 count, Bool backLights)
{
  HLV_FORWARD(SetLights(lights, count, backLights));
}

#undef HLV_FORWARD
#undef HLV_FORWARD_VOID

// Checked pixel access -----------------------------------------------------------------------------------

void BaseBitmap::GetLine(int32 y, uchar* buffer)
{
  // The buffer must hold a row in the image's own format; Inside also rejects an empty bitmap.
  if (buffer && Inside(0, y)) image_->GetLine(y, buffer);
}

void BaseBitmap::SetLine(int32 y, const uchar* buffer, int32 depth)
{
  if (buffer && Inside(0, y)) image_->SetLine(y, buffer, depth);
}

// Answers 1 whenever an image exists, whatever the index; only the image decides what an index
// means.
int32 BaseBitmap::SetPaletteEntry(int32 index, int32 r, int32 g, int32 b)
{
  if (!image_) return 0;
  image_->SetPaletteEntry(index, r, g, b);
  return 1;
}

// Components come back as 0 to 255 and are scaled to 0..1; (255,128,0) gives about (1, 0.502, 0).
Vector BaseBitmap::GetPixel(int32 x, int32 y)
{
  if (!Inside(x, y)) return Vector();
  UWORD r = 0, g = 0, b = 0;
  image_->GetPixel(x, y, &r, &g, &b);
  return Vector(Real(r) / 255.0f, Real(g) / 255.0f, Real(b) / 255.0f);
}

void BaseBitmap::GetPixelRGB(int32 x, int32 y, UWORD* r, UWORD* g, UWORD* b)
{
  if (r && g && b && Inside(x, y)) image_->GetPixel(x, y, r, g, b);
}

// Answers 1 only when the pixel was inside and written; only then does the dirty rectangle grow.
int32 BaseBitmap::DrawPixel(int32 x, int32 y, int32 r, int32 g, int32 b, int32 a)
{
  if (!Inside(x, y)) return 0;
  image_->SetPixel(x, y, r, g, b, a);
  WidenDirtyRect(x, y);
  return 1;
}

void BaseBitmap::DrawPoint(int32 x, int32 y)
{
  if (!Inside(x, y)) return;
  image_->DrawPoint(x, y);
  WidenDirtyRect(x, y);
}

// There is no clipping: a line with either end outside is dropped entirely.
void BaseBitmap::DrawLine(int32 x1, int32 y1, int32 x2, int32 y2)
{
  if (!Inside(x1, y1) || !Inside(x2, y2)) return;
  // The endpoint with the larger y is always passed first. For (0,0) to (5,10) the image draws
  // from (5,10) to (0,0).
  if (y2 >= y1)
    image_->DrawLine(x2, y2, x1, y1);
  else
    image_->DrawLine(x1, y1, x2, y2);
  // Widening by both endpoints is enough, because a straight segment never leaves the box of its
  // ends.
  WidenDirtyRect(x1, y1);
  WidenDirtyRect(x2, y2);
}

// Unlike DrawLine, the endpoints are passed in the caller's order.
void BaseBitmap::DrawLineXor(int32 x1, int32 y1, int32 x2, int32 y2, Bool first)
{
  if (!Inside(x1, y1) || !Inside(x2, y2)) return;
  image_->DrawLineXor(x1, y1, x2, y2, first);
  WidenDirtyRect(x1, y1);
  WidenDirtyRect(x2, y2);
}

// Both corners must be inside. The optional source bitmap's image goes to the image, or null
// without a source.
void BaseBitmap::DrawRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 r, int32 g, int32 b,
                          BaseBitmap* source, Real cx, Real cy, Real zx, Real zy)
{
  if (!Inside(x1, y1) || !Inside(x2, y2)) return;
  image_->DrawRect(x1, y1, x2, y2, r, g, b, source ? source->image_ : nullptr, cx, cy, zx, zy);
  WidenDirtyRect(x1, y1);
  WidenDirtyRect(x2, y2);
}

// Clear marks the whole image dirty but leaves the load rectangle alone, unlike SetWholeRects.
void BaseBitmap::Clear(int32 r, int32 g, int32 b)
{
  if (!image_) return;
  image_->FillRect(0, 0, image_->width - 1, image_->height - 1, r, g, b);
  dirtyRect_[0] = dirtyRect_[1] = 0;
  dirtyRect_[2] = image_->width - 1;
  dirtyRect_[3] = image_->height - 1;
}

void BaseBitmap::SetPixelRun(int32 x, int32 y, int32 count, const uchar* data, int32 step)
{
  // Same whole-run rule as the channel runs: both ends must lie inside the row, or nothing
  // happens. The 64-bit end keeps x+count-1 from wrapping.
  if (!data || count < 1 || !Inside(x, y) || !Inside(int32(int64(x) + count - 1), y)) return;
  image_->SetPixelRun(x, y, count, data, step);
}

void BaseBitmap::GetPixelRun(int32 x, int32 y, int32 count, uchar* data, int32 step)
{
  if (!data || count < 1 || !Inside(x, y) || !Inside(int32(int64(x) + count - 1), y)) return;
  image_->GetPixelRun(x, y, count, data, step);
}

// Copies --------------------------------------------------------------------------------------------------

Bool BaseBitmap::CopyTo(BaseBitmap* dst)
{
  // The flag is copied before Init, so later Inits of dst pick the same plain or flagged kind as
  // this bitmap.
  if (!dst || dst == this || !image_) return 0;
  dst->kindFlag_ = kindFlag_;
  // dst's Init frees dst's old image and channels, so every dst slot is empty after it, and a
  // failure there leaves dst empty.
  if (dst->Init(image_->width, image_->height, image_->depth, image_->kind, nullptr) < 0) return 0;
  if (!image_->CopyTo(dst->image_)) return 0;
  // The primary flag is copied for every slot, even an empty one. Each channel is copied through
  // its own CopyTo, which Inits it to the channel's size and kind.
  for (int32 i = 0; i < 4; ++i) {
    dst->channels_[i].primary = channels_[i].primary;
    if (!channels_[i].channel) continue;
    if (!dst->channels_[i].channel) {
      dst->channels_[i].channel = new (std::nothrow) BaseBitmap;
      if (!dst->channels_[i].channel) return 0;
    }
    if (!channels_[i].channel->CopyTo(dst->channels_[i].channel)) return 0;
  }
  return 1;
}

// dst must already hold an image, because its size is the target size. Same size at intensity 256
// takes the plain copy path.
int32 BaseBitmap::ScaleTo(BaseBitmap* dst, int32 intensity, Bool sample, Bool independent)
{
  if (!image_ || !dst || dst == this) return 0;
  if (dst->image_ && dst->image_->width == image_->width && dst->image_->height == image_->height &&
      intensity == 256)
    return CopyTo(dst);
  if (!dst->image_ || !image_->ScaleTo(dst->image_, intensity, sample, independent)) return 0;
  int32 result = 1;
  // dst's channels are made to match this bitmap's slots. Slots empty here are deleted in dst, and
  // missing ones are created at dst's size. An allocation failure stops at once with 0, while a
  // failed channel scale only makes the final answer 0 and the loop goes on.
  for (int32 i = 0; i < 4; ++i) {
    ChannelPlace& to = dst->channels_[i];
    to.primary = channels_[i].primary;
    if (!channels_[i].channel) {
      delete to.channel;
      to.channel = nullptr;
      continue;
    }
    if (!to.channel) {
      to.channel = new (std::nothrow) BaseBitmap;
      if (!to.channel ||
          to.channel->Init(dst->image_->width, dst->image_->height, 8, DRAWPORT_KIND_CHANNEL, nullptr) != 1) {
        delete to.channel;
        to.channel = nullptr;
        return 0;
      }
    }
    if (channels_[i].channel->ScaleTo(to.channel, intensity, sample, independent) != 1) result = 0;
  }
  return result;
}

Bool BaseBitmap::CopyPartTo(BaseBitmap* dst, int32 x, int32 y, int32 w, int32 h)
{
  // Only images of 24 bits or more can be copied this way. dst always becomes a 24-bit plain
  // image.
  if (!dst || dst == this || !image_ || image_->depth < 24) return 0;
  // A negative corner or an empty size would read outside the image.
  if (x < 0 || y < 0 || w < 1 || h < 1 || int64(x) + w > width_ || int64(y) + h > height_) return 0;
  // The bounds check uses 64-bit sums, so with width_ 100, x=90 and w=20 it rejects the copy
  // before dst is touched.
  if (dst->Init(w, h, 24, DRAWPORT_KIND_PLAIN, nullptr) != 1) return 0;
  // One row of w pixels at 3 bytes each; rows are read from this image and written to dst one at a
  // time through the checked runs.
  uchar* buffer = static_cast<uchar*>(MemAllocSize(std::size_t(w) * 3, __LINE__, __FILE__));
  if (!buffer) return 0;
  for (int32 i = 0; i < h; ++i) {
    GetPixelRun(x, y + i, w, buffer, 3);
    dst->SetPixelRun(0, i, w, buffer, 3);
  }
  Bool result = 1;
  // Only channel 1 is carried over, and it is always marked primary in dst. The row buffer is
  // reused at step 1, since w bytes fit in w*3. A failure here answers 0, but the copied image
  // stays in dst.
  if (channels_[0].channel) {
    dst->channels_[0].primary = 1;
    BaseBitmap* channel = new (std::nothrow) BaseBitmap;
    if (!channel || channel->Init(w, h, 8, DRAWPORT_KIND_CHANNEL, nullptr) != 1) {
      delete channel;
      result = 0;
    } else {
      dst->channels_[0].channel = channel;
      for (int32 i = 0; i < h; ++i) {
        GetChannelPixelRun(x, y + i, w, buffer, 1, 1);
        dst->SetChannelPixelRun(0, i, w, buffer, 1, 1);
      }
    }
  }
  MemFreePtr(buffer);
  return result;
}

Bool BaseBitmap::HasZBuffer() const { return image_ && image_->zBuffer; }
Bool BaseBitmap::InitZBuffer() { return image_ ? image_->InitZBuffer() : 0; }
Bool BaseBitmap::FreeZBuffer() { return image_ ? image_->FreeZBuffer() : 0; }

// The window supplies the parent and the rectangle. The answer is 1 only when the image's
// BeginDrawing gives back a non-null result.
int32 BaseBitmap::BeginDrawing(EmuWindow* window, int32 a, Bool backBuffer)
{
  if (!image_ || !window) return 0;
  void* parent = nullptr;
  int32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!window->GetDrawingTarget(&parent, &x1, &y1, &x2, &y2)) return 0;
  return image_->BeginDrawing(parent, x1, y1, x2, y2, a, backBuffer) != nullptr;
}

void BaseBitmap::EndDrawing(int32 swap)
{
  if (image_) image_->EndDrawing(swap);
}

void BaseBitmap::PrepareBitmaps(BaseBitmap** list, int32 count, int32 filter)
{
  if (image_) image_->PrepareBitmaps(list, count, filter);
}

void BaseBitmap::SetTexture(BaseBitmap* textureBitmap, int32 wrap, int32 opaque)
{
  // A null texture bitmap passes a null image, so the texture goes to the image as null.
  if (image_) image_->SetTexture(textureBitmap ? textureBitmap->image_ : nullptr, wrap, opaque);
}

void BaseBitmap::SetPaintTarget(ProjectionBuffer* target)
{
  if (image_) image_->SetPaintTarget(target);
}

void BaseBitmap::SetPaintWords(void* word1, int32 word2)
{
  if (image_) image_->SetPaintWords(word1, word2);
}

// The chunked file's bitmap services -------------------------------------------------------------------

namespace {

// Bridges the chunked file's bitmap services to BaseBitmap. It registers itself on construction
// and unregisters on destruction only if it is still the registered one, so a later replacement is
// not cleared. Save passes 1 as the save flags, Load asks for frame 0, and a null bitmap answers
// -2.
class BaseBitmapIo : public GeBitmapIo
{
public:
  BaseBitmapIo() { GeSetBitmapIo(this); }
  ~BaseBitmapIo() override
  {
    if (GeGetBitmapIo() == this) GeSetBitmapIo(nullptr);
  }
  int32 GetWidth(const BaseBitmap* bitmap) override { return bitmap ? bitmap->GetWidth() : 0; }
  int32 Save(BaseBitmap* bitmap, const Filename& name, int32 format, const BaseContainer& settings) override
  {
    return bitmap ? bitmap->Save(name, format, &settings, 1) : -2;
  }
  int32 Load(BaseBitmap* bitmap, const Filename& name) override
  {
    return bitmap ? bitmap->Load(name, 0) : -2;
  }
};

// Being a namespace-scope object, it is built during static initialisation, so the services are
// registered before main runs.
BaseBitmapIo g_baseBitmapIo;

} // namespace
