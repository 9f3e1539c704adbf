// Named elements: generic parameter access, copying, messages and the element's own chunks.
#include "scene/base_list2d.h"

#include <cstring>
#include <new>

#include "foundation/base_time.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_debug_sink.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_vector.h"
#include "foundation/hyper_file.h"
#include "resource/description.h"
#include "resource/description_resource.h"
#include "resource/ge_load_string.h"
#include "scene/alias_link.h"
#include "scene/atom_array.h"
#include "scene/load_context.h"
#include "scene/node_alloc.h"
#include "scene/typed_container.h"

namespace {

// The tag placed at the front of a stored alias identity block; ReadFields accepts a stored
// identity only when the block is ALIAS_VALUE_SIZE bytes long and begins with these same bytes.
constexpr char IDENTITY_TAG[6] = {'a', 'g', 'o', 'a', 'l', '1'};
// Written ahead of the parameter flag list; ReadFields stops reading the list, and still succeeds,
// when the stored version differs from this one.
constexpr int32 PARAMETER_FLAGS_VERSION = 1;
// The smallest stored ParameterId: chunk start (9 bytes), a LONG count (5) and the chunk end (1).
constexpr int32 PARAMETERID_MIN_BYTES = 15;

// An older vector data type id, which CheckValue and CheckByDescription treat the same as
// DA_VECTOR.
constexpr int32 DTYPE_VECTOR_OLD = 3;
// The second-level ids of a vector's components.
constexpr int32 VECTOR_PART_FIRST = 1000;
// CheckByDescription takes the component index as the id minus VECTOR_PART_FIRST, so a
// second-level id of 1001 selects component 1 (y).
constexpr int32 VECTOR_PART_LAST = 1002;
// User parameters live under a first level of this data type; IsUserParameter and UserParameterId
// both depend on it.
constexpr int32 DTYPE_SUBCONTAINER = PARAMETER_DTYPE_CONTAINER;

// Process-wide hooks set by the Set functions further down; each stays null until set, and every
// use tests it for null first.
UserParameterEditor g_userParameterEditor = nullptr;
ScriptLinkRebinder g_scriptLinkRebinder = nullptr;
UndoRecorder g_undoRecorder = nullptr;

// A function-local static, so the string is built on first use rather than during static
// initialisation; SetDefaultElementName replaces it for all elements at once.
String& DefaultName()
{
  static String name;
  return name;
}

// True only for ids at least two levels deep whose first level is the user-data container; the
// second level's id is then the slot number in userData_.
bool IsUserParameter(const ParameterId& id)
{
  const ParameterIdLevel& first = id.GetLevel(0);
  return first.id == PARAMETER_USERDATA && first.dtype == DTYPE_SUBCONTAINER && id.GetCount() >= 2;
}

// Each bound applies only when its flag is set, and the maximum is applied last, so it wins when
// the bounds overlap. Example: min 0, max 10 and value 12 give 10.
Real Clamp(Real value, const BaseContainer& description, bool hasMin, bool hasMax)
{
  if (hasMin && value < description.GetFloat(ELEM_MIN)) value = description.GetFloat(ELEM_MIN);
  if (hasMax && value > description.GetFloat(ELEM_MAX)) value = description.GetFloat(ELEM_MAX);
  return value;
}

// The limits of a vector parameter's settings, as one component of it is clamped by.
VectorLimits VectorLimitsOf(const BaseContainer* settings)
{
  // Null settings return the default-constructed limits unchanged.
  VectorLimits limits;
  if (settings == nullptr) return limits;
  limits.kind = settings->GetId();
  const ContainerData* low = settings->GetData(ELEM_MIN);
  // A bound counts only when it is stored as a vector; a bound of any other type is ignored.
  limits.hasMin = low->GetType() == DA_VECTOR;
  if (limits.hasMin) limits.min = low->GetVector();
  const ContainerData* high = settings->GetData(ELEM_MAX);
  limits.hasMax = high->GetType() == DA_VECTOR;
  if (limits.hasMax) limits.max = high->GetVector();
  return limits;
}

// Component n (0 to 2) of a vector parameter's limits applied to one of its components.
Real ClampComponent(const VectorLimits& limits, Real value, int32 n)
{
  // n picks x or y; any value other than 0 or 1 selects z.
  const auto component = [n](const Vector& v) { return n == 0 ? v.x : n == 1 ? v.y : v.z; };
  // Example: min (0,0,0), max (1,2,3), n 2 and value 5 give 3.
  if (limits.hasMin && value < component(limits.min)) value = component(limits.min);
  if (limits.hasMax && value > component(limits.max)) value = component(limits.max);
  return value;
}

// The value limited by the parameter's description; false when it is refused.
bool CheckValue(const BaseContainer& description, ContainerData& value)
{
  // Presence is tested by index, so a bound stored as zero still applies.
  const bool hasMin = description.FindIndex(ELEM_MIN) >= 0;
  const bool hasMax = description.FindIndex(ELEM_MAX) >= 0;
  switch (description.GetId()) {
    case DTYPE_VECTOR_OLD:
    case DA_VECTOR: {
      // A value that is not a vector is accepted unchanged.
      if (value.GetType() != DA_VECTOR) return true;
      Vector v = value.GetVector();
      // Each component is clamped on its own: (-1, 5, 2) with min (0,0,0) and max (4,4,4) becomes
      // (0, 4, 2).
      if (hasMin) {
        const Vector low = description.GetVector(ELEM_MIN);
        if (v.x < low.x) v.x = low.x;
        if (v.y < low.y) v.y = low.y;
        if (v.z < low.z) v.z = low.z;
      }
      if (hasMax) {
        const Vector high = description.GetVector(ELEM_MAX);
        if (v.x > high.x) v.x = high.x;
        if (v.y > high.y) v.y = high.y;
        if (v.z > high.z) v.z = high.z;
      }
      value = ContainerData(v);
      return true;
    }
    case DA_LONG: {
      int32 v = value.GetLong();
      // A cycle container lists the allowed values as its ids; when present it replaces the
      // min/max check entirely.
      const ContainerData* cycle = description.GetData(ELEM_CYCLE);
      if (cycle->GetType() == DA_CONTAINER && cycle->GetContainer() != nullptr) {
        // A value outside the cycle is refused, not moved to the nearest allowed one.
        if (cycle->GetContainer()->FindIndex(v) < 0) return false;
        value = ContainerData(v);
        return true;
      }
      if (hasMin && v < description.GetInt(ELEM_MIN)) v = description.GetInt(ELEM_MIN);
      if (hasMax && v > description.GetInt(ELEM_MAX)) v = description.GetInt(ELEM_MAX);
      value = ContainerData(v);
      return true;
    }
    // The value is read as a real whatever its stored type, and it is written back as a real.
    case DA_REAL: value = ContainerData(Clamp(value.GetReal(), description, hasMin, hasMax)); return true;
    case DA_TIME: {
      // A value that is not a time is accepted unchanged, as with vectors.
      if (value.GetType() != DA_TIME) return true;
      BaseTime t = value.GetTime();
      if (hasMin && t < description.GetTime(ELEM_MIN)) t = description.GetTime(ELEM_MIN);
      if (hasMax && t > description.GetTime(ELEM_MAX)) t = description.GetTime(ELEM_MAX);
      value = ContainerData(t);
      return true;
    }
    // Any nonzero value becomes 1 and zero stays 0.
    case DA_LONG_ALTERNATE: value = ContainerData(int32(value.GetLong() != 0 ? 1 : 0)); return true;
    default: {
      // Other types are checked by their registered custom data type; a type with no record, or a
      // record with no implementation, accepts the value unchanged.
      const CustomDataTypeRecord* record = FindCustomDataTypePlugin(description.GetId());
      return record == nullptr || record->type == nullptr || record->type->CheckValue(description, value);
    }
  }
}

} // namespace

