// The working polygon of the drawport's 3D operations and the pipeline steps that the paint projection
// shares with them: transform, near clipping and projection.
#pragma once

#include "bitmap/drawport.h"

// Enough for a quadrangle after near clipping (5) and the four borders (9).
constexpr int32 DRAWPORT_WORK_VERTICES = 12;

struct DrawPortWork
{
  Vector p[DRAWPORT_WORK_VERTICES];  // points
  Vector c[DRAWPORT_WORK_VERTICES];  // colours
  Vector c2[DRAWPORT_WORK_VERTICES]; // second colours (paint projection)
  Vector t[DRAWPORT_WORK_VERTICES];  // texture coordinates
  int32 n = 0;
  bool textured = false;
};

// Object to camera: p' = off + x v1 + y v2 + z v3 of objectToCamera.
void DrawPortTransform(const DrawPortViewState& s, Vector& p);
// Clips at camera depth 0, every array interpolated linearly; false when nothing is left.
bool DrawPortClipNear(DrawPortWork& w);
// Perspective (type 0) or parallel projection to the screen.
void DrawPortProject(const DrawPortViewState& s, Vector& p);
