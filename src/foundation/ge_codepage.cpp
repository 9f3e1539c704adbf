// The code page tables: the built-in Windows-1252 table and the reader of a language's code page
// file ("unicode.win" in the folder of the language chosen by "prefs/hlv_language.prf").
#include "foundation/ge_codepage.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/ge_memory.h"
#include "foundation/ge_string.h"
#include "system/ge_startup_folder.h"

namespace {

uint16* g_characterTable = nullptr;
uint16* g_byteCodeTable = nullptr;

int32 g_fontSize = 0;
char g_fontName[64] = {};
int32 g_degreeCode = 0;
int32 g_percentCode = 0;

// Windows-1252 bytes 128-159; 0 where the code page has no character.
constexpr uint16 WINDOWS_1252_HIGH[32] = {
  0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
  0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
  0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool ReadWholeFile(const std::string& path, std::vector<char>* content)
{
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0)
    content->insert(content->end(), block, block + n);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

// A hexadecimal number as "%x" reads it (blanks, an optional sign and "0x"); false when none.
bool ReadHex(const char*& text, unsigned long* value)
{
  char* end;
  *value = std::strtoul(text, &end, 16);
  if (end == text) return false;
  text = end;
  return true;
}

bool StartsWith(const char* text, const char* prefix)
{
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// One line of the code page file, comment already cut off.
void ReadCodePageLine(const char* line, uint16* characterTable, uint16* byteCodeTable)
{
  unsigned long value;
  if (StartsWith(line, "Font,")) {
    char* end;
    const char* p = line + 5;
    const long size = std::strtol(p, &end, 10);
    if (end == p || *end != ',') return;
    p = end + 1;
    while (*p == ' ' || *p == '\t') p++;
    size_t n = 0;
    while (p[n] && p[n] != ' ' && p[n] != '\t' && n < sizeof g_fontName - 1) n++;
    if (n == 0) return;
    g_fontSize = size < 0 ? 0 : size > 10000 ? 10000 : int32(size);
    std::memcpy(g_fontName, p, n);
    g_fontName[n] = 0;
    return;
  }
  if (StartsWith(line, "Degree,")) {
    const char* p = line + 7;
    if (ReadHex(p, &value) && value <= 0xFFFF) g_degreeCode = int32(value);
    return;
  }
  if (StartsWith(line, "Percent,")) {
    const char* p = line + 8;
    if (ReadHex(p, &value) && value <= 0xFFFF) g_percentCode = int32(value);
    return;
  }
  const char* p = line;
  unsigned long code, character;
  if (!ReadHex(p, &code) || !ReadHex(p, &character)) return;
  if (code > 0xFFFF || character > 0xFFFF) return;
  characterTable[code] = uint16(character);
  // ASCII codes always win; otherwise the first line that names a character wins.
  if (code < 128 || byteCodeTable[character] == 0) byteCodeTable[character] = uint16(code);
}

} // namespace

uint16 GeWindows1252Character(uchar byte)
{
  return byte >= 128 && byte < 160 ? WINDOWS_1252_HIGH[byte - 128] : byte;
}

void GeFillBuiltInCodePage(uint16* characterTable, uint16* byteCodeTable)
{
  std::memset(characterTable, 0, GE_CODEPAGE_ENTRIES * sizeof(uint16));
  std::memset(byteCodeTable, 0, GE_CODEPAGE_ENTRIES * sizeof(uint16));
  for (int32 byte = 0; byte < 256; byte++) {
    const uint16 character = GeWindows1252Character(uchar(byte));
    characterTable[byte] = character;
    if (character != 0 || byte == 0) byteCodeTable[character] = uint16(byte);
  }
}

bool GeLoadCodePageFile(uint16* characterTable, uint16* byteCodeTable, const char* fileName)
{
  if (!characterTable || !byteCodeTable || !fileName) return false;
  // A language without its file must not keep the settings of the one loaded before.
  g_fontSize = 0;
  g_fontName[0] = 0;
  g_degreeCode = 0;
  g_percentCode = 0;
  // The program folder text ends with its separator; empty when the folder is unknown.
  const std::string folder = GeGetStartupFolderText();
  if (folder.empty()) return false;

  std::FILE* languageFile = std::fopen((folder + "prefs/hlv_language.prf").c_str(), "rb");
  if (!languageFile) return false;
  char head[32] = {};
  const size_t got = std::fread(head, 1, sizeof head, languageFile);
  std::fclose(languageFile);
  size_t n = 0;
  while (n < got && n < 31 && uchar(head[n]) >= 32) n++;
  const std::string language(head, n);
  // The name becomes part of a path: one that could leave the resource folder is refused.
  if (language.empty() || language.find_first_of("/\\") != std::string::npos || language == "..")
    return false;

  std::vector<char> content;
  if (!ReadWholeFile(folder + "resource/strings_" + language + "/" + fileName, &content)) return false;

  std::memset(characterTable, 0, GE_CODEPAGE_ENTRIES * sizeof(uint16));
  std::memset(byteCodeTable, 0, GE_CODEPAGE_ENTRIES * sizeof(uint16));
  for (int32 i = 0; i < 128; i++) characterTable[i] = byteCodeTable[i] = uint16(i);

  std::string line;
  size_t i = 0;
  const size_t size = content.size();
  while (i < size) {
    while (i < size && uchar(content[i]) < '!') i++;
    line.clear();
    while (i < size && content[i] != '\r' && content[i] != '\n') line += content[i++];
    const size_t comment = line.find('#');
    if (comment != std::string::npos) line.resize(comment);
    if (!line.empty()) ReadCodePageLine(line.c_str(), characterTable, byteCodeTable);
  }
  return true;
}

void GeInitCodePage()
{
  if (g_characterTable && g_byteCodeTable) return;
  GeFreeCodePage();
  auto* characters = static_cast<uint16*>(GeAlloc(GE_CODEPAGE_ENTRIES * sizeof(uint16)));
  auto* codes = static_cast<uint16*>(GeAlloc(GE_CODEPAGE_ENTRIES * sizeof(uint16)));
  if (!characters || !codes) {
    GeFree(characters);
    GeFree(codes);
    return;
  }
  if (!GeLoadCodePageFile(characters, codes, "unicode.win")) GeFillBuiltInCodePage(characters, codes);
  g_characterTable = characters;
  g_byteCodeTable = codes;
}

void GeFreeCodePage()
{
  GeFree(g_characterTable);
  GeFree(g_byteCodeTable);
}

int32 GeCharToByteCode(uint16 character) { return g_byteCodeTable ? g_byteCodeTable[character] : 32; }

const uint16* GeGetCharacterTable() { return g_characterTable; }
const uint16* GeGetByteCodeTable() { return g_byteCodeTable; }

int32 GeGetCodePageFontSize() { return g_fontSize; }
String GeGetCodePageFontName() { return String(g_fontName, -1, GE_7BIT); }
int32 GeGetCodePageDegreeCode() { return g_degreeCode; }
int32 GeGetCodePagePercentCode() { return g_percentCode; }
