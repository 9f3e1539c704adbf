// Parameters of a morph key: the target object, the strength of the ease and the blend mode.
enum
{
  MORPHKEY_LINK = 1001,
  MORPHKEY_STRENGTH = 1002,
  MORPHKEY_MODE = 1003,
  MORPHKEY_MODE_LINEAR = 0,
  MORPHKEY_MODE_SPLINE = 1,
};
