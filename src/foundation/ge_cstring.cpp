// Functions on zero-terminated 8-bit text.
#include "foundation/ge_cstring.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// This program runs with the Windows character set.
constexpr int32 PLATFORM_CHARSET = GE_WIN;

// Older files from the other platform: the only bytes above 127 that carry over are the German
// umlauts and sharp s.
constexpr uchar MAC_BYTES[7] = {128, 133, 134, 138, 154, 159, 167};
// WIN_BYTES[k] is the Windows byte for the letter at MAC_BYTES[k]; the two arrays are read as
// pairs, e.g. 128 and 196.
constexpr uchar WIN_BYTES[7] = {196, 214, 220, 228, 246, 252, 223};

// strcmp promises only the sign of its result; this narrows it to -1, 0 or 1.
int32 Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

} // namespace

int32 CStringLength(const char* text) { return text ? int32(std::strlen(text)) : 0; }

void CStringCopy(char* destination, const char* source)
{
  if (!destination) return;
  if (!source) source = "";
  // memmove copies the terminator too and lets the two texts overlap.
  std::memmove(destination, source, std::strlen(source) + 1);
}

void CStringAppend(char* destination, const char* source)
{
  if (!destination || !source) return;
  std::memmove(destination + std::strlen(destination), source, std::strlen(source) + 1);
}

// Example: source "abcdef", offset 4, n 5 copies "ef"; offset 9 or n 0 copies nothing; a negative
// offset counts as 0.
void CStringCopyPart(char* buffer, const char* source, int32 offset, int32 n)
{
  if (!buffer) return;
  int32 copied = 0;
  if (source && n > 0) {
    const size_t length = std::strlen(source);
    if (offset < 0) offset = 0;
    if (size_t(offset) < length) {
      const size_t rest = length - size_t(offset);
      copied = int32(rest < size_t(n) ? rest : size_t(n));
      std::memmove(buffer, source + offset, size_t(copied));
    }
  }
  buffer[copied] = 0;
}

int32 CStringCompare(const char* a, const char* b) { return Sign(std::strcmp(a ? a : "", b ? b : "")); }

int32 CStringCompareNoCase(const char* a, const char* b)
{
  if (!a) a = "";
  if (!b) b = "";
  // Only the first 499 characters count, so two texts that agree that far compare equal.
  for (int32 i = 0; i < CSTRING_COMPARE_LIMIT; i++) {
    const uchar ca = uchar(CStringUpperChar(a[i])), cb = uchar(CStringUpperChar(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

char CStringUpperChar(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

void CStringToUpper(char* text)
{
  if (!text) return;
  for (; *text; text++) *text = CStringUpperChar(*text);
}

bool CStringToLong(const char* text, int32* value)
{
  if (!text || !value) return false;
  // "%li" accepts what strtol in base 0 reads (so also "0x1F" and octal); the value is then read
  // in base 10 as atol does.
  char* end;
  // Example: "0x1F" passes the check but reads as 0, "017" reads as 17, and "99999999999"
  // saturates at INT32_MAX.
  errno = 0;
  std::strtol(text, &end, 0);
  if (end == text) return false;
  errno = 0;
  const long long number = std::strtoll(text, nullptr, 10);
  *value = number < INT32_MIN ? INT32_MIN : number > INT32_MAX ? INT32_MAX : int32(number);
  return true;
}

bool CStringToReal(const char* text, float* value)
{
  if (!text || !value) return false;
  char* end;
  const double number = std::strtod(text, &end);
  if (end == text) return false;
  // Finite doubles beyond the float range are clamped, while infinities and NaN pass through the
  // float cast.
  if (std::isfinite(number) && std::fabs(number) > FLT_MAX)
    *value = number < 0 ? -FLT_MAX : FLT_MAX;
  else
    *value = float(number);
  return true;
}

void CStringFromLong(int32 value, char* buffer, int32 width)
{
  if (!buffer) return;
  if (width < 0) width = 0;
  // A width of 0 gives the plain number with no padding.
  std::sprintf(buffer, "%*ld", int(width), long(value));
}

void CStringFromReal(float value, char* destination, int32 width, int32 precision, bool trim)
{
  if (!destination) return;
  if (trim && precision == 0) {
    precision = 3;
    width -= 5;
  }
  if (precision < 0) precision = 0;
  if (precision > 60) precision = 60;
  if (width > 60) width = 60;
  int field = int(width + precision);
  if (field < 0) field = 0;
  char text[CSTRING_REAL_SIZE * 2];
  std::snprintf(text, sizeof text, "%*.*lf", field, int(precision), double(value));
  const char* start = text;
  while (*start == ' ') start++;
  size_t length = std::strlen(start);
  // The result is cut to CSTRING_REAL_SIZE - 1 characters so destination always keeps room for its
  // terminator.
  if (length > size_t(CSTRING_REAL_SIZE - 1)) length = size_t(CSTRING_REAL_SIZE - 1);
  std::memmove(destination, start, length);
  destination[length] = 0;
  // Example with trim: 2.5 at precision 0 becomes "2.500" and then "2.5"; 3.0 gives "3"; -0.0001
  // gives "-0.000", "-0" and finally "0".
  if (!trim) return;
  char* point = std::strrchr(destination, '.');
  if (point) {
    char* end = destination + std::strlen(destination);
    while (end > point + 1 && end[-1] == '0') *--end = 0;
    if (end == point + 1) *point = 0;
  }
  if (std::strcmp(destination, "-0") == 0) std::strcpy(destination, "0");
}

void CStringConvertCharSet(int32 set, char* text)
{
  // Only text from the other platform changes; the platform's own set and unknown sets leave it
  // untouched.
  if (!text || set == PLATFORM_CHARSET || (set != GE_WIN && set != GE_MAC)) return;
  const uchar* from = set == GE_MAC ? MAC_BYTES : WIN_BYTES;
  const uchar* to = set == GE_MAC ? WIN_BYTES : MAC_BYTES;
  // Only the first 256 bytes are converted; any byte above 127 that is not one of the seven pairs
  // becomes '_'.
  for (int32 i = 0; i < 256 && text[i]; i++) {
    const uchar byte = uchar(text[i]);
    if (byte < 128) continue;
    char result = '_';
    for (int k = 0; k < 7; k++)
      if (from[k] == byte) result = char(to[k]);
    text[i] = result;
  }
}
