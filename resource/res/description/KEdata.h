// Parameters of a data key: its value, of the animated parameter's type, described by the key itself
// inside the value group.
enum
{
  DATAKEY_VALUE = 1000,
  DATAKEY_GROUP = 807,
};
