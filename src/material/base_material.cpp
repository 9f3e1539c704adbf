// Materials: the base material's shader list, change counts and chunk, and the standard material's
// channels, switches, defaults, comparison, copying and chunks.
#include "material/base_material.h"

#include <cmath>
#include <new>

#include "foundation/container_data.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "plugin/material_plugin.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/typed_container.h"

namespace {

// Files from this version hold the current layouts of materials and channels; later versions changed
// the bump strength to a fraction and added the exclusive environment.
constexpr int32 FILE_VERSION_MATERIAL_LAYOUT = 7500;
constexpr int32 FILE_VERSION_BUMP_FRACTION = 7802;
constexpr int32 FILE_VERSION_EXCLUSIVE_ENVIRONMENT = 8080;

// The editor texture's size: the exponent n of 2^n (0: 8).
constexpr int32 MATERIAL_EDITOR_TEXTURE_SIZE = 500;

// A default of a settings container: its id, the kind of value (0 integer, 1 real, 2 vector) and the
// value.
struct Default
{
  // The value is the integer, the real or the vector's x; y and z are used only by vectors.
  int32 id;
  int32 kind;
  Real value;
  Real y = 0.0f;
  Real z = 0.0f;
};
constexpr int32 INT = 0;
constexpr int32 REAL = 1;
constexpr int32 VECTOR = 2;

// A colour default of white.
constexpr Default White(int32 id) { return {id, VECTOR, 1.0f, 1.0f, 1.0f}; }

// The base material's defaults: the parameters of the render extension's global illumination and
// caustics, then the editor texture's size.
constexpr Default BASE_DEFAULTS[] = {
  {1100, INT, 1},  {1101, INT, 1},   {1102, REAL, 1.0f}, {1108, INT, 1},
  {1109, INT, 1},  {1110, REAL, 10}, {1111, REAL, 100},  {1112, REAL, 1},
  {1113, REAL, 1}, {1114, REAL, 1},  {1115, REAL, 1},    {MATERIAL_EDITOR_TEXTURE_SIZE, INT, 0},
};

// The standard material's defaults in the order they are stored (container equality depends on it).
// clang-format off
constexpr Default MATERIAL_DEFAULTS[] = {
  White(2100), {2101, REAL, 0.8f}, {2102, REAL, 1}, {2103, INT, 0},
  {2200, REAL, 1}, {2201, REAL, 1}, {2202, INT, 0},
  White(2300), {2301, REAL, 1}, {2302, REAL, 1}, {2303, INT, 0},
  White(2400), {2401, REAL, 1}, {2402, REAL, 1}, {2403, INT, 0},
  White(2500), {2501, REAL, 1}, {2502, REAL, 1}, {2503, INT, 0},
  White(2600), {2601, REAL, 1}, {2602, REAL, 1}, {2603, INT, 3},
  White(2700), {2701, REAL, 1},
  White(2900),
  White(3100), {3101, REAL, 1}, {3102, REAL, 1}, {3103, INT, 0},
  White(3200), {3201, REAL, 1},
  {1120, REAL, 0}, {1122, INT, 5}, {1123, INT, 128}, {1121, REAL, 0.5f},
  {1130, REAL, 0}, {1132, INT, 5}, {1133, INT, 128}, {1131, REAL, 0.5f},
  {1134, INT, 0}, {1135, REAL, 0.5f}, {1138, REAL, 1}, {1136, REAL, 0}, {1137, REAL, 0}, {1139, REAL, 0},
  {1000, INT, 1}, {1001, INT, 0}, {1002, INT, 0}, {1003, INT, 0}, {1004, INT, 0},
  {1005, REAL, 1}, {1006, REAL, 1}, {1007, REAL, 1}, {1028, INT, 1},
  {1008, REAL, 1000}, {1009, REAL, 0.2f}, {1010, INT, 1}, {1011, VECTOR, 0.1f, 0.1f, 0.1f}, {1012, INT, 1},
  {1027, INT, 0},
  {1016, REAL, 0.5f}, {1017, REAL, 0.2f}, {1018, INT, 0}, {1019, REAL, 1}, {1020, REAL, 5},
  {1021, REAL, 10}, {1022, REAL, 0}, {1023, REAL, 1}, {1024, INT, 1}, {1025, REAL, 1}, {1026, REAL, 5},
  {1014, INT, 0}, {1013, INT, 1},
};
// clang-format on

template <size_t N>
void StoreDefaults(BaseContainer& settings, const Default (&defaults)[N])
{
  // Values are stored in array order. For example, {1011, VECTOR, 0.1f, 0.1f, 0.1f} becomes
  // SetVector(1011, Vector(0.1, 0.1, 0.1)) and {1123, INT, 128} becomes SetInt(1123, 128).
  for (const Default& d : defaults) {
    if (d.kind == INT)
      settings.SetInt(d.id, int32(d.value));
    else if (d.kind == REAL)
      settings.SetFloat(d.id, d.value);
    else
      settings.SetVector(d.id, Vector(d.value, d.y, d.z));
  }
}

// The ids of the settings of each channel: colour, brightness, mix strength, mix mode.
constexpr ChannelParameterIds CHANNEL_IDS[MATERIAL_CHANNEL_COUNT] = {
  {2100, 2101, 2102, 2103}, // colour
  {2300, 2301, 2302, 2303}, // luminance
  {2400, 2401, 2402, 2403}, // transparency
  {2500, 2501, 2502, 2503}, // reflection
  {2600, 2601, 2602, 2603}, // environment
  {2700, 2701, 0, 0},       // fog
  {0, 0, 0, 0},             // bump
  {2900, 0, 0, 0},          // alpha
  {0, 0, 0, 0},             // specular
  {3100, 3101, 3102, 3103}, // specular colour
  {3200, 3201, 0, 0},       // glow
  {0, 0, 0, 0},             // displacement
  {0, 2200, 2201, 2202},    // diffusion
};

// Old files name each channel's chunk by its kind: 5900 + the channel id.
constexpr int32 CHUNK_OLD_CHANNEL_FIRST = 5900;

// A picture value without a picture.
bool WriteNoImage(HyperFile* file) { return file->WriteImage(nullptr, 0, nullptr); }

// If the next value is not a picture, this answers false, which stops the caller's chain before
// the settings are read.
bool SkipImage(HyperFile* file)
{
  return file->ExpectValueType(HYPERFILE_IMAGE) && file->SkipValue(HYPERFILE_IMAGE);
}

} // namespace

