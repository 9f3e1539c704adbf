// Parameters of a point-level key: the strength of the ease and the blend mode.
enum
{
  PLAKEY_STRENGTH = 10002,
  PLAKEY_MODE = 10003,
  PLAKEY_MODE_LINEAR = 0,
  PLAKEY_MODE_SPLINE = 1,
};
