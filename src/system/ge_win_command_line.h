// The program's argument table and the command-line splitter. The splitter is also what the
// single-instance hand-over uses on the text a second start sends, so both sides agree on the rules:
// white space separates, a double quote groups up to the closing quote (or the end of the text),
// at most GE_MAX_ARGUMENTS arguments (the program path included) of at most GE_MAX_ARGUMENT_LENGTH
// characters each.
#pragma once

#include "foundation/ge_types.h"

#include <string>
#include <vector>

enum : int32
{
  GE_MAX_ARGUMENTS = 10,
  GE_MAX_ARGUMENT_LENGTH = 1023,
};

// Splits text into at most GE_MAX_ARGUMENTS arguments; an argument longer than
// GE_MAX_ARGUMENT_LENGTH is cut there (the rest of it up to its end is skipped).
std::vector<std::string> GeSplitCommandLine(const char* text);

// Builds the text that GeSplitCommandLine splits back into the same arguments: each one in double
// quotes, separated by blanks. An argument holding a double quote or longer than
// GE_MAX_ARGUMENT_LENGTH cannot travel this way and makes the result false (out untouched).
bool GeJoinCommandLine(const std::vector<std::string>& arguments, std::string& out);

// The process-wide argument table, filled once at start from argv: at most GE_MAX_ARGUMENTS
// entries; an argument longer than GE_MAX_ARGUMENT_LENGTH is refused (left out), never cut, since a
// cut path would name another file.
void GeSetArguments(int argc, const char* const* argv);
int32 GeGetArgumentCount();
const char* GeGetArgument(int32 index); // null outside the table
