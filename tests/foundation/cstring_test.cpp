// Functions on zero-terminated 8-bit text.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "foundation/ge_cstring.h"

TEST(CString, CopyAppendLength)
{
  char buffer[32];
  CStringCopy(buffer, "abc");
  CStringAppend(buffer, "def");
  EXPECT_STREQ(buffer, "abcdef");
  EXPECT_EQ(CStringLength(buffer), 6);

  struct Case
  {
    int32 offset, n;
    const char* expected;
  } cases[] = {{1, 3, "bcd"}, {4, 10, "ef"}, {0, 0, ""}, {2, -1, ""}, {9, 2, ""}, {-3, 2, "ab"}};
  for (const Case& c : cases) {
    // Prefilled so the empty results show that the terminator is written even when nothing is
    // copied.
    char part[32] = "garbage";
    CStringCopyPart(part, "abcdef", c.offset, c.n);
    EXPECT_STREQ(part, c.expected) << c.offset << "," << c.n;
  }
}

TEST(CString, Compare)
{
  struct Case
  {
    const char* a;
    const char* b;
    int32 exact, noCase;
  } cases[] = {
    {"abc", "abc", 0, 0}, {"abc", "abd", -1, -1}, {"b", "a", 1, 1},       {"ab", "abc", -1, -1},
    {"abc", "ABC", 1, 0}, {"\xE9", "e", 1, 1},    {"\xE9", "\xC9", 1, 1}, {"", "", 0, 0},
  };
  // Both comparisons return -1, 0 or 1; bytes above 127 compare as unsigned, so 0xE9 sorts after
  // 'e', and only ASCII letters fold in the no-case form.
  for (const Case& c : cases) {
    EXPECT_EQ(CStringCompare(c.a, c.b), c.exact) << c.a << " / " << c.b;
    EXPECT_EQ(CStringCompareNoCase(c.a, c.b), c.noCase) << c.a << " / " << c.b;
  }
  // Only the first 499 characters count without case.
  const std::string a = std::string(499, 'x') + "a", b = std::string(499, 'x') + "b";
  EXPECT_EQ(CStringCompareNoCase(a.c_str(), b.c_str()), 0);

  char text[] = "ab\xE9z";
  // Only ASCII letters change; 0xE9 stays as it is.
  CStringToUpper(text);
  EXPECT_STREQ(text, "AB\xE9Z");
}

TEST(CString, ToNumbers)
{
  struct LongCase
  {
    const char* text;
    bool ok;
    int32 value;
  } longs[] = {{"42", true, 42},
               {"  -7x", true, -7},
               {"abc", false, 99},
               {"0x1F", true, 0},
               {"", false, 99},
               {"99999999999", true, 2147483647},
               {"-99999999999", true, -2147483647 - 1}};
  // CStringToLong skips leading blanks and stops at the first non-digit, so "0x1F" reads 0; with
  // no digits it fails and leaves value at 99, and overflow clamps to the int32 limits.
  for (const LongCase& c : longs) {
    int32 value = 99;
    EXPECT_EQ(CStringToLong(c.text, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  float value = 5.0f;
  EXPECT_FALSE(CStringToReal("x", &value));
  EXPECT_EQ(value, 5.0f);
  EXPECT_TRUE(CStringToReal(" 1.25e1", &value));
  EXPECT_EQ(value, 12.5f);
  // Beyond the float range the result clamps to FLT_MAX instead of failing.
  EXPECT_TRUE(CStringToReal("1e300", &value));
  EXPECT_EQ(value, FLT_MAX);
}

TEST(CString, FromNumbers)
{
  char buffer[CSTRING_REAL_SIZE];
  // Width pads on the left with spaces and never truncates a longer number.
  CStringFromLong(42, buffer, 5);
  EXPECT_STREQ(buffer, "   42");
  CStringFromLong(-123456, buffer, 3);
  EXPECT_STREQ(buffer, "-123456");
  CStringFromLong(-2147483647 - 1, buffer, 0);
  EXPECT_STREQ(buffer, "-2147483648");

  struct Case
  {
    float value;
    int32 width, precision;
    bool trim;
    const char* expected;
  } cases[] = {
    {1.5f, 0, 0, true, "1.5"},     {2.0f, 0, 0, true, "2"},     {-0.0001f, 0, 0, true, "0"},
    {1.25f, 10, 2, false, "1.25"}, {100.0f, 0, 3, true, "100"}, {0.5f, 5, 2, false, "0.50"},
    {3.0f, 0, 0, false, "3"},
  };
  // Here width adds no spaces; trim drops trailing zeros and the point, so 100 with precision 3
  // gives "100", while untrimmed 0.5 with precision 2 keeps "0.50", and -0.0001 prints without a
  // sign.
  for (const Case& c : cases) {
    CStringFromReal(c.value, buffer, c.width, c.precision, c.trim);
    EXPECT_STREQ(buffer, c.expected) << c.value;
  }
  CStringFromReal(FLT_MAX, buffer, 0, 60, false); // long results stay inside the buffer
  EXPECT_LT(CStringLength(buffer), CSTRING_REAL_SIZE);
}

TEST(CString, ConvertCharSet)
{
  char mac[] = "a\x80\x85\x86\x8A\x9A\x9F\xA7\xE9z";
  // Each listed byte takes its counterpart and 0xE9 becomes '_'; GE_WIN leaves the text unchanged.
  CStringConvertCharSet(GE_MAC, mac);
  EXPECT_STREQ(mac, "a\xC4\xD6\xDC\xE4\xF6\xFC\xDF_z");
  char win[] = "a\xE9";
  CStringConvertCharSet(GE_WIN, win);
  EXPECT_STREQ(win, "a\xE9");
}