// This name is seen by every element whose own name is empty and whose plugin supplies none,
// through GetDefaultName.
void SetDefaultElementName(const String& name) { DefaultName() = name; }

// The track list head is bound to its owner and registers its elements under the track registry
// type.
BaseList2D::BaseList2D() : tracks_(this) { tracks_.SetElementRegistryType(REGISTRYTYPE_TRACK); }

BaseList2D::~BaseList2D()
{
  overrides_.reset();
  delete identity_;
  identity_ = nullptr;
  parameterFlags_.reset();
  FreeTracks();
  FreePluginRecords(this);
}

String BaseList2D::GetName() const
{
  // The name is resolved in this order: the element's own name, then the plugin's name, then the
  // process-wide default. An empty own name falls through to the next source.
  if (name_.GetLength() > 0) return name_;
  String plugin;
  if (GetPluginName(&plugin)) return plugin;
  return GetDefaultName();
}

String BaseList2D::GetDefaultName() const { return DefaultName(); }

void BaseList2D::InsertTrack(ListNode* track, ListNode* predecessor)
{
  // A predecessor that is not in this element's track list is ignored, and the track is put under
  // the list head instead.
  if (track == nullptr) return;
  if (predecessor != nullptr && predecessor->GetListHead() == &tracks_)
    track->InsertAfter(predecessor);
  else
    track->InsertUnder(&tracks_);
}

ListNode* BaseList2D::FindTrack(int32 type) const
{
  // Returns the first track of the type found in list order, so later tracks of the same type are
  // never returned.
  for (ListNode* track = tracks_.GetFirst(); track != nullptr; track = track->GetNext())
    if (track->GetType() == type) return track;
  return nullptr;
}

int32 BaseList2D::GetParameterFlag(const ParameterId& id) const
{
  // With no flag list, every parameter reads 0.
  if (parameterFlags_ == nullptr) return 0;
  for (const ParameterFlag& entry : *parameterFlags_)
    if (entry.id.IsEqual(id)) return entry.flag;
  return 0;
}

