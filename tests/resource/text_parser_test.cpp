// The resource tokenizer: token kinds and texts of small inputs, line counting, push-back, the limits
// of its buffers, and the reads across its chunks.
#include <gtest/gtest.h>

#include "resource/text_parser.h"
#include "resource_test_folder.h"

namespace {

using TokenList = std::vector<std::string>;

class TextParserTest : public ResourceTestFolder
{
protected:
  // Every token as "kind:text", the first one as Open reads it, the rest with Scan(numbers_off).
  TokenList Tokens(const std::string& content, bool numbers_off = false, bool line_tokens = false)
  {
    Make("input.txt", content);
    TextParser parser;
    TokenList tokens;
    if (parser.Open(Name("input.txt"), FILE_DIALOG, line_tokens) != TEXTPARSER_OPEN_OK) {
      tokens.push_back("open failed");
      return tokens;
    }
    while (parser.GetState() == TEXTPARSER_READING && parser.GetKind() != TOKEN_END) {
      tokens.push_back(std::to_string(parser.GetKind()) + ":" +
                       std::string(parser.GetText(), size_t(parser.GetTextLength())));
      parser.Scan(numbers_off);
    }
    return tokens;
  }
};

TEST_F(TextParserTest, TokensOfSmallInputs)
{
  struct Case
  {
    const char* input;
    bool numbers_off;
    TokenList tokens;
  };
  const Case cases[] = {
    {"abc/def ghi\nxyz\n", false, {"1:abc", "1:xyz"}},
    {"#define ONE 1\n#include \"x.h\"\nfoo\n", false, {"1:foo"}},
    // A slash-star comment ends at its first line; its further lines are tokens.
    {"/* one\ntwo */\n", false, {"1:two", "14:*"}},
    {"- . -abc 12ab 1.5e+3 0x1F 017 1000+1\n",
     false,
     {"4:-", "4:.", "4:-abc", "4:12ab", "4:1.5e+3", "4:0x1F", "4:017", "4:1000+1"}},
    {"x 3D - .\n", true, {"1:x", "1:3D", "14:-", "14:."}},
    {"\"a$\"b\" 'x$' \"$x\" \"\"\n", false, {"2:a\"b", "3:x$", "2:$x", "2:"}},
    {"\"two\nlines\";\n", false, {"2:two\nlines", "11:;"}},
    {"{}=,;+~@\n", false, {"6:{", "7:}", "9:=", "10:,", "11:;", "12:+", "13:~", "14:@"}},
    {"\t a_1\tB2 \n", false, {"1:a_1", "1:B2"}},
    // Bytes from 128 up are no identifier characters.
    {"ab\xE9z\n", false, {"1:ab", "14:\xE9", "1:z"}},
    // Data that ends inside a token gives the end, the partial token dropped.
    {"abc", false, {}},
    {"x 12", false, {"1:x"}},
    {"x \"open", false, {"1:x"}},
    {"{", false, {"6:{"}},
    {"a # c\nb\n", false, {"1:a", "1:b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Tokens(c.input, c.numbers_off), c.tokens);
  }
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(TextParserTest, LineBreaksAsTokens)
{
  EXPECT_EQ(Tokens("a // c\r\nb\n", false, true), (TokenList{"1:a", "5:\r", "5:\n", "1:b", "5:\n"}));
}

TEST_F(TextParserTest, LineCounting)
{
  // CR LF, LF CR, CR and LF are one line break each; CR CR are two.
  Make("lines.txt", "a\r\nb\n\rc\rd\ne\r\rf\n");
  TextParser parser;
  ASSERT_EQ(parser.Open(Name("lines.txt")), TEXTPARSER_OPEN_OK);
  std::vector<std::pair<std::string, int32>> seen;
  while (parser.GetKind() == TOKEN_IDENT) {
    seen.emplace_back(parser.GetText(), parser.GetLine());
    parser.Scan();
  }
  const std::vector<std::pair<std::string, int32>> expected = {{"a", 1}, {"b", 2}, {"c", 3},
                                                               {"d", 4}, {"e", 5}, {"f", 7}};
  EXPECT_EQ(seen, expected);
}

TEST_F(TextParserTest, OpenFailsOnEmptyOrMissingFile)
{
  Make("empty.txt", "");
  TextParser empty;
  EXPECT_EQ(empty.Open(Name("empty.txt"), FILE_NODIALOG), TEXTPARSER_OPEN_FAILED);
  TextParser missing;
  EXPECT_EQ(missing.Open(Name("missing.txt"), FILE_NODIALOG), TEXTPARSER_OPEN_FAILED);
  EXPECT_EQ(missing.Scan(), TOKEN_END);
}

TEST_F(TextParserTest, UngetAndTextLifetime)
{
  Make("input.txt", "first second 'q' third\n");
  TextParser parser;
  ASSERT_EQ(parser.Open(Name("input.txt")), TEXTPARSER_OPEN_OK);
  const char* first = parser.GetText();
  EXPECT_EQ(parser.Scan(), TOKEN_IDENT);
  // An identifier's text stays valid during the next scan.
  EXPECT_STREQ(first, "first");
  parser.UngetToken();
  EXPECT_EQ(parser.Scan(), TOKEN_IDENT);
  EXPECT_STREQ(parser.GetText(), "second");
  EXPECT_EQ(parser.Scan(), TOKEN_CHARS);
  parser.UngetToken();
  EXPECT_EQ(parser.Scan(), TOKEN_CHARS);
  EXPECT_STREQ(parser.GetText(), "q");
  EXPECT_EQ(parser.Scan(), TOKEN_IDENT);
  EXPECT_STREQ(parser.GetText(), "third");
}

TEST_F(TextParserTest, NumberValues)
{
  struct Case
  {
    const char* text;
    bool long_ok;
    int32 long_value;
  };
  const Case cases[] = {
    {"12ab", true, 12},
    {"0x1F", true, 0},
    {"017", true, 17},
    {"-42", true, -42},
    {"1000+1", true, 1000},
    {"-", false, 0},
    {"99999999999", true, 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Make("n.txt", std::string(c.text) + "\n");
    TextParser parser;
    ASSERT_EQ(parser.Open(Name("n.txt")), TEXTPARSER_OPEN_OK);
    ASSERT_EQ(parser.GetKind(), TOKEN_NUMBER);
    int32 value = -7;
    EXPECT_EQ(parser.GetLong(&value), c.long_ok);
    EXPECT_EQ(value, c.long_ok ? c.long_value : -7);
  }
  Make("r.txt", "1.5e+3 name\n");
  TextParser parser;
  ASSERT_EQ(parser.Open(Name("r.txt")), TEXTPARSER_OPEN_OK);
  Real real = 0;
  EXPECT_TRUE(parser.GetReal(&real));
  EXPECT_EQ(real, 1500.0f);
  parser.Scan();
  int32 untouched = 5;
  EXPECT_FALSE(parser.GetLong(&untouched)); // not a number token
  EXPECT_EQ(untouched, 5);
}

TEST_F(TextParserTest, TokenBufferLimitIsASyntaxError)
{
  const std::string longest(TEXTPARSER_TOKEN_SIZE - 1, 'a');
  EXPECT_EQ(Tokens(longest + " " + std::string(TEXTPARSER_TOKEN_SIZE - 1, '7') + "\n"),
            (TokenList{"1:" + longest, "4:" + std::string(TEXTPARSER_TOKEN_SIZE - 1, '7')}));
  EXPECT_TRUE(ShownTexts().empty());

  struct Case
  {
    std::string input;
  };
  const Case cases[] = {
    {"ok " + std::string(TEXTPARSER_TOKEN_SIZE, 'b') + " after\n"},
    {"ok " + std::string(5000, '9') + " after\n"},
  };
  for (const Case& c : cases) {
    boxes_.Clear();
    Make("long.txt", c.input);
    TextParser parser;
    ASSERT_EQ(parser.Open(Name("long.txt")), TEXTPARSER_OPEN_OK);
    EXPECT_STREQ(parser.GetText(), "ok");
    EXPECT_EQ(parser.Scan(), TOKEN_END);
    EXPECT_EQ(parser.GetState(), TEXTPARSER_SYNTAX_ERROR);
    EXPECT_EQ(parser.Scan(), TOKEN_END);
    const auto shown = boxes_.GetShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].flags, DLG_ICONEXCLAMATION);
    // Without loaded string tables the fallback names the file and the line.
    EXPECT_EQ(shown[0].text.GetUtf8(), "Error in Resource (" + Path("long.txt") + ", line 1)");
  }
}

TEST_F(TextParserTest, ReadsAcrossChunksAndLongQuotedText)
{
  // Tokens that straddle the 2000-byte chunks, and a quoted text far beyond its first block.
  std::string content;
  TokenList expected;
  for (int i = 0; i < 1500; i++) {
    content += "w" + std::to_string(i) + " ";
    expected.push_back("1:w" + std::to_string(i));
  }
  const std::string quoted(3000, 'q');
  content += "\"" + quoted + "\" end\n";
  expected.push_back("2:" + quoted);
  expected.push_back("1:end");
  EXPECT_EQ(Tokens(content), expected);
}

} // namespace
