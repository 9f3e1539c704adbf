// TextParser: the tokenizer under every resource text file (string tables, symbol headers,
// descriptions, dialogs, commands, icons, menus, shortcuts, colour files). It knows no grammar: it
// delivers one token at a time (a kind and the token's bytes), keeps the line number for error
// messages and offers a one-token push-back. Readers check the tokens against their own grammar and
// report their syntax errors through ReportSyntaxError, so that every resource file fails the same way.
//
// Token rules in short: blanks and tabs separate tokens; "#" or "/" starts a comment that runs to the
// end of the line (so "//", "#include" and "#define" lines are skipped whole, and a "/*" comment only to
// the end of its first line). A number starts with a digit, "." or "-" and collects digits, a-f, A-F,
// ".", "+", "-", x and X. An identifier is A-Z, a-z, 0-9 and "_". Quoted text runs to the matching
// quote, line breaks included; inside double quotes "$" before a double quote stands for one double
// quote. Any other byte is a one-character token.
#pragma once

#include "foundation/ge_base_file.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_types.h"

// Token kinds; the values are fixed, readers compare against them. Kind 8 is not produced.
enum : int32
{
  TOKEN_END = 0, // end of the data, a failed read, or data that ended inside a token
  TOKEN_IDENT = 1,
  TOKEN_STRING = 2, // text in double quotes
  TOKEN_CHARS = 3,  // text in single quotes
  TOKEN_NUMBER = 4,
  TOKEN_NEWLINE = 5, // CR or LF, only when line breaks are tokens
  TOKEN_LBRACE = 6,
  TOKEN_RBRACE = 7,
  TOKEN_EQUALS = 9,
  TOKEN_COMMA = 10,
  TOKEN_SEMICOLON = 11,
  TOKEN_PLUS = 12,
  TOKEN_TILDE = 13,
  TOKEN_OTHER = 14, // any other single character
};

// Parser states. The state only moves away from reading; once it is not TEXTPARSER_READING every
// scan answers TOKEN_END.
enum : int32
{
  TEXTPARSER_READING = 0,
  TEXTPARSER_READ_FAILED = 1,
  TEXTPARSER_SYNTAX_ERROR = 2, // set by ReportSyntaxError
  TEXTPARSER_ENDED = -4096,    // the data has ended
};

// What Open answers.
constexpr int32 TEXTPARSER_OPEN_OK = 0;
constexpr int32 TEXTPARSER_OPEN_FAILED = 4; // missing, unreadable or empty file

// Identifier and number texts hold at most TEXTPARSER_TOKEN_SIZE - 1 bytes; a longer one is a syntax
// error (reported, state TEXTPARSER_SYNTAX_ERROR, TOKEN_END), never cut or overflowed.
constexpr int32 TEXTPARSER_TOKEN_SIZE = 512;
// The file is read through one buffer in chunks of this size.
constexpr int32 TEXTPARSER_CHUNK_SIZE = 2000;
// The first block of a quoted text; it doubles when full.
constexpr int32 TEXTPARSER_QUOTED_START = 50;

// The string shown for a syntax error: "#" the file's full path, "#" the line number.
constexpr int32 IDS_RESOURCE_SYNTAX_ERROR = 13846;

class TextParser
{
public:
  TextParser();
  virtual ~TextParser();
  TextParser(const TextParser&) = delete;
  TextParser& operator=(const TextParser&) = delete;

  // Opens the file for reading (file errors shown as dialog asks, see BaseFile) and reads the first
  // token with numbers on, so that a reader starts by looking at GetKind and GetText. Answers
  // TEXTPARSER_OPEN_OK, or TEXTPARSER_OPEN_FAILED when the file cannot be opened or holds no bytes.
  // With line_tokens, every CR and every LF is a TOKEN_NEWLINE token instead of a blank (so CR LF
  // gives two).
  int32 Open(const Filename& name, int32 dialog = FILE_DIALOG, bool line_tokens = false);

  // Reads the next token and answers its kind (also GetKind). With numbers_off, digits start
  // identifiers and "-" and "." are TOKEN_OTHER. The text of an identifier, number or single
  // character stays valid until the scan after next; a quoted text until the next scan.
  int32 Scan(bool numbers_off = false);
  // The next Scan answers the current token again, kind and text, without reading.
  void UngetToken() { unget_ = true; }

  // Only for a TOKEN_NUMBER: the decimal reading of its leading digits (CStringToLong) or its value as
  // a real (CStringToReal); false, output untouched, for any other kind or when no number is read.
  bool GetLong(int32* value) const;
  bool GetReal(Real* value) const;

  int32 GetKind() const { return kind_; }
  // The current token's bytes, zero-terminated; "" before the first token.
  const char* GetText() const { return text_; }
  // Its length in bytes (a quoted text may hold a zero byte).
  int32 GetTextLength() const { return text_length_; }
  // True when the current token is an identifier with exactly this text.
  bool IsIdent(const char* word) const;
  int32 GetState() const { return state_; }
  void SetState(int32 state) { state_ = state; }
  // The line of the current token's first character (of the end, for TOKEN_END), from 1.
  int32 GetLine() const { return token_line_; }
  const Filename& GetFilename() const { return name_; }
  // True when reading ended without a syntax error or a failed read.
  bool EndedCleanly() const { return state_ == TEXTPARSER_READING || state_ == TEXTPARSER_ENDED; }

  // The one way every reader reports a syntax error in its file: the state becomes
  // TEXTPARSER_SYNTAX_ERROR (unless reading had already stopped) and a message box with the
  // exclamation icon shows string 13846 with the file's full path and GetLine. While the
  // string tables are not loaded, the text is fallback + " (" + path + ", line " + n + ")". A parser
  // reports at most once; a second call only keeps the state.
  void ReportSyntaxError(const char* fallback = "Error in Resource");

  // Replaceable classification: the kind of an identifier text (0 for a plain identifier, which
  // becomes TOKEN_IDENT), and the kind of a one-character token (0 becomes TOKEN_OTHER).
  virtual int32 IsKeyword(const char* text);
  virtual int32 SymbolKind(uchar character);

private:
  uchar ReadChar();
  // Collects while the byte belongs to the class; false when the data ended inside or the text is
  // too long (already reported).
  bool CollectInto(char* buffer, uchar first, bool (*belongs)(uchar));
  bool CollectQuoted(uchar quote);
  void FreeOwnedText();
  void Close();

  BaseFile file_;
  Filename name_;
  int32 state_ = TEXTPARSER_READING;
  int32 kind_ = TOKEN_END;
  bool push_back_ = false;
  bool unget_ = false;
  bool reported_ = false;
  int32 length_ = 0;
  int32 remaining_ = 0;
  uchar* buffer_ = nullptr; // the read buffer, TEXTPARSER_CHUNK_SIZE + 2 bytes
  const uchar* cursor_ = nullptr;
  int32 available_ = 0;
  uchar current_ = 0;
  uchar previous_ = 0; // for line counting: 0 after a completed CR LF or LF CR pair
  char token_[2][TEXTPARSER_TOKEN_SIZE] = {};
  int32 token_index_ = 0;
  const char* text_ = "";
  int32 text_length_ = 0;
  char* owned_ = nullptr; // the block of a quoted text, freed by the next scan
  bool line_tokens_ = false;
  int32 dialog_ = FILE_DIALOG;
  int32 line_ = 1; // the line of the last character read
  int32 token_line_ = 1;
};