// The shader list head is tied to this material. The base defaults go into the settings before any
// subclass adds its own.
BaseMaterial::BaseMaterial() : shaders_(this) { StoreDefaults(GetSettings(), BASE_DEFAULTS); }

// The shader list is emptied when the material is destroyed.
BaseMaterial::~BaseMaterial() { shaders_.FlushAll(); }

Atom* BaseMaterial::GetClone(int32 flags, AliasTable* translator)
{
  // AllocSameType makes an object of this material's registered type, so a Material is cloned as a
  // Material.
  BaseList2D* clone = AllocSameType(REGISTRYTYPE_MATERIAL);
  if (clone == nullptr) return nullptr;
  if (!CopyTo(clone, flags, translator)) {
    delete clone;
    return nullptr;
  }
  return clone;
}

bool BaseMaterial::Write(HyperFile* file)
{
  // The base list data is written first; the material's own chunk follows only if that succeeds.
  if (!BaseList2D::Write(file)) return false;
  // The preview and the editor texture are drawn again after loading: the pictures go out empty.
  return file->WriteChunkStart(CHUNK_BASEMATERIAL, 0) && file->WriteString(GetOwnName()) &&
         WriteNoImage(file) && WriteNoImage(file) && WriteNoImage(file) && file->WriteChunkEnd();
}

