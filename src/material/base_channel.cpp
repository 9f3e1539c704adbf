// Material channels: their texture or shader, the container exchange, comparison, copying, messages
// and the channel chunk.
#include "material/base_channel.h"

#include <new>

#include "foundation/base_container.h"
#include "foundation/container_data.h"
#include "foundation/hyper_file.h"
#include "material/base_material.h"
#include "plugin/material_plugin.h"
#include "resource/ge_load_string.h"
#include "scene/typed_container.h"

namespace {

// The string whose number is a new channel's frame rate.
constexpr int32 IDS_CHANNEL_FRAMERATE = 11975;

// Files from this version hold two unused flags in the channel data, and keep the channel's colour,
// brightness and mixing in the material's own settings.
constexpr int32 FILE_VERSION_CHANNEL_FLAGS = 7500;
constexpr int32 FILE_VERSION_VALUES_IN_MATERIAL = 8140;

// What a channel without owner values writes in their place.
const Vector DEFAULT_COLOR(1, 1, 1);
constexpr Real DEFAULT_BRIGHTNESS = 1.0f;
constexpr Real DEFAULT_MIXSTRENGTH = 1.0f;
// A vector the data chunk holds for readers that want it; this version does not.
const Vector UNUSED_VECTOR(0.5f, 0.5f, 0.5f);

// The node message that tells a shader its channel; data: the channel index.
constexpr int32 MSG_SHADER_CHANNEL = NODE_TYPE_BASECHANNEL;

// The frame rate comes from a string table entry; if that string does not parse as a number, the
// rate is 0.
int32 DefaultFrameRate()
{
  int32 error = 0;
  const int32 rate = GeLoadString(IDS_CHANNEL_FRAMERATE).ParseToLong(&error);
  return error == 0 ? rate : 0;
}

// Every entry of a is in b with an equal value; nested containers are compared the same way.
bool ContainsEntries(const BaseContainer& a, const BaseContainer& b)
{
  // The check runs one way only: b may hold more entries than a, and an empty a is contained in
  // any b. An id of a that b lacks fails at once. A container entry is compared entry by entry
  // only when both sides are containers; otherwise IsEqual decides.
  for (int32 i = 0; i < a.GetCount(); ++i) {
    const int32 id = a.GetIndexId(i);
    // The const_cast only reaches GetIndexData; a is read and not changed.
    const ContainerData* mine = const_cast<BaseContainer&>(a).GetIndexData(i);
    const ContainerData* theirs = b.GetData(id);
    if (mine == nullptr || theirs == nullptr) return false;
    if (mine->GetType() == DA_CONTAINER && theirs->GetType() == DA_CONTAINER) {
      if (!ContainsEntries(*mine->GetContainer(), *theirs->GetContainer())) return false;
    } else if (!mine->IsEqual(*theirs)) {
      return false;
    }
  }
  return true;
}

// Two shaders of one type hold equal data when the first one's settings are all in the second's; a
// shader that gives no settings is compared by its parameters.
bool ShadersEqual(PluginShader* a, PluginShader* b)
{
  // Each shader fills its own container through the settings message. Containers a shader leaves
  // untouched stay empty.
  BaseContainer mine, theirs;
  a->Message(MSG_MATERIAL_GIVE_SETTINGS, &mine);
  b->Message(MSG_MATERIAL_GIVE_SETTINGS, &theirs);
  if (!ContainsEntries(mine, theirs)) return false;
  // If a gave no settings, mine is empty and ContainsEntries has already passed, so the whole
  // parameter containers decide. For example, two shaders that ignore the message are equal only
  // when ContainersEqual holds for their GetSettings().
  return mine.GetCount() > 0 || ContainersEqual(a->GetSettings(), b->GetSettings());
}

} // namespace

BaseChannel::BaseChannel() : timeFps_(DefaultFrameRate()) {}

// The channel owns its shader_, so destroying the channel deletes it.
BaseChannel::~BaseChannel() { delete shader_; }

ChannelParameterIds BaseChannel::OwnerIds() const
{
  // Without an owner every id is 0, so every owner-value branch below does nothing. An index
  // outside the channel range also gives zeros.
  return owner_ != nullptr ? Material::GetChannelParameterIds(index_) : ChannelParameterIds();
}

