// Inverse kinematics: chains of two and three joints solved toward goals, checked by the effector's
// global position, the joints' limits, stiffness and anchors; and the kinematic tag's chunk and
// parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "animation/inverse_kinematics.h"
#include "animation/kinematic_tag.h"
#include "foundation/container_data.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "objects/null_object.h"
#include "scene/base_document.h"
#include "scene/builtin_tags.h"
#include "scene/node_alloc.h"
#include "scene/plugin_layer.h"
#include "scene/scene_test_support.h"

namespace {

// The script engine's IK expression tag, as far as the solver looks at it.
class IKExpressionTag : public BaseTag
{
public:
  // Only the type is given, which is what the chain-to-tag search checks.
  int32 GetType() const override { return NODE_TYPE_IKEXPRESSIONTAG; }
};

// Computed in LReal so the distance comparisons below do not lose precision to float rounding.
LReal Distance(const Vector& a, const Vector& b)
{
  const Vector d = a - b;
  return std::sqrt(LReal(d.x) * d.x + LReal(d.y) * d.y + LReal(d.z) * d.z);
}

class InverseKinematics : public testing::Test
{
protected:
  // The record is static and registered only when the registry lacks the type, so the SetUp of
  // each test registers it at most once.
  void SetUp() override
  {
    scene_test::RegisterSceneClasses();
    static NodePlugin record;
    if (RegistryFind(NODE_TYPE_IKEXPRESSIONTAG, REGISTRYTYPE_TAG) == nullptr) {
      record.id = NODE_TYPE_IKEXPRESSIONTAG;
      record.allocElement = []() -> ListNode* { return new IKExpressionTag; };
      RegisterNodePlugin(REGISTRYTYPE_TAG, &record);
    }
  }
  // A path of objects one unit apart along Y, the first at the top of the document; the last is the
  // effector.
  BaseObject* Chain(int32 count)
  {
    // The first object has no parent and sits at the origin. Each next one is a child at (0, 1,
    // 0), so a chain of n ends n - 1 units up Y.
    BaseObject* parent = nullptr;
    for (int32 i = 0; i < count; ++i) {
      auto* object = new NullObject;
      if (parent != nullptr) object->SetPosition(Vector(0, 1, 0));
      document.InsertObject(object, parent, nullptr);
      parent = object;
    }
    return parent;
  }
  static KinematicTag* AddKinematicTag(BaseObject* object)
  {
    return static_cast<KinematicTag*>(object->InsertTag(new KinematicTag));
  }
  static Vector Global(const BaseObject* object) { return object->GetMg().off; }

