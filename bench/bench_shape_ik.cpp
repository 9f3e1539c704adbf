// Inverse kinematics on chains of 5 and 20 joints toward a reachable goal: SolveIK on null objects
// against a transcription of the same passes over plain arrays (global matrices by walking up, one
// backup per pass). Goal: SolveIK within 4x of the arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "animation/inverse_kinematics.h"
#include "app/builtin_classes.h"
#include "foundation/ge_matrix.h"
#include "objects/null_object.h"
#include "scene/base_document.h"

namespace {

// The chain's rest pose: links of one unit, each bent a little about Z and X so that no joint starts
// straight; and a goal well inside the chain's reach.
Vector RestRotation(int32 i) { return Vector(0.0f, 0.05f * Real(i % 3), 0.15f); }
Vector IKGoal(int32 joints) { return Vector(0.35f * Real(joints), 0.4f * Real(joints), 0.2f * Real(joints)); }

struct ObjectChain
{
  BaseDocument document{false};
  std::vector<BaseObject*> objects; // top first, the effector last
};

ObjectChain* MakeObjectChain(int32 joints)
{
  static bool registered = RegisterBuiltinClasses();
  if (!registered) return nullptr;
  auto* chain = new ObjectChain;
  BaseObject* parent = nullptr;
  for (int32 i = 0; i <= joints; ++i) {
    auto* object = static_cast<BaseObject*>(NullObject::Alloc());
    if (i > 0) object->SetPosition(Vector(0, 1, 0));
    object->SetRotation(RestRotation(i));
    chain->document.InsertObject(object, parent, nullptr);
    chain->objects.push_back(object);
    parent = object;
  }
  return chain;
}

void BM_SolveIK(benchmark::State& state)
{
  const int32 joints = int32(state.range(0));
  ObjectChain* chain = MakeObjectChain(joints);
  if (chain == nullptr) {
    state.SkipWithError("the classes do not register");
    return;
  }
  BaseObject* effector = chain->objects.back();
  const Vector goal = IKGoal(joints);
  for (auto _ : state) {
    for (int32 i = 0; i <= joints; ++i) chain->objects[size_t(i)]->SetRotation(RestRotation(i));
    benchmark::DoNotOptimize(SolveIK(effector, goal - effector->GetMg().off, 0));
  }
  delete chain;
}
BENCHMARK(BM_SolveIK)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

// The same passes over plain arrays: positions, rotations and their matrices, index 0 the top.
struct PlainChain
{
  std::vector<Vector> position;
  std::vector<Vector> rotation;
  std::vector<Matrix> rotationMatrix;

  void SetRotation(size_t i, const Vector& hpb)
  {
    rotation[i] = hpb;
    Matrix::SetRotHPB(rotationMatrix[i], hpb);
  }
  Matrix Local(size_t i) const
  {
    const Matrix& r = rotationMatrix[i];
    return Matrix(position[i], r.v1, r.v2, r.v3);
  }
  Matrix Global(size_t i) const
  {
    Matrix m = Local(i);
    for (size_t j = i; j-- > 0;) {
      Matrix product;
      Matrix::Mul(product, Local(j), m);
      m = product;
    }
    return m;
  }
};

void PlainSetJointGlobal(PlainChain& chain, size_t joint, const Matrix& global)
{
  Matrix local = global;
  if (joint > 0) {
    Matrix inverse;
    Matrix::Invert(inverse, chain.Global(joint - 1));
    Matrix::Mul(local, inverse, global);
  }
  chain.SetRotation(joint, MinimizeAngle(chain.rotation[joint], Matrix::GetHPB(local)));
}

void PlainSweep(PlainChain& chain, const Vector& goal)
{
  const size_t effector = chain.position.size() - 1;
  size_t previous = effector;
  for (size_t joint = effector; joint-- > 0; previous = joint) {
    const Matrix effectorGlobal = chain.Global(effector);
    const Matrix jointGlobal = chain.Global(joint);
    const Matrix previousGlobal = chain.Global(previous);
    const Vector e = IKUnit(effectorGlobal.off - jointGlobal.off);
    Matrix turned;
    if (!IKTurn(e, IKUnit(goal - jointGlobal.off), jointGlobal, &turned)) continue;
    PlainSetJointGlobal(chain, joint, turned);
    if (previous != effector) PlainSetJointGlobal(chain, previous, previousGlobal);
  }
}

void PlainSolve(PlainChain& chain, std::vector<Vector>& result, const Vector& goal)
{
  const size_t effector = chain.position.size() - 1;
  LReal distance = IKLength(goal - chain.Global(effector).off);
  PlainChain backup;
  for (int32 pass = 1; pass <= IK_MAX_PASSES; ++pass) {
    backup = chain;
    PlainSweep(chain, goal);
    const LReal error = IKLength(goal - chain.Global(effector).off);
    if (!(error < distance)) {
      result = backup.rotation;
      return;
    }
    if (error <= IK_REACHED) break;
    distance = error;
  }
  result = chain.rotation;
}

void BM_PlainIK(benchmark::State& state)
{
  const int32 joints = int32(state.range(0));
  PlainChain chain;
  const size_t count = size_t(joints) + 1;
  chain.position.assign(count, Vector(0, 1, 0));
  chain.position[0] = Vector();
  chain.rotation.resize(count);
  chain.rotationMatrix.resize(count);
  std::vector<Vector> result;
  const Vector goal = IKGoal(joints);
  for (auto _ : state) {
    for (size_t i = 0; i < count; ++i) chain.SetRotation(i, RestRotation(int32(i)));
    PlainSolve(chain, result, goal);
    benchmark::DoNotOptimize(result.data());
  }
}
BENCHMARK(BM_PlainIK)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
