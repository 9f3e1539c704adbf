// String: storage, editing, search, comparison, numbers, and conversions to 8-bit text and UTF-8.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/ge_codepage.h"
#include "foundation/ge_string.h"

namespace {

// Builds a String from UTF-8 bytes. Bytes converts back to 8-bit text in a given encoding, so
// results can be compared as std::string.
String Utf8(const char* text) { return String::FromUtf8(text); }

std::string Bytes(const String& s, int32 encoding) { return s.GetCStringCopy(encoding); }

// Runs with the built-in Windows-1252 tables (the temporary program folder has no language).
class StringWithTables : public testing::Test
{
protected:
  // Loading in SetUp and freeing in TearDown keeps the code page of one test from reaching the
  // next.
  void SetUp() override { GeInitCodePage(); }
  void TearDown() override { GeFreeCodePage(); }
};

// Runs with the tables absent, as before start-up and after shut-down.
class StringWithoutTables : public testing::Test
{
protected:
  // Freeing in SetUp makes sure the tables are absent even if an earlier test left them loaded.
  void SetUp() override { GeFreeCodePage(); }
};

} // namespace

TEST(String, LayoutIsFixedForPlugins)
{
  // A new String is zero in its first five words. After one character the first word reads 16, the
  // smallest capacity step.
  static_assert(sizeof(String) == 24);
  String s;
  int32 words[5]; // the sixth is padding after the reserved word
  std::memcpy(words, &s, sizeof words);
  for (int32 w : words) EXPECT_EQ(w, 0);
  s.FromCString("x");
  std::memcpy(words, &s, sizeof words);
  EXPECT_EQ(words[0], 16); // capacity
  EXPECT_EQ(words[1], 1);  // length
  EXPECT_EQ(words[4], 0);  // reserved
}

TEST(String, CapacityGrowsInStepsOf16AndCompacts)
{
  // 17 characters need two steps of 16, so the capacity is 32. Deleting 16 keeps it. Compact then
  // shrinks it to the 16 that one character needs, and compacting an empty string frees the
  // buffer, so GetCharacters returns null.
  String s = String::FromRepeatedChar(17, 'a');
  EXPECT_EQ(s.GetLength(), 17);
  int32 capacity;
  std::memcpy(&capacity, &s, 4);
  EXPECT_EQ(capacity, 32);
  s.Delete(0, 16);
  std::memcpy(&capacity, &s, 4);
  EXPECT_EQ(capacity, 32); // 31 spare
  s.Compact();
  std::memcpy(&capacity, &s, 4);
  EXPECT_EQ(capacity, 16);
  s.Delete(0, 1);
  s.Compact();
  std::memcpy(&capacity, &s, 4);
  EXPECT_EQ(capacity, 0);
  EXPECT_EQ(s.GetCharacters(), nullptr);
}

TEST(String, CopyMoveAndAssign)
{
  String a("hello");
  String b(a);
  EXPECT_TRUE(b.IsEqual(a));
  // Moving leaves b empty, and the self-assignment that follows must keep c's content.
  String c(static_cast<String&&>(b));
  EXPECT_TRUE(c == a);
  EXPECT_TRUE(b.IsEmpty());
  c = c;
  EXPECT_EQ(c, a);
  b = "other";
  b = a;
  EXPECT_EQ(b, a);
  String d;
  d.StringCopy(a);
  EXPECT_EQ(d, a);
  d.Free();
  EXPECT_EQ(d.GetLength(), 0);
}

TEST(String, SetCStringKeepsContentForNullOrZeroLength)
{
  // A null text or a zero length leaves the old content, and a positive length takes only that
  // many characters. FromCString(nullptr) instead ends with an empty string.
  String s("abc");
  s.SetCString(nullptr);
  EXPECT_EQ(s, String("abc"));
  s.SetCString("xyz", 0);
  EXPECT_EQ(s, String("abc"));
  s.SetCString("xyz", 2);
  EXPECT_EQ(s, String("xy"));
  s.FromCString(nullptr); // clears first
  EXPECT_TRUE(s.IsEmpty());
}

