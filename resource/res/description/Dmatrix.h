// The parts of a matrix parameter, addressed below the parameter's own id.
enum
{
  MATRIX_OFFSET = 1000,
  MATRIX_V1,
  MATRIX_V2,
  MATRIX_V3,
};
