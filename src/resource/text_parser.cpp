// The resource tokenizer: one buffered pass over the bytes of a file, tokens pulled one at a time.
#include "resource/text_parser.h"

#include "foundation/ge_cstring.h"
#include "foundation/ge_memory.h"
#include "foundation/ge_string.h"
#include "resource/ge_load_string.h"
#include "system/ge_message_box.h"

namespace {

constexpr uchar CHAR_CR = 13;
constexpr uchar CHAR_LF = 10;

bool IsIdentifierChar(uchar c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Number bytes include hex letters, signs and x, so texts such as 0x1F or -2.5e+3 collect as one
// token; whether they read as a number is left to GetLong and GetReal.
bool IsNumberChar(uchar c)
{
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '.' || c == '+' ||
         c == '-' || c == 'x' || c == 'X';
}

// CR and LF are the only line-break bytes: ReadChar counts lines with this test, and Scan uses it
// to end comments or, with line tokens, to stop at a break.
bool IsLineBreak(uchar c) { return c == CHAR_CR || c == CHAR_LF; }

} // namespace

// The read buffer is allocated once per parser; when that fails, Open answers
// TEXTPARSER_OPEN_FAILED instead of reading.
TextParser::TextParser() { buffer_ = static_cast<uchar*>(GeAlloc(TEXTPARSER_CHUNK_SIZE + 2)); }

TextParser::~TextParser()
{
  Close();
  FreeOwnedText();
  if (buffer_) GeFree(buffer_);
}

void TextParser::Close()
{
  if (file_.IsOpen()) file_.Close();
}

// When the current text is the quoted block, the text is reset to empty before the block is freed,
// so GetText does not point into the freed block.
void TextParser::FreeOwnedText()
{
  if (!owned_) return;
  if (text_ == owned_) {
    text_ = "";
    text_length_ = 0;
  }
  GeFree(owned_);
}

// Open resets the character history and the buffer position, but state_, line_ and reported_ keep
// their values. It reads the first token itself, so its kind is already there through GetKind.
int32 TextParser::Open(const Filename& name, int32 dialog, bool line_tokens)
{
  name_ = name;
  dialog_ = dialog;
  line_tokens_ = line_tokens;
  current_ = 0;
  previous_ = 0;
  if (!buffer_) return TEXTPARSER_OPEN_FAILED;
  if (!file_.Open(name, GE_READ, dialog, GE_MOTOROLA, int32(GeFourCC("RIRO")), int32(GeFourCC("HLV1"))) ||
      file_.GetError() != FILEERROR_NONE)
    return TEXTPARSER_OPEN_FAILED;
  length_ = file_.GetLength();
  // An empty file is closed and counts as a failed open, so a reader never gets a parser that
  // starts at the end.
  if (length_ <= 0) {
    Close();
    return TEXTPARSER_OPEN_FAILED;
  }
  remaining_ = length_;
  available_ = 0;
  cursor_ = buffer_;
  Scan(false);
  return TEXTPARSER_OPEN_OK;
}

// Hands out one byte at a time and refills the buffer chunk by chunk. A pushed-back byte is handed
// out again without counting its line a second time. Once the state has left reading, the answer
// is always 0.
uchar TextParser::ReadChar()
{
  if (state_ != TEXTPARSER_READING) return 0;
  if (push_back_) {
    push_back_ = false;
    return current_;
  }
  if (available_ <= 0) {
    if (remaining_ <= 0) {
      state_ = TEXTPARSER_ENDED;
      return 0;
    }
    // Example: a 4500-byte file is read as chunks of 2000, 2000 and 500 bytes; a short read stops
    // the parse with TEXTPARSER_READ_FAILED.
    const int32 chunk = remaining_ < TEXTPARSER_CHUNK_SIZE ? remaining_ : TEXTPARSER_CHUNK_SIZE;
    const int32 got = file_.ReadBytes(buffer_, chunk);
    remaining_ -= chunk;
    if (got != chunk) {
      if (state_ == TEXTPARSER_READING) state_ = TEXTPARSER_READ_FAILED;
      return 0;
    }
    cursor_ = buffer_;
    available_ = chunk;
  }
  current_ = *cursor_++;
  available_--;
  // CR, LF, CR LF and LF CR are each one line break.
  if (IsLineBreak(current_)) {
    // Trace for CR LF: CR counts a line and is remembered; LF finds a different break before it,
    // counts nothing and resets previous_ to 0, so a following CR counts again. CR CR counts two
    // lines.
    if (IsLineBreak(previous_) && previous_ != current_)
      previous_ = 0;
    else {
      line_++;
      previous_ = current_;
    }
  } else {
    previous_ = current_;
  }
  return current_;
}

// Scan has already read the first byte. The byte that ends the token is pushed back so the next
// scan sees it. A text of 511 bytes fits; a 512th byte is a reported syntax error. A token that
// runs into the end of the data answers false, and Scan then answers TOKEN_END.
bool TextParser::CollectInto(char* buffer, uchar first, bool (*belongs)(uchar))
{
  int32 length = 0;
  uchar c = first;
  while (true) {
    if (length >= TEXTPARSER_TOKEN_SIZE - 1) {
      buffer[length] = 0;
      ReportSyntaxError();
      return false;
    }
    buffer[length++] = char(c);
    c = ReadChar();
    if (state_ != TEXTPARSER_READING) return false;
    if (!belongs(c)) break;
  }
  buffer[length] = 0;
  text_length_ = length;
  push_back_ = true;
  return true;
}

// The opening quote is already read and the closing one is dropped. The text lives in its own
// block of 50 bytes plus the terminator, which doubles to 100, 200 and so on, so quoted text has
// no length limit.
bool TextParser::CollectQuoted(uchar quote)
{
  int32 capacity = TEXTPARSER_QUOTED_START;
  char* block = static_cast<char*>(GeAlloc(capacity + 1));
  if (!block) {
    state_ = TEXTPARSER_READ_FAILED;
    return false;
  }
  int32 length = 0;
  while (true) {
    uchar c = ReadChar();
    if (state_ != TEXTPARSER_READING) {
      GeFree(block);
      return false;
    }
    if (c == quote) break;
    // Inside double quotes, $ followed by a double quote becomes one double quote. A $ before any
    // other byte stays, and that byte is pushed back, so $a yields the two bytes $a.
    if (quote == '"' && c == '$') {
      const uchar next = ReadChar();
      if (state_ != TEXTPARSER_READING) {
        GeFree(block);
        return false;
      }
      if (next == '"')
        c = '"';
      else
        push_back_ = true;
    }
    if (length >= capacity) {
      char* larger = static_cast<char*>(GeAlloc(capacity * 2 + 1));
      if (!larger) {
        GeFree(block);
        state_ = TEXTPARSER_READ_FAILED;
        return false;
      }
      MemCopy(block, larger, length);
      GeFree(block);
      block = larger;
      capacity *= 2;
    }
    block[length++] = char(c);
  }
  block[length] = 0;
  // The block becomes the current text; FreeOwnedText at the next scan releases it, which is why a
  // quoted text lasts only until then.
  owned_ = block;
  text_ = block;
  text_length_ = length;
  return true;
}

// An ungot token is answered as it stands. Otherwise each scan writes into the other of the two
// token buffers, so the previous identifier, number or symbol text stays valid for one more scan.
int32 TextParser::Scan(bool numbers_off)
{
  if (unget_) {
    unget_ = false;
    return kind_;
  }
  FreeOwnedText();
  token_index_ ^= 1;
  char* buffer = token_[token_index_];
  buffer[0] = 0;
  text_ = buffer;
  text_length_ = 0;
  kind_ = TOKEN_END;

  uchar c = 0;
  bool in_comment = false;
  while (true) {
    c = ReadChar();
    if (state_ != TEXTPARSER_READING) {
      token_line_ = line_;
      return kind_ = TOKEN_END;
    }
    // A line break ends a comment. With line tokens it stops the skipping instead and becomes
    // TOKEN_NEWLINE through SymbolKind below.
    if (IsLineBreak(c)) {
      if (line_tokens_) break;
      in_comment = false;
      continue;
    }
    if (in_comment || c == ' ' || c == '\t') continue;
    if (c == '#' || c == '/') {
      in_comment = true;
      continue;
    }
    break;
  }
  // The line of the token is that of its first character: collecting reads one character past the
  // token, which may be the line break that ends its line.
  token_line_ = line_;

  // The number test comes first, so 12ab collects as a number. With numbers_off it is an
  // identifier, and a lone - or . becomes a single-character token.
  if (!numbers_off && ((c >= '0' && c <= '9') || c == '.' || c == '-')) {
    if (!CollectInto(buffer, c, IsNumberChar)) return kind_ = TOKEN_END;
    return kind_ = TOKEN_NUMBER;
  }
  if (IsIdentifierChar(c)) {
    if (!CollectInto(buffer, c, IsIdentifierChar)) return kind_ = TOKEN_END;
    const int32 keyword = IsKeyword(buffer);
    return kind_ = keyword != 0 ? keyword : TOKEN_IDENT;
  }
  if (c == '"' || c == '\'') {
    if (!CollectQuoted(c)) return kind_ = TOKEN_END;
    return kind_ = c == '"' ? TOKEN_STRING : TOKEN_CHARS;
  }
  buffer[0] = char(c);
  buffer[1] = 0;
  text_length_ = 1;
  const int32 symbol = SymbolKind(c);
  return kind_ = symbol != 0 ? symbol : TOKEN_OTHER;
}

bool TextParser::GetLong(int32* value) const
{
  if (kind_ != TOKEN_NUMBER) return false;
  return CStringToLong(text_, value);
}

bool TextParser::GetReal(Real* value) const
{
  if (kind_ != TOKEN_NUMBER) return false;
  return CStringToReal(text_, value);
}

bool TextParser::IsIdent(const char* word) const
{
  return kind_ == TOKEN_IDENT && CStringCompare(text_, word) == 0;
}

void TextParser::ReportSyntaxError(const char* fallback)
{
  // A state that already shows a failure or the end is kept, so GetState still shows the first
  // cause.
  if (state_ == TEXTPARSER_READING) state_ = TEXTPARSER_SYNTAX_ERROR;
  if (reported_) return;
  reported_ = true;
  const String path = name_.GetFullString();
  const String line = String::FromLong(GetLine());
  String text = GeLoadStringArg2(IDS_RESOURCE_SYNTAX_ERROR, path, line);
  if (text.IsEmpty() || text == String(GE_STRING_NOT_FOUND))
    text = String(fallback) + String(" (") + path + String(", line ") + line + String(")");
  TextDialog(text, DLG_ICONEXCLAMATION);
}

// The base parser knows no keywords; a reader overrides this to turn identifier texts into kinds
// of its own.
int32 TextParser::IsKeyword(const char*) { return 0; }

int32 TextParser::SymbolKind(uchar character)
{
  switch (character) {
    case '{': return TOKEN_LBRACE;
    case '}': return TOKEN_RBRACE;
    case '=': return TOKEN_EQUALS;
    case ',': return TOKEN_COMMA;
    case ';': return TOKEN_SEMICOLON;
    case '+': return TOKEN_PLUS;
    case '~': return TOKEN_TILDE;
    case CHAR_CR:
    case CHAR_LF: return TOKEN_NEWLINE;
    default: return TOKEN_OTHER;
  }
}
