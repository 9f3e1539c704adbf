// Reading WAV and AIFF files into a BaseSound and writing it as a WAV file. Both readers walk the
// file chunk by chunk and go on at each chunk's end, whatever a chunk's reader took of it; every count
// and size is checked against the chunk and the file before anything is allocated for it.
#include "animation/sound_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "animation/base_key.h"
#include "animation/base_sound.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_convert.h"
#include "foundation/ge_memory.h"
#include "scene/node_alloc.h"

namespace {

constexpr int32 SOUND_FILE_MIN_LENGTH = 100;
constexpr int32 MARKER_KIND = 5215;

bool IsId(const char* id, const char (&code)[5]) { return std::memcmp(id, code, 4) == 0; }

bool ReadId(BaseFile* file, char* id) { return file->ReadBytes(id, 4) == 4; }

// The head of the chunk at pos of a file of the length: its id, its content as declared and the chunk
// with its pad byte, both cut to the file.
struct ChunkHead
{
  char id[4] = {};
  int64 content = 0;
  int64 size = 0;
};

bool ReadChunkHead(BaseFile* file, int64 pos, int64 length, ChunkHead* head)
{
  uint32 declared = 0;
  if (!file->Seek(int32(pos), GE_SEEK_START) || !ReadId(file, head->id) || !file->ReadULong(&declared))
    return false;
  const int64 left = length - pos - 8;
  head->content = std::min(int64(declared), left);
  head->size = std::min(int64(declared) + (declared & 1), left);
  return true;
}

// What a file says of its markers before they become keys: a position in sample frames and a name.
struct PendingMarker
{
  int64 position = 0;
  String name;
};

// Appends the markers to the sound as marker keys at position / rate seconds; those outside the
// sound are dropped. False when a key cannot be made.
bool AppendMarkers(BaseSound* sound, const std::vector<PendingMarker>& markers)
{
  const int32 hz = sound->GetRateHz();
  for (const PendingMarker& pending : markers) {
    if (hz == 0 || pending.position < 0 || pending.position > sound->GetCount()) continue;
    auto* marker = static_cast<BaseKey*>(NewKeyById(MARKER_KIND));
    if (marker == nullptr) return false;
    marker->SetTime(BaseTime(Real(pending.position), Real(hz)));
    marker->SetName(pending.name);
    sound->GetMarkerList()->InsertLast(marker);
  }
  return true;
}

// 8-bit text of a file as a name, up to its first zero byte.
String NameFromBytes(const std::vector<char>& bytes)
{
  const size_t length = strnlen(bytes.data(), bytes.size());
  return length > 0 ? String(bytes.data(), int32(length), GE_8BIT) : String();
}

// The WAV reader, on a file opened in Intel byte order past its first twelve bytes.
bool ReadWav(BaseFile* file, BaseSound* sound)
{
  enum class State
  {
    None,
    Format,
    Data,
  } state = State::None;
  const int64 length = file->GetLength();
  int32 channels = 0, rateCode = -1;
  bool bits16 = false;
  std::vector<PendingMarker> markers;
  std::vector<String> labels;
  int64 pos = 12;
  while (pos + 8 <= length) {
    ChunkHead head;
    if (!ReadChunkHead(file, pos, length, &head)) return false;
    const char* id = head.id;
    const int64 content = head.content, size = head.size;
    const int64 next = pos + 8 + size;
    if (IsId(id, "fmt ")) {
      int16 tag = 0, channelCount = 0, blockAlign = 0, bits = 0;
      int32 rate = 0, byteRate = 0;
      if (state != State::None || size < 16 || !file->ReadWord(&tag) || !file->ReadWord(&channelCount) ||
          !file->ReadLong(&rate) || !file->ReadLong(&byteRate) || !file->ReadWord(&blockAlign) ||
          !file->ReadWord(&bits))
        return false;
      // Only plain integer samples of one or two channels and at most 16 bits are what they claim to be.
      bits16 = bits > 8;
      if (tag != 1 || channelCount < 1 || channelCount > 2 || bits < 1 || bits > 16 ||
          blockAlign != channelCount * (bits16 ? 2 : 1))
        return false;
      rateCode = SoundRateCode(rate);
      if (rateCode < 0) return false;
      channels = channelCount;
      state = State::Format;
    } else if (IsId(id, "data")) {
      if (state != State::Format) return false;
      const int32 frameBytes = channels * (bits16 ? 2 : 1);
      const int32 count = int32(content / frameBytes);
      if (!sound->Init(count, rateCode, channels == 2, bits16)) return false;
      if (sound->GetByteSize() > 0 &&
          file->ReadBytes(sound->GetData(), sound->GetByteSize()) != sound->GetByteSize()) {
        sound->Free();
        return false;
      }
      // 16-bit samples are in the machine's order already; 8-bit samples are stored unsigned.
      if (!bits16) sound->ToggleSign();
      state = State::Data;
    } else if (IsId(id, "cue ")) {
      int32 n = 0;
      if (size < 4 || !file->ReadLong(&n) || n < 0 || int64(n) * 24 > size - 4) return false;
      markers.assign(size_t(n), PendingMarker());
      for (PendingMarker& marker : markers) {
        int32 fields[6];
        if (file->ReadLongs(fields, 6) != 24) return false;
        marker.position = uint32(fields[5]);
      }
    } else if (IsId(id, "LIST") && size >= 4) {
      char type[4];
      if (!ReadId(file, type)) return false;
      if (IsId(type, "adtl")) {
        int64 at = 4;
        while (at + 8 <= size) {
          char sub[4];
          uint32 subDeclared = 0;
          if (!ReadId(file, sub) || !file->ReadULong(&subDeclared)) return false;
          const int64 subSize = int64(subDeclared) + (subDeclared & 1);
          if (subSize > size - at - 8) break;
          const bool label = IsId(sub, "labl"), note = IsId(sub, "note");
          if ((label || note) && subDeclared < 4) return false;
          if ((label || note) && subDeclared - 4 <= uint32(SOUND_MARKER_NAME_MAX)) {
            int32 cueId = 0;
            std::vector<char> text(subDeclared - 4);
            if (!file->ReadLong(&cueId) ||
                (!text.empty() && file->ReadBytes(text.data(), int32(text.size())) != int32(text.size())))
              return false;
            if (label) labels.push_back(NameFromBytes(text));
            if (!file->Seek(int32(pos + 8 + at + 8 + subSize), GE_SEEK_START)) return false;
          } else if (!file->Seek(int32(pos + 8 + at + 8 + subSize), GE_SEEK_START)) {
            return false;
          }
          at += 8 + subSize;
        }
      }
    }
    pos = next;
  }
  if (state != State::Data) return false;
  // Labels go to the cue points by order, not by cue id.
  for (size_t i = 0; i < markers.size() && i < labels.size(); ++i) markers[i].name = labels[i];
  return AppendMarkers(sound, markers);
}

// The sample rate of an AIFF file: a 10-byte extended real, truncated to whole Hz by the program's rule.
LReal ExtendedToReal(const uchar* bytes)
{
  const int32 exponent = ((bytes[0] & 0x7f) << 8) | bytes[1];
  uint64 mantissa = 0;
  for (int32 i = 2; i < 10; ++i) mantissa = (mantissa << 8) | bytes[i];
  if (exponent == 0 && mantissa == 0) return 0.0;
  if (exponent == 0x7fff) return 0.0; // infinite or not a number
  const LReal magnitude = std::ldexp(LReal(mantissa), exponent - 16383 - 63);
  return (bytes[0] & 0x80) != 0 ? -magnitude : magnitude;
}

// The AIFF reader, on a file opened in Motorola byte order past its first twelve bytes.
bool ReadAiff(BaseFile* file, BaseSound* sound)
{
  const int64 length = file->GetLength();
  bool haveFormat = false, haveSamples = false;
  int32 frames = 0;
  bool stereo = false, bits16 = false;
  std::vector<PendingMarker> markers;
  int64 pos = 12;
  while (pos + 8 <= length) {
    ChunkHead head;
    if (!ReadChunkHead(file, pos, length, &head)) return false;
    const char* id = head.id;
    const int64 size = head.size;
    if (IsId(id, "COMM")) {
      int16 channels = 0, bits = 0;
      uchar rate[10];
      if (haveFormat || size < 18 || !file->ReadWord(&channels) || !file->ReadLong(&frames) ||
          !file->ReadWord(&bits) || file->ReadBytes(rate, 10) != 10)
        return false;
      const int32 rateCode = SoundRateCode(GeSaturateInt32(ExtendedToReal(rate)));
      if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rateCode < 0 || frames < 0)
        return false;
      stereo = channels == 2;
      bits16 = bits == 16;
      // The frames must fit in the file before they are allocated.
      if (int64(frames) * channels * (bits16 ? 2 : 1) > length) return false;
      if (!sound->Init(frames, rateCode, stereo, bits16)) return false;
      haveFormat = true;
    } else if (IsId(id, "SSND")) {
      const int32 bytes = sound->GetByteSize();
      if (!haveFormat || size < 8 || bytes > size - 8 || !file->Seek(8, GE_SEEK_CURRENT)) return false;
      if (bytes > 0) {
        if (file->ReadBytes(sound->GetData(), bytes) != bytes) return false;
        if (bits16) {
          auto* words = static_cast<uint16*>(sound->GetData());
          for (int32 i = 0; i < bytes / 2; ++i) words[i] = BaseFileSwap(words[i]);
        }
      }
      haveSamples = true;
    } else if (IsId(id, "MARK")) {
      uint16 n = 0;
      if (!haveFormat || size < 2 || !file->ReadUWord(&n)) return false;
      int64 used = 2;
      markers.clear();
      for (int32 i = 0; i < n; ++i) {
        int16 markerId = 0;
        uint32 position = 0;
        uchar nameLength = 0;
        if (used + 7 > size || !file->ReadWord(&markerId) || !file->ReadULong(&position) ||
            !file->ReadUChar(&nameLength))
          return false;
        const int32 padded = nameLength + ((nameLength & 1) == 0 ? 1 : 0);
        used += 7 + padded;
        if (used > size) return false;
        std::vector<char> text(static_cast<size_t>(padded));
        if (padded > 0 && file->ReadBytes(text.data(), padded) != padded) return false;
        text.resize(nameLength);
        markers.push_back({int64(position), NameFromBytes(text)});
      }
    }
    pos += 8 + size;
  }
  return haveFormat && haveSamples && AppendMarkers(sound, markers);
}

} // namespace

