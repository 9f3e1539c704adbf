// Built-in English texts of the file errors, standing in for the string tables until those are read
// from the language folders.
#include "resource/ge_load_string.h"

String GeLoadString(int32 id)
{
  switch (id) {
    case 10002: return String("There is not enough memory to complete the operation.");
    case 11968: return String("The file '#' could not be opened.");
    case 11969: return String("The file '#' could not be created.");
    case 11970: return String("The file '#' could not be closed.");
    case 11971: return String("The file '#' could not be read.");
    case 11972: return String("The file '#' could not be written.");
    case 11973: return String("The position could not be set in the file '#'.");
    case 11974: return String("The file '#' was used in a way that is not allowed.");
    default: return String();
  }
}

String GeLoadStringArg(int32 id, const String& argument)
{
  String text = GeLoadString(id);
  int32 position;
  if (text.FindFirstChar('#', &position)) {
    text.Delete(position, 1);
    text.Insert(position, argument);
  }
  return text;
}