bool BaseMaterial::Read(HyperFile* file, int32 id, int32 level)
{
  // A chunk the base list reads is finished there.
  if (BaseList2D::Read(file, id, level)) return true;
  if (file == nullptr || id != CHUNK_BASEMATERIAL) return false;
  const bool oldFile = file->GetFileVersion() < FILE_VERSION_MATERIAL_LAYOUT;
  String name;
  if (level >= 0 && file->ReadString(&name)) {
    // Only old files set the name from this chunk; newer files read the name and drop it.
    if (oldFile) SetName(name);
    // Older files hold the settings after the three pictures.
    if (oldFile && level > 0 && SkipImage(file) && SkipImage(file) && SkipImage(file))
      file->ReadContainer(&GetSettings(), false);
  }
  // The chunk end is skipped only when no error is pending; the answer is true either way.
  if (file->GetError() == HYPERFILE_ERROR_NONE) file->SkipToEndChunk();
  return true;
}

bool BaseMaterial::Message(int32 id, void* data)
{
  switch (id) {
    // Both messages raise both change counters, and GetDirtyCount reads only the first of them.
    case MSG_UPDATE:
    case MSG_MARK_DIRTY:
      ++changeCount_;
      ++changeCount2_;
      break;
    case MSG_ADD_UNDO:
      // data is the document that takes the undo step; a null document adds none.
      if (auto* document = static_cast<BaseDocument*>(data)) document->AddUndo(UNDO_CHANGE_NOCHILDS, this);
      break;
    case MSG_QUERY_STATE:
      // Flag 4 is set for the asker. The preview is marked dirty. MSG_UPDATE is then sent again
      // through the virtual Message, so in a Material it also goes to every channel.
      if (auto* state = static_cast<QueryStateData*>(data)) state->flags |= 4;
      SetPreviewDirty(true);
      Message(MSG_UPDATE, nullptr);
      break;
    default: break;
  }
  // Every message goes on to the base list as well.
  return BaseList2D::Message(id, data);
}

int32 BaseMaterial::GetSubLists(SubListRecord* table, int32 capacity)
{
  // The shader list is appended after the base lists. The count includes it even when the table is
  // null or full, so a caller can first ask for the size. For example, with 2 base lists and a
  // capacity of 3, the entry goes into slot 2 and 3 is returned; with a capacity of 2 nothing is
  // written and 3 is still returned.
  const int32 count = BaseList2D::GetSubLists(table, capacity);
  if (table != nullptr && count < capacity) {
    table[count].head = &shaders_;
    table[count].classInfo = nullptr;
    table[count].type = NODE_TYPE_PLUGINSHADER;
    table[count].flags = 1;
  }
  return count + 1;
}

PluginShader* BaseMaterial::GetFirstShader() const { return static_cast<PluginShader*>(shaders_.GetFirst()); }

void BaseMaterial::InsertShader(PluginShader* shader, PluginShader* after)
{
  // A null shader, or one that should follow itself, is ignored.
  if (shader == nullptr || shader == after) return;
  // The shader is removed first, so this call can also move it inside the list.
  shader->Remove();
  // "after" is used only when it is in this material's list; otherwise the shader goes under the
  // list head.
  if (after != nullptr && after->GetListHead() == &shaders_)
    shader->InsertAfter(after);
  else
    shader->InsertUnder(&shaders_);
}

BaseBitmap* BaseMaterial::GetPreview(bool) const { return nullptr; }

void BaseMaterial::SetPreviewDirty(bool dirty)
{
  if (dirty)
    SetBit(BIT_MATERIAL_PREVIEW_DIRTY);
  else
    DelBit(BIT_MATERIAL_PREVIEW_DIRTY);
}

// The settings' dirty count plus changeCount_; changeCount2_ is not part of it.
int32 BaseMaterial::GetDirtyCount() const { return int32(GetSettings().GetDirty()) + changeCount_; }

bool BaseMaterial::PrepareChannels(void*, void*, void*, void*) { return true; }

bool BaseMaterial::IsChannelUsed(int32) { return false; }

Vector BaseMaterial::GetChannelDisplayColor(int32) { return Vector(1, 1, 1); }

bool BaseMaterial::Compare(const BaseMaterial* other) const
{
  // A different type, or a null material, is never equal.
  return other != nullptr && other->GetType() == GetType() &&
         ContainersEqual(GetSettings(), other->GetSettings());
}

