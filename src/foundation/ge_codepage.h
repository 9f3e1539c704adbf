// The process-wide code page: two tables of 65536 entries through which every String converts to
// and from 8-bit text. The character table maps an 8-bit code, or a two-byte code (first byte * 256
// + second byte), to a 16-bit character; the byte-code table maps a character back to its code
// (256 and up stand for two-byte codes, high byte first). 0 means "none" in both.
//
// The tables are created once at start from "unicode.win" of the user's language, or from the
// built-in Windows-1252 table, read by every thread, and released at the end of the run.
#pragma once

#include "foundation/ge_types.h"

class String;

constexpr int32 GE_CODEPAGE_ENTRIES = 65536;

// Creates and fills both tables; nothing when they exist. Called once before other threads start.
void GeInitCodePage();
// Fills the tables from the code page file fileName of the user's language; false when the language
// file or the code page file is missing (the tables are then the identity for 0-127, 0 elsewhere).
bool GeLoadCodePageFile(uint16* characterTable, uint16* byteCodeTable, const char* fileName);
// Fills the tables from the built-in Windows-1252 table.
void GeFillBuiltInCodePage(uint16* characterTable, uint16* byteCodeTable);
// Releases both tables; conversions then behave as without tables.
void GeFreeCodePage();

// The character of a byte in Windows-1252; the five bytes without one (129, 141, 143, 144, 157) give 0.
uint16 GeWindows1252Character(uchar byte);

// The code of a character; 32 (blank) when the tables are absent.
int32 GeCharToByteCode(uint16 character);

// The tables, or null when absent.
const uint16* GeGetCharacterTable();
const uint16* GeGetByteCodeTable();

// Language settings of the code page file; 0 and an empty name when not given.
int32 GeGetCodePageFontSize();
String GeGetCodePageFontName();
int32 GeGetCodePageDegreeCode();
int32 GeGetCodePagePercentCode();