TEST(String, CharacterAccess)
{
  String s("abc");
  EXPECT_EQ(s[1], 'b');
  // Reads outside the string give 0, both through the const operator[] and through At with a
  // negative index. Set at index 3 of a three-character string changes nothing.
  EXPECT_EQ(std::as_const(s)[5], 0);
  EXPECT_EQ(s.At(-1).Get(), 0);
  s.At(1).Set('X');
  s.At(3).Set('Y'); // outside: nothing
  EXPECT_EQ(s, String("aXc"));
  s[0] = s[2];
  EXPECT_EQ(s, String("cXc"));
  uint16 block[8] = {};
  // GetUcBlock copies at most the given count and returns how many units it copied: 3 with room
  // for 8, and 2 with room for 2. The block still holds all three units from the first call, so
  // SetUcBlock rebuilds s.
  EXPECT_EQ(s.GetUcBlock(block, 8), 3);
  EXPECT_EQ(s.GetUcBlock(block, 2), 2);
  String t;
  t.SetUcBlock(block, 3);
  EXPECT_EQ(t, s);
}

TEST(String, Editing)
{
  // Insert puts characters start..end-1 of other at position, where end -1 means the end of other
  // and start and end are clamped. For example, 1..2 of "XYZ" at 4 appends "Y", and -5..99 inserts
  // all of it. Positions 0..length are valid; any other position, start >= end, or an empty other
  // leaves the text unchanged.
  struct Case
  {
    const char* text;
    int32 position;
    const char* other;
    int32 start, end;
    const char* expected;
  } cases[] = {
    {"abcd", 2, "XYZ", 0, -1, "abXYZcd"},  {"abcd", 4, "XYZ", 1, 2, "abcdY"},
    {"abcd", 0, "XYZ", -5, 99, "XYZabcd"}, {"abcd", 5, "XYZ", 0, -1, "abcd"}, // position beyond the end
    {"abcd", -1, "XYZ", 0, -1, "abcd"},    {"abcd", 1, "XYZ", 2, 2, "abcd"},  // start >= end
    {"abcd", 1, "", 0, -1, "abcd"},
  };
  for (const Case& c : cases) {
    String s(c.text);
    s.Insert(c.position, String(c.other), c.start, c.end);
    EXPECT_EQ(s.GetCStringCopy(), c.expected) << c.text << " at " << c.position;
  }

  String self("ab");
  // Inserting or appending a string into itself must use its content from before the edit, so "ab"
  // into itself at 1 gives "aabb".
  self.Insert(1, self);
  EXPECT_EQ(self.GetCStringCopy(), "aabb");
  self.Append(self);
  EXPECT_EQ(self.GetCStringCopy(), "aabbaabb");

  String d("abcdef");
  // Delete(position, count) cuts the count back to the end, so (4, 10) removes "ef". It ignores a
  // negative position, a zero count and a position past the end.
  d.Delete(4, 10);
  EXPECT_EQ(d.GetCStringCopy(), "abcd");
  d.Delete(-1, 1);
  d.Delete(1, 0);
  d.Delete(5, 1);
  EXPECT_EQ(d.GetCStringCopy(), "abcd");
  d.Delete(1, 2);
  EXPECT_EQ(d.GetCStringCopy(), "ad");

  const String t("abcdef");
  // SubStr shortens a count that runs past the end, but gives an empty string for a start that is
  // negative or at or past the length.
  EXPECT_EQ(t.SubStr(2, 3).GetCStringCopy(), "cde");
  EXPECT_EQ(t.SubStr(4, 99).GetCStringCopy(), "ef");
  EXPECT_TRUE(t.SubStr(7, 1).IsEmpty());
  EXPECT_TRUE(t.SubStr(-1, 1).IsEmpty());
  EXPECT_TRUE(t.SubStr(6, 1).IsEmpty());
  EXPECT_EQ(t.Right(2).GetCStringCopy(), "ef");
  EXPECT_EQ((String("ab") + String("cd")).GetCStringCopy(), "abcd");

  const String mixed = Utf8("aZ_é");
  EXPECT_EQ(mixed.ToUpper().GetUtf8(), "AZ_é"); // only below 128
  EXPECT_EQ(mixed.ToLower().GetUtf8(), "az_é");
}

