// The process-wide state of the GL drawports: the vertex batch, the point size and point array, the
// depth offset and the 3D state of the last projection. One GL drawport draws at a time.
#pragma once

#include "foundation/ge_matrix.h"
#include "foundation/ge_vector.h"
#include "system/gl_drawport.h"

struct GLVertexBatch
{
  float position[GL_BATCH_VERTICES][3] = {};
  float colour[GL_BATCH_VERTICES][3] = {};
  float normal[GL_BATCH_VERTICES][3] = {};
  float uv[GL_BATCH_VERTICES][2] = {};
  int32 count = 0;
  Bool textured = 0;
};

struct GLSharedState
{
  GLVertexBatch batch;
  Real pointSize = 1.0f;
  const Vector* points = nullptr;

  // 3D state.
  int32 projectionType = 0;
  Matrix camera;
  Matrix worldToCamera;
  float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Vector skew;
  Real scaleX = 0.0f;

  // Depth offset.
  int32 depthOffset = 0;
  Bool parallel = 0;
  Vector offsetDirection;
  Vector offsetVector;
  Real offsetScale = 1.0f;

  // Counters for tests.
  int32 uploads = 0;
  int32 batchDraws = 0;
};

GLSharedState& GlShared();

// The column-major GL matrix of a Matrix (last row 0, 0, 0, 1).
void GlMatrixOf(const Matrix& m, float out[16]);