bool BaseList2D::SetParameterFlag(const ParameterId& id, int32 flag)
{
  // The list is created lazily, so clearing a flag on an element that has no list allocates
  // nothing.
  if (parameterFlags_ == nullptr) {
    if (flag == 0) return true;
    parameterFlags_.reset(new (std::nothrow) std::vector<ParameterFlag>());
    if (parameterFlags_ == nullptr) return false;
  }
  // Linear search by id. A matching entry is overwritten even with 0, so cleared entries stay in
  // the list; WriteFields counts and writes only the nonzero ones.
  for (ParameterFlag& entry : *parameterFlags_)
    if (entry.id.IsEqual(id)) {
      entry.flag = flag;
      return true;
    }
  // A zero flag for an id that is not listed needs no entry, because a missing entry already reads
  // as 0.
  if (flag == 0) return true;
  // An allocation failure is returned as false instead of escaping as an exception.
  try {
    parameterFlags_->push_back(ParameterFlag{id, flag});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

AliasIdentity* BaseList2D::RequireAliasIdentity()
{
  // Created on first request. The result is null if allocation fails, and each caller in this file
  // tests for that.
  if (identity_ == nullptr) identity_ = new (std::nothrow) AliasIdentity(this);
  return identity_;
}

bool BaseList2D::CopyAliasData(BaseList2D* destination)
{
  // Copying to itself is refused. A source without an identity has nothing to transfer, so the
  // call succeeds without touching the destination.
  if (destination == nullptr || destination == this) return false;
  if (identity_ == nullptr) return true;
  AliasIdentity* target = destination->RequireAliasIdentity();
  if (target == nullptr) return false;
  TransferLinks(identity_, target, true);
  return true;
}

BaseList2D* BaseList2D::AllocSameType(int32 registryType)
{
  // When a registry entry is present it supplies both the id and the registry type; otherwise the
  // element's type and the caller's registryType are used.
  const int32 id = registryEntry_ != nullptr ? registryEntry_->GetId() : GetType();
  const int32 type = registryEntry_ != nullptr ? registryEntry_->GetRegistryType() : registryType;
  BaseList2D* element = NewElementById(id, type);
  if (element == nullptr) {
    // Failure is only logged, and the caller receives null.
    GeDebugSink("Unknown baselist allocator - RegID:", __LINE__, __FILE__);
    GeDebugSink(GetType(), __LINE__, __FILE__);
  }
  return element;
}

Atom* BaseList2D::CloneSameType(int32 registryType, int32 flags, AliasTable* translator)
{
  BaseList2D* clone = AllocSameType(registryType);
  // A partly copied clone is deleted, so the caller gets either a full copy or null; a failed
  // allocation passes its null straight through.
  if (clone != nullptr && !CopyTo(clone, flags, translator)) {
    delete clone;
    return nullptr;
  }
  return clone;
}

bool BaseList2D::NewUserParameterDescription(int32 dataType, const String& name, BaseContainer* out)
{
  if (out == nullptr) return false;
  // The old contents are flushed and the container id becomes the data type. Because of
  // short-circuiting, the short name is not set when setting the long name fails.
  out->FlushAll();
  out->SetId(dataType);
  return out->SetString(ELEM_NAME, name) && out->SetString(ELEM_SHORTNAME, name);
}

ParameterId BaseList2D::UserParameterId(int32 n, const BaseContainer& description)
{
  // Example: slot 3 holding a real parameter gives the levels (PARAMETER_USERDATA, container) and
  // (3, DA_REAL).
  return ParameterId(ParameterIdLevel(PARAMETER_USERDATA, DTYPE_SUBCONTAINER, 0),
                     ParameterIdLevel(n, description.GetId(), 0));
}

bool BaseList2D::AddUserParameter(const BaseContainer& description, ParameterId* id)
{
  // Takes the smallest free slot from 1 upward: after slot 2 of 1..3 is removed, the next
  // parameter reuses 2.
  int32 n = 1;
  while (userData_.FindIndex(n) >= 0) ++n;
  if (userData_.InsContainer(n, description) == nullptr) return false;
  if (id != nullptr) *id = UserParameterId(n, description);
  return true;
}

// A null element gives a browser over nothing, whose GetNext returns false at once.
UserParameterBrowser::UserParameterBrowser(BaseList2D* element)
    : browser_(element != nullptr ? &element->GetUserData() : nullptr)
{}

bool UserParameterBrowser::GetNext(const BaseContainer** description, ParameterId* id)
{
  int32 n = 0;
  ContainerData* value = nullptr;
  // Entries that are not containers are skipped, so only stored descriptions are reported. Returns
  // false once the underlying browser is exhausted.
  while (browser_.GetNext(&n, &value)) {
    const BaseContainer* stored =
      value != nullptr && value->GetType() == DA_CONTAINER ? value->GetContainer() : nullptr;
    if (stored == nullptr) continue;
    if (description != nullptr) *description = stored;
    // The id is built from the slot number and the stored data type, matching the id that
    // AddUserParameter returned.
    if (id != nullptr) *id = BaseList2D::UserParameterId(n, *stored);
    return true;
  }
  return false;
}

namespace {

// The element's user parameters, shown in a group of their own unless the scope is one of them.
void AddUserParameterDescriptions(BaseList2D* element, Description* description)
{
  // With no user parameters nothing is added, not even the group.
  if (element->GetUserData().GetCount() == 0) return;
  const ParameterId* scope = description->GetScope();
  // A scope naming any other parameter leaves the user group out entirely.
  if (scope != nullptr && scope->GetLevel(0).id != PARAMETER_USERDATA) return;
  const ParameterId group(ParameterIdLevel(PARAMETER_USERDATA, DESCKIND_GROUP, 0));
  // The group heading is added only for an unscoped description; a scoped one receives just the
  // matching parameters under the group id.
  if (scope == nullptr) {
    BaseContainer settings(DESCKIND_GROUP);
    const String& title = GeLoadString(IDS_USER_DATA);
    settings.SetString(ELEM_NAME, title);
    settings.SetString(ELEM_SHORTNAME, title);
    settings.SetInt(ELEM_DEFAULT, 1); // opened
    description->SetParameter(group, settings, ParameterId(ParameterIdLevel(DESCRIPTION_ROOT_ID, 0, 0)));
  }
  UserParameterBrowser browser(element);
  const BaseContainer* stored = nullptr;
  ParameterId id;
  while (browser.GetNext(&stored, &id)) {
    if (scope != nullptr && !id.IsPartOf(*scope)) continue;
    BaseContainer settings(*stored);
    // The marks are set on each copy, so the descriptions stored in userData_ stay unmarked.
    settings.SetInt(ELEM_USERDATA_A, 1);
    settings.SetInt(ELEM_USERDATA_B, 1);
    description->SetParameter(id, settings, group);
  }
}

} // namespace

bool BaseList2D::GetDescription(Description* description, int32 flags)
{
  // With no description, the call only reports whether the flags already mark it as loaded.
  if (description == nullptr) return (flags & DESCFLAGS_DESC_LOADED) != 0;
  // The plugin is asked first; if it sets DESCFLAGS_DESC_LOADED, the resource lookup below is
  // skipped.
  flags = PluginGetDescription(this, description, flags);
  if ((flags & DESCFLAGS_DESC_LOADED) == 0) {
    // Descriptions are asked for the same few types over and over: the search is remembered.
    // Tracks, sequences and keys share their kind numbers: their descriptions go by class id, and
    // their families' base descriptions by family type; they are remembered under the negated class id.
    const int32 family = GetBaseType();
    const bool animation =
      family == NODE_TYPE_TRACK || family == NODE_TYPE_SEQUENCE || family == NODE_TYPE_KEY;
    const int32 type = animation ? GetDiskType() : GetType();
    // Example: a track whose disk type is 5 is searched for by 5 but remembered under -5, so it
    // does not collide with a node whose type is 5.
    const int32 key = animation ? -type : type;
    DescriptionResource* found = nullptr;
    uint32 stamp = 0;
    // On a miss, the stamp filled in by the lookup is passed back to RememberDescription together
    // with the search result, which may be null.
    if (!FindRememberedDescription(key, &found, &stamp)) {
      DescriptionSet* set = GetProgramDescriptionSet();
      found = set != nullptr ? set->FindDescriptionById(type) : nullptr;
      // The fallback chain runs from the family's base description to the object base, then the
      // tag base.
      if (found == nullptr && set != nullptr) {
        // The base description of the node's family.
        if (animation)
          found = set->FindDescriptionById(family);
        else if (IsInstanceOf(DESCRIPTION_OBJECT_BASE))
          found = set->FindDescriptionById(DESCRIPTION_OBJECT_BASE);
        else if (IsInstanceOf(DESCRIPTION_TAG_BASE))
          found = set->FindDescriptionById(DESCRIPTION_TAG_BASE);
        // The generic element description is the last resort.
        if (found == nullptr) found = set->FindDescriptionById(NODE_TYPE_BASELIST2D);
      }
      RememberDescription(key, found, stamp);
    }
    // With no description found anywhere, the call returns false and no user parameters are added.
    if (found == nullptr) return false;
    description->SetResource(found, false);
    flags |= DESCFLAGS_DESC_LOADED;
  }
  // User parameters are appended whether the resource came from the plugin or from the lookup.
  AddUserParameterDescriptions(this, description);
  return true;
}

bool BaseList2D::GetParameter(const ParameterId& id, ContainerData& value, int32 flags)
{
  // A more derived layer has answered already.
  if ((flags & PARAMFLAG_HANDLED) != 0) return true;
  // The name is answered before the plugin is asked, and it is the resolved name, so an empty own
  // name reads as the plugin's name or the default.
  if (id.GetLevel(0).id == PARAMETER_NAME) {
    value = ContainerData(GetName());
    return true;
  }
  // If the plugin does not answer, the element's settings container is read.
  if (PluginGetParameter(this, id, value, flags)) return true;
  return GetParameterByParameterId(settings_, id, value);
}

void BaseList2D::RemoveOverride(const ParameterId& id)
{
  if (overrides_ == nullptr) return;
  // Overrides are keyed by the first level only, so removing any sub-id of a parameter removes the
  // override of the whole parameter.
  const int32 first = id.GetLevel(0).id;
  overrides_->values.RemoveData(first);
  overrides_->weights.RemoveData(first);
}

bool BaseList2D::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  // Every set, even one already handled, drops the parameter's animation override first.
  RemoveOverride(id);
  if ((flags & PARAMFLAG_HANDLED) != 0) return true;
  const ParameterIdLevel& first = id.GetLevel(0);
  // The own name is set only when the level's dtype is unspecified or a string and the value is a
  // string; anything else falls through to the plugin and the settings.
  if (first.id == PARAMETER_NAME && (first.dtype == 0 || first.dtype == DA_STRING) &&
      value.GetType() == DA_STRING) {
    name_ = value.GetString();
    return true;
  }
  if (PluginSetParameter(this, id, value, flags)) return true;
  return SetParameterByParameterId(settings_, id, value);
}

bool BaseList2D::SetParameterChecked(const ParameterId& id, const ContainerData& value, int32 flags)
{
  ContainerData current;
  // An equal value of the same stored type ends the call before any check or set. Example: real
  // 1.0 against long 1 differ in stored type, so the set goes ahead.
  if (GetParameter(id, current, 0) && current.GetStoredType() == value.GetStoredType() &&
      current.IsEqual(value))
    return true;
  // An unchecked set skips the description entirely.
  if ((flags & PARAMFLAG_UNCHECKED) != 0) return SetParameter(id, value, flags);

  // The value read takes the checked one: of the same type it is copied in place, without a new payload.
  ContainerData& checked = current;
  checked = value;
  Description description;
  // If no description can be obtained, the value is set unchecked; a refused value returns false
  // and nothing is set.
  if (GetDescription(&description, 0) && !CheckByDescription(description, id, checked)) return false;
  return SetParameter(id, checked, flags);
}

bool BaseList2D::CheckByDescription(Description& description, const ParameterId& id, ContainerData& value)
{
  // One component of a vector parameter takes the vector's limits, which its sub-description would
  // pass on to it: read them directly, as tracks set components every frame. The id of the whole
  // vector is kept between calls, so that no call allocates one.
  const int32 part = id.GetLevel(1).id;
  if (id.GetCount() == 2 && part >= VECTOR_PART_FIRST && part <= VECTOR_PART_LAST &&
      value.GetType() == DA_REAL) {
    // A description of the set never changes while it is shared: its limits are remembered.
    const DescriptionResource* resource = description.GetResource();
    // Only a shared resource seen through an unscoped description is cached; in every other case
    // the limits are searched for on each call.
    const bool shared = resource != nullptr && resource->IsShared() && description.GetScope() == nullptr;
    const ParameterIdLevel& parameter = id.GetLevel(0);
    uint32 stamp = 0;
    const VectorLimits* remembered = shared ? FindRememberedLimits(resource, parameter, &stamp) : nullptr;
    VectorLimits searched;
    if (remembered == nullptr) {
      // Thread-local, so threads never share the id; its last level is overwritten on each call.
      // If that fails, the value is accepted unchecked.
      thread_local ParameterId whole;
      thread_local BaseContainer unused;
      if (!whole.SetLastLevel(parameter)) return true;
      searched = VectorLimitsOf(description.GetParameter(whole, &unused, nullptr));
      // The limits are remembered even for a parameter that is not a vector, so later calls skip
      // the search and go straight to the general check.
      if (shared) RememberLimits(resource, parameter, searched, stamp);
      remembered = &searched;
    }
    // Only a vector parent clamps here; any other kind falls through to the full description
    // check.
    if (remembered->kind == DA_VECTOR || remembered->kind == DTYPE_VECTOR_OLD) {
      // Example: id part 1001 on a vector with max (1,2,3) and value 5 gives component 1, so the
      // value becomes 2.
      value.InitReal(ClampComponent(*remembered, value.GetReal(), part - VECTOR_PART_FIRST));
      return true;
    }
  }
  // The general path looks the parameter up with this element passed as the node context.
  BaseContainer scratch;
  AtomArray nodes;
  nodes.Append(this);
  const BaseContainer* parameter = description.GetParameter(id, &scratch, &nodes);
  // A parameter the description does not list is accepted.
  return parameter == nullptr || CheckValue(*parameter, value);
}

bool BaseList2D::SetAnimatedParameter(const ParameterId& id, const ContainerData& value,
                                      const ContainerData& override, Real weight, int32 flags)
{
  // A zero weight clears the override and sets nothing, not even the base value.
  if (weight == 0.0f) {
    RemoveOverride(id);
    return true;
  }
  // The result of the base set is not checked; the override is still stored afterwards.
  SetParameterChecked(id, value, flags);
  Description* description = Description::Create();
  AtomArray nodes;
  nodes.Append(this);
  bool found = false;
  bool animatable = false;
  // An override is stored only for parameters whose animation mode is mixed; for any other
  // parameter the call returns whether the parameter was found.
  if (description != nullptr && GetDescription(description, 0)) {
    BaseContainer scratch;
    const BaseContainer* parameter = description->GetParameter(id, &scratch, &nodes);
    found = parameter != nullptr;
    animatable = found && parameter->GetInt(ELEM_ANIMATE) == ELEM_ANIMATE_MIXED;
  }
  Description::Free(&description);
  if (!animatable) return found;
  if (overrides_ == nullptr) {
    overrides_.reset(new (std::nothrow) Overrides());
    if (overrides_ == nullptr) return false;
  }
  const int32 first = id.GetLevel(0).id;
  // The value and the weight are stored side by side under the first-level id.
  return overrides_->values.SetData(first, override) && overrides_->weights.SetFloat(first, weight);
}

bool BaseList2D::GetAnimatedParameter(const ParameterId& id, ContainerData& value, ContainerData& override,
                                      Real& weight, int32 flags)
{
  // The override defaults to the base value with weight 0 when no stored override applies.
  GetParameter(id, value, flags);
  override = value;
  weight = 0.0f;
  if (overrides_ == nullptr) return true;
  const int32 first = id.GetLevel(0).id;
  const ContainerData* stored = overrides_->values.GetData(first);
  // A stored override whose type differs from the current value's is ignored.
  if (stored->GetType() != DA_NIL && stored->GetType() == value.GetType()) {
    override = *stored;
    weight = overrides_->weights.GetFloat(first);
  }
  return true;
}

bool BaseList2D::GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                                      const void* further)
{
  return PluginGetParameterEnabling(this, id, value, flags, further);
}

