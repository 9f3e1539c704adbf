// The kinematic tag's record, its chunk and its parameters.
#include "animation/kinematic_tag.h"

#include <new>

#include "foundation/container_data.h"
#include "foundation/hyper_file.h"
#include "resource/parameter_id.h"
#include "scene/tag_record.h"

namespace {

// Second-level ids 1000, 1001 and 1002 pick the x, y or z component of a limit vector. Any other
// id gives null, which the parameter methods then report as unhandled.
constexpr int32 COMPONENT_X = 1000;
constexpr int32 COMPONENT_Z = 1002;

Real* Component(Vector& v, int32 id)
{
  switch (id) {
    case COMPONENT_X: return &v.x;
    case COMPONENT_X + 1: return &v.y;
    case COMPONENT_Z: return &v.z;
    default: return nullptr;
  }
}

int32* LimitFlag(KinematicTagData& data, int32 id)
{
  switch (id) {
    case KINEMATICTAG_LIMIT_H: return &data.limitH;
    case KINEMATICTAG_LIMIT_P: return &data.limitP;
    case KINEMATICTAG_LIMIT_B: return &data.limitB;
    default: return nullptr;
  }
}

Vector* Limits(KinematicTagData& data, int32 id)
{
  return id == KINEMATICTAG_MIN ? &data.minAngles : id == KINEMATICTAG_MAX ? &data.maxAngles : nullptr;
}

// Unlimited angles pass unchanged, and a limited one is held in [minimum, maximum]. For example,
// 1.0 with limits -0.785 and 0.785 gives 0.785.
Real ClampAngle(Real angle, bool limited, Real minimum, Real maximum)
{
  if (!limited) return angle;
  return angle < minimum ? minimum : angle > maximum ? maximum : angle;
}

} // namespace

Vector KinematicTagData::Clamp(const Vector& hpb) const
{
  return Vector(ClampAngle(hpb.x, limitH != 0, minAngles.x, maxAngles.x),
                ClampAngle(hpb.y, limitP != 0, minAngles.y, maxAngles.y),
                ClampAngle(hpb.z, limitB != 0, minAngles.z, maxAngles.z));
}

// The base data goes first, then one chunk of the tag's type holding the three switches as bools,
// both limit vectors and the stiffness. Read takes them back in this order, and the first failed
// write returns false.
bool KinematicTag::Write(HyperFile* file)
{
  return BaseList2D::Write(file) && file->WriteChunkStart(NODE_TYPE_KINEMATICTAG, 0) &&
         file->WriteBool(data_.limitH != 0) && file->WriteBool(data_.limitP != 0) &&
         file->WriteBool(data_.limitB != 0) && file->WriteVector(data_.minAngles) &&
         file->WriteVector(data_.maxAngles) && file->WriteFloat(data_.stiffness) && file->WriteChunkEnd();
}

bool KinematicTag::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseTag::Read(file, id, level)) return true;
  if (id != NODE_TYPE_KINEMATICTAG) return false;
  // A negative level reads no fields but still skips the chunk.
  if (level >= 0) {
    // Read into a copy, so that a cut chunk leaves the tag as it was.
    KinematicTagData read = data_;
    if (ReadTagSwitch(file, &read.limitH) && ReadTagSwitch(file, &read.limitP) &&
        ReadTagSwitch(file, &read.limitB) && file->ReadVector(&read.minAngles) &&
        file->ReadVector(&read.maxAngles) && file->ReadFloat(&read.stiffness))
      data_ = read;
  }
  // This runs whether or not the fields were read, so any data past them in the chunk is passed
  // over. The result is true even after a failed field read.
  file->SkipToEndChunk();
  return true;
}

bool KinematicTag::GetParameter(const ParameterId& id, ContainerData& value, int32 flags)
{
  if ((flags & PARAMFLAG_HANDLED) != 0) return BaseTag::GetParameter(id, value, flags);
  const int32 first = id.GetLevel(0).id;
  const int32 second = id.GetLevel(1).id;
  bool handled = true;
  // Lookup order is the limit switches, then the min and max vectors (second level 0 for the whole
  // vector), then stiffness. Every path ends in BaseTag::GetParameter, with PARAMFLAG_HANDLED
  // added when this tag matched the id.
  if (const int32* flag = LimitFlag(data_, first)) {
    value = ContainerData(*flag);
  } else if (Vector* limits = Limits(data_, first)) {
    if (second == 0)
      value = ContainerData(*limits);
    else if (const Real* component = Component(*limits, second))
      value = ContainerData(*component);
    else
      handled = false;
  } else if (first == KINEMATICTAG_STIFFNESS) {
    value = ContainerData(data_.stiffness);
  } else {
    handled = false;
  }
  return BaseTag::GetParameter(id, value, handled ? flags | PARAMFLAG_HANDLED : flags);
}

bool KinematicTag::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  if ((flags & PARAMFLAG_HANDLED) != 0) return BaseTag::SetParameter(id, value, flags);
  const int32 first = id.GetLevel(0).id;
  const int32 second = id.GetLevel(1).id;
  bool handled = true;
  // Same lookup as GetParameter. A switch takes the value's integer, and any non-zero value turns
  // the limit on, since Clamp and GetParameterEnabling test only for non-zero.
  if (int32* flag = LimitFlag(data_, first)) {
    *flag = value.GetLong();
  } else if (Vector* limits = Limits(data_, first)) {
    if (second == 0)
      *limits = value.GetVector();
    else if (Real* component = Component(*limits, second))
      *component = value.GetReal();
    else
      handled = false;
  } else if (first == KINEMATICTAG_STIFFNESS) {
    data_.stiffness = value.GetReal();
  } else {
    handled = false;
  }
  return BaseTag::SetParameter(id, value, handled ? flags | PARAMFLAG_HANDLED : flags);
}

bool KinematicTag::GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                                        const void* further)
{
  const int32 first = id.GetLevel(0).id;
  // Min and max are enabled as whole vectors, so only limitB set enables them for all three
  // angles.
  if (first == KINEMATICTAG_MIN || first == KINEMATICTAG_MAX)
    return data_.limitH != 0 || data_.limitP != 0 || data_.limitB != 0;
  return BaseTag::GetParameterEnabling(id, value, flags, further);
}

bool KinematicTag::CopyData(BaseTag* destination, AliasTable*)
{
  // Called for a destination of the same type only.
  static_cast<KinematicTag*>(destination)->data_ = data_;
  return true;
}

// Allocation failure gives null rather than an exception.
ListNode* KinematicTag::Alloc() { return new (std::nothrow) KinematicTag; }
