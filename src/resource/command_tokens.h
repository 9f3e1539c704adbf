// Helpers shared by the block readers and writers of the command resource format.
#pragma once

#include <string>

#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

class BaseFile;
class Filename;
class TextParser;

// The current token as a String: quoted texts decoded with GE_7BITHEX (the program writes them so),
// identifiers and numbers as 7-bit text.
String CommandTokenString(const TextParser& parser);
// Reports a syntax error at the parser's line (the one message of every resource reader); false.
bool CommandSyntaxError(TextParser& parser);
// A message for the debug hook: format takes the name as %s and then number as %d.
void CommandDebugMessage(const char* format, const String& name, int32 number = 0);

// text as a double-quoted token of a file the program writes: GE_7BITHEX, with '"' and '$' written as
// "\u0022" and "\u0024" so that the tokenizer's "$" escape cannot take them apart on reading.
std::string CommandQuoteText(const String& text);
// Writes the whole text; false once the file has an error.
bool CommandWriteText(BaseFile& file, const std::string& text);
// Creates the folder of a disk file the program is about to write (the prefs folder on a first save).
void CommandMakeFolderFor(const Filename& file);
