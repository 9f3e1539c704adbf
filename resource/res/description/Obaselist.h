// Parameters that every named element has.
enum
{
  // The element's name: not a container entry, the element answers it itself.
  ID_BASELIST_NAME = 900,
};