TEST(String, Search)
{
  const String s("abcabc");
  // FindFirst looks for matches that begin at start or later, and a negative start finds nothing.
  // FindLast looks for matches that begin at start or earlier, where -1 or a start past the end
  // means the whole string: "bc" from 3 finds 1, from 99 finds 4. An empty pattern or one longer
  // than the text never matches.
  struct Case
  {
    const char* pattern;
    int32 start;
    bool last;
    int32 expected;
  } cases[] = {
    {"bc", 0, false, 1},   {"bc", 2, false, 4},       {"bc", 5, false, -1}, {"", 0, false, -1},
    {"bc", -1, false, -1}, {"abcabcd", 0, false, -1}, {"bc", -1, true, 4},  {"bc", 3, true, 1},
    {"bc", 99, true, 4},   {"bc", 0, true, -1},       {"abc", 0, true, 0},  {"x", -1, true, -1},
  };
  for (const Case& c : cases) {
    // position starts at 123 so every failing case shows that a miss writes -1 rather than leaving
    // the variable alone.
    int32 position = 123;
    const bool found = c.last ? s.FindLast(String(c.pattern), &position, c.start)
                              : s.FindFirst(String(c.pattern), &position, c.start);
    EXPECT_EQ(position, c.expected) << c.pattern << " from " << c.start << (c.last ? " last" : "");
    EXPECT_EQ(found, c.expected >= 0);
  }
  int32 position;
  EXPECT_TRUE(s.FindFirstChar('c', &position, 3));
  EXPECT_EQ(position, 5);
  EXPECT_TRUE(s.FindLastChar('a', &position));
  EXPECT_EQ(position, 3);
  // From 4 the backward search passes over the 'c' at 5 and finds the one at 2.
  EXPECT_TRUE(s.FindLastChar('c', &position, 4));
  EXPECT_EQ(position, 2);
  EXPECT_FALSE(s.FindFirstChar('z', &position));
  EXPECT_EQ(position, -1);
}

TEST(String, CompareOrdersPrefixesAfterLongerStrings)
{
  // Compare returns the difference of the first unequal characters, as 'd' - 'c' = 1 shows. When a
  // non-empty string is a prefix of the other, the result is the longer one's next character with
  // the sign of the prefix being greater: "ab" against "abc" gives +'c'. An empty string instead
  // compares as smaller: "" against "ab" gives -'a'.
  struct Case
  {
    const char* a;
    const char* b;
    int32 expected;
  } cases[] = {
    {"ab", "abc", 'c'}, {"abc", "ab", -'c'}, {"", "ab", -'a'},  {"ab", "", 'a'},
    {"", "", 0},        {"abc", "abc", 0},   {"abd", "abc", 1}, {"Ab", "ab", 'A' - 'a'},
  };
  for (const Case& c : cases) EXPECT_EQ(String(c.a).Compare(String(c.b)), c.expected) << c.a << " / " << c.b;
  EXPECT_EQ(String("Cube").CompareNoCase(String("cUBE")), 0);
  // Ignoring case, "AB" is a prefix of "abc", so the longer string again sorts first.
  EXPECT_LT(String("abc").CompareNoCase(String("AB")), 0);
  EXPECT_TRUE(String("a").IsNotEqual(String("b")));
}

TEST(String, MatchScore)
{
  // Exact equality scores 100000 and no shared text scores 0. In the twelve-character case the
  // case bonus adds 10+9+...+1 = 55 for the first ten characters and 1 for each of the last two.
  EXPECT_EQ(String("Cube").GetMatchScore(String("cube.1")), 424);
  EXPECT_EQ(String("Cube").GetMatchScore(String("Cube")), 100000);
  EXPECT_EQ(String("Cube").GetMatchScore(String("Sphere")), 0);
  // Case bonus runs down from 10 and never below 1.
  EXPECT_EQ(String("abcdefghijkl").GetMatchScore(String("abcdefghijklm")), 1200 + 55 + 2);
}

TEST(String, FromLong)
{
  // The int32 minimum has no positive counterpart, and it must still print in full.
  EXPECT_EQ(String::FromLong(0).GetCStringCopy(), "0");
  EXPECT_EQ(String::FromLong(-42).GetCStringCopy(), "-42");
  EXPECT_EQ(String::FromLong(2147483647).GetCStringCopy(), "2147483647");
  EXPECT_EQ(String::FromLong(-2147483647 - 1).GetCStringCopy(), "-2147483648");
}