void BaseMaterial::MergeSettings(const BaseContainer& settings)
{
  // The base material replaces its whole settings container, while Material merges into it.
  // Copying the container onto itself is skipped.
  if (&settings != &GetSettings()) GetSettings() = settings;
}

void BaseMaterial::CopySettings(BaseContainer* out)
{
  if (out != nullptr && out != &GetSettings()) *out = GetSettings();
}

int32 BaseMaterial::CheckShaders(int32, int32, int32, int32) { return 1; }

Material::Material()
{
  // Each channel learns its owner and index, so that its OwnerIds resolve through CHANNEL_IDS.
  for (int32 i = 0; i < MATERIAL_CHANNEL_COUNT; ++i) channels_[i].SetOwner(this, i);
  // A new material has only the colour and specular channels switched on.
  switches_[CHANNEL_COLOR] = 1;
  switches_[CHANNEL_SPECULAR] = 1;
  // These defaults are stored after the base defaults that the base constructor put in, so the
  // base entries come first in the container.
  StoreDefaults(GetSettings(), MATERIAL_DEFAULTS);
}

ListNode* Material::Alloc() { return new (std::nothrow) Material; }

int32 Material::GetChannelState(int32 index) const
{
  // An index out of range reads as switched off.
  return index >= 0 && index < MATERIAL_CHANNEL_COUNT ? switches_[index] : 0;
}

void Material::SetChannelState(int32 index, int32 state)
{
  if (index >= 0 && index < MATERIAL_CHANNEL_COUNT) switches_[index] = state;
}

ChannelParameterIds Material::GetChannelParameterIds(int32 channel)
{
  // A channel out of range gets all-zero ids, so no owner value is read or written for it.
  return channel >= 0 && channel < MATERIAL_CHANNEL_COUNT ? CHANNEL_IDS[channel] : ChannelParameterIds();
}

bool Material::Write(HyperFile* file)
{
  // Each channel's switch is written as a bool just before that channel's chunk; Read for the
  // current layout reads the same pairs.
  if (!BaseMaterial::Write(file) || !file->WriteChunkStart(CHUNK_MATERIAL, 0)) return false;
  // Each channel writes its own chunk, not wrapped in an element chunk.
  for (int32 i = 0; i < MATERIAL_CHANNEL_COUNT; ++i)
    if (!file->WriteBool(switches_[i] != 0) || !channels_[i].Write(file)) return false;
  return file->WriteChunkEnd();
}

bool Material::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseMaterial::Read(file, id, level)) return true;
  if (file == nullptr) return false;
  const int32 version = file->GetFileVersion();
  // Old files have their own material chunk and one chunk per channel. For example, chunk 5903
  // goes to channel 3 (reflection).
  if (version < FILE_VERSION_MATERIAL_LAYOUT) {
    if (id == CHUNK_MATERIAL) return ReadOldLayout(file, level);
    const int32 channel = id - CHUNK_OLD_CHANNEL_FIRST;
    if (channel >= 0 && channel < MATERIAL_CHANNEL_COUNT)
      return channels_[channel].Read(file, NODE_TYPE_BASECHANNEL, level);
    return false;
  }
  if (id != CHUNK_MATERIAL) return false;
  for (int32 i = 0; i < MATERIAL_CHANNEL_COUNT; ++i) {
    bool on = false;
    // A failed read ends the loop with true; the channels not reached keep their values and the
    // version fixes below are not applied.
    if (!file->ReadBool(&on)) return true;
    switches_[i] = on ? 1 : 0;
    if (!channels_[i].ReadObject(file, true)) return true;
  }
  file->SkipToEndChunk();
  BaseContainer& settings = GetSettings();
  // Bump strength was stored in percent; for example, 100 becomes 1.0.
  if (version < FILE_VERSION_BUMP_FRACTION)
    settings.SetFloat(MATERIAL_BUMP_STRENGTH, settings.GetFloat(MATERIAL_BUMP_STRENGTH) * 0.01f);
  if (version < FILE_VERSION_EXCLUSIVE_ENVIRONMENT) settings.SetInt(MATERIAL_ENVIRONMENT_EXCLUSIVE, 0);
  return true;
}