void BaseChannel::SetTextureName(const String& name)
{
  // The shader goes first because GetTextureName answers empty while a shader is attached.
  delete shader_;
  shader_ = nullptr;
  textureName_ = name;
  Changed();
}

void BaseChannel::SetTextureFilename(const Filename& path)
{
  texturePath_ = path;
  Changed();
}

void BaseChannel::SetShader(PluginShader* shader)
{
  // Passing the attached shader again returns here; going on would delete the shader that is being
  // attached.
  if (shader == shader_) return;
  delete shader_;
  shader_ = shader;
  // Without a shader the texture name stays as the old shader left it.
  if (shader == nullptr) return;
  Changed();
  int32 index = index_;
  // The index is copied into a local because the message carries a pointer to a mutable int32.
  shader->Message(MSG_SHADER_CHANNEL, &index);
  // With no "after" shader, InsertShader removes the shader from any list and puts it under the
  // owner's shader list head.
  if (owner_ != nullptr) owner_->InsertShader(shader, nullptr);
  textureName_ = shader->GetName();
  texturePath_ = Filename();
}

void BaseChannel::GetContainer(BaseContainer* out) const
{
  // A null container is ignored.
  if (out == nullptr) return;
  if (owner_ != nullptr) {
    const ChannelParameterIds ids = OwnerIds();
    const BaseContainer& settings = owner_->GetSettings();
    // An owner value is written only when the material has an id for it. For example, the fog
    // channel (index 5) has the ids {2700, 2701, 0, 0}, so its container gets CH_COLOR and
    // CH_BRIGHTNESS but no mix entries.
    if (ids.color != 0) out->SetVector(CH_COLOR, settings.GetVector(ids.color));
    if (ids.brightness != 0) out->SetFloat(CH_BRIGHTNESS, settings.GetFloat(ids.brightness));
    if (ids.mixStrength != 0) out->SetFloat(CH_MIXSTRENGTH, settings.GetFloat(ids.mixStrength));
    if (ids.mixMode != 0) out->SetInt(CH_MIXMODE, settings.GetInt(ids.mixMode));
  }
  out->SetFilename(CH_TEXTURE_PATH, texturePath_);
  out->SetString(CH_TEXTURE, textureName_);
  out->SetFloat(CH_BLUR_OFFSET, blurOffset_);
  out->SetFloat(CH_BLUR_STRENGTH, blurStrength_);
  out->SetInt(CH_INTERPOLATION, interpolation_);
  out->SetInt(CH_TIME_FROM, timeFrom_);
  out->SetInt(CH_TIME_TO, timeTo_);
  out->SetInt(CH_TIME_FPS, timeFps_);
  out->SetInt(CH_TIME_MODE, timeMode_);
  out->SetInt(CH_TIME_TIMING, timeTiming_);
  out->SetTime(CH_TIME_START, timeStart_);
  out->SetTime(CH_TIME_END, timeEnd_);
  out->SetInt(CH_TIME_LOOPS, timeLoops_);
  // 0 stands for no shader, and SetContainer reads a 0 as "keep the current shader".
  out->SetInt(CH_SHADER, shader_ != nullptr ? shader_->GetType() : 0);
}