TEST(String, FromReal)
{
  // Precision -1 prints only the decimals needed and drops a bare point, and tiny magnitudes print
  // as an unsigned "0". Width counts the characters before the point, sign included, and is made
  // up with fill after the sign: -1.5 at width 4 gives "-001.5". A width already met, or a
  // negative one, adds nothing. With exponent, the mantissa follows the same rules and gets E+dd.
  struct Case
  {
    float value;
    int32 width, precision;
    bool exponent;
    uint16 fill;
    const char* expected;
  } cases[] = {
    {1.5f, 0, -1, false, '0', "1.5"},    {2.0f, 0, -1, false, '0', "2"},
    {-0.0001f, 0, -1, false, '0', "0"},  {-1.25f, 0, 2, false, '0', "-1.25"},
    {3.0f, 0, 0, false, '0', "3"},       {1.5f, 3, 2, false, '0', "001.50"},
    {-1.5f, 4, 1, false, '0', "-001.5"}, // the sign moves to the front
    {1.5f, 3, 2, false, ' ', "  1.50"},  {7.0f, 1, 0, false, '0', "7"},
    {1.5f, -3, 1, false, '0', "1.5"},    {1500.0f, 0, -1, true, '0', "1.5E+03"},
    {2.0f, 0, -1, true, '0', "2E+00"},   {1.5f, 2, 2, true, '0', "01.50E+00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(String::FromReal(c.value, c.width, c.precision, c.exponent, c.fill).GetCStringCopy(),
              c.expected)
      << c.value << " " << c.width << "," << c.precision;
  // A fill character outside 8-bit text is kept as it is: U+2007 pads 5 to width 2.
  EXPECT_EQ(String::FromReal(5.0f, 2, 0, false, 0x2007).GetUtf8(), "\u20075");
}

TEST_F(StringWithoutTables, EightBitTextWithoutTables)
{
  // Bytes above 126 have no character without the code page.
  EXPECT_EQ(String("Gr\xFC\xDF"
                   "e")
              .GetCStringCopy(),
            "Gr__e");
  // Without tables, a non-ASCII character still counts as one byte and is written as '_' in each
  // encoding, GE_7BITHEX included.
  String s = Utf8("é");
  for (int32 encoding : {GE_XBIT, GE_8BIT, GE_7BIT, GE_7BITHEX}) {
    EXPECT_EQ(s.GetCStringLen(encoding), 1);
    EXPECT_EQ(Bytes(s, encoding), "_");
  }
  EXPECT_EQ(GeCharToByteCode('A'), 32);
}

TEST_F(StringWithTables, EightBitTextThroughBuiltInTable)
{
  // The bytes that became '_' without tables now decode through the code page. They come back
  // unchanged in GE_XBIT and GE_8BIT, while GE_7BIT writes and reads '_' for every byte above 126.
  const String s("Gr\xFC\xDF"
                 "e \x80");
  EXPECT_EQ(s.GetUtf8(), "Grüße €");
  EXPECT_EQ(Bytes(s, GE_XBIT), "Gr\xFC\xDF"
                               "e \x80");
  EXPECT_EQ(Bytes(s, GE_8BIT), "Gr\xFC\xDF"
                               "e \x80");
  EXPECT_EQ(Bytes(s, GE_7BIT), "Gr__e _");
  EXPECT_EQ(String("Gr\xFC"
                   "e",
                   -1, GE_7BIT)
              .GetCStringCopy(),
            "Gr_e");
  // A byte without a character in the code page (and no two-byte code) becomes '_'.
  EXPECT_EQ(String("a\x81"
                   "b")
              .GetUtf8(),
            "a_b");
  EXPECT_EQ(Bytes(Utf8("ĀZ"), GE_XBIT), "_Z"); // no code in Windows-1252
  EXPECT_EQ(GeCharToByteCode(0x20AC), 0x80);
}

TEST_F(StringWithTables, HexEscapesOnlyInTheEncodingThatWritesThem)
{
  const char* text = "A\\u00e9B";
  EXPECT_EQ(String(text).GetLength(), 8); // typed text, file names: unchanged
  EXPECT_EQ(String(text, -1, GE_8BIT).GetLength(), 8);
  const String decoded(text, -1, GE_7BITHEX);
  EXPECT_EQ(decoded.GetLength(), 3);
  EXPECT_EQ(decoded[1], 0x00E9);
  EXPECT_EQ(String("x\\u12", -1, GE_7BITHEX).GetLength(), 5);  // too short: kept as it stands
  EXPECT_EQ(String("\\u12G4", -1, GE_7BITHEX).GetLength(), 6); // not hexadecimal
  EXPECT_EQ(String("\\u0000", -1, GE_7BITHEX).GetCStringCopy(), "_");

  const String e = Utf8("é");
  EXPECT_EQ(e.GetCStringLen(GE_7BITHEX), 6);
  EXPECT_EQ(Bytes(e, GE_7BITHEX), "\\u00E9");
  char small[4];
  EXPECT_EQ(e.GetCString(small, sizeof small, GE_7BITHEX), 1);
  EXPECT_STREQ(small, "_");

  // Round trip of text, including a literal backslash sequence that looks like an escape.
  for (const char* utf8 : {"plain \\ path\\file", "Ω and € and \\u0041", "\\u12"}) {
    const String original = Utf8(utf8);
    const std::string written = Bytes(original, GE_7BITHEX);
    EXPECT_EQ(int32(written.size()), original.GetCStringLen(GE_7BITHEX));
    EXPECT_EQ(String(written.c_str(), -1, GE_7BITHEX), original) << utf8 << " -> " << written;
  }
}

TEST_F(StringWithTables, GetCStringStopsAtTheBufferSize)
{
  const String s("abcdef");
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // Size 0 writes nothing, not even a terminator. Size 1 leaves room only for the terminator. Size
  // 4 copies three characters and returns 3.
  EXPECT_EQ(s.GetCString(buffer, 0), 0);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(s.GetCString(buffer, 1), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(s.GetCString(buffer, 4), 3);
  EXPECT_STREQ(buffer, "abc");
}

TEST_F(StringWithTables, FillMapsThroughTheCharacterTable)
{
  // The fill code goes through the code page where it has an entry, so 0x80 gives €, while a code
  // without an entry is kept as given. A negative count gives an empty string.
  EXPECT_EQ(String::FromRepeatedChar(2, 0x80).GetUtf8(), "€€");
  EXPECT_EQ(String::FromRepeatedChar(3, 'x').GetCStringCopy(), "xxx");
  EXPECT_EQ(String::FromRepeatedChar(1, 0x2500).GetUtf8(), "─"); // no code: kept
  EXPECT_TRUE(String::FromRepeatedChar(-1, 'x').IsEmpty());
}

TEST(String, Utf8)
{
  // length counts 16-bit units. Input that is not valid UTF-8, whether a cut sequence, an overlong
  // form or an encoded surrogate, is taken byte by byte as Windows-1252, so back holds the UTF-8
  // of those characters. A four-byte sequence becomes two units.
  struct Case
  {
    const char* bytes;
    int32 length;
    const char* back;
  } cases[] = {
    {"abc", 3, "abc"},
    {"Grüße Ω €", 9, nullptr},
    {"\xF0\x9F\x99\x82", 2, nullptr}, // beyond 16 bits: a surrogate pair
    {"a\xFC"
     "b",
     3, "aüb"}, // not UTF-8: taken as Windows-1252
    {"\x80", 1, "€"},
    {"\xE2\x82", 2, "â‚"},             // cut sequence
    {"\xC0\xAF", 2, "À¯"},             // overlong form
    {"\xED\xA0\x80", 3, "í\xC2\xA0€"}, // encoded surrogate
  };
  for (const Case& c : cases) {
    const String s = Utf8(c.bytes);
    EXPECT_EQ(s.GetLength(), c.length) << c.bytes;
    EXPECT_EQ(s.GetUtf8(), c.back ? c.back : c.bytes) << c.bytes;
  }
  // A lone high surrogate cannot be written as UTF-8, so it comes out as the three bytes of the
  // replacement character while the following 'a' is kept.
  const uint16 lone[2] = {0xD800, 'a'};
  String s;
  s.SetUcBlock(lone, 2);
  EXPECT_EQ(s.GetUtf8(), "\xEF\xBF\xBD"
                         "a");
  EXPECT_TRUE(Utf8("").IsEmpty());
}
