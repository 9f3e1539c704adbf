// RLA and RPF image files: run-length scanlines of colour and mattes, bottom row first, found through a
// table of scanline offsets. The loaders (chosen by the file's suffix) read colour and up to ten mattes and
// skip everything else; the savers write 8- or 16-bit colour and the bitmap's alpha channels as mattes.
// After a render the savers also write the render data that the renderer hung on its output bitmap.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "bitmap/base_bitmap.h"
#include "bitmap/gbuffer_state.h"
#include "bitmap/image_file_data.h"
#include "bitmap/image_filter.h"
#include "bitmap/image_rla.h"
#include "bitmap/paint_bitmap.h"
#include "foundation/base_container.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_filename.h"

namespace {

// The offset table of scanlines starts right after this header.
constexpr int64 RLA_HEADER_SIZE = 740;
// A 64-byte text field made by RlaProgramText. ReadRla looks in it for 'P' to learn whether render
// info follows the offset table.
constexpr int64 RLA_PROGRAM_AT = 400;
constexpr int64 RLA_PROGRAM_SIZE = 64;
constexpr int64 RLA_RENDER_INFO_SIZE = GBUFFER_RENDER_INFO_SIZE;
// The largest side that is read or written.
constexpr int32 RLA_MAX_SIDE = 16000;
// Mattes past the tenth are never read: each row starts at its own offset, so any further records
// in it are simply passed over.
constexpr int32 RLA_MAX_MATTES = 10;
// One letter per render-data channel bit, bit 0 first. None of them is 'P', so a 'P' in the text
// can only come from the render-info flag.
constexpr char RLA_GBUFFER_LETTERS[] = "ZEOUNRCBIGTVWM";

constexpr RlaOptionBox RLA_OPTION_BOXES[] = {{16148, 0x1},  {16149, 0x4},  {16150, 0x8},
                                             {16151, 0x10}, {16152, 0x20}, {16153, 0x40}};
constexpr RlaOptionBox RPF_OPTION_BOXES[] = {{16154, 0x1},   {16155, 0x4},    {16156, 0x8},   {16157, 0x10},
                                             {16158, 0x20},  {16159, 0x40},   {16160, 0x100}, {16161, 0x200},
                                             {16162, 0x400}, {16163, 0x1000}, {16164, 0x2000}};

// Set by SetRlaOptionsDialogRunner; while it is null, EditSettings does nothing and returns 0.
RlaOptionsDialogRunner g_optionsDialog = nullptr;

int32 Be16s(const uchar* p) { return int16(ImageBe16(p)); }

// The bytes of one channel record after its count, and where decoding stopped in them.
struct RlaBlock
{
  const uchar* data = nullptr;
  int64 size = 0;
  int64 at = 0;
};

// Decodes count bytes into out, step bytes apart, continuing where the block's last decode stopped.
bool DecodePlane(RlaBlock* block, uchar* out, int64 step, int64 count)
{
  // Unlike PackBits, a count of 0 or more is a run here: 0x02 0x41 gives three 0x41 bytes. A
  // negative count c is followed by -c literal bytes: 0xFE 0x10 0x20 gives 0x10 0x20.
  const uchar* in = block->data;
  int64 i = block->at, o = 0;
  while (o < count) {
    if (i >= block->size) return false;
    const int32 c = int8(in[i++]);
    if (c >= 0) {
      if (i >= block->size) return false;
      const uchar v = in[i++];
      // Output stops at count even inside a packet, and the rest of that packet is passed over.
      for (int64 k = 0; k <= c && o < count; ++k, ++o) out[o * step] = v;
    } else {
      const int64 literal = -int64(c);
      if (literal > block->size - i) return false;
      for (int64 k = 0; k < literal && o < count; ++k, ++o) out[o * step] = in[i + k];
      i += literal;
    }
  }
  // Saving the cursor lets a second call decode the plane that follows in the same block.
  block->at = i;
  return true;
}

// One channel record at *at: its high plane into out (and with two planes its low plane decoded past it).
bool ReadChannel(const uchar* f, int64 length, int64* at, int64 blockLimit, uchar* out, int64 w, int32 bits)
{
  if (length - *at < 2) return false;
  const int64 n = Be16s(f + *at);
  *at += 2;
  // A count that is negative, at or above blockLimit (2999 at most for w = 100), or past the end
  // of the file is corrupt.
  if (n < 0 || n >= blockLimit || n > length - *at) return false;
  RlaBlock block{f + *at, n, 0};
  *at += n;
  if (!DecodePlane(&block, out, 1, w)) return false;
  // The low bytes continue in the same block; only the high byte of each value is kept.
  return bits <= 8 || DecodePlane(&block, out + w, 1, w);
}

// Reads the whole file, checks the header sizes and the room needed, makes a 24-bit bitmap with
// one channel per matte, then decodes each scanline from the offset the table gives it.
int32 ReadRla(const Filename& name, BaseBitmap* bmp)
{
  std::unique_ptr<uchar[]> whole;
  int64 length = 0;
  if (const int32 read = ReadWholeImageFile(name, GE_MOTOROLA, &whole, &length); read != IMAGE_RESULT_OK)
    return read;
  const uchar* f = whole.get();
  if (length < RLA_HEADER_SIZE) return IMAGE_RESULT_CORRUPT;
  // Width and height come from the second window (offsets 8 to 14) and include both ends: left 0
  // and right 639 give 640.
  const int64 w = int64(Be16s(f + 10)) - Be16s(f + 8) + 1;
  const int64 h = int64(Be16s(f + 14)) - Be16s(f + 12) + 1;
  int32 mattes = Be16s(f + 22);
  const int32 colourBits = Be16s(f + 658), matteBits = Be16s(f + 662);
  bool renderInfo = false;
  {
    const char* program = reinterpret_cast<const char*>(f + RLA_PROGRAM_AT);
    // Only the text after '(' is searched.
    const void* open = std::memchr(program, '(', RLA_PROGRAM_SIZE);
    for (const char* p = static_cast<const char*>(open); p && p < program + RLA_PROGRAM_SIZE && *p; ++p)
      if (*p == 'P') renderInfo = true;
  }
  // Clamping comes before the checks, so a file that claims more mattes still loads with its first
  // ten.
  if (mattes > RLA_MAX_MATTES) mattes = RLA_MAX_MATTES;
  if (w < 1 || h < 1 || w > RLA_MAX_SIDE || h > RLA_MAX_SIDE || mattes < 0 || colourBits < 0 ||
      colourBits > 32 || matteBits < 0 || matteBits > 32)
    return IMAGE_RESULT_CORRUPT;
  const int64 tableAt = RLA_HEADER_SIZE;
  // The offset table, 4 bytes per row, and any render info must fit in the file.
  if (h * 4 + (renderInfo ? RLA_RENDER_INFO_SIZE : 0) > length - tableAt) return IMAGE_RESULT_CORRUPT;
  // Every scanline holds at least three records of a count and one packet: a file too small for its
  // height is cut short, and no bitmap is made for it.
  if (h * 12 > length) return IMAGE_RESULT_CORRUPT;

  // The image is 24-bit whatever colourBits says; 16-bit files keep only their high bytes.
  if (bmp->Init(int32(w), int32(h), 24, DRAWPORT_KIND_PLAIN) != 1) return IMAGE_RESULT_MEMORY;
  int32 channels[RLA_MAX_MATTES] = {};
  for (int32 m = 0; m < mattes; ++m) {
    channels[m] = bmp->AddChannel(m == 0 ? 1 : 0);
    if (channels[m] <= 0) return IMAGE_RESULT_MEMORY;
  }
  // Record counts at or above this are taken as corrupt.
  const int64 blockLimit = 30 * w;
  // Two planes of w bytes for each colour component: the high plane at 2cw and the low plane at
  // 2cw + w.
  auto planes = TryAllocArray<uchar>(6 * w);
  auto row = TryAllocArray<uchar>(3 * w);
  if (!planes || !row) return IMAGE_RESULT_MEMORY;
  for (int64 i = 0; i < h; ++i) {
    // Entry i is the file position of scanline i.
    int64 at = ImageBe32(f + tableAt + 4 * i);
    if (at > length) return IMAGE_RESULT_CORRUPT;
    for (int32 c = 0; c < 3; ++c)
      if (!ReadChannel(f, length, &at, blockLimit, &planes[2 * c * w], w, colourBits))
        return IMAGE_RESULT_CORRUPT;
    for (int64 x = 0; x < w; ++x)
      for (int32 c = 0; c < 3; ++c) row[3 * x + c] = planes[2 * c * w + x];
    // Scanline 0 in the file is the bitmap's bottom row.
    const int32 y = int32(h - 1 - i);
    bmp->SetLine(y, row.get(), 24);
    for (int32 m = 0; m < mattes; ++m) {
      // Mattes decode into the start of planes, whose colour has already been copied into row.
      if (!ReadChannel(f, length, &at, blockLimit, planes.get(), w, matteBits)) return IMAGE_RESULT_CORRUPT;
      bmp->SetChannelLine(y, planes.get(), channels[m]);
    }
  }
  return IMAGE_RESULT_OK;
}

// A text into its zero-padded field.
void PutText(uchar* header, int64 at, int64 size, const char* text)
{
  // At most size - 1 bytes are copied, so the zeroed header keeps a zero at the end of the field.
  // "1,33333" (7 bytes) fills an 8-byte field exactly; longer text is cut.
  const size_t n = std::strlen(text);
  std::memcpy(header + at, text, n < size_t(size) ? n : size_t(size - 1));
}

void PutPair(uchar* header, int64 at, double a, double b)
{
  char text[64];
  // Two numbers, each at least 7 wide with 4 decimals: " 0.6700  0.3300" is 15 characters and fits
  // in 24.
  std::snprintf(text, sizeof text, "%7.4f %7.4f", a, b);
  PutText(header, at, 24, text);
}

// Big-endian, and only the low 16 bits of v are kept, so 0xFFFE and -2 are stored alike.
void Put16(uchar* header, int64 at, int32 v)
{
  header[at] = uchar(v >> 8);
  header[at + 1] = uchar(v);
}

// Fills a header in memory, writes it with zero offsets and any render data, writes each row from
// the bottom up, then seeks back and writes the real offsets.
int32 WriteRla(const Filename& name, BaseBitmap* bmp, int32 flags, int32 fileType)
{
  const int64 w = bmp->GetWidth();
  const int64 h = bmp->GetHeight();
  // The readers take no more than this; wider rows would also pass what a record's count can hold.
  if (w <= 0 || h <= 0 || w > RLA_MAX_SIDE || h > RLA_MAX_SIDE) return IMAGE_RESULT_UNSUPPORTED;
  const bool wide = (flags & SAVEBIT_16BIT) != 0;
  // 16-bit samples come from the paint bitmap only when there is one; otherwise 8-bit rows are
  // widened.
  const bool paintRows = wide && PaintBaseBitmap::IsPaintBitmap(bmp);
  const int32 bits = wide ? 16 : 8;
  int32 mattes[RLA_MAX_MATTES] = {};
  int32 matteCount = 0;
  // Channel numbers are gathered until GetChannelNumber gives 0 or ten have been found.
  if (bmp->GetChannelCount() > 0 && (flags & SAVEBIT_ALPHA))
    while (matteCount < RLA_MAX_MATTES && (mattes[matteCount] = bmp->GetChannelNumber(matteCount)) != 0)
      ++matteCount;
  // Render data of another size than the picture cannot belong to its rows.
  const GBufferState* gbuffer = PaintBaseBitmap::GetGBufferState(bmp);
  if (gbuffer && (gbuffer->width != w || gbuffer->height != h)) gbuffer = nullptr;

  // Room for the encoded high and low planes of one record: w = 256 gives 280 * 6 = 1680 bytes.
  // RlaEncodePlane gives -1 when the block runs out of room, and the save fails.
  const int64 blockCapacity = ((w * 280) >> 8) * 6;
  auto offsets = TryAllocArray<uint32>(h);
  auto rgb = TryAllocArray<uchar>(3 * w);
  auto values = TryAllocArray<uint16>(3 * w);
  auto plane = TryAllocArray<uchar>(2 * w);
  auto block = TryAllocArray<uchar>(blockCapacity);
  if (!offsets || !rgb || !values || !plane || !block) return IMAGE_RESULT_MEMORY;

  uchar header[RLA_HEADER_SIZE] = {};
  // Both windows (bytes 0 to 7 and 8 to 15) become 0 to w - 1 by 0 to h - 1; their left and bottom
  // words stay zero.
  for (int32 window = 0; window < 2; ++window) {
    Put16(header, 8 * window + 2, int32(w - 1));
    Put16(header, 8 * window + 6, int32(h - 1));
  }
  Put16(header, 16, 1);
  Put16(header, 20, 3);
  Put16(header, 22, matteCount);
  Put16(header, 26, 0xFFFE);
  char text[32];
  // "%15f" of 1.0 gives "       1.000000", 15 characters, so the 16-byte field keeps its trailing
  // zero.
  std::snprintf(text, sizeof text, "%15f", 1.0);
  PutText(header, 28, 16, text);
  PutPair(header, 44, 0.67, 0.33);
  PutPair(header, 68, 0.21, 0.71);
  PutPair(header, 92, 0.14, 0.08);
  PutPair(header, 116, 0.31, 0.316);
  header[140] = 0x00;
  header[141] = 0x00;
  Put16(header, 142, 12340);
  const uint32 channels = gbuffer ? gbuffer->channelBits : 0;
  const bool names = gbuffer && gbuffer->nameTable && gbuffer->nameTableSize > 0;
  PutText(header, RLA_PROGRAM_AT, RLA_PROGRAM_SIZE,
          RlaProgramText(channels, channels != 0, gbuffer != nullptr, names).c_str());
  PutText(header, 572, 8, "1,33333");
  PutText(header, 580, 32, "rgb");
  Put16(header, 658, bits);
  Put16(header, 662, bits);
  Put16(header, 666, 8);

  BaseFile file;
  if (!file.Open(name, GE_WRITE, FILE_NODIALOG, GE_MOTOROLA, int32(fileType), GeFourCC("HLV1")))
    return IMAGE_RESULT_DISK;
  file.WriteBytes(header, int32(RLA_HEADER_SIZE));
  // Placeholders, overwritten once each row's position is known.
  for (int64 k = 0; k < h; ++k) file.WriteULong(0);
  // position follows every byte written, so each row's offset is known without asking the file.
  int64 position = RLA_HEADER_SIZE + 4 * h;
  if (gbuffer) {
    // Render info and the name table sit between the offset table and the first row, where
    // ReadRla's size check allows for them.
    file.WriteBytes(gbuffer->renderInfo, GBUFFER_RENDER_INFO_SIZE);
    position += GBUFFER_RENDER_INFO_SIZE;
    if (names) {
      file.WriteBytes(gbuffer->nameTable.get(), gbuffer->nameTableSize);
      position += gbuffer->nameTableSize;
    }
  }
  // One record of 16-bit values step apart: the high bytes, with 16 bits the low bytes in the same block.
  auto record = [&](const uint16* source, int64 step) {
    // Each 16-bit value splits into a high plane [0, w) and a low plane [w, 2w): 0xAB12 becomes
    // 0xAB and 0x12.
    for (int64 x = 0; x < w; ++x) {
      plane[x] = uchar(source[x * step] >> 8);
      plane[w + x] = uchar(source[x * step]);
    }
    // An 8-bit save encodes only the high plane, which is all that ReadChannel reads when bits is
    // 8.
    int64 n = RlaEncodePlane(block.get(), blockCapacity, plane.get(), 1, w);
    if (n >= 0 && wide) {
      const int64 low = RlaEncodePlane(block.get() + n, blockCapacity - n, plane.get() + w, 1, w);
      n = low < 0 ? -1 : n + low;
    }
    // A -1 from either encoding means the block was too small.
    if (n < 0) return false;
    file.WriteWord(int16(n));
    file.WriteBytes(block.get(), int32(n));
    position += 2 + n;
    return true;
  };
  auto fail = [&]() {
    file.SetError(FILEERROR_WRITE);
    return IMAGE_RESULT_DISK;
  };
  for (int64 k = 0; k < h; ++k) {
    // Rows are written bottom first, as ReadRla expects.
    const int32 y = int32(h - 1 - k);
    // The offset is taken before any of this row's records are written.
    offsets[k] = uint32(position);
    if (!paintRows ||
        !PaintBaseBitmap::GetPixelLine(bmp, 0, y, int32(w), values.get(), 6, PAINT_PIXELS_RGB16, 0)) {
      bmp->GetLine(y, rgb.get());
      // An 8-bit row is widened with a zero low byte: 0xAB becomes 0xAB00.
      for (int64 i = 0; i < 3 * w; ++i) values[i] = uint16(rgb[i] << 8);
    }
    // The colours are interleaved, so each component is read with step 3 from its own start.
    for (int32 c = 0; c < 3; ++c)
      if (!record(values.get() + c, 3)) return fail();
    for (int32 m = 0; m < matteCount; ++m) {
      BaseBitmap* alpha = bmp->GetChannel(mattes[m]);
      if (!wide || !PaintBaseBitmap::IsPaintBitmap(alpha) ||
          !PaintBaseBitmap::GetPixelLine(alpha, 0, y, int32(w), values.get(), 2, PAINT_PIXELS_GREY16, 0)) {
        // rgb is reused here as a w-byte matte line.
        bmp->GetChannelLine(y, rgb.get(), mattes[m]);
        for (int64 x = 0; x < w; ++x) values[x] = uint16(rgb[x] << 8);
      }
      if (!record(values.get(), 1)) return fail();
    }
    int32 size = 0;
    // The render data for row y follows that row's mattes; ReadRla never reads it, because each
    // row starts at its own offset.
    if (const uchar* rowBlock = gbuffer ? gbuffer->RowBlock(y, &size) : nullptr) {
      file.WriteBytes(rowBlock, size);
      position += size;
    }
    // Offsets are 32-bit: render data past them cannot be found again.
    if (position > 0xFFFFFFFFll) return fail();
  }
  // Goes back to the offset table and writes the real offsets over the placeholders.
  file.Seek(int32(RLA_HEADER_SIZE), GE_SEEK_START);
  for (int64 k = 0; k < h; ++k) file.WriteULong(offsets[k]);
  return file.Close() ? IMAGE_RESULT_OK : IMAGE_RESULT_DISK;
}

// Needs the 16 bytes of both windows and checks the second one: left 0 with right 15999 passes,
// and 16000 fails. The words at 666 and 670 are checked only when the head is longer than 800
// bytes.
bool RlaHeaderLooksRight(const uchar* head, int32 count)
{
  if (!head || count < 16) return false;
  const int32 left = Be16s(head + 8), right = Be16s(head + 10), bottom = Be16s(head + 12),
              top = Be16s(head + 14);
  if (count > 800) {
    const int32 a = Be16s(head + 666), b = Be16s(head + 670);
    if (a < 0 || a > 32 || b < 0 || b > 32) return false;
  }
  return right >= left && top >= bottom && right - left <= RLA_MAX_SIDE - 1 &&
         top - bottom <= RLA_MAX_SIDE - 1;
}

class RlaLoader : public BitmapLoader
{
public:
  RlaLoader(const char* suffix, int32 saverId) : suffix_(suffix), saverId_(saverId) {}
  bool Identify(const Filename& name, const uchar* head, int32 length) override
  {
    // Both loaders run the same header check, so only the suffix tells an RLA file from an RPF
    // file.
    return name.CheckSuffix(String(suffix_)) && RlaCheckHeader(head, length);
  }
  int32 Load(const Filename& name, BaseBitmap* bitmap, int32) override
  {
    if (!bitmap) return IMAGE_RESULT_UNSUPPORTED;
    const int32 result = ReadRla(name, bitmap);
    // A failed read leaves no partly decoded image behind.
    if (result != IMAGE_RESULT_OK) bitmap->FreeImage();
    return result;
  }
  int32 GetSaverId() override { return saverId_; }

private:
  const char* suffix_;
  int32 saverId_;
};

class RlaSaver : public BitmapSaver
{
public:
  RlaSaver(const char* suffix, const char* name, uint32 fileType, int32 saverId)
      : BitmapSaver(suffix, name, true), fileType_(fileType), saverId_(saverId)
  {
    optionFlag = 1;
  }
  int32 Save(const Filename& name, BaseBitmap* bitmap, BaseContainer*, int32 flags) override
  {
    return WriteRla(name, bitmap, flags, int32(fileType_));
  }
  // The render-data channels to write, confirmed in the format's dialog, go back under 10024.
  Bool EditSettings(int32, BaseContainer* settings) override
  {
    int32 dialog = 0, count = 0;
    // With an unknown format, no settings or no runner set, the call returns 0 and leaves the
    // settings alone.
    const RlaOptionBox* boxes = RlaOptionBoxes(saverId_, &dialog, &count);
    if (!settings || !boxes || !g_optionsDialog) return 0;
    // The stored bits default to all channels, and bits outside GBUFFER_CHANNELS_ALL are dropped.
    const uint32 bits = uint32(settings->GetInt(BITMAPSETTING_GBUFFERCHANNELS, int32(GBUFFER_CHANNELS_ALL))) &
                        GBUFFER_CHANNELS_ALL;
    // Room for 16 boxes; RPF has 11, the most of either format.
    bool checked[16] = {};
    for (int32 i = 0; i < count; ++i) checked[i] = (bits & boxes[i].bit) != 0;
    // A cancelled dialog leaves the settings unchanged.
    if (!g_optionsDialog(dialog, boxes, count, checked)) return 0;
    uint32 chosen = 0;
    // Only the bits of the boxes offered can survive; any other bit set before is cleared.
    for (int32 i = 0; i < count; ++i)
      if (checked[i]) chosen |= boxes[i].bit;
    settings->SetInt(BITMAPSETTING_GBUFFERCHANNELS, int32(chosen));
    return 1;
  }
  // The render settings offer the render-data options of this format.
  Bool GetCapabilities(BaseContainer* renderSettings, BaseContainer* out) override
  {
    if (!BitmapSaver::GetCapabilities(renderSettings, out)) return 0;
    out->SetInt(2, 1);
    out->SetInt(3, 0);
    return 1;
  }

private:
  uint32 fileType_;
  int32 saverId_;
};

// One loader and one saver per suffix. They share all their code and differ only in suffix, file
// type and filter id.
RlaLoader g_rlaLoader("rla", FILTER_RLA);
RlaLoader g_rpfLoader("rpf", FILTER_RPF);
RlaSaver g_rlaSaver("rla", "RLA", GeFourCC("RLA "), FILTER_RLA);
RlaSaver g_rpfSaver("rpf", "RPF", GeFourCC("RPF "), FILTER_RPF);

} // namespace