bool BaseList2D::Message(int32 id, void* data)
{
  // Geometry change messages reach all tracks first; if that forwarding fails, the plugin never
  // sees the message and false is returned.
  if (id == MSG_POINTS_CHANGED || id == MSG_POLYGONS_CHANGED || id == MSG_SEGMENTS_CHANGED) {
    if (!tracks_.MultiMessage(MULTIMSG_SUBALL, id, data)) return false;
  } else if (id == MSG_REMOVE_USERDATA && data != nullptr) {
    // data is a ParameterId. Ids that are not user parameters are ignored here but still passed on
    // to the plugin.
    const auto* parameter = static_cast<const ParameterId*>(data);
    if (IsUserParameter(*parameter)) {
      // Removes the parameter's description, its stored value and every track that animates it.
      userData_.RemoveData(parameter->GetLevel(1).id);
      RemoveParameterData(settings_, *parameter);
      RemoveTracksOf(*parameter);
    }
  } else if (id == MSG_EDIT_USERDATA && data != nullptr && g_userParameterEditor != nullptr) {
    const auto* parameter = static_cast<const ParameterId*>(data);
    if (IsUserParameter(*parameter)) {
      const int32 n = parameter->GetLevel(1).id;
      const BaseContainer* description = userData_.GetContainerPointer(n);
      if (description != nullptr) {
        // The editor works on a copy: a cancelled edit leaves the description as it was.
        BaseContainer edited = *description;
        // A false result from the editor leaves the stored description untouched.
        if (g_userParameterEditor(&userData_, &edited)) userData_.SetContainer(n, edited);
      }
    }
  }
  // The plugin sees every message except one whose track forwarding failed.
  return PluginMessage(this, id, data);
}