  // Every test gets its own document, so chains built in one test never meet those of another.
  BaseDocument document{false};
};

TEST_F(InverseKinematics, NothingToTurnKeepsTheRotations)
{
  // A null effector is the only case here that returns false.
  EXPECT_FALSE(SolveIK(nullptr, Vector(1, 0, 0), 0));

  BaseObject* alone = Chain(1);
  alone->SetRotation(Vector(0.1f, 0.2f, 0.3f));
  // A single object has nothing above it to turn, so the solve succeeds and leaves the rotation as
  // set.
  EXPECT_TRUE(SolveIK(alone, Vector(1, 0, 0), 0));
  EXPECT_EQ(alone->GetRot(), Vector(0.1f, 0.2f, 0.3f));

  BaseObject* effector = Chain(3);
  BaseObject* parent = effector->GetUpObject();
  BaseObject* top = parent->GetUpObject();
  top->SetRotation(Vector(0, 0, 0.2f));
  const Vector start = Global(effector);
  // A short displacement, one that is not finite and one too long are not followed.
  for (const Vector& displacement :
       {Vector(0.005f, 0, 0), Vector(std::numeric_limits<Real>::quiet_NaN(), 0, 0),
        Vector(std::numeric_limits<Real>::infinity(), 0, 0), Vector(1e19f, 0, 0)}) {
    EXPECT_TRUE(SolveIK(effector, displacement, 0));
    EXPECT_EQ(top->GetRot(), Vector(0, 0, 0.2f));
    EXPECT_EQ(parent->GetRot(), Vector());
    EXPECT_EQ(Global(effector), start);
  }

  // An anchored parent stops every pass at once.
  parent->InsertTag(new AnchorTag);
  EXPECT_TRUE(SolveIK(effector, Vector(1, -0.5f, 0), 0));
  EXPECT_EQ(top->GetRot(), Vector(0, 0, 0.2f));
  EXPECT_EQ(parent->GetRot(), Vector());
}

TEST_F(InverseKinematics, OneJointReachesWhatItCanReach)
{
  BaseObject* effector = Chain(2);
  BaseObject* joint = effector->GetUpObject();
  // The goal lies on the unit circle around the joint, 0.7 rad from Y, so turning the joint alone
  // can reach it.
  const Vector goal(std::sin(0.7f), std::cos(0.7f), 0);
  EXPECT_TRUE(SolveIK(effector, goal - Global(effector), 0));
  EXPECT_LT(Distance(Global(effector), goal), 0.01);
  EXPECT_EQ(effector->GetRot(), Vector()) << "the effector itself is never turned";
  EXPECT_EQ(joint->GetPos(), Vector()) << "joints are never moved";
}

TEST_F(InverseKinematics, StiffnessTurnsPartWay)
{
  // One sweep on a plain chain: stiffness 0.5 turns the joint by half the angle to the goal.
  BaseObject* effector = Chain(2);
  BaseObject* joint = effector->GetUpObject();
  KinematicTag* tag = AddKinematicTag(joint);
  tag->GetData().stiffness = 0.5f;
  // IKSweep is called directly, so the result comes from a single sweep and not from a full solve.
  IKSweep(effector, Vector(1, 0, 0), 0);
  const Vector reached = Global(effector);
  EXPECT_NEAR(std::atan2(reached.x, reached.y), 0.7853982, 1e-5);

  // Stiffness 1 never turns the joint: it keeps its orientation in the world while the joint above it
  // does the work.
  BaseObject* end = Chain(3);
  BaseObject* stiff = end->GetUpObject();
  AddKinematicTag(stiff)->GetData().stiffness = 1.0f;
  EXPECT_TRUE(SolveIK(end, Vector(1, -1, 0), 0));
  const Matrix orientation = stiff->GetMg();
  for (const Vector& axis :
       {orientation.v1 - Vector(1, 0, 0), orientation.v2 - Vector(0, 1, 0), orientation.v3 - Vector(0, 0, 1)})
    EXPECT_LT(IKLength(axis), 1e-5);
  EXPECT_NE(stiff->GetUpObject()->GetRot(), Vector());
}

TEST_F(InverseKinematics, LimitsAreNeverPassed)
{
  BaseObject* effector = Chain(3);
  BaseObject* joint = effector->GetUpObject();
  BaseObject* top = joint->GetUpObject();
  for (BaseObject* object : {joint, top}) {
    KinematicTag* tag = AddKinematicTag(object);
    // Only the y component is limited, to ±0.5; the test then checks that y never leaves that
    // range.
    tag->GetData().limitP = 1;
    tag->GetData().minAngles.y = -0.5f;
    tag->GetData().maxAngles.y = 0.5f;
  }
  // Reaching toward -Z and down needs far more pitch than the limits allow.
  EXPECT_TRUE(SolveIK(effector, Vector(0, -2, -1.5f), 0));
  for (BaseObject* object : {joint, top}) {
    EXPECT_GE(object->GetRot().y, -0.5f);
    EXPECT_LE(object->GetRot().y, 0.5f);
  }
  // The limits must still let the joint turn, within its range.
  EXPECT_NE(joint->GetRot(), Vector());
}

TEST_F(InverseKinematics, TheExpressionTagEndsTheChain)
{
  BaseObject* effector = Chain(4);
  BaseObject* parent = effector->GetUpObject();
  BaseObject* grandparent = parent->GetUpObject();
  BaseObject* top = grandparent->GetUpObject();
  grandparent->InsertTag(new IKExpressionTag);
  const Vector goal(1.2f, 1.5f, 0.3f);
  // With IK_CHAIN_TO_TAG the chain stops at the object carrying the expression tag.
  EXPECT_TRUE(SolveIK(effector, goal - Global(effector), IK_CHAIN_TO_TAG));
  EXPECT_EQ(top->GetRot(), Vector()) << "above the tag's object nothing turns";
  EXPECT_NE(grandparent->GetRot(), Vector());
  EXPECT_NE(parent->GetRot(), Vector());
  // Without the flag the top turns as well.
  EXPECT_TRUE(SolveIK(effector, Vector(2, -1, 0.5f), 0));
  EXPECT_NE(top->GetRot(), Vector());
}

TEST_F(InverseKinematics, NoSolveEndsFartherThanItStarted)
{
  uint32 seed = 12345;
  const auto next = [&seed] {
    // A linear congruential step. The top 24 of its 32 bits are scaled to [0, 1), then to [-3, 3).
    seed = seed * 1664525u + 1013904223u;
    return Real(seed >> 8) / Real(1 << 24) * 6.0f - 3.0f;
  };
  for (int32 chainLength : {2, 3}) {
    // chainLength counts the joints, and one more object is the effector.
    BaseObject* effector = Chain(chainLength + 1);
    for (int32 i = 0; i < 20; ++i) {
      const Vector goal(next(), next(), next());
      const LReal before = Distance(Global(effector), goal);
      EXPECT_TRUE(SolveIK(effector, goal - Global(effector), 0));
      // 1e-5 allows for float rounding.
      EXPECT_LE(Distance(Global(effector), goal), before + 1e-5) << chainLength << " " << i;
    }
  }
}

TEST_F(InverseKinematics, KinematicTagChunkAndParameters)
{
  KinematicTag tag;
  EXPECT_EQ(tag.GetType(), 5614);
  // Each default lower limit is -0.7853982 on every component.
  EXPECT_EQ(tag.GetData().minAngles, Vector(-0.7853982f, -0.7853982f, -0.7853982f));
  const ParameterId minimum{ParameterIdLevel(KINEMATICTAG_MIN)};
  // The lower limit stays disabled until a limit flag is set; limit B is enough to enable both
  // bounds.
  EXPECT_FALSE(tag.GetParameterEnabling(minimum, ContainerData(), 0, nullptr));
  EXPECT_TRUE(
    tag.SetParameter(ParameterId(ParameterIdLevel(KINEMATICTAG_LIMIT_B)), ContainerData(int32(1)), 0));
  EXPECT_TRUE(tag.GetParameterEnabling(minimum, ContainerData(), 0, nullptr));
  EXPECT_TRUE(
    tag.GetParameterEnabling(ParameterId(ParameterIdLevel(KINEMATICTAG_MAX)), ContainerData(), 0, nullptr));
  // Sub-level 1001 selects the second component, so only y of the upper limit becomes 0.25.
  EXPECT_TRUE(tag.SetParameter(ParameterId(ParameterIdLevel(KINEMATICTAG_MAX), ParameterIdLevel(1001)),
                               ContainerData(0.25f), 0));
  EXPECT_TRUE(
    tag.SetParameter(ParameterId(ParameterIdLevel(KINEMATICTAG_STIFFNESS)), ContainerData(0.75f), 0));
  ContainerData value;
  EXPECT_TRUE(tag.GetParameter(ParameterId(ParameterIdLevel(KINEMATICTAG_MAX)), value, 0));
  EXPECT_EQ(value.GetVector(), Vector(0.7853982f, 0.25f, 0.7853982f));
  EXPECT_TRUE(
    tag.GetParameter(ParameterId(ParameterIdLevel(KINEMATICTAG_MIN), ParameterIdLevel(1002)), value, 0));
  EXPECT_EQ(value.GetReal(), -0.7853982f);

  const std::vector<uchar> bytes = scene_test::WriteElement(&tag);
  bool found = false;
  for (const scene_test::Token& token : scene_test::Tokenize(bytes))
    found = found || (token.type == 1 && token.id == 5614 && token.level == 0);
  EXPECT_TRUE(found) << "chunk 5614 at level 0";
  Filename name;
  // The written bytes are read back from memory through a HyperFile opened with the same ident
  // used for writing.
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile file;
  ASSERT_TRUE(file.Open(scene_test::IDENT, name, HYPERFILE_READ));
  auto* back = static_cast<KinematicTag*>(NewTagById(NODE_TYPE_KINEMATICTAG, 0));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->ReadObject(&file, true));
  // Only limit B was set, so limit H must come back 0, together with the upper limit and stiffness
  // set above.
  EXPECT_EQ(back->GetData().limitB, 1);
  EXPECT_EQ(back->GetData().limitH, 0);
  EXPECT_EQ(back->GetData().maxAngles, Vector(0.7853982f, 0.25f, 0.7853982f));
  EXPECT_EQ(back->GetData().stiffness, 0.75f);
  // The tag came from an allocation by id and is owned by the test.
  delete back;
}

} // namespace