void BaseChannel::SetContainer(const BaseContainer& in)
{
  const ChannelParameterIds ids = OwnerIds();
  BaseContainer* settings = owner_ != nullptr ? &owner_->GetSettings() : nullptr;
  // A value of the owner's, stored only when the owner names an id for it.
  auto ownerValue = [settings](int32 id, const ContainerData& value) {
    if (settings != nullptr && id != 0) settings->SetData(id, value);
  };
  for (int32 i = 0; i < in.GetCount(); ++i) {
    const int32 id = in.GetIndexId(i);
    // Only ids 1000 through 1017 (CH_COLOR to CH_TEXTURE_PATH) count. Other ids are skipped and do
    // not raise the change count.
    if (id < CH_COLOR || id > CH_TEXTURE_PATH) continue;
    const ContainerData& value = *const_cast<BaseContainer&>(in).GetIndexData(i);
    // Each accepted entry raises the change count once, even when the value does not change.
    Changed();
    switch (id) {
      // Each owner value is wrapped again in the type that its case reads, and is stored only when
      // the owner has an id for it.
      case CH_COLOR: ownerValue(ids.color, ContainerData(value.GetVector())); break;
      case CH_BRIGHTNESS: ownerValue(ids.brightness, ContainerData(value.GetReal())); break;
      case CH_MIXSTRENGTH: ownerValue(ids.mixStrength, ContainerData(value.GetReal())); break;
      case CH_MIXMODE: ownerValue(ids.mixMode, ContainerData(value.GetLong())); break;
      case CH_TEXTURE: textureName_ = value.GetString(); break;
      case CH_TEXTURE_PATH: texturePath_ = value.GetFilename(); break;
      case CH_BLUR_OFFSET: blurOffset_ = value.GetReal(); break;
      case CH_BLUR_STRENGTH: blurStrength_ = value.GetReal(); break;
      case CH_INTERPOLATION: interpolation_ = value.GetLong(); break;
      case CH_TIME_FROM: timeFrom_ = value.GetLong(); break;
      case CH_TIME_TO: timeTo_ = value.GetLong(); break;
      case CH_TIME_FPS: timeFps_ = value.GetLong(); break;
      case CH_TIME_MODE: timeMode_ = value.GetLong(); break;
      case CH_TIME_TIMING: timeTiming_ = value.GetLong(); break;
      case CH_TIME_LOOPS: timeLoops_ = value.GetLong(); break;
      case CH_TIME_START: timeStart_ = value.GetTime(); break;
      case CH_TIME_END: timeEnd_ = value.GetTime(); break;
      case CH_SHADER: {
        const int32 shaderId = value.GetLong();
        // Any non-zero id makes a fresh shader, even the type that is already attached, so that
        // shader's own settings are lost.
        if (shaderId == 0) break;
        // The old shader goes in any case; an id no shader plug-in has leaves the channel without one.
        PluginShader* shader = PluginShader::Alloc(shaderId);
        SetShader(nullptr);
        if (shader != nullptr) SetShader(shader);
        break;
      }
      default: break;
    }
  }
}

void BaseChannel::SetMaterialValues(const Vector& color, Real brightness, Real mixStrength, int32 mixMode,
                                    bool setColor, bool setBrightness, bool setMixStrength, bool setMixMode)
{
  // Without an owner there is nowhere to store these values, so the call does nothing.
  if (owner_ == nullptr) return;
  const ChannelParameterIds ids = OwnerIds();
  BaseContainer& settings = owner_->GetSettings();
  if (setColor && ids.color != 0) settings.SetVector(ids.color, color);
  if (setBrightness && ids.brightness != 0) settings.SetFloat(ids.brightness, brightness);
  if (setMixStrength && ids.mixStrength != 0) settings.SetFloat(ids.mixStrength, mixStrength);
  if (setMixMode && ids.mixMode != 0) settings.SetInt(ids.mixMode, mixMode);
}

bool BaseChannel::Compare(const BaseChannel& other) const
{
  if ((shader_ == nullptr) != (other.shader_ == nullptr)) return false;
  if (shader_ != nullptr && shader_->GetType() != other.shader_->GetType()) return false;
  // GetTextureName is empty while a shader is attached, so two shader channels are never told
  // apart by a leftover texture name.
  if (GetTextureName() != other.GetTextureName()) return false;
  // ShadersEqual checks only that this shader's settings are found in the other's, so swapping the
  // two channels can give a different answer.
  if (shader_ != nullptr && !ShadersEqual(shader_, other.shader_)) return false;
  // Colour, brightness and mixing live in the owner's settings and are not compared here;
  // Material::Compare covers them when it compares the containers.
  return interpolation_ == other.interpolation_ && texturePath_.IsEQ(other.texturePath_) &&
         blurOffset_ == other.blurOffset_ && blurStrength_ == other.blurStrength_ &&
         timeFrom_ == other.timeFrom_ && timeTo_ == other.timeTo_ && timeFps_ == other.timeFps_ &&
         timeLoops_ == other.timeLoops_ && timeTiming_ == other.timeTiming_ && timeMode_ == other.timeMode_ &&
         timeStart_ == other.timeStart_ && timeEnd_ == other.timeEnd_;
}

