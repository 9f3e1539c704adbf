// The sound kind: volume and balance from the keys, the sequence's sound with its information texts,
// its load, play and stop buttons and its timeline drawing, and the keys' older file form.
#include "animation/sound_track.h"

#include <algorithm>
#include <string>

#include "app/world.h"
#include "bitmap/base_bitmap.h"
#include "foundation/container_data.h"
#include "foundation/ge_filename.h"
#include "foundation/hyper_file.h"
#include "gui/windows/dialog_messages.h"
#include "resource/ge_load_string.h"
#include "scene/base_document.h"
#include "scene/texture_tag.h"
#include "scene/value_text.h"
#include "system/ge_choosers.h"
#include "timeline/timeline_draw_record.h"

namespace {

// Files up to this version stored a sound key's values in a chunk of the kind.
constexpr int32 FILE_VERSION_OLD_SOUND_KEY = 7499;
// The chunk id under which files up to FILE_VERSION_OLD_SOUND_KEY kept a sound key's values;
// SoundKeyData::Read takes the older form only for this id.
constexpr int32 SOUND_KIND = 5217;

enum : int32
{
  IDS_SOUND_SIZE = 11483,
  IDS_SOUND_STEREO = 16495,
  IDS_SOUND_MONO = 16496,
  IDS_SOUND_LOAD_FAILED = 10056,
};

Real Volume(const BaseKey* key) { return key->GetSettings().GetFloat(SOUNDKEY_VOLUME); }
Real Balance(const BaseKey* key) { return key->GetSettings().GetFloat(SOUNDKEY_BALANCE); }

// One information text of the sound, "--" while it has no samples.
String InformationText(BaseSound* sound, int32 id, const BaseDocument* document)
{
  if (!sound->HasSamples()) return String("--");
  const SoundInfo info = sound->GetInfo();
  switch (id) {
    case SOUNDSEQUENCE_SIZE:
      // Whole kilobytes by integer division: a sound of 1536 bytes shows as 1, and one under 1024
      // bytes as 0.
      return GeLoadStringArg(IDS_SOUND_SIZE, String(std::to_string(sound->GetByteSize() / 1024).c_str()));
    case SOUNDSEQUENCE_RATE: return String((std::to_string(sound->GetRateHz()) + " Hz").c_str());
    case SOUNDSEQUENCE_LENGTH:
      // A sequence outside a document formats its length at 30 frames per second.
      return TimeToString(document != nullptr ? document->GetFps() : 30, info.length, true);
    case SOUNDSEQUENCE_CHANNELS: return GeLoadString(info.stereo ? IDS_SOUND_STEREO : IDS_SOUND_MONO);
    case SOUNDSEQUENCE_BITS: return String(info.bits16 ? "16" : "8");
    default: return String();
  }
}

} // namespace

// Without a SoundLevel nothing is written and 0 comes back. With one, the result is 1 even when no
// key is given, and the level keeps whatever the caller put in it.
int32 SoundTrackData::Animate(const AnimationInfo& info, int32 flags, void* extra)
{
  (void)flags;
  if (extra == nullptr) return 0;
  auto* level = static_cast<SoundLevel*>(extra);
  const BaseKey* a = info.key;
  const BaseKey* b = info.nextKey;
  if (a != nullptr && b != nullptr) {
    const Real mix = info.mix;
    // Straight blend by info.mix, then clamped: volumes 0.2 and 0.8 at mix 0.25 give 0.2 + 0.25 *
    // 0.6 = 0.35. Balance is kept within -1 to 1.
    level->volume = std::clamp(Volume(a) + mix * (Volume(b) - Volume(a)), 0.0f, 100.0f);
    level->balance = std::clamp(Balance(a) + mix * (Balance(b) - Balance(a)), -1.0f, 1.0f);
  } else if (const BaseKey* only = a != nullptr ? a : b) {
    level->volume = Volume(only);
    level->balance = Balance(only);
  }
  return 1;
}

SoundSequenceData::SoundSequenceData() { GetSettings().SetInt(SOUNDSEQUENCE_SETTING, 1); }

bool SoundSequenceData::Write(HyperFile* file) { return BaseSequence::Write(file) && sound_.Write(file); }

bool SoundSequenceData::Read(HyperFile* file, int32 id, int32 level)
{
  // Read is true as soon as one layer takes the chunk: the base sequence is asked first, then the
  // sound, in the order Write stores them.
  return BaseSequence::Read(file, id, level) || sound_.Read(file, id, level);
}

