// Parameters of the URL tag.
enum
{
  WWWTAG_URL = 1000,
  WWWTAG_INFO = 1001,
};
