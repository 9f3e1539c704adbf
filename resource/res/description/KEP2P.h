// Parameters of a hierarchy-morph key: the source hierarchy, the strength of the ease and the blend mode.
enum
{
  HIERARCHYMORPHKEY_LINK = 10001,
  HIERARCHYMORPHKEY_STRENGTH = 10002,
  HIERARCHYMORPHKEY_MODE = 10003,
  HIERARCHYMORPHKEY_MODE_LINEAR = 0,
  HIERARCHYMORPHKEY_MODE_SPLINE = 1,
};