bool SoundSequenceData::CopyData(BaseSequence* destination, AliasTable* translator)
{
  // Only the sound is copied here; a destination of any other kind fails the copy.
  auto* target = dynamic_cast<SoundSequenceData*>(destination);
  return target != nullptr && sound_.CopyTo(&target->sound_, 0, translator);
}

bool SoundSequenceData::GetParameter(const ParameterId& id, ContainerData& value, int32 flags)
{
  // The base call below carries PARAMFLAG_HANDLED, the same flag that sends this method straight
  // to the base, so the name or text set here is not filled again.
  if ((flags & PARAMFLAG_HANDLED) != 0) return BaseSequence::GetParameter(id, value, flags);
  const int32 which = id.GetLevel(0).id;
  // The range test relies on the information ids lying between SOUNDSEQUENCE_SIZE and
  // SOUNDSEQUENCE_BITS.
  if (which == SOUNDSEQUENCE_NAME)
    value = ContainerData(sound_.GetName());
  else if (which >= SOUNDSEQUENCE_SIZE && which <= SOUNDSEQUENCE_BITS)
    value = ContainerData(InformationText(&sound_, which, GetDocument()));
  else
    return BaseSequence::GetParameter(id, value, flags);
  return BaseSequence::GetParameter(id, value, flags | PARAMFLAG_HANDLED);
}

bool SoundSequenceData::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  if ((flags & PARAMFLAG_HANDLED) == 0 && id.GetLevel(0).id == SOUNDSEQUENCE_NAME) {
    sound_.SetName(value.GetString());
    return BaseSequence::SetParameter(id, value, flags | PARAMFLAG_HANDLED);
  }
  return BaseSequence::SetParameter(id, value, flags);
}

bool SoundSequenceData::GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                                             const void* further)
{
  // The play button is enabled only while the sound has samples.
  if (id.GetLevel(0).id == SOUNDSEQUENCE_PLAY) return sound_.HasSamples();
  return BaseSequence::GetParameterEnabling(id, value, flags, further);
}

bool SoundSequenceData::Play()
{
  World* world = GetWorld();
  SoundOutputBase* output = world != nullptr ? world->GetSoundOutput() : nullptr;
  BaseSound* playback = world != nullptr ? world->GetSound(0) : nullptr;
  // With no output or playback slot there is nothing to play, and the message goes on.
  if (output == nullptr || playback == nullptr) return true;
  // The output is stopped before the copy replaces the world's playback sound it may be reading.
  output->Stop();
  // A failed copy also returns true, so only a failed Open ends the button's message.
  if (!sound_.CopyTo(playback, 0, nullptr)) return true;
  const SoundInfo info = playback->GetInfo();
  if (!output->Open(info)) return false;
  output->Play(0, info.count);
  return true;
}

bool SoundSequenceData::Message(int32 id, void* data)
{
  if (id == MSG_DESCRIPTION_COMMAND && data != nullptr) {
    switch (static_cast<const DescriptionCommand*>(data)->id.GetLevel(0).id) {
      case SOUNDSEQUENCE_LOAD: {
        Filename name;
        const String title = GeLoadString(GE_STRING_TITLE_OPEN);
        // A cancelled file dialog ends the message without reaching the base class.
        if (!GeOsFileSelect(&name, 0, GE_STRING_FILTER_DEFAULT, 0, &title)) return true;
        // A file that cannot be read leaves the sequence's name as it was.
        const String before = sound_.GetName();
        if (sound_.Load(name)) {
          // After a load the sequence takes the file's last name part and starts playing at once.
          sound_.SetName(name.GetLastString());
          Play();
        } else {
          sound_.SetName(before);
          ShowWarning(nullptr, IDS_SOUND_LOAD_FAILED);
        }
        return true;
      }
      case SOUNDSEQUENCE_PLAY:
        // A false from Play returns here; otherwise the command also goes to the base class.
        if (!Play()) return true;
        break;
      case SOUNDSEQUENCE_STOP: {
        World* world = GetWorld();
        if (SoundOutputBase* output = world != nullptr ? world->GetSoundOutput() : nullptr) output->Stop();
        break;
      }
      default: break;
    }
  }
  return BaseSequence::Message(id, data);
}

