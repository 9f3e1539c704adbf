// Sampled sound in memory: its format, single samples, markers, the waveform picture and the chunk of
// chunked files. The sound files themselves are read and written in sound_file.cpp.
#include "animation/base_sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "animation/base_key.h"
#include "bitmap/base_bitmap.h"
#include "foundation/ge_convert.h"
#include "foundation/ge_memory.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"

namespace {

// Indexed by rate code 0 to 2; SoundRateHz and SoundRateCode both rely on it having exactly three
// entries in that order.
constexpr int32 RATES_HZ[] = {11025, 22050, 44100};

// Saturates instead of wrapping, so SetSample stores 32767 for an input of 40000 and -32768 for
// -40000.
int16 ToWord(int32 value)
{
  return int16(
    std::clamp(value, int32(std::numeric_limits<int16>::min()), int32(std::numeric_limits<int16>::max())));
}

// A lower bound lo and an upper bound hi that may cross (a bitmap one pixel high): hi wins.
int32 ClampCrossing(int32 value, int32 lo, int32 hi) { return std::min(std::max(value, lo), hi); }

} // namespace

// Code 1 gives 22050, while -1 or 3 give 0. Allocate reads 0 as "leave the length as it is".
int32 SoundRateHz(int32 rateCode) { return rateCode >= 0 && rateCode <= 2 ? RATES_HZ[rateCode] : 0; }

int32 SoundRateCode(int32 hz)
{
  for (int32 code = 0; code < 3; ++code)
    if (RATES_HZ[code] == hz) return code;
  return -1;
}

BaseSound::BaseSound() { markers_.SetElementRegistryType(REGISTRYTYPE_KEY); }

BaseSound::~BaseSound() { Free(); }

bool BaseSound::Init(int32 count, int32 rateCode, bool stereo, bool bits16)
{
  Free();
  name_ = String();
  return Allocate(count, rateCode, stereo, bits16);
}

// Init and ReadSamples both reset info_ before calling this, so no older buffer is held here.
bool BaseSound::Allocate(int32 count, int32 rateCode, bool stereo, bool bits16)
{
  if (count < 0) return false;
  info_.stereo = stereo ? 1 : 0;
  info_.bits16 = bits16 ? 1 : 0;
  info_.rate = rateCode;
  info_.count = count;
  const int32 hz = SoundRateHz(rateCode);
  if (hz != 0) info_.length = BaseTime(Real(count), Real(hz));
  // Computed in 64 bits so that the product cannot overflow before the check below. For example,
  // 1000 frames of 16-bit stereo come to 1000 * 2 * 2 = 4000 bytes.
  const int64 size = int64(count) * (bits16 ? 2 : 1) * (stereo ? 2 : 1);
  // A count of 0 succeeds without allocating, so data stays null and HasSamples reports false.
  if (size == 0) return true;
  // Byte sizes are handled as int32 elsewhere (GetByteSize, CopyData), so a larger buffer is
  // refused.
  if (size > std::numeric_limits<int32>::max()) return false;
  info_.data = GeAlloc(size);
  return info_.data != nullptr;
}

void BaseSound::Free()
{
  GeFree(info_.data);
  info_ = SoundInfo();
  markers_.FlushAll();
}

int32 BaseSound::GetByteSize() const
{
  // The product is formed in LReal and saturated to int32, so an oversized count cannot wrap
  // negative.
  return GeSaturateInt32(LReal(info_.count) * (info_.bits16 ? 2 : 1) * (info_.stereo ? 2 : 1));
}

void BaseSound::GetSample(int32 pos, int32* left, int32* right) const
{
  *left = *right = 0;
  if (info_.data == nullptr || pos < 0 || pos >= info_.count) return;
  const int32 channels = info_.stereo ? 2 : 1;
  // Samples are interleaved, so frame pos starts at pos * channels. For mono, channels - 1 is 0,
  // so right reads the same value as left.
  const int64 at = int64(pos) * channels;
  if (info_.bits16) {
    const auto* words = static_cast<const int16*>(info_.data);
    *left = words[at];
    *right = words[at + channels - 1];
  } else {
    const auto* bytes = static_cast<const int8*>(info_.data);
    *left = bytes[at] * 256;
    *right = bytes[at + channels - 1] * 256;
  }
}

void BaseSound::SetSample(int32 pos, int32 left, int32 right)
{
  if (info_.data == nullptr || pos < 0 || pos >= info_.count) return;
  // Mono keeps the mean of both inputs, for example (1000 + 3000) / 2 = 2000.
  if (!info_.stereo) left = right = (left + right) / 2;
  const int32 channels = info_.stereo ? 2 : 1;
  const int64 at = int64(pos) * channels;
  if (info_.bits16) {
    auto* words = static_cast<int16*>(info_.data);
    words[at] = ToWord(left);
    if (info_.stereo) words[at + 1] = ToWord(right);
  } else {
    auto* bytes = static_cast<int8*>(info_.data);
    // 8-bit data keeps the high byte of the clamped value, so 16384 becomes 64. GetSample
    // multiplies it back to 16384.
    bytes[at] = int8(ToWord(left) >> 8);
    if (info_.stereo) bytes[at + 1] = int8(ToWord(right) >> 8);
  }
}