// ok chains every read: after the first failure nothing more is read or stored, and the method
// still answers true.
bool Material::ReadOldLayout(HyperFile* file, int32 level)
{
  BaseContainer& settings = GetSettings();
  bool ok = true;
  auto flag = [&](int32 id) {
    bool value = false;
    ok = ok && file->ReadBool(&value);
    if (ok) settings.SetInt(id, value ? 1 : 0);
  };
  auto real = [&](int32 id, Real scale = 1.0f) {
    Real value = 0.0f;
    ok = ok && file->ReadFloat(&value);
    if (ok) settings.SetFloat(id, value * scale);
  };
  // A level 0 chunk holds one switch fewer, so the last channel keeps its switch.
  const int32 switchCount = level > 0 ? MATERIAL_CHANNEL_COUNT : MATERIAL_CHANNEL_COUNT - 1;
  for (int32 i = 0; i < switchCount && ok; ++i) {
    bool on = false;
    ok = file->ReadBool(&on);
    if (ok) switches_[i] = on ? 1 : 0;
  }
  flag(1003);
  flag(1004);
  for (int32 id : {1005, 1006, 1007, 1008}) real(id);
  // The old bump strength is in percent, as in the version fix of Read.
  real(MATERIAL_BUMP_STRENGTH, 0.01f);
  flag(1010);
  Vector delta;
  ok = ok && file->ReadVector(&delta);
  if (ok) settings.SetVector(1011, delta);
  flag(1012);
  flag(1013);
  flag(1014);
  // The old specular width is the cube of the current one.
  Real width = 0.0f;
  ok = ok && file->ReadFloat(&width);
  // For example, an old width of 0.125 becomes 0.5.
  if (ok) settings.SetFloat(1016, std::pow(width, 0.3333333433f));
  real(1017);
  int32 mode = 0;
  ok = ok && file->ReadInt(&mode);
  if (ok) settings.SetInt(1018, mode);
  for (int32 id : {1019, 1020, 1021, 1022, 1023}) real(id);
  flag(1024);
  real(1025);
  real(1026);
  if (ok) settings.SetInt(MATERIAL_ENVIRONMENT_EXCLUSIVE, 0);
  // Higher levels add fields at the end: level 1 adds 1000 and 1001, level 2 adds 1002, level 3
  // adds a whole container read into the settings, and level 4 adds 1027.
  if (level >= 1) {
    flag(1000);
    flag(1001);
  }
  if (level >= 2) flag(1002);
  if (level >= 3) ok = ok && file->ReadContainer(&settings, false);
  if (level >= 4) flag(1027);
  if (ok) file->SkipToEndChunk();
  return true;
}

bool Material::Message(int32 id, void* data)
{
  // Undo and state queries are for the material only. Every other message goes to each channel
  // first, and the first channel that answers false ends the call with false before the base
  // material sees it.
  if (id != MSG_ADD_UNDO && id != MSG_QUERY_STATE)
    for (BaseChannel& channel : channels_)
      if (!channel.Message(id, data)) return false;
  return BaseMaterial::Message(id, data);
}

bool Material::Compare(const BaseMaterial* other) const
{
  const auto* material = dynamic_cast<const Material*>(other);
  // The cast must succeed and the types must match, so a subclass does not equal a plain Material.
  if (material == nullptr || other->GetType() != GetType()) return false;
  for (int32 i = 0; i < MATERIAL_CHANNEL_COUNT; ++i)
    if ((switches_[i] != 0) != (material->switches_[i] != 0) || !channels_[i].Compare(material->channels_[i]))
      return false;
  // The settings include every channel's colour, brightness and mix values, which
  // BaseChannel::Compare leaves out.
  return ContainersEqual(GetSettings(), other->GetSettings());
}

