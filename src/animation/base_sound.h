// BaseSound: one piece of sampled sound held in memory (8 or 16 bits, mono or stereo, at 11025, 22050
// or 44100 Hz) with a list of named markers. It gives single samples, also interpolated for playback
// at 44100 Hz, draws its waveform into a bitmap for the timeline, stores itself in chunked files
// (chunk 110057 after its marker list) and reads and writes sound files (sound_file.h).
#pragma once

#include "foundation/atom.h"
#include "foundation/ge_list_head.h"
#include "foundation/ge_string.h"
#include "system/ge_sound_output.h"

class BaseBitmap;
class BaseKey;
class Filename;

constexpr int32 CHUNK_SOUND = 110057;

// The sample rates of the rate codes.
enum : int32
{
  SOUND_RATE_11025 = 0,
  SOUND_RATE_22050 = 1,
  SOUND_RATE_44100 = 2,
};

// The rate in Hz of a rate code, 0 for another code; the code of a rate in Hz, -1 for another rate.
int32 SoundRateHz(int32 rateCode);
int32 SoundRateCode(int32 hz);

class BaseSound : public Atom
{
public:
  BaseSound();
  ~BaseSound() override;

  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;

  // Frees the old sound and empties the name, then allocates cleared samples of the format. False when
  // the allocation fails (the fields stay set, without samples).
  bool Init(int32 count, int32 rateCode, bool stereo, bool bits16);
  // Frees the samples and the markers; the name stays.
  void Free();

  SoundInfo GetInfo() const { return info_; }
  int32 GetByteSize() const;
  int32 GetCount() const { return info_.count; }
  int32 GetRateHz() const { return SoundRateHz(info_.rate); }
  const BaseTime& GetLength() const { return info_.length; }
  bool HasSamples() const { return info_.data != nullptr && info_.count > 0; }
  void* GetData() { return info_.data; }
  const String& GetName() const { return name_; }
  void SetName(const String& name) { name_ = name; }

  // The frame as 16-bit values: (0, 0) outside the sound, a mono value twice, 8-bit values times 256.
  void GetSample(int32 pos, int32* left, int32* right) const;
  // Ignored outside the sound; mono stores the mean, 8-bit data the high byte.
  void SetSample(int32 pos, int32 left, int32 right);
  // The frame at a position counted in 44100-Hz frames, interpolated between its two neighbours.
  void GetSampleAt(LReal pos44, int32* left, int32* right) const;
  // 8-bit data between signed and unsigned bytes; 16-bit data is left alone.
  void ToggleSign();

  BaseKey* GetFirstMarker() const;
  GeListHead* GetMarkerList() { return &markers_; }
  // False for a time before 0 or after the length; else after the predecessor (first without one).
  bool InsertMarker(BaseKey* marker, BaseKey* predecessor);

  // A WAV or AIFF file replaces samples and markers; false when it cannot be read.
  bool Load(const Filename& name);
  // Writes a WAV file; false for an empty sound or when the file cannot be written.
  bool Save(const Filename& name);

  // The waveform of [start, end] seconds when the whole width shows span seconds, with the markers;
  // null without samples, for an empty size or span, or when memory runs out. The caller deletes it.
  BaseBitmap* GetBitmap(int32 width, int32 height, Real span, Real start, Real end) const;

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  // Sets the format's fields and allocates cleared samples; the markers and the name stay.
  bool Allocate(int32 count, int32 rateCode, bool stereo, bool bits16);
  // The fields and samples of chunk 110057; the old samples go first, the markers stay.
  bool ReadSamples(HyperFile* file);

  SoundInfo info_;
  GeListHead markers_;
  String name_;
};
