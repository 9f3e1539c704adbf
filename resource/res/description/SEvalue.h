// Parameters of a parameter sequence: the component group, read by the animator, which evaluates the
// three component tracks of a vector together when the first component's sequence has it set.
enum
{
  SEVALUE_COMPONENT_GROUP = 1000,
};