int32 BaseList2D::GetSubLists(SubListRecord* table, int32 capacity)
{
  // The plugin's rows come first and the track list is appended after them when there is room. The
  // result is always count + 1: with capacity 2 and the plugin filling 2, the call returns 3 and
  // writes no further row.
  const int32 count = table != nullptr ? PluginGetSubLists(this, table, capacity) : 0;
  if (table != nullptr && count < capacity) {
    table[count].head = &tracks_;
    table[count].classInfo = nullptr;
    table[count].type = NODE_TYPE_TRACK;
    table[count].flags = 0;
  }
  return count + 1;
}

BaseDocument* BaseList2D::GetDocument()
{
  BaseDocument* document = nullptr;
  // The plugin may answer; otherwise the list node's own lookup is used.
  if (PluginGetDocument(this, &document)) return document;
  return ListNode::GetDocument();
}

ListNode* BaseList2D::InsertBefore(ListNode* anchor)
{
  ListNode* result = ListNode::InsertBefore(anchor);
  // Script links are rebound after the list change, and only for elements whose plugin flag is
  // set.
  if (GetPluginFlag() && g_scriptLinkRebinder != nullptr) g_scriptLinkRebinder(this);
  return result;
}

ListNode* BaseList2D::InsertAfter(ListNode* anchor)
{
  ListNode* result = ListNode::InsertAfter(anchor);
  if (GetPluginFlag() && g_scriptLinkRebinder != nullptr) g_scriptLinkRebinder(this);
  return result;
}