bool IsSoundFileHead(const uchar* head, int32 length)
{
  if (head == nullptr || length < 12) return false;
  const char* bytes = reinterpret_cast<const char*>(head);
  return (IsId(bytes, "RIFF") && IsId(bytes + 8, "WAVE")) || (IsId(bytes, "FORM") && IsId(bytes + 8, "AIFF"));
}

bool BaseSound::Load(const Filename& name)
{
  BaseFile file;
  if (!file.Open(name, GE_READ, FILE_NODIALOG, GE_INTEL, GeFourCC("RIRO"), GeFourCC("HLV1"))) return false;
  uchar head[12];
  bool ok =
    file.GetLength() >= SOUND_FILE_MIN_LENGTH && file.ReadBytes(head, 12) == 12 && IsSoundFileHead(head, 12);
  if (ok && head[0] == 'F') {
    file.SetOrder(GE_MOTOROLA);
    ok = ReadAiff(&file, this);
  } else if (ok) {
    ok = ReadWav(&file, this);
  }
  file.Close();
  return ok;
}

bool BaseSound::Save(const Filename& name)
{
  if (!(info_.length.GetSecond() > 0.0f)) return false;
  BaseFile file;
  if (!file.Open(name, GE_WRITE, FILE_NODIALOG, GE_INTEL, GeFourCC("WAVE"), GeFourCC("TVOD"))) return false;

  struct Label
  {
    std::string text;
    int32 position;
  };
  std::vector<Label> labels;
  const LReal seconds = LReal(info_.length.GetNominator()) / info_.length.GetDenominator();
  for (const BaseKey* marker = GetFirstMarker(); marker != nullptr;
       marker = static_cast<const BaseKey*>(marker->GetNext())) {
    std::string text = marker->GetName().GetCStringCopy(GE_8BIT);
    if (text.size() > size_t(SOUND_MARKER_NAME_MAX)) text.resize(SOUND_MARKER_NAME_MAX);
    const BaseTime& t = marker->GetTime();
    // In doubles from the exact fractions, so that a marker set on a sample comes back to it.
    const LReal at = LReal(info_.count) * (LReal(t.GetNominator()) / t.GetDenominator()) / seconds;
    labels.push_back({std::move(text), GeSaturateInt32(at + 1e-7)});
  }
  const int32 channels = info_.stereo ? 2 : 1, bytesPerSample = info_.bits16 ? 2 : 1;
  const int32 hz = SoundRateHz(info_.rate) != 0 ? SoundRateHz(info_.rate) : 44100;
  const int32 byteSize = GetByteSize();
  const int32 n = int32(labels.size());
  int64 listSize = 4;
  for (const Label& label : labels) {
    const int64 sub = int64(label.text.size()) + 5;
    listSize += 2 * (8 + sub + (sub & 1));
  }
  const int64 riffSize =
    4 + (8 + 16) + (8 + byteSize + (byteSize & 1)) + (8 + 4 + 24 * int64(n)) + (8 + listSize);

  bool ok = file.WriteBytes("RIFF", 4) && file.WriteLong(int32(riffSize)) && file.WriteBytes("WAVE", 4) &&
            file.WriteBytes("fmt ", 4) && file.WriteLong(16) && file.WriteWord(1) &&
            file.WriteWord(int16(channels)) && file.WriteLong(hz) &&
            file.WriteLong(hz * channels * bytesPerSample) &&
            file.WriteWord(int16(channels * bytesPerSample)) && file.WriteWord(int16(8 * bytesPerSample)) &&
            file.WriteBytes("data", 4) && file.WriteLong(byteSize);
  if (ok && byteSize > 0) {
    ToggleSign(); // WAV stores 8-bit samples unsigned
    ok = info_.bits16 ? file.WriteWords(static_cast<const int16*>(info_.data), byteSize / 2)
                      : file.WriteBytes(info_.data, byteSize);
    ToggleSign();
  }
  if (ok && (byteSize & 1) != 0) ok = file.WriteUChar(0);
  ok = ok && file.WriteBytes("cue ", 4) && file.WriteLong(4 + 24 * n) && file.WriteLong(n);
  for (int32 i = 0; ok && i < n; ++i)
    ok = file.WriteLong(i + 1) && file.WriteLong(labels[i].position) && file.WriteBytes("data", 4) &&
         file.WriteLong(0) && file.WriteLong(0) && file.WriteLong(labels[i].position);
  ok = ok && file.WriteBytes("LIST", 4) && file.WriteLong(int32(listSize)) && file.WriteBytes("adtl", 4);
  for (const char* kind : {"labl", "note"}) {
    for (int32 i = 0; ok && i < n; ++i) {
      const std::string& text = labels[i].text;
      const int32 sub = int32(text.size()) + 5;
      ok = file.WriteBytes(kind, 4) && file.WriteLong(sub) && file.WriteLong(i + 1) &&
           (text.empty() || file.WriteBytes(text.data(), int32(text.size()))) && file.WriteUChar(0) &&
           ((sub & 1) == 0 || file.WriteUChar(0));
    }
  }
  // A failed file is deleted by the file layer; an existing file of the name stays as it was.
  return file.Close() && ok;
}