void SoundSequenceData::DrawInTimeline(TimelineDrawRecord* record)
{
  if (record == nullptr || record->drawer == nullptr) return;
  TimelineDrawer* drawer = record->drawer;
  BaseTime t1, t2, end;
  GetRemappedTimes(&t1, &t2, &end, record->remapOffset, record->remapPivot, record->remapScale,
                   record->remapMode);
  const Real start = t1.GetSecond(), stop = t2.GetSecond();
  const Real visibleStart = record->visibleStart.GetSecond(), visibleEnd = record->visibleEnd.GetSecond();
  drawer->SetDrawSetting(TIMELINE_DRAW_SETTING);

  // The waveform is drawn only for a sequence of some length that overlaps the visible span. The
  // bitmap covers the record's pixels for the part from..to, measured from the sequence's start.
  if (start != stop && stop >= visibleStart && start <= visibleEnd) {
    const Real from = std::max(start, visibleStart), to = std::min(stop, visibleEnd);
    if (BaseBitmap* wave = sound_.GetBitmap(record->x1 - record->x0 + 1, record->y1 - record->y0 + 1,
                                            stop - start, from - start, to - start)) {
      // When the sequence starts left of the view, the bitmap starts at the record's first column
      // instead of x0.
      drawer->DrawBitmap(wave, start < visibleStart ? record->firstColumn : record->x0, record->y0);
      // The bitmap from GetBitmap is owned here and freed after drawing.
      delete wave;
    }
  }

  drawer->SetTextColor(TIMELINE_COLOR_TEXT);
  drawer->DrawText(sound_.GetName(), record->x0, record->y0, record->x1, record->y1);

  // The volume envelope: flat before the first key and after the last, a dot at each key.
  drawer->SetPenColor(TIMELINE_COLOR_CURVE);
  // The max keeps clamp's lower bound no greater than its upper one when x1 or y1 lies before x0
  // or y0.
  auto clampX = [record](int32 x) { return std::clamp(x, record->x0, std::max(record->x0, record->x1)); };
  auto clampY = [record](int32 y) { return std::clamp(y, record->y0, std::max(record->y0, record->y1)); };
  int32 px = 0, py = 0;
  bool first = true;
  for (const BaseKey* key = GetFirstKey(); key != nullptr;
       key = static_cast<const BaseKey*>(key->GetNext())) {
    BaseTime t;
    key->GetRemappedTime(&t, record->remapOffset, record->remapPivot, record->remapScale, record->remapMode);
    const int32 x = TimelineTimeToX(*record, t.GetSecond(), start, stop);
    const int32 y = TimelineValueToY(*record, Volume(key));
    // The first key's level is drawn flat from the left edge up to that key.
    if (first)
      drawer->DrawLine(record->x0, y, x, y);
    else
      drawer->DrawLine(px, py, x, y);
    // Each key gets a 3 by 3 dot, three short lines from x - 1 to x + 1, clamped into the record.
    for (int32 dy = -1; dy <= 1; ++dy)
      drawer->DrawLine(clampX(x - 1), clampY(y + dy), clampX(x + 1), clampY(y + dy));
    px = x;
    py = y;
    first = false;
  }
  // After the last key its level runs flat to the right edge; with no keys no envelope is drawn.
  if (!first) drawer->DrawLine(px, py, record->x1, py);
}

SoundKeyData::SoundKeyData()
{
  GetSettings().SetFloat(SOUNDKEY_VOLUME, 1.0f);
  GetSettings().SetFloat(SOUNDKEY_BALANCE, 0.0f);
}

bool SoundKeyData::Read(HyperFile* file, int32 id, int32 level)
{
  // The current chunk form is tried first; the older form is read only for the kind's chunk in
  // files up to version 7499.
  if (BaseKey::Read(file, id, level)) return true;
  if (id != SOUND_KIND || file->GetFileVersion() > FILE_VERSION_OLD_SOUND_KEY) return false;
  Real values[2] = {1.0f, 0.0f};
  for (Real& value : values) {
    uchar type = 0;
    // Up to two reals in the order volume, balance; the first value that is not a real stops the
    // loop. A chunk with one real sets the volume and leaves the balance at 0.
    if (!file->PeekValueType(&type) || type != HYPERFILE_REAL) break;
    if (!file->ReadFloat(&value)) return true; // the file's error stands
  }
  GetSettings().SetFloat(SOUNDKEY_VOLUME, values[0]);
  GetSettings().SetFloat(SOUNDKEY_BALANCE, values[1]);
  // Anything after the values is skipped, so the next read starts after this chunk.
  file->SkipToEndChunk();
  return true;
}
