// Inverse kinematics: the end of an object hierarchy (the effector) moved by a displacement by turning
// its ancestors, the joints, within the limits of their kinematic tags. The solver works on a copy of
// the chain made of null objects and writes only the resulting rotations back; a pass that does not
// bring the effector closer is discarded. Anchor tags fix an object and everything above it.
#pragma once

#include "foundation/ge_types.h"

class BaseObject;
struct Matrix;
struct Vector;

constexpr int32 NODE_TYPE_IKEXPRESSIONTAG = 5679;
// Passes of one solve at most, and the distance below which the goal counts as reached.
constexpr int32 IK_MAX_PASSES = 20;
constexpr LReal IK_REACHED = 0.01;
// Displacements this long (or not finite) are not followed.
constexpr LReal IK_DISPLACEMENT_LIMIT = 9e18;

// Flags of SolveIK and IKSweep.
enum : int32
{
  IK_CHAIN_TO_TAG = 1, // the chain ends at the first ancestor carrying an IK expression tag
};

// The vector operations of the solver: the length in double precision, the unit vector (a zero vector
// stays zero) and the cross product.
LReal IKLength(const Vector& v);
Vector IKUnit(const Vector& v);
Vector IKCross(const Vector& a, const Vector& b);
// The global matrix turned by the rotation about e x b that takes the unit direction e into b (the
// frame of b times the inverse frame of e); false, nothing written, when e and b are parallel.
bool IKTurn(const Vector& e, const Vector& b, const Matrix& global, Matrix* turned);

// False for a null effector or when the chain copy or a backup cannot be made (nothing is written);
// true otherwise, also when nothing changed.
bool SolveIK(BaseObject* effector, const Vector& displacement, int32 flags);
// The copy of the object's path to the top of its hierarchy, the effector's copy lowest; null when
// memory or a tag clone fails. Freed by deleting the top of the copy.
BaseObject* BuildIKChain(BaseObject* object);
// A null object with the object's placement and copies of all its children; null when memory fails.
BaseObject* CopyHierarchy(BaseObject* object);
// One pass over the joints of the effector's copy toward the goal.
void IKSweep(BaseObject* effector, const Vector& goal, int32 flags);
// The joint's rotation that makes its global orientation that of the matrix, limited by its tag.
void SetJointGlobalMatrix(BaseObject* joint, const Matrix& global);
