// Parameters of the motion-blur tag.
enum
{
  MOTIONBLURTAG_STRENGTH = 1000,
};
