// Inverse kinematics: the chain copy, the passes over the joints and the write-back of rotations.
#include "animation/inverse_kinematics.h"

#include <cmath>

#include "animation/kinematic_tag.h"
#include "foundation/ge_matrix.h"
#include "objects/null_object.h"
#include "scene/base_object.h"
#include "scene/base_tag.h"
#include "scene/builtin_tags.h"
#include "scene/node_alloc.h"

LReal IKLength(const Vector& v) { return std::sqrt(LReal(v.x) * v.x + LReal(v.y) * v.y + LReal(v.z) * v.z); }

Vector IKUnit(const Vector& v)
{
  const LReal length = IKLength(v);
  // The division happens in LReal and only the quotient is narrowed to Real. A zero length returns
  // the zero vector instead of dividing, which later makes IKTurn report no turn.
  return length == 0.0 ? Vector() : Vector(Real(v.x / length), Real(v.y / length), Real(v.z / length));
}

Vector IKCross(const Vector& a, const Vector& b)
{
  return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

bool IKTurn(const Vector& e, const Vector& b, const Matrix& global, Matrix* turned)
{
  // n is also zero when either direction is zero, as IKUnit gives for a joint that sits on the
  // effector or on the goal, so IKSweep skips such a joint.
  const Vector n = IKUnit(IKCross(e, b));
  if (n == Vector()) return false;
  // Both frames share the axis n and are orthonormal for unit e and b, so to times the inverse of
  // from maps e onto b and leaves n fixed. The turn has no offset and so also turns global's
  // offset about the origin; SetJointGlobalMatrix only reads angles from the result.
  const Matrix to(Vector(), IKCross(n, b), n, b);
  const Matrix from(Vector(), IKCross(n, e), n, e);
  Matrix inverse, turn;
  Matrix::Invert(inverse, from);
  Matrix::Mul(turn, to, inverse);
  Matrix::Mul(*turned, turn, global);
  return true;
}

namespace {

bool IsAnchored(const BaseObject* object) { return object->GetTag(NODE_TYPE_ANCHORTAG) != nullptr; }

BaseObject* NewNull() { return static_cast<BaseObject*>(NewObjectById(NODE_TYPE_NULLOBJECT)); }

// The placement of one object on another: the rotation first, so that the angles read back from the
// local matrix are the set nearest to the original's.
void CopyPlacement(const BaseObject* from, BaseObject* to)
{
  to->SetRotation(from->GetRot());
  to->SetMl(from->GetMl(), true);
}

BaseObject* TopOf(BaseObject* object)
{
  while (BaseObject* up = object->GetUpObject()) object = up;
  return object;
}

// In a chain from BuildIKChain, or a CopyHierarchy copy of one, each object has one child, so this
// reaches the effector's copy.
BaseObject* LowestOf(BaseObject* object)
{
  while (BaseObject* down = object->GetDownObject()) object = down;
  return object;
}

bool CloneTag(const BaseObject* from, BaseObject* to, int32 type)
{
  BaseTag* tag = from->GetTag(type);
  // A missing tag is not an error; only a failed clone stops the chain copy.
  if (tag == nullptr) return true;
  auto* clone = static_cast<BaseTag*>(tag->GetClone(0, nullptr));
  if (clone == nullptr) return false;
  to->InsertTag(clone);
  return true;
}

// The rotations of the copy written into the real chain, from the effector up to the first anchored
// object or the top.
void WriteBack(BaseObject* real, BaseObject* copy)
{
  while (real != nullptr && copy != nullptr && !IsAnchored(real)) {
    real->SetRotation(copy->GetRot());
    real = real->GetUpObject();
    copy = copy->GetUpObject();
  }
}

const KinematicTag* KinematicTagOf(const BaseObject* object)
{
  return static_cast<const KinematicTag*>(object->GetTag(NODE_TYPE_KINEMATICTAG));
}

} // namespace

BaseObject* BuildIKChain(BaseObject* object)
{
  BaseObject* effector = nullptr;
  BaseObject* below = nullptr;
  for (BaseObject* original = object; original != nullptr; original = original->GetUpObject()) {
    BaseObject* copy = NewNull();
    if (copy == nullptr || !CloneTag(original, copy, NODE_TYPE_KINEMATICTAG) ||
        !CloneTag(original, copy, NODE_TYPE_ANCHORTAG) ||
        !CloneTag(original, copy, NODE_TYPE_IKEXPRESSIONTAG)) {
      delete copy;
      // below is the highest copy made so far, with every earlier copy under it, so deleting its
      // top frees the partial chain.
      if (below != nullptr) delete TopOf(below);
      return nullptr;
    }
    CopyPlacement(original, copy);
    copy->SetName(original->GetName());
    // The new copy becomes the parent of the previous one, so the copies repeat the original's
    // path with the effector's copy lowest.
    if (below != nullptr)
      below->InsertUnder(copy);
    else
      effector = copy;
    below = copy;
  }
  return effector;
}

BaseObject* CopyHierarchy(BaseObject* object)
{
  if (object == nullptr) return nullptr;
  BaseObject* copy = NewNull();
  if (copy == nullptr) return nullptr;
  CopyPlacement(object, copy);
  for (BaseObject* child = object->GetDownObject(); child != nullptr; child = child->GetNextObject()) {
    BaseObject* childCopy = CopyHierarchy(child);
    // One failed child fails the whole copy; children already inserted under copy are deleted with
    // it.
    if (childCopy == nullptr) {
      delete copy;
      return nullptr;
    }
    childCopy->InsertUnderLast(copy);
  }
  return copy;
}

void SetJointGlobalMatrix(BaseObject* joint, const Matrix& global)
{
  Matrix local = global;
  if (const BaseObject* parent = joint->GetUpObject()) {
    Matrix inverse;
    Matrix::Invert(inverse, parent->GetMg());
    Matrix::Mul(local, inverse, global);
  }
  Vector hpb = MinimizeAngle(joint->GetRot(), Matrix::GetHPB(local));
  if (const KinematicTag* tag = KinematicTagOf(joint)) hpb = tag->GetData().Clamp(hpb);
  joint->SetRotation(hpb);
}

void IKSweep(BaseObject* effector, const Vector& goal, int32 flags)
{
  const BaseObject* stop = nullptr;
  // With IK_CHAIN_TO_TAG the walk ends after the first ancestor carrying an IK expression tag,
  // which is still turned. Without such an ancestor stop stays null and the walk runs to the top
  // or to an anchored joint.
  if ((flags & IK_CHAIN_TO_TAG) != 0) {
    for (const BaseObject* up = effector->GetUpObject(); up != nullptr; up = up->GetUpObject())
      if (up->GetTag(NODE_TYPE_IKEXPRESSIONTAG) != nullptr) {
        stop = up->GetUpObject();
        break;
      }
  }
  BaseObject* previous = effector;
  for (BaseObject* joint = effector->GetUpObject(); joint != nullptr && joint != stop && !IsAnchored(joint);
       previous = joint, joint = joint->GetUpObject()) {
    // Globals are read again for every joint because the joints below were already turned in this
    // pass.
    const Matrix effectorGlobal = effector->GetMg();
    const Matrix jointGlobal = joint->GetMg();
    const Matrix previousGlobal = previous->GetMg();
    const Vector e = IKUnit(effectorGlobal.off - jointGlobal.off);
    const Vector g = IKUnit(goal - jointGlobal.off);
    const KinematicTag* tag = KinematicTagOf(joint);
    // The joint aims at a blend of goal and current direction weighted by 1 minus stiffness:
    // stiffness 0.25 gives 0.75 g + 0.25 e. Stiffness 1 or more gives c of 0 or less and the joint
    // is skipped, as is a NaN c.
    const Real c = tag != nullptr ? 1.0f - tag->GetData().stiffness : 1.0f;
    if (!(c > 0.0f)) continue;
    Matrix turned;
    if (!IKTurn(e, IKUnit(c * g + (1.0f - c) * e), jointGlobal, &turned)) continue;
    SetJointGlobalMatrix(joint, turned);
    // The joint below keeps its global orientation.
    if (previous != effector) SetJointGlobalMatrix(previous, previousGlobal);
  }
}

bool SolveIK(BaseObject* effector, const Vector& displacement, int32 flags)
{
  if (effector == nullptr) return false;
  BaseObject* chain = BuildIKChain(effector);
  if (chain == nullptr) return false;
  BaseObject* top = TopOf(chain);
  // The goal is fixed in world space from the copy's effector position, which the passes then
  // move.
  const Vector goal = chain->GetMg().off + displacement;
  const LReal start = IKLength(displacement);
  bool result = true;
  // A displacement that is not finite is not followed either.
  if (!(start < IK_DISPLACEMENT_LIMIT)) {
  } else if (start <= IK_REACHED) {
    WriteBack(effector, chain);
  } else {
    // Each pass first copies the chain; a pass that does not lower the distance is undone by
    // writing the backup's rotations. Example: start 5, pass 1 error 2 keeps going, pass 2 error
    // 2.5 writes the state after pass 1.
    LReal distance = start;
    BaseObject* backup = nullptr;
    for (int32 pass = 1; pass <= IK_MAX_PASSES; ++pass) {
      delete backup;
      backup = CopyHierarchy(top);
      // Without a backup the solve stops with false and nothing is written.
      if (backup == nullptr) {
        result = false;
        break;
      }
      IKSweep(chain, goal, flags);
      const LReal error = IKLength(goal - chain->GetMg().off);
      if (!(error < distance)) {
        WriteBack(effector, LowestOf(backup));
        break;
      }
      if (error <= IK_REACHED || pass == IK_MAX_PASSES) {
        WriteBack(effector, chain);
        break;
      }
      distance = error;
    }
    delete backup;
  }
  // Deleting the top frees the whole chain copy, as the early exits of BuildIKChain do.
  delete top;
  return result;
}