bool BaseChannel::Write(HyperFile* file)
{
  if (file == nullptr) return false;
  const ChannelParameterIds ids = OwnerIds();
  const BaseContainer* settings = owner_ != nullptr ? &owner_->GetSettings() : nullptr;
  // A non-zero id can only come from an owner, so settings is never null where it is read. Without
  // an owner the fixed defaults are written instead.
  const Vector color = ids.color != 0 ? settings->GetVector(ids.color) : DEFAULT_COLOR;
  const Real brightness = ids.brightness != 0 ? settings->GetFloat(ids.brightness) : DEFAULT_BRIGHTNESS;
  const Real mixStrength = ids.mixStrength != 0 ? settings->GetFloat(ids.mixStrength) : DEFAULT_MIXSTRENGTH;
  const int32 mixMode = ids.mixMode != 0 ? settings->GetInt(ids.mixMode) : 0;

  // The outer channel chunk holds a data chunk at level 1. Its fields are written in the order
  // ReadData reads them. The two false flags are what ReadData skips for files from 7500 on. Level
  // 1 makes ReadData read the texture path.
  bool ok = file->WriteChunkStart(NODE_TYPE_BASECHANNEL, 0) && file->WriteChunkStart(CHUNK_CHANNEL_DATA, 1) &&
            file->WriteVector(color) && file->WriteFloat(brightness) && file->WriteString(textureName_) &&
            file->WriteFloat(mixStrength) && file->WriteInt(interpolation_) && file->WriteInt(mixMode) &&
            file->WriteVector(UNUSED_VECTOR) && file->WriteFloat(blurOffset_) &&
            file->WriteFloat(blurStrength_) && file->WriteBool(false) && file->WriteBool(false) &&
            file->WriteFilename(texturePath_) && file->WriteChunkEnd();
  // The timing chunk's order (from, to, loops, timing, mode, fps, start, end) is not the order of
  // the fields in the class. ReadTiming must keep the same order.
  ok = ok && file->WriteChunkStart(CHUNK_CHANNEL_TIMING, 0) && file->WriteInt(timeFrom_) &&
       file->WriteInt(timeTo_) && file->WriteInt(timeLoops_) && file->WriteInt(timeTiming_) &&
       file->WriteInt(timeMode_) && file->WriteInt(timeFps_) && file->WriteTime(timeStart_) &&
       file->WriteTime(timeEnd_) && file->WriteChunkEnd();
  // Each write is chained with &&, so the first failure stops every later write, including the
  // shader and the end of the outer chunk.
  if (ok && shader_ != nullptr) ok = shader_->WriteObject(file);
  return ok && file->WriteChunkEnd();
}

bool BaseChannel::Read(HyperFile* file, int32 id, int32 level)
{
  // Only the channel chunk id is accepted; level selects how much of the inner data is read.
  if (file == nullptr || id != NODE_TYPE_BASECHANNEL) return false;
  // Inner chunks reach ReadChunk through ReadElements. A negative level reads nothing and still
  // answers true.
  if (level >= 0) ReadElements(file);
  return true;
}

bool BaseChannel::ReadChunk(HyperFile* file, int32 id, int32 level)
{
  if (file == nullptr) return false;
  switch (id) {
    // An unknown inner chunk id answers false.
    case CHUNK_CHANNEL_DATA: return ReadData(file, level);
    case CHUNK_CHANNEL_TIMING: return ReadTiming(file);
    case CHUNK_CHANNEL_OLD_SHADER:
    case CHUNK_CHANNEL_SHADER: return ReadShader(file, id, level);
    default: return false;
  }
}

bool BaseChannel::ReadData(HyperFile* file, int32 level)
{
  Vector color, unused;
  Real brightness = 0.0f, mixStrength = 0.0f;
  int32 mixMode = 0;
  // These reads go straight into the channel's fields. If a read fails partway, the fields before
  // it are already changed.
  bool ok = file->ReadVector(&color) && file->ReadFloat(&brightness) && file->ReadString(&textureName_) &&
            file->ReadFloat(&mixStrength) && file->ReadInt(&interpolation_) && file->ReadInt(&mixMode) &&
            file->ReadVector(&unused) && file->ReadFloat(&blurOffset_) && file->ReadFloat(&blurStrength_);
  // The two flags are read into one local and dropped.
  if (ok && file->GetFileVersion() >= FILE_VERSION_CHANNEL_FLAGS) {
    bool flag = false;
    ok = file->ReadBool(&flag) && file->ReadBool(&flag);
  }
  // Older files keep the channel's values here; newer ones in the material's own settings.
  if (ok && file->GetFileVersion() < FILE_VERSION_VALUES_IN_MATERIAL)
    SetMaterialValues(color, brightness, mixStrength, mixMode, true, true, true, true);
  // Only data chunks of level 1 or above hold the texture path, matching Write's level 1.
  if (ok && level > 0) ok = file->ReadFilename(&texturePath_);
  // Even a failed read answers true, so a short chunk can only be noticed through the file's error
  // state.
  if (ok) file->SkipToEndChunk();
  return true;
}

