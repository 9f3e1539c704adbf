// Parameters of every key.
enum
{
  ID_KEYPROPERTIES = 998,
  KEY_TIME = 901,
};
