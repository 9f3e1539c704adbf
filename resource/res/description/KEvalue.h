// Parameters of a parameter key: its value, both tangents, the weights and modes of both sides, the
// lock and the clamps. The key answers them from its own data, not from its settings container.
enum
{
  KEVALUE_VALUE = 1000,
  KEVALUE_LEFT_VALUE = 1001,
  KEVALUE_RIGHT_VALUE = 1002,
  KEVALUE_LEFT_TIME = 1003,
  KEVALUE_RIGHT_TIME = 1004,
  KEVALUE_LEFT_WEIGHT = 1005,
  KEVALUE_RIGHT_WEIGHT = 1006,
  KEVALUE_LEFT_MODE = 1007,
  KEVALUE_RIGHT_MODE = 1008,
  KEVALUE_LOCKED = 1009,
  KEVALUE_LEFT_CLAMP = 1010,
  KEVALUE_RIGHT_CLAMP = 1011,
};
