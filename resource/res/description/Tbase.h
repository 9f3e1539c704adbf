// Parameters of every tag: the group that holds a tag class's own parameters.
enum
{
  ID_TAGPROPERTIES = 998,
};
