// The sound kind's layers: the track that answers volume and balance at a time, the sequence that
// carries a BaseSound (loaded from a file, played through the world's sound output, drawn as its
// waveform with the volume envelope of its keys) and the key that holds a volume and a balance. The
// kind templates of track_kinds.h put the type on top of them.
#pragma once

#include "animation/base_key.h"
#include "animation/base_sequence.h"
#include "animation/base_sound.h"
#include "animation/base_track.h"
#include "description/KEsound.h"
#include "description/SEsound.h"

// What the sound track's Animate fills: the volume and balance at the time.
struct SoundLevel
{
  Real volume = 1.0f;
  Real balance = 0.0f;
};

// The sound track: evaluated with a SoundLevel it blends its keys' volume and balance; without one it
// changes nothing (sound does not animate the scene).
class SoundTrackData : public BaseTrack
{
public:
  int32 Animate(const AnimationInfo& info, int32 flags, void* extra) override;
  using BaseTrack::Animate;
};

class SoundSequenceData : public BaseSequence
{
public:
  SoundSequenceData();

  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  using BaseSequence::CopyData;
  bool CopyData(BaseSequence* destination, AliasTable* translator) override;
  bool GetParameter(const ParameterId& id, ContainerData& value, int32 flags) override;
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;
  bool GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                            const void* further) override;
  bool Message(int32 id, void* data) override;
  void DrawInTimeline(TimelineDrawRecord* record) override;

  BaseSound* GetSound() { return &sound_; }

private:
  // Plays a copy of the sound through the world's output from its first frame; false only when the
  // output would not open (the button's message then ends here).
  bool Play();

  BaseSound sound_;
};

// Sound keys: volume (1.0) and balance (0.0) in the container; files before 7500 stored them in a
// chunk of the kind.
class SoundKeyData : public BaseKey
{
public:
  SoundKeyData();
  bool Read(HyperFile* file, int32 id, int32 level) override;
};
