// BaseList2D: the named, animatable scene element, base of documents, objects, tags, materials, render
// settings, tracks, sequences and keys. It carries a name, the settings container (its parameters), the
// user-parameter container, a list of tracks, bits, a colour, a marker, animation overrides, an alias
// identity for the links that point at it, a table of per-parameter flags and the plug-in records of
// PluginLayer. Its chunks: the track list (110109), its own fields (110050) and the plug-in records.
#pragma once

#include <memory>
#include <vector>

#include "foundation/base_container.h"
#include "foundation/ge_list_head.h"
#include "foundation/ge_string.h"
#include "foundation/marker.h"
#include "resource/parameter_id.h"
#include "scene/plugin_layer.h"

class AliasIdentity;
class RegistryEntry;

// Element bits.
enum : int32
{
  BIT_ACTIVE = 2,
  BIT_TIMELINE_SELECTED = 16,
  BIT_EVALUATED = 512,     // an object handled in this scene-execution pass (cached or consumed)
  BIT_MARK = 2048,         // a temporary mark of tree walks
  BIT_ANIMATED = 0x10000,  // a track being or already evaluated in this animation pass
  BIT_TRACK_OFF = 0x20000, // a track or sequence switched off; cleared on tracks after reading
};

// Chunk ids of the named-element layers.
enum : int32
{
  CHUNK_TRACKS = 110109,
  CHUNK_BASELIST2D = 110050,
};

// The file version from which chunk 110050 holds more than bits and colour.
constexpr int32 FILE_VERSION_FULL_ELEMENT = 7500;
// The families of tracks, sequences and keys.
constexpr int32 NODE_TYPE_TRACK = 5322;
constexpr int32 NODE_TYPE_SEQUENCE = 5422;
constexpr int32 NODE_TYPE_KEY = 5522;

// Parameter ids and flags of generic access.
constexpr int32 PARAMETER_NAME = 900;
constexpr int32 PARAMETER_USERDATA = 700;
enum : int32
{
  PARAMFLAG_HANDLED = 2,
  PARAMFLAG_UNCHECKED = 8,
};

// Messages handled by every named element.
enum : int32
{
  MSG_POINTS_CHANGED = 1,
  MSG_POLYGONS_CHANGED = 2,
  MSG_SEGMENTS_CHANGED = 10,
  MSG_REMOVE_USERDATA = 24,
  MSG_EDIT_USERDATA = 25,
  MSG_CHECK_LINK = 26,
};

// The data of MSG_CHECK_LINK: whether the element accepts the candidate in its link parameter.
struct CheckLinkData
{
  ParameterId id;
  BaseList2D* candidate = nullptr;
  bool result = false;
};

// The data of MSG_POINTS_CHANGED, MSG_POLYGONS_CHANGED and MSG_SEGMENTS_CHANGED: the counts before and
// after the change and the new index of every old one (-1: removed; null: unchanged order).
struct VariableChanged
{
  int32 oldCount = 0;
  int32 newCount = 0;
  int32* map = nullptr;
  int32 flag = 1;
};

// The name elements without one show (the world sets it at start-up).
void SetDefaultElementName(const String& name);

// The editor of a user parameter: takes the element's user-parameter container and a copy of one of its
// descriptions, edits the copy and answers true when the user confirmed. Installed by the notification
// library; without one, editing a user parameter changes nothing.
using UserParameterEditor = bool (*)(BaseContainer* userParameters, BaseContainer* description);
void SetUserParameterEditor(UserParameterEditor editor);

// Re-creates the script-side records of an element's unbound script links after the element moved in a
// tree. Installed by the scripting engine; by default nothing is done.
using ScriptLinkRebinder = void (*)(BaseList2D* element);
void SetScriptLinkRebinder(ScriptLinkRebinder rebinder);

class BaseList2D;

// The undo type of a deleted track.
constexpr int32 UNDO_TRACK_DEL = 21;
// Records an undo entry of the type for an element of the document before the element changes or goes.
// Installed by the documents' undo buffers; without one nothing is recorded.
using UndoRecorder = bool (*)(BaseDocument* document, int32 type, BaseList2D* element);
void SetUndoRecorder(UndoRecorder recorder);

// Walks an element's user parameters in order: each step answers the next description and its id.
class UserParameterBrowser
{
public:
  explicit UserParameterBrowser(BaseList2D* element);
  bool GetNext(const BaseContainer** description, ParameterId* id);

private:
  ContainerBrowser browser_;
};

class BaseList2D : public ListNode, public PluginLayer
{
public:
  BaseList2D();
  ~BaseList2D() override;

  int32 GetType() const override { return NODE_TYPE_BASELIST2D; }
  BaseList2D* AsNamed() override { return this; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == GetType() || type == NODE_TYPE_BASELIST2D || type == NODE_TYPE_PLUGINLAYER ||
           type == NODE_TYPE_ATOM;
  }

  // Bits.
  void SetBit(int32 mask) { bits_ |= mask; }
  void DelBit(int32 mask) { bits_ &= ~mask; }
  // Clears the masked bits when any is set, else sets them.
  void ToggleBit(int32 mask) { bits_ = (bits_ & mask) != 0 ? bits_ & ~mask : bits_ | mask; }
  bool GetBit(int32 mask) const { return (bits_ & mask) != 0; }
  int32 GetAllBits() const { return bits_; }
  void SetAllBits(int32 bits) { bits_ = bits; }

  // The name; when empty the plug-in's registered name, else the kept name of a missing plug-in, else
  // the default name.
  virtual String GetName() const;
  void SetName(const String& name) { name_ = name; }
  virtual String GetDefaultName() const;
  const String& GetOwnName() const { return name_; }