bool RlaCheckHeader(const uchar* head, int32 count) { return RlaHeaderLooksRight(head, count); }

// FILTER_RLA gives 6 boxes and FILTER_RPF 11, each with its dialog id. Any other format returns
// nullptr and leaves dialog and count untouched.
const RlaOptionBox* RlaOptionBoxes(int32 format, int32* dialog, int32* count)
{
  if (format == FILTER_RLA) {
    *dialog = 16146;
    *count = int32(std::size(RLA_OPTION_BOXES));
    return RLA_OPTION_BOXES;
  }
  if (format == FILTER_RPF) {
    *dialog = 16147;
    *count = int32(std::size(RPF_OPTION_BOXES));
    return RPF_OPTION_BOXES;
  }
  return nullptr;
}

void SetRlaOptionsDialogRunner(RlaOptionsDialogRunner runner) { g_optionsDialog = runner; }

// Example: channels 0b101 with layers and renderInfo set but no object names gives the prefix
// followed by " Z O L P )". The cut to 63 characters leaves room for the zero in PutText's 64-byte
// field.
std::string RlaProgramText(uint32 channels, bool layers, bool renderInfo, bool objectNames)
{
  std::string text = "Halvane : (";
  for (int32 i = 0; RLA_GBUFFER_LETTERS[i]; ++i)
    if (channels >> i & 1) {
      text += ' ';
      text += RLA_GBUFFER_LETTERS[i];
    }
  if (layers) text += " L";
  if (renderInfo) text += " P";
  if (objectNames) text += " D";
  text += " )";
  return text.substr(0, RLA_PROGRAM_SIZE - 1);
}