void BaseSound::GetSampleAt(LReal pos44, int32* left, int32* right) const
{
  static constexpr LReal STEP[] = {0.25, 0.5, 1.0};
  // STEP converts a 44100-Hz position into the sound's own frames. At 11025 Hz, pos44 1002 gives x
  // 250.5, so i is 250, f is 0.5, and the result is the mean of frames 250 and 251. After the last
  // frame, GetSample yields 0, so the tail fades toward silence.
  const LReal x = pos44 * (info_.rate >= 0 && info_.rate <= 2 ? STEP[info_.rate] : 1.0);
  const int32 i = GeSaturateInt32(x);
  const LReal f = x - i;
  int32 al = 0, ar = 0, bl = 0, br = 0;
  GetSample(i, &al, &ar);
  GetSample(i + 1, &bl, &br);
  auto mix = [f](int32 a, int32 b) {
    return std::clamp(GeSaturateInt32((1.0 - f) * a + f * b), int32(-32767), int32(32767));
  };
  *left = mix(al, bl);
  *right = mix(ar, br);
}

void BaseSound::ToggleSign()
{
  if (info_.bits16 || info_.data == nullptr) return;
  auto* bytes = static_cast<uchar*>(info_.data);
  const int32 size = GetByteSize();
  // Subtracting 128 modulo 256 flips the top bit, so unsigned 128 (silence) becomes signed 0. A
  // second call restores the original bytes.
  for (int32 i = 0; i < size; ++i) bytes[i] = uchar(bytes[i] - 128);
}

BaseKey* BaseSound::GetFirstMarker() const { return static_cast<BaseKey*>(markers_.GetFirst()); }

bool BaseSound::InsertMarker(BaseKey* marker, BaseKey* predecessor)
{
  // The range is closed, so a marker exactly at the length is accepted.
  if (marker == nullptr || marker->GetTime() < BaseTime() || marker->GetTime() > info_.length) return false;
  markers_.Insert(marker, nullptr, predecessor);
  return true;
}

BaseBitmap* BaseSound::GetBitmap(int32 width, int32 height, Real span, Real start, Real end) const
{
  const LReal length = info_.length.GetSecond();
  if (length <= 0.0 || !HasSamples() || width <= 0 || height <= 0 || !(span > 0.0f)) return nullptr;
  const LReal from = std::max(LReal(start), 0.0), to = std::min(LReal(end), length);
  // Pixel x stands for x * span / width seconds. With width 100, span 10, start 2 and end 5, x0 is
  // 20 and x1 is 50, so the bitmap is 31 columns wide.
  const int32 x0 = GeSaturateInt32(width * from / span), x1 = GeSaturateInt32(width * to / span);
  if (x1 < x0) return nullptr;
  auto* bitmap = new (std::nothrow) BaseBitmap;
  if (bitmap == nullptr) return nullptr;
  if (bitmap->Init(x1 - x0 + 1, height, 24) <= 0) {
    delete bitmap;
    return nullptr;
  }
  bitmap->Clear(192, 192, 192);

  const LReal rate = GetRateHz();
  // This is twice the number of samples one column covers, for example 22050 Hz * 0.1 s * 2 =
  // 4410, and each column shows their peak.
  const int32 perColumn = std::max(1, GeSaturateInt32(rate * (LReal(span) / width) * 2.0));
  const int32 half = height / 2, h = height - 1;
  bitmap->SetPenRGB(0, 0, 220);
  for (int32 x = x0; x < x1; ++x) {
    const int32 first = GeSaturateInt32(rate * x * span / width);
    int32 pl = 0, pr = 0;
    for (int32 n = 0; n < perColumn; ++n) {
      int32 l = 0, r = 0;
      GetSample(first + n, &l, &r);
      pl = std::max(pl, std::abs(l));
      pr = std::max(pr, std::abs(r));
    }
    if (info_.stereo) {
      // Stereo draws the left peak upward and the right peak downward, each scaled by h / 32768.
      // Mono draws one peak both ways at half scale (65536). ClampCrossing keeps lines inside the
      // rows, so with height 101 a peak of 16384 maps to 50 and is cut to 49.
      const int32 yl = ClampCrossing(int32(int64(pl) * h / 32768), 1 - half, half - 1);
      const int32 yr = ClampCrossing(int32(int64(pr) * h / 32768), 1 - half, half - 1);
      bitmap->DrawLine(x - x0, half - yl, x - x0, half + yr);
    } else {
      const int32 y = ClampCrossing(int32(int64(pl) * h / 65536), 1 - half, half - 1);
      bitmap->DrawLine(x - x0, half - y, x - x0, half + y);
    }
  }

  bitmap->SetPenRGB(0, 192, 192);
  for (const BaseKey* marker = GetFirstMarker(); marker != nullptr;
       marker = static_cast<const BaseKey*>(marker->GetNext())) {
    // Markers are placed on the same pixel scale, shifted by x0; markers outside the drawn columns
    // are skipped.
    const int32 column = GeSaturateInt32(width * LReal(marker->GetTime().GetSecond()) / span) - x0;
    if (column >= 0 && column <= x1 - x0) bitmap->DrawLine(column, 0, column, height - 1);
  }
  return bitmap;
}