  Marker GetMarker() const { return marker_; }
  void SetMarker(const Marker& marker) { marker_ = marker; }
  int32 GetColor() const { return color_; }
  void SetColor(int32 color) { color_ = color; }
  RegistryEntry* GetRegistryEntry() const { return registryEntry_; }
  void SetRegistryEntry(RegistryEntry* entry) { registryEntry_ = entry; }

  // Tracks.
  GeListHead* GetTrackList() { return &tracks_; }
  ListNode* GetFirstTrack() const { return tracks_.GetFirst(); }
  ListNode* GetLastTrack() const { return tracks_.GetLast(); }
  void FreeTracks() { tracks_.FlushAll(); }
  // After the predecessor, or first.
  void InsertTrack(ListNode* track, ListNode* predecessor);
  void InsertTrackLast(ListNode* track) { tracks_.InsertLast(track); }
  ListNode* FindTrack(int32 type) const;
  // The parameter a track animates; null for every element that is not a track.
  virtual const ParameterId* GetAnimatedParameter() const { return nullptr; }

  // Per-parameter flags of the description GUI; setting a flag other than 0 makes the table.
  void FreeParameterFlags() { parameterFlags_.reset(); }
  int32 GetParameterFlag(const ParameterId& id) const;
  bool SetParameterFlag(const ParameterId& id, int32 flag);
  bool HasParameterFlags() const { return parameterFlags_ != nullptr; }

  // The alias identity, made on demand (null when memory runs out).
  AliasIdentity* GetAliasIdentity() const { return identity_; }
  AliasIdentity* RequireAliasIdentity();
  // The destination gets an identity, and every link to this element (and the forward chain) moves to it.
  bool CopyAliasData(BaseList2D* destination);
  // A new element of the same class through its registration (the entry's, or that of GetType in the
  // registry type); null without one.
  BaseList2D* AllocSameType(int32 registryType);

  // The settings container and the user-parameter container (one description per user parameter).
  BaseContainer* GetDataInstance() override { return &settings_; }
  const BaseContainer& GetSettings() const { return settings_; }
  BaseContainer& GetSettings() { return settings_; }
  BaseContainer& GetUserData() { return userData_; }

  // User parameters: [(700, 5), (n, data type)].
  static bool NewUserParameterDescription(int32 dataType, const String& name, BaseContainer* out);
  // Stores a copy under the smallest free id n of 1 or more.
  bool AddUserParameter(const BaseContainer& description, ParameterId* id);
  // The ParameterId of the user parameter stored under n with this description.
  static ParameterId UserParameterId(int32 n, const BaseContainer& description);

  bool GetDescription(Description* description, int32 flags) override;
  bool GetParameter(const ParameterId& id, ContainerData& value, int32 flags) override;
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;
  // SetParameter after limiting the value by the parameter's description: the editors, tracks and
  // scripts set parameters through it. False for an integer outside the description's cycle.
  bool SetParameterChecked(const ParameterId& id, const ContainerData& value, int32 flags);
  bool SetAnimatedParameter(const ParameterId& id, const ContainerData& value, const ContainerData& override,
                            Real weight, int32 flags) override;
  bool GetAnimatedParameter(const ParameterId& id, ContainerData& value, ContainerData& override,
                            Real& weight, int32 flags) override;
  bool GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                            const void* further) override;

  // The family the element belongs to: 5155 objects, 5694 tags, 5702 materials, 5709 video posts, 5322
  // tracks, 5422 sequences, 5522 keys; 0 for every other element.
  virtual int32 GetBaseType() const { return 0; }
  // The class's info bits (tags: TAG_INFO_*; objects: deformer and generator bits); 0 by default.
  virtual int32 GetInfo() const { return 0; }

  // A provisional element, read for a class that no longer exists, names the type of the element that
  // replaces it after reading; 0 for every real element.
  virtual int32 GetReplacementType() const { return 0; }

  bool Message(int32 id, void* data) override;
  // The plug-in's lists first, then the track list.
  int32 GetSubLists(SubListRecord* table, int32 capacity) override;
  // The plug-in's answer when it gives one, else the document of the tree.
  BaseDocument* GetDocument() override;

  // The tree operations; elements with the plug-in flag then have their unbound script links rebound.
  ListNode* InsertBefore(ListNode* anchor) override;
  ListNode* InsertAfter(ListNode* anchor) override;
  void Remove() override;

  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;
  // A new element of this class from its registration (AllocSameType) holding a copy of this one;
  // null when it cannot be made or copied.
  Atom* CloneSameType(int32 registryType, int32 flags, AliasTable* translator);

private:
  struct Overrides
  {
    BaseContainer values;
    BaseContainer weights;
  };
  struct ParameterFlag
  {
    ParameterId id;
    int32 flag = 0;
  };

  bool WriteFields(HyperFile* file);
  bool ReadFields(HyperFile* file, int32 level);
  bool ReadTracks(HyperFile* file);
  void RemoveOverride(const ParameterId& id);
  // The value fitted to the parameter's description; false when the description refuses it.
  bool CheckByDescription(Description& description, const ParameterId& id, ContainerData& value);
  // Deletes every track that animates the parameter or a part of it, each after an undo entry.
  void RemoveTracksOf(const ParameterId& id);

  BaseContainer userData_;
  GeListHead tracks_;
  RegistryEntry* registryEntry_ = nullptr;
  int32 bits_ = 0;
  int32 color_ = 0;
  Marker marker_;
  String name_;
  std::unique_ptr<Overrides> overrides_;
  AliasIdentity* identity_ = nullptr;
  std::unique_ptr<std::vector<ParameterFlag>> parameterFlags_;
  BaseContainer settings_;
};