void BaseList2D::Remove()
{
  ListNode::Remove();
  if (GetPluginFlag() && g_scriptLinkRebinder != nullptr) g_scriptLinkRebinder(this);
}

void SetUserParameterEditor(UserParameterEditor editor) { g_userParameterEditor = editor; }
void SetScriptLinkRebinder(ScriptLinkRebinder rebinder) { g_scriptLinkRebinder = rebinder; }
void SetUndoRecorder(UndoRecorder recorder) { g_undoRecorder = recorder; }

void BaseList2D::RemoveTracksOf(const ParameterId& id)
{
  // The document is fetched before any track is removed, so undo entries are recorded against it.
  BaseDocument* document = GetDocument();
  ListNode* track = tracks_.GetFirst();
  while (track != nullptr) {
    // The next track is saved first because the current one may be deleted.
    ListNode* next = track->GetNext();
    auto* element = dynamic_cast<BaseList2D*>(track);
    const ParameterId* animated = element != nullptr ? element->GetAnimatedParameter() : nullptr;
    if (animated != nullptr && id.IsPartOf(*animated)) {
      // Undo is recorded before the track is unlinked and deleted.
      if (g_undoRecorder != nullptr && document != nullptr) g_undoRecorder(document, UNDO_TRACK_DEL, element);
      track->Remove();
      delete track;
    }
    track = next;
  }
}

