// Object placement against matrices computed independently in double precision, the change
// tolerances, the protection tag, and the angle operations.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "objects/null_object.h"
#include "scene/builtin_tags.h"
#include "scene_test_support.h"

using namespace scene_test;

namespace {

// Kept in double so the expected angles and matrices are computed at higher precision than the
// single-precision code under test.
constexpr double PI = 3.14159265358979323846;
using M3 = std::array<std::array<double, 3>, 3>; // rows

// Row-by-column product. r starts zeroed by the empty braces, so each entry is the sum over k.
// With column vectors, Mul(A, B) applies B first.
M3 Mul(const M3& a, const M3& b)
{
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}
// The single-axis rotations with the axes as columns.
M3 RotX(double a) { return {{{1, 0, 0}, {0, std::cos(a), std::sin(a)}, {0, -std::sin(a), std::cos(a)}}}; }
// Heading turns about Y. Column 0 is (cos a, 0, sin a), so a quarter turn sends X to +Z, as the
// quarter check below expects.
M3 RotY(double a) { return {{{std::cos(a), 0, -std::sin(a)}, {0, 1, 0}, {std::sin(a), 0, std::cos(a)}}}; }
M3 RotZ(double a) { return {{{std::cos(a), std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, {0, 0, 1}}}; }

// Column j of the matrix compared with axis j of the single-precision one.
void ExpectAxes(const Matrix& m, const M3& expected, double tolerance)
{
  // Pointers to the three axes let them be indexed by j. Row i of column j in the expected matrix
  // is compared with component i of axis j.
  const Vector* axes[3] = {&m.v1, &m.v2, &m.v3};
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(axes[j]->x, expected[0][j], tolerance) << "axis " << j;
    EXPECT_NEAR(axes[j]->y, expected[1][j], tolerance) << "axis " << j;
    EXPECT_NEAR(axes[j]->z, expected[2][j], tolerance) << "axis " << j;
  }
}

void ExpectNear(const Vector& a, const Vector& b, double tolerance)
{
  // On failure, prints the actual vector so all three components show beside the failing one.
  SCOPED_TRACE(::testing::Message() << a.x << " " << a.y << " " << a.z);
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class TransformTest : public ::testing::Test
{
protected:
  // Each test registers the scene classes before it builds any objects.
  void SetUp() override { RegisterSceneClasses(); }
};

} // namespace

TEST_F(TransformTest, RotationFollowsHeadingPitchBank)
{
  // Three distinct nonzero angles, so any change in the order of the factors would move the axes
  // beyond the tolerance.
  const double h = 0.7, p = -0.3, b = 1.1;
  Matrix m;
  Matrix::SetRotHPB(m, Vector(Real(h), Real(p), Real(b)));
  // Bank first, then pitch, then heading.
  ExpectAxes(m, Mul(Mul(RotY(h), RotX(p)), RotZ(b)), 1e-6);
  Matrix quarter;
  Matrix::SetRotHPB(quarter, Vector(Real(PI / 2), 0, 0));
  ExpectNear(quarter.v1, Vector(0, 0, 1), 1e-6);
  ExpectNear(quarter.v3, Vector(-1, 0, 0), 1e-6);

  Matrix turned;
  // The heading -0.5 is read back as 2π − 0.5 ≈ 5.783, shifted by a full turn into the positive
  // range. Pitch and bank keep their signs.
  Matrix::SetRotHPB(turned, Vector(-0.5f, 0.2f, 0.1f));
  const Vector angles = Matrix::GetHPB(turned);
  EXPECT_NEAR(angles.x, 2 * PI - 0.5, 1e-5);
  EXPECT_NEAR(angles.y, 0.2, 1e-5);
  EXPECT_NEAR(angles.z, 0.1, 1e-5);
}

TEST_F(TransformTest, LocalAndGlobalMatrices)
{
  NullObject parent, child;
  parent.SetPosition(Vector(10, 0, 0));
  parent.SetRotation(Vector(Real(PI / 2), 0, 0));
  parent.SetScale(Vector(2, 2, 2));
  child.InsertUnder(&parent);
  child.SetPosition(Vector(0, 0, 1));
  // Trace: the child's (0,0,1) is turned by the parent's quarter heading to (-1,0,0), scaled to
  // (-2,0,0), and moved by (10,0,0), giving (8,0,0).
  const Matrix g = child.GetMg();
  // The child's origin: parent's rotation turns its Z axis to -X, scaled by 2, moved by 10.
  ExpectNear(g.off, Vector(8, 0, 0), 1e-5);
  ExpectNear(g.v3, Vector(-2, 0, 0), 1e-5);

  NullObject object;
  Matrix m;
  Matrix::SetRotHPB(m, Vector(0.3f, 0.2f, 0.1f));
  // Axes scaled by 2, 3 and 4, so SetMl must split the scale from the rotation for GetScale and
  // GetRot to come back apart.
  m.v1 = m.v1 * 2.0f;
  m.v2 = m.v2 * 3.0f;
  m.v3 = m.v3 * 4.0f;
  m.off = Vector(1, 2, 3);
  object.SetMl(m);
  ExpectNear(object.GetScale(), Vector(2, 3, 4), 1e-5);
  ExpectNear(object.GetRot(), Vector(0.3f, 0.2f, 0.1f), 1e-5);
  const Matrix back = object.GetMl();
  ExpectNear(back.v1, m.v1, 1e-5);
  ExpectNear(back.v3, m.v3, 1e-5);
  // Zero tolerance: the offset passes through unchanged.
  ExpectNear(back.off, m.off, 0);

  NullObject sheared;
  Matrix shear;
  // v2 leans into X and is no longer perpendicular to the default X axis.
  shear.v2 = Vector(0.5f, 1, 0);
  // With the exact flag the sheared axis survives to within 1e-6. Without it, the matrix is split
  // into scale and rotation and v2.x ends more than 0.01 from 0.5.
  sheared.SetMl(shear, true);
  ExpectNear(sheared.GetMl().v2, shear.v2, 1e-6);
  NullObject lossy;
  lossy.SetMl(shear, false);
  EXPECT_GT(std::fabs(lossy.GetMl().v2.x - 0.5f), 0.01f) << "without exact the shear is lost";

  // The first child leaves the parent so that only the placed object hangs under it.
  child.Remove();
  NullObject placed;
  placed.InsertUnder(&parent);
  // The reverse of the trace above: global (8,0,0) under the same parent comes back as local
  // (0,0,1).
  placed.SetMg(g);
  ExpectNear(placed.GetMg().off, g.off, 1e-5);
  ExpectNear(placed.GetPos(), Vector(0, 0, 1), 1e-5);
  placed.Remove();
}

TEST_F(TransformTest, ZeroScales)
{
  NullObject flat;
  // With a zero scale in place, SetMl leaves the rotation at zero instead of deriving one.
  flat.SetScale(Vector(0, 0, 0));
  Matrix m;
  Matrix::SetRotHPB(m, Vector(1, 0, 0));
  flat.SetMl(m);
  EXPECT_EQ(flat.GetRot(), Vector(0, 0, 0)) << "the present scale is zero";
  NullObject object;
  object.SetRotation(Vector(1, 0, 0));
  // An all-zero matrix makes both the rotation and the residual fall back to the
  // default-constructed Matrix.
  const Matrix zero{Vector(), Vector(), Vector(), Vector()};
  object.SetMl(zero);
  EXPECT_EQ(object.GetRotationMatrix(), Matrix());
  EXPECT_EQ(object.GetResidualMatrix(), Matrix());
}

TEST_F(TransformTest, TolerancesAndProtection)
{
  NullObject object;
  // Clears the flags so the dirty check sees only the calls below.
  object.ResetDirty();
  // Each component is 0.00005, which is under the position threshold. The position stays zero and
  // the matrix is not marked dirty, while 0.0001 is taken.
  object.SetPosition(Vector(0.00005f, 0.00005f, 0.00005f));
  EXPECT_EQ(object.GetPos(), Vector(0, 0, 0));
  EXPECT_FALSE(object.IsDirty(DIRTY_MATRIX));
  object.SetPosition(Vector(0.0001f, 0, 0));
  EXPECT_EQ(object.GetPos(), Vector(0.0001f, 0, 0));
  EXPECT_TRUE(object.IsDirty(DIRTY_MATRIX));
  // The rotation threshold lies between 1.7e-6, which is dropped, and 1.8e-6, which is kept.
  object.SetRotation(Vector(0, 0, 1.7e-6f));
  EXPECT_EQ(object.GetRot(), Vector(0, 0, 0));
  object.SetRotation(Vector(0, 0, 1.8e-6f));
  EXPECT_EQ(object.GetRot(), Vector(0, 0, 1.8e-6f));

  // With the protection tag, none of the five setters below changes the local matrix.
  object.MakeTag(NODE_TYPE_PROTECTIONTAG);
  const Matrix before = object.GetMl();
  object.SetPosition(Vector(5, 5, 5));
  object.SetScale(Vector(2, 2, 2));
  object.SetRotation(Vector(1, 1, 1));
  object.SetMl(MatrixMove(Vector(3, 3, 3)));
  object.SetMg(MatrixMove(Vector(3, 3, 3)));
  EXPECT_EQ(object.GetMl(), before);
}

TEST_F(TransformTest, AngleOperations)
{
  // Straight along +Y gives pitch π/2 with heading 0. +X gives heading 3π/2, and (1,0,1) gives
  // −π/4.
  Vector v = VectorToHPB(Vector(0, 1, 0));
  ExpectNear(v, Vector(0, Real(PI / 2), 0), 1e-6);
  EXPECT_NEAR(VectorToHPB(Vector(1, 0, 0)).x, 3 * PI / 2, 1e-5);
  EXPECT_NEAR(VectorToHPB(Vector(1, 0, 1)).x, -PI / 4, 1e-5);
  // The angle equivalent to the reference's nearest neighbour is picked: 2π − 0.1 beside 0 becomes
  // −0.1.
  ExpectNear(MinimizeAngle(Vector(), Vector(Real(2 * PI - 0.1), 0, 0)), Vector(-0.1f, 0, 0), 1e-5);
  EXPECT_TRUE(AxesAreOrthogonal(Matrix(Vector(), Vector(1, 0, 0), Vector(-0.5f, 1, 0), Vector(0, 0, 1))));
  // An axis of length 2 fails the check, so unit length is required as well as right angles.
  EXPECT_FALSE(MatrixIsOrthogonal(Matrix(Vector(), Vector(2, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1))));
  // Arguments are the line's point, its direction and the point. A zero direction returns the
  // whole difference, (2,3,4) − (1,1,1) = (1,2,3).
  ExpectNear(PointLineDistance(Vector(1, 1, 1), Vector(), Vector(2, 3, 4)), Vector(1, 2, 3), 0);
  // Along X through the origin, (5,2,0) keeps only its perpendicular part, (0,2,0).
  ExpectNear(PointLineDistance(Vector(), Vector(1, 0, 0), Vector(5, 2, 0)), Vector(0, 2, 0), 1e-6);

  Matrix r;
  // About Y the axis rotation is the heading's: a quarter turn takes X to Z.
  Matrix::SetRotAxis(r, Vector(0, 2, 0), Real(PI / 2));
  ExpectNear(r.v1, Vector(0, 0, 1), 1e-6);
  // About Z a quarter turn takes X to (0,−1,0), the same sign as bank's RotZ.
  Matrix::SetRotAxis(r, Vector(0, 0, 2), Real(PI / 2));
  ExpectNear(r.v1, Vector(0, -1, 0), 1e-6);
  Vector axis;
  Real angle = 0;
  // The angle is recovered, and only the axis's direction is checked, since its sign may come back
  // flipped.
  RotationAxisOfMatrix(r, &axis, &angle);
  EXPECT_NEAR(angle, PI / 2, 1e-5);
  EXPECT_NEAR(std::fabs(axis.z), 1, 1e-5);
  // For the identity the angle is 0 and the axis falls back to +Y.
  RotationAxisOfMatrix(Matrix(), &axis, &angle);
  EXPECT_EQ(axis, Vector(0, 1, 0));
  EXPECT_EQ(angle, 0.0f);
  Vector a, b;
  // a is checked to be perpendicular to Z through its dot product, and b to have unit length.
  GetOrthoAxes(Vector(0, 0, 1), &a, &b);
  EXPECT_NEAR(a.x * 0 + a.y * 0 + a.z * 1, 0, 1e-6);
  EXPECT_NEAR(std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z), 1, 1e-6);
}
