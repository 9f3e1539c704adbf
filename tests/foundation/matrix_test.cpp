/*
 * Checks the affine Matrix, which holds an offset and three axis vectors. Vector::MulMatrix maps a
 * point through a matrix, Matrix::Mul composes two matrices, and Matrix::Invert undoes one. Each
 * helper writes into its first argument and returns the result.
 */
#include "foundation/ge_matrix.h"

#include <gtest/gtest.h>

namespace {

// Allows 1e-5 per component for float rounding after composing or inverting; exact results use
// EXPECT_EQ.
void ExpectNear(const Vector& a, const Vector& b)
{
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// The first vector is the offset. The axes are neither all unit length nor all orthogonal, so
// inverting must do more than transpose.
const Matrix kSample(Vector(1, 2, 3), Vector(0, 2, 0), Vector(-1, 0, 0), Vector(0.5f, 0, 3));

TEST(Matrix, IdentityAndPointTransform)
{
  const Matrix identity;
  EXPECT_EQ(identity.off, Vector(0, 0, 0));
  EXPECT_EQ(identity.v1, Vector(1, 0, 0));
  EXPECT_EQ(identity.v3, Vector(0, 0, 1));
  Vector p;
  EXPECT_EQ(Vector::MulMatrix(p, Vector(0, 0, 0), kSample), kSample.off);
  // Worked: off+v1+v2+v3 = (1,2,3)+(0,2,0)+(-1,0,0)+(0.5,0,3) = (0.5,4,6).
  EXPECT_EQ(Vector::MulMatrix(p, Vector(1, 1, 1), kSample), Vector(0.5f, 4, 6));
}

TEST(Matrix, MulAppliesTheRightOperandFirst)
{
  Matrix r;
  EXPECT_EQ(Matrix::Mul(r, kSample, Matrix()), kSample);
  EXPECT_EQ(Matrix::Mul(r, Matrix(), kSample), kSample);
  const Matrix move(Vector(10, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
  // The product moves the point by (10,0,0) before kSample applies; the two-step path below
  // reproduces that order.
  Matrix::Mul(r, kSample, move);
  Vector viaProduct, viaSteps, step;
  Vector::MulMatrix(viaProduct, Vector(1, 2, 3), r);
  Vector::MulMatrix(step, Vector(1, 2, 3), move);
  Vector::MulMatrix(viaSteps, step, kSample);
  ExpectNear(viaProduct, viaSteps);
}

TEST(Matrix, InvertUndoesTheTransform)
{
  Matrix inv;
  Matrix::Invert(inv, kSample);
  for (const Vector& p : {Vector(0, 0, 0), Vector(1, -2, 3), Vector(100, 5, -7)}) {
    Vector there, back;
    Vector::MulMatrix(there, p, kSample);
    Vector::MulMatrix(back, there, inv);
    ExpectNear(back, p);
  }
  // The second axis is zero, so no inverse exists and Invert returns the identity.
  const Matrix singular(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 0, 0), Vector(0, 0, 1));
  EXPECT_EQ(Matrix::Invert(inv, singular), Matrix()) << "a zero axis gives the identity";
}

TEST(Vector, FreeOperations)
{
  Vector r;
  EXPECT_EQ(Vector::Add(r, Vector(1, 2, 3), Vector(4, 5, 6)), Vector(5, 7, 9));
  EXPECT_EQ(Vector::Sub(r, Vector(1, 2, 3), Vector(4, 5, 6)), Vector(-3, -3, -3));
  EXPECT_EQ(Vector::Scale(r, 2, Vector(1, 2, 3)), Vector(2, 4, 6));
}

} // namespace
