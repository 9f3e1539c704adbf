// The kinematic tag: the angle limits and the stiffness with which inverse kinematics turns the object
// it sits on as a joint of a chain. Its fields live in a record of the tag, written as chunk 5614.
#pragma once

#include "description/Tkinematic.h"
#include "foundation/ge_vector.h"
#include "scene/builtin_tags.h"

constexpr int32 NODE_TYPE_KINEMATICTAG = 5614;
constexpr int32 IDS_KINEMATIC_TAG = 16319;
// -45 and +45 degrees.
constexpr Real KINEMATIC_DEFAULT_LIMIT = 0.7853982f;

struct KinematicTagData
{
  int32 limitH = 0;
  int32 limitP = 0;
  int32 limitB = 0;
  Vector minAngles{-KINEMATIC_DEFAULT_LIMIT, -KINEMATIC_DEFAULT_LIMIT, -KINEMATIC_DEFAULT_LIMIT};
  Vector maxAngles{KINEMATIC_DEFAULT_LIMIT, KINEMATIC_DEFAULT_LIMIT, KINEMATIC_DEFAULT_LIMIT};
  Real stiffness = 0.0f; // 0 turns the joint fully toward the goal, 1 not at all

  // The angles with every limited one clamped into its range.
  Vector Clamp(const Vector& hpb) const;
};

class KinematicTag : public BuiltinTag
{
public:
  KinematicTag() : BuiltinTag(NODE_TYPE_KINEMATICTAG, TAG_INFO_DISPLAY, IDS_KINEMATIC_TAG, 216, 168) {}
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  bool GetParameter(const ParameterId& id, ContainerData& value, int32 flags) override;
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;
  // The limits are enabled while any limit flag is set.
  bool GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                            const void* further) override;
  using BaseTag::CopyData;
  bool CopyData(BaseTag* destination, AliasTable* translator) override;

  const KinematicTagData& GetData() const { return data_; }
  KinematicTagData& GetData() { return data_; }
  static ListNode* Alloc();

private:
  KinematicTagData data_;
};
