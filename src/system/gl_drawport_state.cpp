// The 3D state of the GL drawport: projection, object matrices, screen mode, depth offset, the GL
// parameters (stipple, depth test direction, smoothing, plain points, lighting, ambient, fog, material)
// and the scene lights. The projection puts a point where the software drawport's pipeline puts it.
#include "bitmap/drawport.h"
#include "foundation/container_data.h"
#include "system/gl_drawport.h"
#include "system/gl_drawport_work.h"
#include "view/view_light.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double GL_FAR = 1000000.0;
constexpr double PI = 3.14159265358979323846;

// The rotation by pi about the x axis: y and z negated.
Matrix FlipYZ()
{
  Matrix m;
  m.v2 = Vector(0.0f, -1.0f, 0.0f);
  m.v3 = Vector(0.0f, 0.0f, -1.0f);
  return m;
}

// Applies only the linear part of the inverse and ignores its offset, so a direction is carried
// into the object's coordinates rather than a point.
Vector LinearInverse(const Matrix& m, const Vector& v)
{
  Matrix inverse;
  Matrix::Invert(inverse, m);
  return inverse.v1 * v.x + inverse.v2 * v.y + inverse.v3 * v.z;
}

// Packs a vector and w into the four floats glLightfv wants: w = 1 makes a GL position a point, w
// = 0 a direction.
void Light4(GLenum light, GLenum what, const Vector& v, float w)
{
  const GLfloat values[4] = {v.x, v.y, v.z, w};
  glLightfv(light, what, values);
}

// Sets front and back faces together, with alpha fixed at 1.
void Material4(GLenum what, const Vector& v)
{
  const GLfloat values[4] = {v.x, v.y, v.z, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, what, values);
}

} // namespace

