// The command-line splitter and the argument table.
#include "system/ge_win_command_line.h"

#include "foundation/ge_debug_sink.h"

#include <cctype>
#include <cstring>

namespace {
std::vector<std::string> g_arguments;
}

std::vector<std::string> GeSplitCommandLine(const char* text)
{
  std::vector<std::string> result;
  if (!text) return result;
  const char* p = text;
  // The limit counts arguments already pushed, so text with more words than GE_MAX_ARGUMENTS stops
  // here and the rest is dropped; for example, eleven words give ten arguments.
  while (static_cast<int32>(result.size()) < GE_MAX_ARGUMENTS) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (!*p) break;
    std::string argument;
    // A quoted argument runs to the next quote or the end of the text; a quote inside cannot be
    // escaped, and an empty pair "" still gives an empty argument.
    if (*p == '"') {
      ++p;
      while (*p && *p != '"') {
        // Characters past GE_MAX_ARGUMENT_LENGTH are still consumed, so the cut tail does not
        // start a new argument.
        if (static_cast<int32>(argument.size()) < GE_MAX_ARGUMENT_LENGTH) argument += *p;
        ++p;
      }
      if (*p == '"') ++p;
    } else {
      while (*p && !std::isspace(static_cast<unsigned char>(*p))) {
        if (static_cast<int32>(argument.size()) < GE_MAX_ARGUMENT_LENGTH) argument += *p;
        ++p;
      }
    }
    result.push_back(std::move(argument));
  }
  return result;
}

bool GeJoinCommandLine(const std::vector<std::string>& arguments, std::string& out)
{
  std::string text;
  for (const std::string& argument : arguments) {
    // The splitter has no escape for a quote inside quotes, so such an argument could not come
    // back unchanged; out is left as it was.
    if (argument.find('"') != std::string::npos) return false;
    if (static_cast<int32>(argument.size()) > GE_MAX_ARGUMENT_LENGTH) return false;
    if (!text.empty()) text += ' ';
    text += '"';
    text += argument;
    text += '"';
  }
  out = std::move(text);
  return true;
}

void GeSetArguments(int argc, const char* const* argv)
{
  g_arguments.clear();
  for (int i = 0; i < argc && static_cast<int32>(g_arguments.size()) < GE_MAX_ARGUMENTS; ++i) {
    // A null entry ends the copy even if argc counts further entries.
    if (!argv[i]) break;
    if (std::strlen(argv[i]) > static_cast<size_t>(GE_MAX_ARGUMENT_LENGTH)) {
      GeDebugSink("argument too long, left out", __LINE__, __FILE__);
      // The program path keeps its slot, so that argument 1 stays the first file.
      if (i == 0) g_arguments.emplace_back();
      continue;
    }
    g_arguments.emplace_back(argv[i]);
  }
}

int32 GeGetArgumentCount() { return static_cast<int32>(g_arguments.size()); }

const char* GeGetArgument(int32 index)
{
  if (index < 0 || index >= static_cast<int32>(g_arguments.size())) return nullptr;
  return g_arguments[static_cast<size_t>(index)].c_str();
}
