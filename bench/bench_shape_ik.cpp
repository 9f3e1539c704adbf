// Shape blends and joint chains.
// (a) A point-level track blending four keys of 1,000,000 points into a point object per evaluation,
//     against the same four-point blend by HermitePoint over plain arrays. Goal: within 1.5x.
// (b) SolveIK on chains of 5 and 20 joints toward a reachable goal, against a transcription of the
//     same passes over plain arrays (global matrices by walking up, one backup per pass). Goal: within
//     4x.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "animation/inverse_kinematics.h"
#include "animation/track_kinds.h"
#include "app/builtin_classes.h"
#include "foundation/ge_matrix.h"
#include "geometry/point_object.h"
#include "objects/null_object.h"
#include "scene/base_document.h"
#include "scene/numeric_ops.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// (a) Point-level blend

constexpr int32 BLEND_POINTS = 1000000;
constexpr int32 BLEND_KEYS = 4;

// Points that wander, so that no key equals another.
std::vector<Vector> WanderingPoints(uint32 seed)
{
  // The generator is a linear congruential step on a 32-bit state. The top 24 bits, times
  // 1/16777216, give a value in [0, 1), which is then scaled to [-50, 50). For example, state >> 8
  // = 8388608 gives 0.5 and so 0. The same seed always gives the same points, so every run blends
  // identical data.
  std::vector<Vector> points(BLEND_POINTS);
  uint32 state = seed;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return Real(state >> 8) * (1.0f / 16777216.0f) * 100.0f - 50.0f;
  };
  for (Vector& p : points) p = Vector(next(), next(), next());
  return points;
}

// The keys array keeps each key's points, so the plain blend reads exactly the points handed to
// the track's keys.
struct BlendScene
{
  std::unique_ptr<BaseObject> object;
  BaseTrack* track = nullptr;
  BaseSequence* sequence = nullptr;
  std::vector<Vector> keys[BLEND_KEYS];
};

BlendScene& GetBlendScene()
{
  // The scene is built once, on the first call, and shared by both blend benchmarks, so the
  // million-point setup never falls inside a timed loop.
  static BlendScene scene = [] {
    BlendScene made;
    made.object.reset(static_cast<BaseObject*>(PolygonObject::Alloc()));
    // Sizes the object's point tag to BLEND_POINTS, the same count as each key.
    static_cast<VariableTag*>(made.object->GetTag(NODE_TYPE_POINTTAG))->Resize(BLEND_POINTS);
    made.track = static_cast<BaseTrack*>(PLATrack::Alloc());
    made.sequence = static_cast<BaseSequence*>(PLASequence::Alloc());
    // The sequence ends at time BLEND_KEYS - 1, that is 3, which is the time of the last key, so
    // keys at times 0 to 3 all lie within it.
    made.sequence->SetT2(BaseTime(Real(BLEND_KEYS - 1), 1.0f));
    for (int32 k = 0; k < BLEND_KEYS; ++k) {
      auto* key = static_cast<PLAKeyData*>(PLAKey::Alloc());
      key->SetTime(BaseTime(Real(k), 1.0f));
      // Spline mode is the track's counterpart of the four-point HermitePoint blend below.
      key->GetSettings().SetInt(PLAKEY_MODE, PLAKEY_MODE_SPLINE);
      // Each key gets its own seed (1 to 4), so no two keys hold the same points.
      made.keys[k] = WanderingPoints(uint32(k + 1));
      key->GetPointTag().SetElements(made.keys[k].data(), BLEND_POINTS);
      made.sequence->InsertKey(key, false);
    }
    made.track->InsertSequence(made.sequence, false, false);
    made.object->InsertTrackLast(made.track);
    return made;
  }();
  return scene;
}

void BM_PointLevelTrack(benchmark::State& state)
{
  BlendScene& scene = GetBlendScene();
  AnimationInfo info;
  info.element = scene.object.get();
  info.track = scene.track;
  info.sequence = scene.sequence;
  // key is the second key (time 1) and nextKey the third (time 2), so the blended segment has one
  // key before and one after it, matching the four points passed to HermitePoint.
  info.key = static_cast<BaseKey*>(scene.sequence->GetFirstKey()->GetNext());
  info.nextKey = static_cast<BaseKey*>(info.key->GetNext());
  int32 step = 0;
  for (auto _ : state) {
    // step cycles 0 to 63 through the & 63 below, so mix runs from 0 to 63/64 and never reaches 1;
    // for example, step 32 gives 0.5.
    info.mix = Real(step) / 64.0f;
    benchmark::DoNotOptimize(scene.track->Animate(info, 0, nullptr));
    // The points are read after Animate so the written result counts as used.
    benchmark::DoNotOptimize(GetPoints(scene.object.get()));
    step = (step + 1) & 63;
  }
  state.SetItemsProcessed(state.iterations() * int64_t(BLEND_POINTS));
}
BENCHMARK(BM_PointLevelTrack)->Unit(benchmark::kMillisecond);

