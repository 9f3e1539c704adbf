// The components of a vector parameter, addressed below the parameter's own id.
enum
{
  VECTOR_X = 1000,
  VECTOR_Y,
  VECTOR_Z,
};
