// Parameters of the stop tag.
enum
{
  STOPTAG_FLAG1 = 1000,
  STOPTAG_FLAG2 = 1001,
};