// Leaves the shared projection and this object's modelview loaded, and refreshes offsetDirection,
// which SetDepthOffset scales into the depth shift.
void GLDrawPort::UpdateObjectState(const Matrix& objectToCamera)
{
  GLSharedState& s = GlShared();
  const Vector& a = objectToCamera.v1;
  const Vector& b = objectToCamera.v2;
  const Vector& c = objectToCamera.v3;
  const Real determinant =
    (a.y * b.z - a.z * b.y) * c.x + (a.z * b.x - a.x * b.z) * c.y + (a.x * b.y - a.y * b.x) * c.z;
  // Mirrored objects keep their front faces. The camera part is a turn, so the sign is the object's.
  glFrontFace(determinant > 0.0f ? GL_CW : GL_CCW);
  // A nonzero projectionType is a parallel view; the depth shift then runs along the viewing axis
  // rather than towards the camera point.
  if (s.projectionType != 0) {
    // The viewing axis corrected by the skew, towards the viewer, in the object's coordinates.
    s.parallel = 1;
    // A zero scaleX gives a zero direction, so the depth offset then moves nothing.
    s.offsetDirection =
      s.scaleX != 0.0f ? LinearInverse(objectToCamera, Vector(s.skew.x, s.skew.y, 1.0f)) * (1.0f / s.scaleX)
                       : Vector();
  } else {
    // The camera's position in the object's coordinates.
    s.parallel = 0;
    Matrix inverse;
    Matrix::Invert(inverse, objectToCamera);
    // The inverse's offset is where the camera's origin lands in object coordinates.
    s.offsetDirection = inverse.off;
  }
  float model[16];
  GlMatrixOf(objectToCamera, model);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(s.projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(model);
  // The offset vector depends on offsetDirection, which has just changed, so a nonzero offset is
  // applied again for the new object.
  if (s.depthOffset != 0) SetDepthOffset(s.depthOffset);
}

void GLDrawPort::SetObjectMatrix(const Matrix& m, Matrix* out)
{
  SetMode(GLMODE_STATE);
  Matrix objectToCamera;
  // The product carries the object's coordinates into world space and then into camera space.
  Matrix::Mul(objectToCamera, GlShared().worldToCamera, m);
  UpdateObjectState(objectToCamera);
  if (out) *out = objectToCamera;
}

void GLDrawPort::SetTransform(const Matrix& m)
{
  SetMode(GLMODE_STATE);
  UpdateObjectState(m);
}

DrawPortViewState* GLDrawPort::SetScreenMode()
{
  SetMode(GLMODE_STATE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Window coordinates one to one, y down from the top row.
  glOrtho(0.0, width, height, 0.0, -GL_FAR, GL_FAR);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  return nullptr;
}

void GLDrawPort::SetProjection(int32 type, const Matrix& cameraMatrix, Real angle, const Vector& offset,
                               const Vector& scale, const Vector& skew, Real xmin, Real xmax, Real ymin,
                               Real ymax, Matrix* out)
{
  SetMode(GLMODE_STATE);
  GLSharedState& s = GlShared();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  s.projectionType = type;
  s.camera = cameraMatrix;
  s.scaleX = scale.x;
  s.skew = skew;
  Matrix inverse;
  Matrix::Invert(inverse, cameraMatrix);
  // Clamping to 1 keeps an empty port from dividing by zero in the aspect ratio and the shift.
  const double w = std::max(width, 1), h = std::max(height, 1);
  if (type == 0) {
    // For perspective the camera-space axis flip is done in the projection (axes below), so
    // worldToCamera is the plain inverse.
    s.worldToCamera = inverse;
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    // The window centre moves to the view's offset.
    const GLfloat shift[16] = {1,
                               0,
                               0,
                               0,
                               0,
                               1,
                               0,
                               0,
                               0,
                               0,
                               1,
                               0,
                               GLfloat(2.0 * offset.x / w - 1.0),
                               GLfloat(1.0 - 2.0 * offset.y / h),
                               0,
                               1};
    // Multiplied first, the shift acts last, in normalised coordinates: with width 200, offset.x
    // 100 maps to 0 (centre) and 150 to 0.5.
    glMultMatrixf(shift);
    double fovy = double(angle) * 180.0 / PI;
    // A field of view that makes no picture is taken from the scale instead.
    if (!(fovy > 0.0 && fovy < 180.0) && scale.x != 0.0f)
      fovy = 2.0 * std::atan(h * 0.5 / std::fabs(double(scale.x))) * 180.0 / PI;
    // Example of the scale fallback: h 400 and scale.x 200 give 2·atan(1) = 90 degrees; if that
    // also fails, 45 is used.
    if (!(fovy > 0.0 && fovy < 180.0)) fovy = 45.0;
    gluPerspective(fovy, w / h, 1.0, GL_FAR);
    // Camera space (z away from the viewer, y down) to eye space.
    const GLfloat ratio = scale.x != 0.0f ? GLfloat(scale.y / scale.x) : 1.0f;
    // Negating y and z turns camera space (y down, z away) into GL eye space; scale.y / scale.x
    // keeps the pixel aspect.
    const GLfloat axes[16] = {1, 0, 0, 0, 0, -ratio, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    glMultMatrixf(axes);
  } else {
    // For parallel views the axis flip goes into worldToCamera instead, so the projection stays a
    // plain glOrtho.
    Matrix::Mul(s.worldToCamera, FlipYZ(), inverse);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
    // The frame's last pixel is included: its width is xmax - xmin + 1.
    const double sx = scale.x != 0.0f ? scale.x : 1.0, sy = scale.y != 0.0f ? scale.y : 1.0;
    const double frameW = double(xmax) - xmin + 1.0, frameH = double(ymax) - ymin + 1.0;
    // The bounds are pixels around the offset divided by scale: frameW 640, offset.x 320, sx 2
    // give -160..160. Type 1 starts its depth range at 0; other types reach behind the viewer.
    glOrtho(-offset.x / sx, (frameW - offset.x) / sx, (offset.y - frameH) / sy, offset.y / sy,
            type == 1 ? 0.0 : -GL_FAR, GL_FAR);
    if (skew.x != 0.0f || skew.y != 0.0f || skew.z != 0.0f) {
      // The z column shears x and y by the skew: x' = x - skew.x·z.
      const GLfloat shear[16] = {1, 0, 0, 0, 0, 1, 0, 0, -skew.x, -skew.y, 1, 0, 0, 0, 0, 1};
      glMultMatrixf(shear);
    }
  }
  // Cached so that every UpdateObjectState can reload it without recomputing.
  glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
  // The camera matrix as the object turns worldToCamera·camera into the camera's own frame, so
  // later drawing starts from a fresh modelview.
  SetObjectMatrix(s.camera, out);
}

void GLDrawPort::SetDepthOffset(int32 offset)
{
  GLSharedState& s = GlShared();
  s.depthOffset = offset;
  // A zero offset is stored but leaves offsetScale and offsetVector as they were;
  // UpdateObjectState then skips reapplying them.
  if (offset == 0) return;
  // Example: offset 10 gives a scale of 0.99, and in perspective a shift of 0.01 times the
  // direction towards the camera.
  s.offsetScale = 1.0f - 0.001f * Real(offset);
  s.offsetVector =
    s.parallel ? s.offsetDirection * Real(offset) : s.offsetDirection * (0.001f * Real(offset));
}

Bool GLDrawPort::SetParameter(int32 id, const ContainerData* value)
{
  if (!value) return 0;
  switch (id) {
    case GLPARAM_LINE_SMOOTH: lineSmooth_ = value->GetLong() != 0; return 1;
    case GLPARAM_PLAIN_POINTS: plainPoints_ = value->GetLong() != 0; return 1;
    case GLPARAM_LIGHTING: lighting_ = value->GetLong() != 0; return 1;
    default: break;
  }
  // These three flags need no context; the ids below touch GL, so other ids go to the base first
  // and these then fail without a context.
  const bool glOnly = id == 1 || id == 2 || (id >= 100 && id <= 104) || (id >= 201 && id <= 205);
  if (!glOnly) return DrawPort::SetParameter(id, value);
  if (!gl_.context) return 0;
  SetMode(GLMODE_STATE);
  switch (id) {
    case DRAWPORT_PARAM_TRANSPARENCY:
      if (value->GetLong() != 0) {
        // A 32×32 bit mask, four bytes a row; 0x55 and 0xAA rows alternate into a checkerboard, so
        // half the pixels are drawn, as 0x5555 does for lines.
        GLubyte pattern[128];
        for (int32 row = 0; row < 32; ++row)
          for (int32 k = 0; k < 4; ++k) pattern[row * 4 + k] = (row & 1) ? 0xAA : 0x55;
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, 0x5555);
        glEnable(GL_POLYGON_STIPPLE);
        glPolygonStipple(pattern);
      } else {
        glDisable(GL_LINE_STIPPLE);
        glDisable(GL_POLYGON_STIPPLE);
      }
      return 1;
    case DRAWPORT_PARAM_DEPTH_INVERT:
      // The offset is cleared so UpdateObjectState does not reapply a shift meant for the old
      // depth direction.
      glDepthFunc(value->GetLong() != 0 ? GL_GREATER : GL_LEQUAL);
      GlShared().depthOffset = 0;
      return 1;
    case GLPARAM_AMBIENT: {
      const Vector& v = value->GetVector();
      const GLfloat ambient[4] = {v.x, v.y, v.z, 1.0f};
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
      break;
    }
    case GLPARAM_FOG:
      if (value->GetLong() != 0) {
        glEnable(GL_FOG);
        // Linear fog uses FOG_END; density only affects the exponential modes.
        glFogi(GL_FOG_MODE, GL_LINEAR);
      } else {
        glDisable(GL_FOG);
      }
      break;
    case GLPARAM_FOG_COLOR: {
      const Vector& v = value->GetVector();
      const GLfloat colour[4] = {v.x, v.y, v.z, 1.0f};
      glFogfv(GL_FOG_COLOR, colour);
      break;
    }
    case GLPARAM_FOG_END: glFogf(GL_FOG_END, value->GetReal()); break;
    case GLPARAM_FOG_DENSITY: glFogf(GL_FOG_DENSITY, std::max(value->GetReal(), 0.0f)); break;
    case GLPARAM_DIFFUSE: Material4(GL_DIFFUSE, value->GetVector()); break;
    case GLPARAM_AMBIENT_MATERIAL: Material4(GL_AMBIENT, value->GetVector()); break;
    case GLPARAM_EMISSION: Material4(GL_EMISSION, value->GetVector()); break;
    case GLPARAM_SPECULAR: Material4(GL_SPECULAR, value->GetVector()); break;
    case GLPARAM_SHININESS: {
      const double w = std::max(double(value->GetReal()), 0.0);
      // Example: w = 1 gives about 4/1.0004 + 16 ≈ 20; large w approaches 16, and w near 0 grows
      // huge until clamped to the context's largest exponent.
      double shininess = 4.0 / std::pow(w + 0.0001, 3.8) + 16.0;
      shininess = std::clamp(shininess, 0.0, double(gl_.maxSpecularExponent));
      glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, GLfloat(shininess));
      break;
    }
    default: break;
  }
  // The base knows none of these ids.
  return 0;
}

ContainerData* GLDrawPort::GetParameter(ContainerData* out, int32 id)
{
  // A null out is handed back untouched; the three GL flags replace out's contents, and every
  // other id goes to the base.
  if (!out) return out;
  switch (id) {
    case GLPARAM_LINE_SMOOTH:
      out->Free();
      out->InitLong(lineSmooth_);
      return out;
    case GLPARAM_PLAIN_POINTS:
      out->Free();
      out->InitLong(plainPoints_);
      return out;
    case GLPARAM_LIGHTING:
      out->Free();
      out->InitLong(lighting_);
      return out;
    default: return DrawPort::GetParameter(out, id);
  }
}

int32 GLDrawPort::SetLights(const void* list, int32 count, Bool backLights)
{
  // Without lighting or a context, nothing in GL changes and the last count stands.
  if (!lighting_ || !gl_.context) return lightsInUse_;
  SetMode(GLMODE_STATE);
  // 8 stays if the query leaves it unset.
  GLint most = 8;
  glGetIntegerv(GL_MAX_LIGHTS, &most);
  const auto* lights = static_cast<const ViewLight* const*>(list);
  // The lights are given in camera space: set them under the camera's own modelview.
  glMatrixMode(GL_MODELVIEW);
  // Pushed so the object's modelview comes back after the lights are placed.
  glPushMatrix();
  if (GlShared().projectionType == 0) {
    // Identity for perspective, the flip for parallel, matching where each projection keeps the
    // camera-space axis flip.
    glLoadIdentity();
  } else {
    float flip[16];
    GlMatrixOf(FlipYZ(), flip);
    glLoadMatrixf(flip);
  }
  int32 used = 0;
  const Vector none;
  for (int32 k = 0; lights && k < count && used < most; ++k) {
    const ViewLight* light = lights[k];
    // Skipped lights take no GL slot, so slots stay dense from GL_LIGHT0.
    if (!light || !light->active || (light->noDiffuse2 && light->noSpecular2)) continue;
    if (light->type < 0 || light->type > 8) continue;
    const GLenum id = GLenum(GL_LIGHT0 + used);
    const Vector diffuse = light->noDiffuse || light->noDiffuse2 ? none : light->colour;
    const Vector specular = light->noSpecular || light->noSpecular2 ? none : light->colour;
    // Each light's own ambient is zero; scene ambient comes from GLPARAM_AMBIENT.
    Light4(id, GL_AMBIENT, none, 1.0f);
    Light4(id, GL_DIFFUSE, diffuse, 1.0f);
    Light4(id, GL_SPECULAR, specular, 1.0f);
    switch (light->type) {
      case 1:
      case 2:
      case 5:
      case 6: {
        Light4(id, GL_POSITION, light->position, 1.0f);
        const GLfloat direction[3] = {light->direction.x, light->direction.y, light->direction.z};
        glLightfv(id, GL_SPOT_DIRECTION, direction);
        // OpenGL takes a cut-off of 0 to 90 degrees only.
        const double cutoff = std::clamp(double(light->coneAngle) * 0.5 * 180.0 / PI, 0.0, 90.0);
        glLightf(id, GL_SPOT_CUTOFF, GLfloat(cutoff));
        glLightf(id, GL_SPOT_EXPONENT, 15.0f);
        glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
        break;
      }
      case 3:
      case 4:
        // GL takes a w = 0 position as the direction towards the light, hence the negation.
        Light4(id, GL_POSITION, -light->direction, 0.0f);
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        glLightf(id, GL_SPOT_EXPONENT, 0.0f);
        // A back light needs a second free slot; the front one is enabled here and used advances,
        // so the common enable below turns on the back slot, lit from the opposite side with
        // diffuse only.
        if (backLights && used + 1 < most) {
          glEnable(id);
          ++used;
          const GLenum back = GLenum(GL_LIGHT0 + used);
          Light4(back, GL_AMBIENT, none, 1.0f);
          Light4(back, GL_DIFFUSE, diffuse, 1.0f);
          Light4(back, GL_SPECULAR, none, 1.0f);
          Light4(back, GL_POSITION, light->direction, 0.0f);
          glLightf(back, GL_SPOT_CUTOFF, 180.0f);
          glLightf(back, GL_SPOT_EXPONENT, 0.0f);
        }
        break;
      default:
        // A cut-off of 180 makes a plain point light with no cone.
        Light4(id, GL_POSITION, light->position, 1.0f);
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        break;
    }
    glEnable(GLenum(GL_LIGHT0 + used));
    ++used;
  }
  glPopMatrix();
  // -1 marks lights given but none usable: it is nonzero, so lighting stays on with only ambient
  // and emission; a count of 0 turns lighting off.
  lightsInUse_ = used == 0 && count > 0 ? -1 : used;
  if (lightsInUse_ != 0) {
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
  } else {
    glDisable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_NORMALIZE);
  }
  // Turns off slots left enabled by an earlier call with more lights.
  for (int32 k = used; k < most; ++k) glDisable(GLenum(GL_LIGHT0 + k));
  return lightsInUse_;
}