bool BaseChannel::ReadTiming(HyperFile* file)
{
  // The chunk end is skipped only when all eight values were read; the answer is true either way.
  if (file->ReadInt(&timeFrom_) && file->ReadInt(&timeTo_) && file->ReadInt(&timeLoops_) &&
      file->ReadInt(&timeTiming_) && file->ReadInt(&timeMode_) && file->ReadInt(&timeFps_) &&
      file->ReadTime(&timeStart_) && file->ReadTime(&timeEnd_))
    file->SkipToEndChunk();
  return true;
}

bool BaseChannel::ReadShader(HyperFile* file, int32 id, int32 level)
{
  // Alloc with no type makes an empty shader, which the read then fills.
  auto* shader = static_cast<PluginShader*>(PluginShader::Alloc());
  if (shader == nullptr) {
    file->SetError(ELEMENT_ERROR_MEMORY);
    return false;
  }
  // The old chunk is the shader's own; the new one holds the shader as an element.
  const bool read =
    id == CHUNK_CHANNEL_OLD_SHADER ? shader->Read(file, id, level) : shader->ReadObject(file, false);
  // Both the read's answer and the file's error state are checked. On failure the new shader is
  // deleted and the old one stays attached.
  if (!read || file->GetError() != HYPERFILE_ERROR_NONE) {
    delete shader;
    return false;
  }
  // SetShader deletes any previous shader and puts this one in the owner's shader list.
  SetShader(shader);
  return true;
}

Atom* BaseChannel::GetClone(int32 flags, AliasTable* translator)
{
  auto* clone = new (std::nothrow) BaseChannel;
  if (clone == nullptr) return nullptr;
  // If copying fails, the partly filled clone is deleted and null is returned.
  if (!CopyTo(clone, flags, translator)) {
    delete clone;
    return nullptr;
  }
  return clone;
}

bool BaseChannel::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  auto* target = dynamic_cast<BaseChannel*>(destination);
  // Copying onto itself is refused because SetShader(nullptr) below would delete the shader before
  // it could be cloned.
  if (target == nullptr || target == this || !Atom::CopyData(destination, flags, translator)) return false;
  // The target always drops its own shader first, so a source without a shader leaves the target
  // without one.
  target->SetShader(nullptr);
  if (shader_ != nullptr) {
    auto* clone = dynamic_cast<PluginShader*>(shader_->GetClone(flags, translator));
    // If the shader clone fails, the target has already lost its shader and keeps its old texture
    // and timing settings.
    if (clone == nullptr) return false;
    target->SetShader(clone);
  }
  // The owner and the index are not copied, so the target keeps its owner values in its own
  // material.
  target->texturePath_ = texturePath_;
  target->textureName_ = textureName_;
  target->interpolation_ = interpolation_;
  target->timeFrom_ = timeFrom_;
  target->timeTo_ = timeTo_;
  target->timeFps_ = timeFps_;
  target->timeLoops_ = timeLoops_;
  target->timeTiming_ = timeTiming_;
  target->timeMode_ = timeMode_;
  target->timeStart_ = timeStart_;
  target->timeEnd_ = timeEnd_;
  target->blurStrength_ = blurStrength_;
  target->blurOffset_ = blurOffset_;
  target->Changed();
  return true;
}

bool BaseChannel::Message(int32 id, void* data)
{
  // The dirty count is answered by the channel itself and never reaches the shader.
  if (id == MSG_GET_CHANNEL_DIRTY) {
    if (data != nullptr) *static_cast<int32*>(data) = changeCount_;
    return true;
  }
  // With a shader attached, the shader's answer is returned and the texture path message does not
  // clear the path here.
  if (shader_ != nullptr) return shader_->Message(id, data);
  // Without a shader the path is cleared, and every message answers true.
  if (id == MSG_CLEAR_TEXTURE_PATH) texturePath_ = Filename();
  return true;
}
