// BaseChannel: one layer of a material's surface (colour, luminance, transparency ...). A channel
// carries either a texture, named by its file name and found along the texture paths, or one shader
// plug-in instance; with it the settings its texture is sampled and timed with. Its colour, brightness
// and mixing values are not the channel's: they live in the owning material's settings under the ids the
// material gives each channel index. A material embeds its channels and hands them messages, copies and
// its chunks; the shader of an owned channel also stands in the owner's shader list.
#pragma once

#include "foundation/atom.h"
#include "foundation/base_time.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_string.h"
#include "foundation/ge_vector.h"

class BaseContainer;
class BaseMaterial;
class PluginShader;

constexpr int32 NODE_TYPE_BASECHANNEL = 5899;

// The chunks inside a channel's chunk: its data, its timing, the shader of older files and the shader
// as an element.
enum : int32
{
  CHUNK_CHANNEL_DATA = 5704,
  CHUNK_CHANNEL_TIMING = 5705,
  CHUNK_CHANNEL_OLD_SHADER = 5706,
  CHUNK_CHANNEL_SHADER = 5707,
};

// Messages of channels.
enum : int32
{
  MSG_GET_CHANNEL_DIRTY = 1001051,    // data: the int32 that receives the change count
  MSG_CLEAR_TEXTURE_PATH = 200000040, // the texture is searched again
};

// The ids of a channel's container (GetContainer, SetContainer).
enum : int32
{
  CH_COLOR = 1000,
  CH_BRIGHTNESS = 1001,
  CH_TEXTURE = 1002,
  CH_BLUR_OFFSET = 1003,
  CH_BLUR_STRENGTH = 1004,
  CH_INTERPOLATION = 1005,
  CH_MIXMODE = 1006,
  CH_MIXSTRENGTH = 1007,
  CH_TIME_FROM = 1008,
  CH_TIME_TO = 1009,
  CH_TIME_FPS = 1010,
  CH_TIME_MODE = 1011,
  CH_TIME_TIMING = 1012,
  CH_TIME_START = 1013,
  CH_TIME_END = 1014,
  CH_TIME_LOOPS = 1015,
  CH_SHADER = 1016,
  CH_TEXTURE_PATH = 1017,
};

// The ids under which a material keeps the values of one of its channels; 0 where it has none.
struct ChannelParameterIds
{
  int32 color = 0;
  int32 brightness = 0;
  int32 mixStrength = 0;
  int32 mixMode = 0;
};

class BaseChannel : public Atom
{
public:
  BaseChannel();
  // Deletes the shader; a texture the render still holds is the owner's to free first.
  ~BaseChannel() override;

  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_BASECHANNEL || Atom::IsInstanceOf(type);
  }
  int32 GetType() const override { return NODE_TYPE_BASECHANNEL; }

  // Set by the material that embeds the channel.
  void SetOwner(BaseMaterial* owner, int32 index)
  {
    owner_ = owner;
    index_ = index;
  }
  BaseMaterial* GetOwner() const { return owner_; }
  int32 GetIndex() const { return index_; }

  bool HasTexture() const { return shader_ != nullptr || textureName_.Content(); }
  // Empty while a shader is attached.
  String GetTextureName() const { return shader_ != nullptr ? String() : textureName_; }
  // Deletes an attached shader.
  void SetTextureName(const String& name);
  const Filename& GetTextureFilename() const { return texturePath_; }
  void SetTextureFilename(const Filename& path);
  PluginShader* GetShader() const { return shader_; }
  // Deletes the attached shader and takes this one (null: none). A shader takes the texture name's
  // place, clears the texture path, learns its channel (message 5899 with the index) and goes into the
  // owner's shader list.
  void SetShader(PluginShader* shader);
  void Changed() { ++changeCount_; }
  int32 GetChangeCount() const { return changeCount_; }

  // The channel's values as CH_* entries (the owner's values first, when it has ids for them), and
  // back: each CH_* entry of the container is taken in order, other ids are ignored.
  void GetContainer(BaseContainer* out) const;
  void SetContainer(const BaseContainer& in);
  // Stores each flagged value into the owner's settings under its id for this channel.
  void SetMaterialValues(const Vector& color, Real brightness, Real mixStrength, int32 mixMode, bool setColor,
                         bool setBrightness, bool setMixStrength, bool setMixMode);
  bool Compare(const BaseChannel& other) const;

  // The channel chunk (5899) with its data, its timing and its shader.
  bool Write(HyperFile* file) override;
  // Only the channel chunk; its inner chunks go through ReadChunk.
  bool Read(HyperFile* file, int32 id, int32 level) override;
  bool ReadChunk(HyperFile* file, int32 id, int32 level) override;
  Atom* GetClone(int32 flags, AliasTable* translator) override;
  // The change count for MSG_GET_CHANNEL_DIRTY; every other message goes to the shader first.
  bool Message(int32 id, void* data) override;

protected:
  // The texture, the shader's clone and the settings; not the index, the owner or the render state.
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  ChannelParameterIds OwnerIds() const;
  bool ReadData(HyperFile* file, int32 level);
  bool ReadTiming(HyperFile* file);
  // Attaches a shader read from the chunk; a failed read deletes it.
  bool ReadShader(HyperFile* file, int32 id, int32 level);

  int32 index_ = -1;
  PluginShader* shader_ = nullptr;
  BaseMaterial* owner_ = nullptr;
  Filename texturePath_;
  String textureName_;
  Real blurOffset_ = 0.0f;
  Real blurStrength_ = 1.0f;
  int32 interpolation_ = 6;
  int32 timeFrom_ = 0;
  int32 timeTo_ = 0;
  int32 timeFps_ = 0;
  int32 timeLoops_ = 0;
  int32 timeTiming_ = 1;
  int32 timeMode_ = 0;
  BaseTime timeStart_;
  BaseTime timeEnd_{5.0f, 1.0f};
  int32 changeCount_ = 0;
};