// Returns the bytes written, or -1 when capacity is too small. Bytes gather in a literal packet
// until a third equal byte comes. "A B B B C" gives FF 41, 02 42, FF 43; two equal bytes stay
// literal.
int64 RlaEncodePlane(uchar* out, int64 capacity, const uchar* source, int64 step, int64 count)
{
  int64 o = 0;
  int64 literalStart = 0, literal = 0; // the open literal packet: source indices
  // Room for n more bytes is checked before anything is written.
  auto put = [&](int64 n) { return o + n <= capacity; };
  auto closeLiteral = [&]() {
    if (literal == 0) return true;
    if (!put(1 + literal)) return false;
    // The count is the negative length in one byte: 128 becomes 0x80, which DecodePlane reads as
    // -128.
    out[o++] = uchar(-int32(literal));
    for (int64 k = 0; k < literal; ++k) out[o++] = source[(literalStart + k) * step];
    literal = 0;
    return true;
  };
  int64 i = 0;
  while (i < count) {
    if (literal == 0) literalStart = i;
    ++literal;
    ++i;
    const uchar v = source[(i - 1) * step];
    if (literal >= 3 && source[(i - 2) * step] == v && source[(i - 3) * step] == v) {
      // The third equal byte in a row: the run leaves the literal packet and takes all that follow.
      literal -= 3;
      if (!closeLiteral()) return -1;
      // The three equal bytes already taken start the run, which then takes each following byte of
      // the same value.
      int64 run = 3;
      while (i < count && source[i * step] == v) ++run, ++i;
      while (run > 0) {
        // A long run is split into packets of 128 at most: 300 becomes 128, 128 and 44 (7F v, 7F
        // v, 2B v).
        const int64 n = run < 128 ? run : 128;
        if (!put(2)) return -1;
        out[o++] = uchar(n - 1);
        out[o++] = v;
        run -= n;
      }
      continue;
    }
    // A literal packet is closed at 128, the most that one count byte can state.
    if (literal == 128 && !closeLiteral()) return -1;
  }
  return closeLiteral() ? o : -1;
}

bool RegisterRlaFormats()
{
  // RPF is registered only if registering RLA worked.
  return RegisterImageFormat(&g_rlaLoader, &g_rlaSaver, FILTER_RLA) &&
         RegisterImageFormat(&g_rpfLoader, &g_rpfSaver, FILTER_RPF);
}