void BM_PlainHermiteBlend(benchmark::State& state)
{
  BlendScene& scene = GetBlendScene();
  // out is allocated once, outside the timed loop, so only the blend itself is timed.
  std::vector<Vector> out(BLEND_POINTS);
  const Vector* p[BLEND_KEYS];
  for (int32 k = 0; k < BLEND_KEYS; ++k) p[k] = scene.keys[k].data();
  int32 step = 0;
  for (auto _ : state) {
    const Real u = Real(step) / 64.0f;
    for (int32 i = 0; i < BLEND_POINTS; ++i) out[i] = HermitePoint(u, p[0][i], p[1][i], p[2][i], p[3][i]);
    benchmark::DoNotOptimize(out.data());
    // Makes the stores to out count as observed, so the loop cannot be dropped.
    benchmark::ClobberMemory();
    step = (step + 1) & 63;
  }
  state.SetItemsProcessed(state.iterations() * int64_t(BLEND_POINTS));
}
BENCHMARK(BM_PlainHermiteBlend)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------------
// (b) Joint chains

// The chain's rest pose: links of one unit, each bent a little about Z and X so that no joint starts
// straight; and a goal well inside the chain's reach.
Vector RestRotation(int32 i) { return Vector(0.0f, 0.05f * Real(i % 3), 0.15f); }
// The goal stays inside the reach of joints unit links: for 5 joints it is (1.75, 2, 1), about
// 2.84 from the origin; for 20 it is (7, 8, 4), about 11.36.
Vector IKGoal(int32 joints) { return Vector(0.35f * Real(joints), 0.4f * Real(joints), 0.2f * Real(joints)); }

struct ObjectChain
{
  BaseDocument document{false};
  std::vector<BaseObject*> objects; // top first, the effector last
};

ObjectChain* MakeObjectChain(int32 joints)
{
  // Registration runs once per process; if it fails, every later call also returns nullptr.
  static bool registered = RegisterBuiltinClasses();
  if (!registered) return nullptr;
  auto* chain = new ObjectChain;
  BaseObject* parent = nullptr;
  // The loop makes joints + 1 objects, the last one being the effector; 5 joints give 6 objects.
  for (int32 i = 0; i <= joints; ++i) {
    auto* object = static_cast<BaseObject*>(NullObject::Alloc());
    // The top stays at its default position, and each child sits one unit along Y in its parent's
    // frame.
    if (i > 0) object->SetPosition(Vector(0, 1, 0));
    object->SetRotation(RestRotation(i));
    // Each object is inserted under the previous one, which nests them into a single chain.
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
    // The rest pose is restored before each solve, because otherwise a solve would start from the
    // previous answer.
    for (int32 i = 0; i <= joints; ++i) chain->objects[size_t(i)]->SetRotation(RestRotation(i));
    // The goal is passed as the offset from the effector's current global position.
    benchmark::DoNotOptimize(SolveIK(effector, goal - effector->GetMg().off, 0));
  }
  delete chain;
}
BENCHMARK(BM_SolveIK)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

// The same passes over plain arrays: positions, rotations and their matrices, index 0 the top.
struct PlainChain
{
  // The three vectors are parallel and have the same size; rotationMatrix is kept in step with
  // rotation only through SetRotation.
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
  // Global(i) is Local(0) * ... * Local(i), built by premultiplying each parent in turn, with
  // nothing cached, so each call costs i products; at i = 0 the loop does not run.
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

// The global target is brought into the parent's frame through the inverse of the parent's global
// matrix. Only the rotation is stored, so the target's offset is dropped, and the new angles pass
// through MinimizeAngle against the current ones.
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
  // The joints are visited from the one above the effector up to the top. The increment sets
  // previous to the joint just handled, so previous is always its child, even after a continue.
  for (size_t joint = effector; joint-- > 0; previous = joint) {
    const Matrix effectorGlobal = chain.Global(effector);
    const Matrix jointGlobal = chain.Global(joint);
    // The child's global matrix is captured before the turn, so the child can be put back to the
    // same world orientation after its parent moves.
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
  // Each pass backs up the whole chain, runs one sweep and measures the error. A pass that does
  // not lower the error, including a NaN error, ends the solve with the backup's rotations.
  // Reaching IK_REACHED, or running out of passes, keeps the current rotations.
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
  // Every link is one unit along Y except the top at the origin, matching MakeObjectChain.
  chain.position.assign(count, Vector(0, 1, 0));
  chain.position[0] = Vector();
  chain.rotation.resize(count);
  chain.rotationMatrix.resize(count);
  std::vector<Vector> result;
  const Vector goal = IKGoal(joints);
  for (auto _ : state) {
    // The pose is reset each iteration, as in BM_SolveIK; SetRotation also fills the matrices that
    // Global reads.
    for (size_t i = 0; i < count; ++i) chain.SetRotation(i, RestRotation(int32(i)));
    PlainSolve(chain, result, goal);
    benchmark::DoNotOptimize(result.data());
  }
}
BENCHMARK(BM_PlainIK)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