bool BaseList2D::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  auto* target = dynamic_cast<BaseList2D*>(destination);
  if (target == nullptr || target == this) return false;

  // COPY_KEEP_BITS keeps the target's own bits; the marker is copied only with
  // COPY_NO_TRANSLATION.
  if ((flags & COPY_KEEP_BITS) == 0) target->bits_ = bits_;
  if ((flags & COPY_NO_TRANSLATION) != 0) target->marker_ = marker_;
  target->color_ = color_;
  target->name_ = name_;

  if (!CopyPluginRecordsTo(target, flags, translator)) return false;
  // Settings nodes are copied only between elements of the same type.
  if (GetType() == target->GetType()) settings_.CopyNodesTo(&target->settings_, flags, translator);

  // Unless COPY_NO_ALIAS is set, a source without an identity clears the target's identity.
  if ((flags & COPY_NO_ALIAS) == 0) {
    if (identity_ != nullptr) {
      AliasIdentity* copy = target->RequireAliasIdentity();
      if (copy == nullptr) return false;
      // Recorded before the takeover: recording drops the links the copy's identity holds, and the
      // takeover gives it one (the source's forward link).
      if (translator != nullptr && !RecordCopy(identity_, copy, translator)) return false;
      if ((flags & COPY_NO_TRANSLATION) != 0 && !TakeOverIdentity(identity_, copy)) return false;
    } else {
      delete target->identity_;
      target->identity_ = nullptr;
    }
  }

  // User parameters are copied whatever the flags.
  target->userData_.CopyFrom(userData_);
  if (parameterFlags_ != nullptr) {
    // The target's flag list is replaced by a fresh copy; a throwing vector assignment is caught
    // and returned as false.
    target->parameterFlags_.reset(new (std::nothrow) std::vector<ParameterFlag>());
    if (target->parameterFlags_ == nullptr) return false;
    try {
      *target->parameterFlags_ = *parameterFlags_;
    } catch (const std::bad_alloc&) {
      return false;
    }
  } else {
    target->parameterFlags_.reset();
  }
  // A source without overrides clears the target's overrides.
  if (overrides_ != nullptr) {
    if (target->overrides_ == nullptr) target->overrides_.reset(new (std::nothrow) Overrides());
    if (target->overrides_ == nullptr) return false;
    target->overrides_->values.CopyFrom(overrides_->values);
    target->overrides_->weights.CopyFrom(overrides_->weights);
  } else {
    target->overrides_.reset();
  }

  // Tracks are copied last unless COPY_NO_TRACKS is set, and a failed track copy fails the whole
  // copy.
  if ((flags & COPY_NO_TRACKS) == 0 && !tracks_.CopyTo(&target->tracks_, flags, translator)) return false;
  return true;
}

bool BaseList2D::Write(HyperFile* file)
{
  if (file == nullptr || !ListNode::Write(file)) return false;
  // The tracks chunk is written only when there are tracks; Read handles files with or without it.
  if (tracks_.GetFirst() != nullptr) {
    if (!file->WriteChunkStart(CHUNK_TRACKS, 0) || !tracks_.Write(file) || !file->WriteChunkEnd())
      return false;
  }
  // Written at level 2: ReadFields reads user data only above level 0 and flags only above level
  // 1, so level 0 and 1 chunks stop earlier.
  if (!file->WriteChunkStart(CHUNK_BASELIST2D, 2) || !WriteFields(file) || !file->WriteChunkEnd())
    return false;
  return WritePluginRecords(this, file);
}

bool BaseList2D::WriteFields(HyperFile* file)
{
  if (!file->WriteInt(bits_) || !file->WriteInt(color_) || !file->WriteContainer(settings_)) return false;
  // A marker byte of 1 or 0; ReadFields reads the identity block only after a 1.
  if (!file->WriteUChar(identity_ != nullptr ? 1 : 0)) return false;
  if (identity_ != nullptr) {
    // The block is zero-filled, then the tag is copied in and the key written right after it;
    // ReadFields takes 8 key bytes from that offset.
    uchar form[ALIAS_VALUE_SIZE] = {};
    std::memcpy(form, IDENTITY_TAG, sizeof IDENTITY_TAG);
    identity_->GetKey(form + sizeof IDENTITY_TAG);
    if (!file->WriteMemory(form, ALIAS_VALUE_SIZE)) return false;
  }
  if (!file->WriteString(name_)) return false;
  // A count of 0 or 1 is written before the optional user-data container.
  if (userData_.GetCount() == 0) {
    if (!file->WriteInt(0)) return false;
  } else if (!file->WriteInt(1) || !file->WriteContainer(userData_)) {
    return false;
  }
  // Only nonzero flags are counted, because cleared entries stay in the list; the count must match
  // the ids written below.
  int32 flagged = 0;
  if (parameterFlags_ != nullptr)
    for (const ParameterFlag& entry : *parameterFlags_) flagged += entry.flag != 0 ? 1 : 0;
  if (!file->WriteInt(PARAMETER_FLAGS_VERSION) || !file->WriteInt(flagged)) return false;
  if (parameterFlags_ != nullptr)
    for (const ParameterFlag& entry : *parameterFlags_)
      if (entry.flag != 0 && !entry.id.Write(file)) return false;
  return true;
}

