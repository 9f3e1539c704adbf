// Functions on zero-terminated 8-bit text, for the places that work on C strings directly
// (resource readers, the XML form of chunked files). Bytes compare as unsigned.
#pragma once

#include "foundation/ge_types.h"

// Character sets of 8-bit text from older files.
constexpr int32 GE_WIN = 1;
constexpr int32 GE_MAC = 2;

// The buffer CStringFromReal writes into must hold this many bytes; longer results are cut.
constexpr int32 CSTRING_REAL_SIZE = 128;
// CStringCompareNoCase looks at this many characters of each text.
constexpr int32 CSTRING_COMPARE_LIMIT = 499;

int32 CStringLength(const char* text);
void CStringCopy(char* destination, const char* source);
void CStringAppend(char* destination, const char* source);
// At most n characters from source + offset, then always a terminator (at the start for n < 0);
// an offset beyond the end of source copies nothing.
void CStringCopyPart(char* buffer, const char* source, int32 offset, int32 n);
int32 CStringCompare(const char* a, const char* b);       // -1, 0, 1
int32 CStringCompareNoCase(const char* a, const char* b); // -1, 0, 1; 'a'-'z' as 'A'-'Z'
char CStringUpperChar(char c);                            // 'a'-'z' only
void CStringToUpper(char* text);
// False unless the text starts with a number; the value is then read in base 10, saturated.
bool CStringToLong(const char* text, int32* value);
// False (value unchanged) when no number was read; values beyond the float range saturate.
bool CStringToReal(const char* text, float* value);
// Right-aligned with blanks in a field of width when width is not 0; the buffer must hold
// max(width, 11) + 1 bytes.
void CStringFromLong(int32 value, char* buffer, int32 width);
// destination holds CSTRING_REAL_SIZE bytes.
void CStringFromReal(float value, char* destination, int32 width, int32 precision, bool trim);
// Converts in place from set (GE_WIN or GE_MAC) to the platform's set, GE_WIN.
void CStringConvertCharSet(int32 set, char* text);