Vector Material::GetChannelDisplayColor(int32 channel)
{
  const BaseContainer& settings = GetSettings();
  // -1 asks for the material's overall colour. Once colour or luminance is on without a texture,
  // each channel that is on adds colour times brightness, and each component is clamped to 0..1.
  // For example, (1, 0.5, 0) at 0.8 plus (0.5, 0.5, 0.5) at 1 gives (1.3, 0.9, 0.5), which becomes
  // (1, 0.9, 0.5).
  if (channel == -1) {
    const bool color = switches_[CHANNEL_COLOR] != 0;
    const bool luminance = switches_[CHANNEL_LUMINANCE] != 0;
    if ((color && !channels_[CHANNEL_COLOR].HasTexture()) ||
        (luminance && !channels_[CHANNEL_LUMINANCE].HasTexture())) {
      Vector sum;
      if (color)
        sum = sum + settings.GetVector(MATERIAL_COLOR_COLOR) * settings.GetFloat(MATERIAL_COLOR_BRIGHTNESS);
      if (luminance)
        sum = sum +
              settings.GetVector(MATERIAL_LUMINANCE_COLOR) * settings.GetFloat(MATERIAL_LUMINANCE_BRIGHTNESS);
      return Vector(std::fmin(std::fmax(sum.x, 0.0f), 1.0f), std::fmin(std::fmax(sum.y, 0.0f), 1.0f),
                    std::fmin(std::fmax(sum.z, 0.0f), 1.0f));
    }
    // Otherwise the base material's white is returned.
    return BaseMaterial::GetChannelDisplayColor(channel);
  }
  // A switched-off channel, and one without a colour id (such as bump), shows as black.
  if (GetChannelState(channel) == 0) return Vector();
  const ChannelParameterIds ids = GetChannelParameterIds(channel);
  if (ids.color == 0) return Vector();
  Vector c = settings.GetVector(ids.color);
  if (ids.brightness != 0) c = c * settings.GetFloat(ids.brightness);
  // Without a texture, or without a mix strength id, the colour times its brightness is the
  // result.
  if (!channels_[channel].HasTexture() || ids.mixStrength == 0) return c;
  // The texture counts as a middle grey mixed in by the channel's mode and strength.
  const Real s = settings.GetFloat(ids.mixStrength);
  const int32 mode = ids.mixMode != 0 ? settings.GetInt(ids.mixMode) : 0;
  // For example, with s = 1 and v = 0.2: mode 1 gives 0.7, mode 2 gives 0.3, mode 3 gives 0.1, and
  // any other mode gives 0.5.
  auto mix = [s, mode](Real v) {
    switch (mode) {
      case 1: return std::fmin(v + 0.5f * s, 1.0f);
      case 2: return std::fmax(0.5f - s * v, 0.0f);
      case 3: return 0.5f * s * v;
      default: return v + s * (0.5f - v);
    }
  };
  return Vector(mix(c.x), mix(c.y), mix(c.z));
}

void Material::MergeSettings(const BaseContainer& settings)
{
  if (&settings != &GetSettings()) GetSettings().MergeFrom(settings);
}

int32 Material::CheckShaders(int32 a, int32 b, int32 c, int32 d)
{
  for (int32 i = 0; i < MATERIAL_CHANNEL_COUNT; ++i) {
    PluginShader* shader = channels_[i].GetShader();
    // Only channels that are switched on and have a shader are checked; the first failure answers
    // 0.
    if (switches_[i] != 0 && shader != nullptr && !shader->Check(a, b, c, d)) return 0;
  }
  return 1;
}

bool Material::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  // Channels and switches are copied only when the destination is a Material; the base material's
  // copy runs in any case.
  if (auto* target = dynamic_cast<Material*>(destination)) {
    for (int32 i = 0; i < MATERIAL_CHANNEL_COUNT; ++i) {
      // A channel that fails to copy stops the whole copy, leaving the earlier channels already
      // copied.
      if (!channels_[i].CopyTo(&target->channels_[i], flags, translator)) return false;
      target->switches_[i] = switches_[i];
    }
  }
  return BaseMaterial::CopyData(destination, flags, translator);
}