bool BaseList2D::Read(HyperFile* file, int32 id, int32 level)
{
  if (file == nullptr) return false;
  // Plugin records are offered each chunk first.
  if (ReadPluginRecord(this, file, id, level)) return true;
  if (id == CHUNK_TRACKS) {
    // On failure a format error is set if none is set yet, and true is still returned, so the
    // chunk counts as handled with the error left on the file.
    if (!ReadTracks(file)) {
      if (file->GetError() == HYPERFILE_ERROR_NONE) file->SetError(HYPERFILE_ERROR_FORMAT);
      return true;
    }
    for (ListNode* track = tracks_.GetFirst(); track != nullptr; track = track->GetNext())
      if (auto* named = dynamic_cast<BaseList2D*>(track)) named->DelBit(BIT_TRACK_OFF);
    file->SkipToEndChunk();
    return true;
  }
  if (id == CHUNK_BASELIST2D) {
    // The rest of the chunk is skipped only after a successful read; on failure the file's error
    // stays as set.
    if (ReadFields(file, level)) file->SkipToEndChunk();
    return true;
  }
  // Any other chunk id is left for the caller.
  return false;
}

bool BaseList2D::ReadTracks(HyperFile* file)
{
  uchar type = 0;
  if (!file->ReadValueType(&type)) return false;
  // The tracks must begin with a chunk start; any other value type is a format error.
  if (type != HYPERFILE_CHUNK_START) {
    file->SetError(HYPERFILE_ERROR_FORMAT);
    return false;
  }
  int32 id = 0, level = 0;
  if (!file->ReadChunkStart(&id, &level)) return false;
  return tracks_.Read(file, id, level);
}

bool BaseList2D::ReadFields(HyperFile* file, int32 level)
{
  if (!file->ReadInt(&bits_) || !file->ReadInt(&color_)) return false;
  // Files below FILE_VERSION_FULL_ELEMENT stop after the bits and the colour, leaving the rest of
  // the element's fields as they were.
  if (file->GetFileVersion() < FILE_VERSION_FULL_ELEMENT) return true;
  if (!file->ReadContainer(&settings_, false)) return false;
  uchar hasIdentity = 0;
  if (!file->ReadUChar(&hasIdentity)) return false;
  // Any byte other than 1 means no identity block follows.
  if (hasIdentity == 1) {
    void* data = nullptr;
    int32 size = 0;
    if (!file->ReadMemory(&data, &size)) return false;
    uchar key[8] = {};
    // A block of the wrong size or with the wrong tag is ignored; the memory is freed in either
    // case.
    const bool valid = size == ALIAS_VALUE_SIZE && std::memcmp(data, IDENTITY_TAG, sizeof IDENTITY_TAG) == 0;
    if (valid) std::memcpy(key, static_cast<const uchar*>(data) + sizeof IDENTITY_TAG, sizeof key);
    HyperFile::FreeMemory(data);
    if (valid) {
      AliasIdentity* identity = RequireAliasIdentity();
      if (identity == nullptr) {
        file->SetError(ELEMENT_ERROR_MEMORY);
        return false;
      }
      SceneLoadContext* context = SceneLoadContext::Of(file);
      // The identity is registered under its key only when the file carries a load context.
      if (context != nullptr && !context->RegisterIdentity(key, identity)) {
        file->SetError(ELEMENT_ERROR_MEMORY);
        return false;
      }
    }
  }
  if (!file->ReadString(&name_)) return false;
  if (level > 0) {
    int32 hasUserData = 0;
    if (!file->ReadInt(&hasUserData)) return false;
    if (hasUserData > 0 && !file->ReadContainer(&userData_, true)) return false;
  }
  if (level > 1) {
    int32 version = 0, count = 0;
    if (!file->ReadInt(&version)) return false;
    if (version != PARAMETER_FLAGS_VERSION) return true;
    if (!file->ReadInt(&count)) return false;
    // Each stored id takes at least PARAMETERID_MIN_BYTES, so with 100 bytes remaining the count
    // may be at most 6.
    if (count < 0 || count > file->GetRemaining() / PARAMETERID_MIN_BYTES) {
      file->SetError(HYPERFILE_ERROR_FORMAT);
      return false;
    }
    for (int32 i = 0; i < count; ++i) {
      ParameterId parameter;
      if (!parameter.Read(file)) {
        if (file->GetError() == HYPERFILE_ERROR_NONE) file->SetError(HYPERFILE_ERROR_FORMAT);
        return false;
      }
      // Only ids with nonzero flags were written, and each is restored with flag 1.
      if (!SetParameterFlag(parameter, 1)) {
        file->SetError(ELEMENT_ERROR_MEMORY);
        return false;
      }
    }
  }
  return true;
}
