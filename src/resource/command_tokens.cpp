// Helpers shared by the block readers and writers of the command resource format.
#include "resource/command_tokens.h"

#include <cstdio>

#include "foundation/ge_base_file.h"
#include "foundation/ge_debug_sink.h"
#include "resource/text_parser.h"
#include "system/ge_file_services.h"

String CommandTokenString(const TextParser& parser)
{
  // Quoted texts may carry "\uXXXX" escapes, as the program writes them; identifiers are 7-bit.
  const int32 encoding =
    parser.GetKind() == TOKEN_STRING || parser.GetKind() == TOKEN_CHARS ? GE_7BITHEX : GE_7BIT;
  // TOKEN_STRING and TOKEN_CHARS go through GE_7BITHEX so that their escapes become characters;
  // identifiers and numbers are read as plain 7-bit text.
  return String(parser.GetText(), parser.GetTextLength(), encoding);
}

bool CommandSyntaxError(TextParser& parser)
{
  parser.ReportSyntaxError();
  return false;
}

void CommandDebugMessage(const char* format, const String& name, int32 number)
{
  char text[600];
  // The message is cut at 600 bytes rather than written past the buffer; format must take one %s
  // and then one %d, in that order.
  std::snprintf(text, sizeof(text), format, name.GetCStringCopy(GE_7BIT).c_str(), int(number));
  GeDebugSink(text);
}

std::string CommandQuoteText(const String& text)
{
  std::string quoted = "\"";
  for (const char c : text.GetCStringCopy(GE_7BITHEX)) {
    if (c == '"')
      quoted += "\\u0022";
    else if (c == '$')
      quoted += "\\u0024";
    else
      quoted += c;
  }
  return quoted + "\"";
}

bool CommandWriteText(BaseFile& file, const std::string& text)
{
  // True only when the write succeeded and the file has no error recorded.
  return file.WriteBytes(text.data(), int32(text.size())) && file.GetError() == FILEERROR_NONE;
}

void CommandMakeFolderFor(const Filename& file)
{
  // A file held in memory has no folder to make; an empty directory or one that exists already is
  // left as it is.
  if (file.GetMemoryMode() != FILENAME_DISK) return;
  const Filename folder = file.GetDirectory();
  if (folder.Content() && !GeFileExist(folder, true)) GeFileCreateDir(folder);
}