bool BaseSound::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  (void)flags;
  auto* target = dynamic_cast<BaseSound*>(destination);
  if (target == nullptr) return false;
  // The format fields are copied one by one, not as all of info_, so the target gets its own
  // buffer instead of sharing this sound's data pointer.
  target->Free();
  target->name_ = name_;
  target->info_.stereo = info_.stereo;
  target->info_.bits16 = info_.bits16;
  target->info_.rate = info_.rate;
  target->info_.count = info_.count;
  target->info_.length = info_.length;
  const int32 size = GetByteSize();
  if (info_.data != nullptr && size > 0) {
    target->info_.data = MemAllocUncleared(size_t(size), __LINE__, __FILE__);
    if (target->info_.data == nullptr) return false;
    std::memcpy(target->info_.data, info_.data, size_t(size));
  }
  for (const ListNode* node = markers_.GetFirst(); node != nullptr; node = node->GetNext()) {
    // Markers are cloned with the translator so that links pointing at them can be remapped to the
    // copies.
    auto* copy = static_cast<ListNode*>(const_cast<ListNode*>(node)->GetClone(0, translator));
    if (copy == nullptr) return false;
    target->markers_.InsertLast(copy);
  }
  return true;
}

// Chunks

bool BaseSound::Write(HyperFile* file)
{
  // The marker list goes before the sound chunk; Read offers every chunk to markers_ first.
  if (!markers_.Write(file) || !file->WriteChunkStart(CHUNK_SOUND, 0) || !file->WriteString(name_) ||
      !file->WriteBool(info_.stereo != 0) || !file->WriteBool(info_.bits16 != 0) ||
      !file->WriteInt(info_.rate) || !file->WriteInt(info_.count) || !file->WriteTime(info_.length))
    return false;
  // Each value is written as a typed value of its own, and the count is frames times channels.
  const int64 values = int64(info_.count) * (info_.stereo ? 2 : 1);
  if (info_.data != nullptr) {
    if (info_.bits16) {
      const auto* words = static_cast<const int16*>(info_.data);
      for (int64 i = 0; i < values; ++i)
        if (!file->WriteWord(words[i])) return false;
    } else {
      const auto* bytes = static_cast<const int8*>(info_.data);
      for (int64 i = 0; i < values; ++i)
        if (!file->WriteChar(bytes[i])) return false;
    }
  }
  return file->WriteChunkEnd();
}

bool BaseSound::Read(HyperFile* file, int32 id, int32 level)
{
  if (markers_.Read(file, id, level)) return true;
  if (id != CHUNK_SOUND || level < 0) return false;
  // The result is ignored: a failure is only seen through the file's error state, and the chunk
  // still counts as handled.
  ReadSamples(file);
  return true;
}

bool BaseSound::ReadSamples(HyperFile* file)
{
  GeFree(info_.data);
  info_ = SoundInfo();
  String name;
  bool stereo = false, bits16 = false;
  int32 rate = 0, count = 0;
  BaseTime length;
  if (!file->ReadString(&name) || !file->ReadBool(&stereo) || !file->ReadBool(&bits16) ||
      !file->ReadInt(&rate) || !file->ReadInt(&count) || !file->ReadTime(&length))
    return false;
  // Each sample is a value of its own (a type byte and its payload): a count the file cannot hold, or
  // a format the sound does not know, is damage and allocates nothing.
  const int64 values = int64(count) * (stereo ? 2 : 1);
  // Each value on file is a type byte plus its payload: 3 bytes for a word, 2 for a char. With
  // 1000 bytes remaining, 16-bit stereo allows at most 333 values, which is 166 frames.
  const int64 bytesPerValue = bits16 ? 3 : 2;
  // The comparison divides the remaining bytes rather than multiplying the value count, so a huge
  // count cannot overflow.
  if (count < 0 || rate < 0 || rate > 2 || values > file->GetRemaining() / bytesPerValue) {
    file->SetError(HYPERFILE_ERROR_FORMAT);
    return false;
  }
  const bool allocated = Allocate(count, rate, stereo, bits16);
  // The name and the file's length are kept even when allocation fails, and that length replaces
  // the one Allocate computed.
  name_ = name;
  info_.length = length;
  if (!allocated) {
    file->SetError(ELEMENT_ERROR_MEMORY);
    return false;
  }
  if (bits16) {
    auto* words = static_cast<int16*>(info_.data);
    for (int64 i = 0; i < values; ++i)
      if (!file->ReadWord(&words[i])) return false;
  } else {
    auto* bytes = static_cast<int8*>(info_.data);
    for (int64 i = 0; i < values; ++i)
      if (!file->ReadChar(&bytes[i])) return false;
  }
  // Skips whatever the chunk holds after the samples.
  return file->SkipToEndChunk();
}
