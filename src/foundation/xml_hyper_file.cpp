// XmlHyperFile: the writer and the reader of the XML form of chunked files.
//
// The writer collects its text in a block and hands it to the file layer in large pieces; the reader
// reads ahead in a block of its own and keeps the bytes just read in front of it, so that a character
// or a peeked name can always be given back. Reals are written as the fixed-point text of the printf
// form ("%.25f", trailing zeros dropped) and read as formulas; plain decimal numbers take a direct path
// that gives the same bytes and the same values as those two.
#include "foundation/xml_hyper_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/container_data.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_bitmap_io.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_memory.h"
#include "foundation/ge_string.h"
#include "foundation/hyper_new_array.h"
#include "foundation/xml_type_names.h"

namespace {
// Error codes of the XML form, raised beside the HYPERFILE_ and FILEERROR_ codes; SetError keeps
// only the first code raised.
constexpr int32 ERROR_MARKUP = -6;
constexpr int32 ERROR_MEMORY = -7;
// File type and creator handed to OpenBaseFile, both for writing and for reading.
constexpr int32 FILETYPE_TEXT = int32(GeFourCC("TEXT"));
constexpr int32 CREATOR_TEXT = int32(GeFourCC("ttxt"));

// Size of the write block; Put flushes it to the file as soon as the next text would not fit.
constexpr int32 OUT_CAPACITY = 1 << 16;
// Bytes kept in front of the read position when the read-ahead block is refilled: what a peek of a
// tag name or a given-back character may reach back to.
constexpr int32 IN_KEEP = 512;
// The read-ahead block: up to 64 KiB of new bytes after the IN_KEEP bytes kept from before.
constexpr int32 IN_CAPACITY = (1 << 16) + IN_KEEP;
// Longest tag or attribute name; the name arrays of Tag hold that plus the terminating zero.
constexpr int32 MAX_NAME = 255;
// Size of the attribute arrays of Tag; ReadTag refuses a tag before its count reaches this, so a
// sixth attribute fails.
constexpr int32 MAX_ATTRIBUTES = 6;
// Most characters allowed between "&#" and ";" of a character reference.
constexpr int32 MAX_REFERENCE = 15;
// Containers nest through recursion; a hostile file must not exhaust the stack.
constexpr int32 MAX_CONTAINER_DEPTH = 256;
// A kind of the reader's own for the alien element, which has no value type of the binary form.
constexpr int32 KIND_ALIEN = 257;

// The shortest text of one array element, the bound that a size read from the file must respect.
constexpr int32 SHORTEST_REAL = 14;     // <real v='0' />
constexpr int32 SHORTEST_UWORD = 15;    // <uword v='0' />
constexpr int32 SHORTEST_VECTOR = 28;   // <vector x='0' y='0' z='0' />
constexpr int32 SHORTEST_POLYGON = 36;  // <polygon a='0' b='0' c='0' d='0' />
constexpr int32 SHORTEST_PARTICLE = 21; // <particle></particle>

// One row of VALUE_ELEMENTS: an element name and the value type it maps to.
struct ElementKind
{
  const char* name;
  int32 type;
};

// The value elements and the value types of the binary form they stand for.
constexpr ElementKind VALUE_ELEMENTS[] = {
  {"char", HYPERFILE_CHAR},
  {"uchar", HYPERFILE_UCHAR},
  {"word", HYPERFILE_WORD},
  {"uword", HYPERFILE_UWORD},
  {"long", HYPERFILE_LONG},
  {"ulong", HYPERFILE_ULONG},
  {"real", HYPERFILE_REAL},
  {"lreal", HYPERFILE_LREAL},
  {"bool", HYPERFILE_BOOL},
  {"time", HYPERFILE_TIME},
  {"vector", HYPERFILE_VECTOR},
  {"lvector", HYPERFILE_LVECTOR},
  {"matrix", HYPERFILE_MATRIX},
  {"lmatrix", HYPERFILE_LMATRIX},
  {"memory", HYPERFILE_MEMORY},
  {"basebitmap", HYPERFILE_IMAGE},
  {"string", HYPERFILE_STRING},
  {"filename", HYPERFILE_FILENAME},
  {"container", HYPERFILE_CONTAINER},
  {"vectorarray", HYPERFILE_VECTORARRAY},
  {"polygonarray", HYPERFILE_POLYGONARRAY},
  {"uwordarray", HYPERFILE_UWORDARRAY},
  {"particlearray", HYPERFILE_VECTORTRIPLEARRAY},
  {"realarray", HYPERFILE_REALARRAY},
  {"alien", KIND_ALIEN},
};

// Looks up a name of the given length, which need not end in a zero. The test of kind.name[length]
// rejects table names that only begin with it, so "vec" does not match "vector". Any name not in
// the table, such as a chunk type name or "chunk", counts as a chunk start.
int32 ElementType(const char* name, int32 length)
{
  for (const ElementKind& kind : VALUE_ELEMENTS)
    if (std::strncmp(kind.name, name, size_t(length)) == 0 && kind.name[length] == 0) return kind.type;
  return HYPERFILE_CHUNK_START;
}

// Bytes that end a name: blanks and control bytes, both tag brackets and the equals sign of an
// attribute.
inline bool IsNameEnd(int32 c) { return c <= 32 || c == '<' || c == '>' || c == '='; }

// Writes the decimal digits of value at out and returns the end. Values above 64 bits, which only
// large reals give, are built by repeated division and then reversed. The buffer must hold up to
// 39 digits.
char* PutUnsigned(char* out, unsigned __int128 value)
{
  if (value <= std::numeric_limits<uint64>::max()) return std::to_chars(out, out + 40, uint64(value)).ptr;
  char digits[40];
  int32 n = 0;
  while (value != 0) {
    digits[n++] = char('0' + int32(value % 10));
    value /= 10;
  }
  while (n > 0) *out++ = digits[--n];
  return out;
}

// base to the power exponent in 128 bits; FormatReal asks at most for 5^38 and 10^25, both far
// below 2^128.
unsigned __int128 PowerOf(uint32 base, int32 exponent)
{
  unsigned __int128 result = 1;
  while (exponent-- > 0) result *= base;
  return result;
}

// The printf form: "%*.*lf" with width 65 and precision 25, blanks in front and zeros after the point
// dropped, minus zero as 0. Reals whose binary fraction ends within 38 places (all but the tiniest) are
// converted exactly with integers, rounded half to even at the 25th place as the C library does.
int32 FormatReal(Real value, char* out)
{
  // The C library's texts for the special values, which AttributeReal matches by name when
  // reading.
  if (std::isnan(value)) {
    std::memcpy(out, "nan", 3);
    return 3;
  }
  if (std::isinf(value)) {
    if (value < 0) {
      std::memcpy(out, "-inf", 4);
      return 4;
    }
    std::memcpy(out, "inf", 3);
    return 3;
  }
  // Real is taken apart as an IEEE single (1 sign, 8 exponent and 23 fraction bits), so the
  // magnitude is mantissa * 2^shift.
  uint32 bits;
  std::memcpy(&bits, &value, 4);
  const int32 exponent = int32((bits >> 23) & 0xff);
  uint32 mantissa = bits & 0x7fffff;
  int32 shift;
  // A denormal has no hidden bit and the fixed scale 2^-149.
  if (exponent == 0)
    shift = -149;
  else {
    // A normal number gets its hidden leading 1: 1.5f has exponent 127 and mantissa 0xC00000, so
    // shift is -23.
    mantissa |= 0x800000;
    shift = exponent - 150;
  }
  char* p = out;
  // Zero of either sign prints as 0, before the sign bit is looked at.
  if (mantissa == 0) {
    *p = '0';
    return 1;
  }
  if (bits >> 31) *p++ = '-';
  // A whole number: the mantissa shifted left, at most 24 bits by 104 places for the largest
  // exponent, which stays below 2^128.
  if (shift >= 0)
    p = PutUnsigned(p, static_cast<unsigned __int128>(mantissa) << shift);
  else {
    int32 places = -shift;
    // Trailing zero bits are dropped so that places counts only the binary places that matter: the
    // mantissa 3 * 2^22 of 1.5f becomes 3 with one place.
    while (places > 0 && (mantissa & 1) == 0) {
      mantissa >>= 1;
      --places;
    }
    // Values whose lowest set bit lies more than 38 binary places after the point are formatted by
    // snprintf itself; blanks in front, zeros at the end and a bare point are cut, and a tiny
    // negative that prints as "-0" becomes 0.
    if (places > 38) {
      char text[128];
      int32 n = std::snprintf(text, sizeof text, "%*.*lf", 65, 25, double(value));
      int32 start = 0;
      while (start < n && text[start] == ' ') ++start;
      int32 end = n;
      while (end > start && text[end - 1] == '0') --end;
      if (end > start && text[end - 1] == '.') --end;
      int32 length = end - start;
      if (length == 2 && text[start] == '-' && text[start + 1] == '0') {
        *out = '0';
        return 1;
      }
      std::memcpy(out, text + start, size_t(length));
      return length;
    }
    // The bits above the binary point make the whole part; 1.5f gives whole 1 and fraction 1 * 5 =
    // 5, with digits 1, printed 1.5.
    unsigned __int128 whole = uint64(mantissa) >> places;
    // The fraction as an integer over 10^places: (fraction bits) * 5^places.
    unsigned __int128 fraction = (mantissa & ((uint64(1) << places) - 1)) * PowerOf(5, places);
    int32 digits = places;
    // More than 25 places: the extra digits are dropped, rounding half to even. For 0.1f (mantissa
    // 13421773, 27 places) the exact fraction 100000001490116119384765625 loses its last digits
    // 25, below the half 50, which leaves 1000000014901161193847656 and the text
    // 0.1000000014901161193847656.
    if (places > 25) {
      const unsigned __int128 divisor = PowerOf(10, places - 25);
      const unsigned __int128 rest = fraction % divisor;
      fraction /= divisor;
      const unsigned __int128 half = divisor / 2;
      if (rest > half || (rest == half && (fraction & 1) != 0)) ++fraction;
      digits = 25;
      // A fraction rounded up to a full 10^25 carries one into the whole part and leaves no
      // fraction.
      if (fraction == PowerOf(10, 25)) {
        fraction = 0;
        ++whole;
      }
    }
    p = PutUnsigned(p, whole);
    if (fraction != 0) {
      // Trailing decimal zeros are cut, as in the trimmed printf text.
      while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
      }
      *p++ = '.';
      char text[40];
      char* end = PutUnsigned(text, fraction);
      const int32 length = int32(end - text);
      // Zeros between the point and the first significant digit: fraction 5 with digits 3 prints
      // as .005.
      for (int32 i = length; i < digits; ++i) *p++ = '0';
      std::memcpy(p, text, size_t(length));
      p += length;
    } else if (whole == 0) {
      // Rounded away to nothing: no sign.
      *out = '0';
      return 1;
    }
  }
  return int32(p - out);
}

// A plain decimal number ("-" digits, a point and digits) as the formula evaluation reads it; false
// for anything else, which the evaluation itself then reads.
bool ParsePlainReal(const char* text, int32 length, Real* value)
{
  // Longer texts are left to the formula evaluation.
  if (length <= 0 || length > 60) return false;
  const char* p = text;
  const char* end = text + length;
  const bool negative = *p == '-';
  if (negative) ++p;
  // digits marks the number without its sign; from_chars reads only that part and the sign is
  // applied afterwards, so "-0" gives minus zero.
  const char* digits = p;
  while (p < end && *p >= '0' && *p <= '9') ++p;
  if (p == digits) return false;
  // After the digits only a point followed by at least one digit, running to the end, is taken:
  // "1.", ".5", "1e3" and "+1" all return false.
  if (p < end) {
    if (*p != '.') return false;
    const char* fraction = ++p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    if (p == fraction || p != end) return false;
  }
  double number = 0;
  const std::from_chars_result result = std::from_chars(digits, end, number);
  if (result.ec != std::errc() || result.ptr != end || number == 9e18 || number > 3.0e38) return false;
  // The text is read as a double and rounded once to Real; values above 3.0e38 are left to the
  // formula evaluation.
  const Real real = Real(number);
  *value = negative ? -real : real;
  return true;
}

bool ParsePlainLong(const char* text, int32 length, int32* value)
{
  const char* p = text;
  const char* end = text + length;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  // At most nine digits, so number stays below 10^9 and cannot overflow int32; an empty text, "-"
  // alone and longer numbers return false.
  if (end - p <= 0 || end - p > 9) return false;
  int32 number = 0;
  for (; p < end; ++p) {
    if (*p < '0' || *p > '9') return false;
    number = number * 10 + (*p - '0');
  }
  *value = negative ? -number : number;
  return true;
}

// The value of a hexadecimal digit in either case, or -1.
inline int32 HexDigit(int32 c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Characters XML does not allow even as references.
inline bool IsForbiddenInXml(uint16 c)
{
  // Control characters except tab, line feed and carriage return, the UTF-16 surrogate halves, and
  // 0xFFFE and 0xFFFF.
  return (c < 32 && c != 9 && c != 10 && c != 13) || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE;
}

} // namespace

// One record in the writer's stack openChunks_, newest first: WriteChunkStart pushes it with the
// element name it wrote, and WriteChunkEnd pops it to write the matching end tag.
struct XmlHyperFile::OpenChunk
{
  int32 id; // -1: written as a chunk element
  char name[64];
  OpenChunk* next;
};

// The tag ReadTag read last: its name (an end tag keeps its slash, as "/container"), whether it
// closed itself, and its attribute names and values in file order.
struct XmlHyperFile::Tag
{
  char name[MAX_NAME + 1];
  int32 nameLength = 0;
  bool selfClosing = false;
  int32 attributeCount = 0;
  char attributeName[MAX_ATTRIBUTES][MAX_NAME + 1];
  std::string value[MAX_ATTRIBUTES]; // the bytes, references as "\uXXXX" escapes
};

XmlHyperFile::XmlHyperFile(BaseDocument* document) : HyperFile(document) {}

XmlHyperFile::~XmlHyperFile()
{
  // Records left open by missing WriteChunkEnd calls are freed before the file closes.
  while (openChunks_) {
    OpenChunk* next = openChunks_->next;
    delete openChunks_;
    openChunks_ = next;
  }
  // Without a Close the root stays open, but what was written reaches the file.
  if (GetMode() == HYPERFILE_WRITE && GetBaseFile() && GetBaseFile()->IsOpen()) Flush();
  HyperFile::Close();
  delete[] out_;
  delete[] in_;
  delete tag_;
}

// Keeps the first error code; a later one is dropped, so GetError reports what failed first.
void XmlHyperFile::SetError(int32 code)
{
  if (GetError() == 0) HyperFile::SetError(code);
}

// Records code and returns false, so that a failing path can end with return Fail(code).
bool XmlHyperFile::Fail(int32 code)
{
  SetError(code);
  return false;
}

// Open and close

bool XmlHyperFile::Open(int32 ident, const Filename& name, int32 mode, HyperFileProgress* progress,
                        int32 errorDialog, int32, int32)
{
  // A reused object starts clean: old chunk records and every buffer position are reset before the
  // new file opens.
  while (openChunks_) {
    OpenChunk* next = openChunks_->next;
    delete openChunks_;
    openChunks_ = next;
  }
  indentLevel_ = 0;
  suppressedBreaks_ = 0;
  outLength_ = 0;
  inLength_ = readPos_ = 0;
  inBase_ = 0;
  // Any mode other than writing opens for reading.
  const int32 fileMode = mode == HYPERFILE_WRITE ? HYPERFILE_WRITE : HYPERFILE_READ;
  if (!OpenBaseFile(name, fileMode, progress, errorDialog, FILETYPE_TEXT, CREATOR_TEXT)) return false;
  if (fileMode == HYPERFILE_WRITE) {
    // The write block is made once and kept across opens; the destructor frees it.
    if (!out_) out_ = new (std::nothrow) char[OUT_CAPACITY];
    if (!out_) {
      SetError(ERROR_MEMORY);
      HyperFile::Close();
      return false;
    }
    // The XML declaration and the root element come first; the root stays open at indent level 1
    // until Close writes its end tag.
    Put("<?xml version=\"1.0\"?>");
    NewLine();
    Put("<hlv_file id='");
    char code[4] = {char(uint32(ident) >> 24), char(uint32(ident) >> 16), char(uint32(ident) >> 8),
                    char(ident)};
    // The four bytes of ident, high byte first, go into the id attribute as text when each is
    // printable and needs no escaping inside a quoted value; otherwise the decimal number is
    // written.
    bool printable = true;
    for (char c : code) {
      const uchar u = uchar(c);
      printable = printable && u >= 32 && u <= 126 && u != '\'' && u != '"' && u != '&' && u != '<';
    }
    if (printable)
      Put(code, 4);
    else
      PutInt(ident);
    Put("'>");
    indentLevel_ = 1;
    return true;
  }

  // Reading needs the read-ahead block and the tag record, both kept across opens.
  if (!in_) in_ = new (std::nothrow) uchar[IN_CAPACITY];
  if (!tag_) tag_ = new (std::nothrow) Tag;
  if (!in_ || !tag_) {
    SetError(ERROR_MEMORY);
    HyperFile::Close();
    return false;
  }
  fileLength_ = GetLength();
  // The declaration must come first, with a version that evaluates to exactly 1.0, and the root
  // must carry id as its first attribute.
  bool ok = fileLength_ > 0 && ReadTag() && TagIs("?xml") && tag_->attributeCount >= 1 &&
            std::strcmp(tag_->attributeName[0], "version") == 0;
  if (ok) {
    String version;
    int32 code = 0;
    ok = version.SetCString(tag_->value[0].data(), int32(tag_->value[0].size()), GE_7BITHEX) &&
         version.ParseToReal(&code) == 1.0f && code == 0;
  }
  ok = ok && ReadTag() && TagIs("hlv_file") && tag_->attributeCount >= 1 &&
       std::strcmp(tag_->attributeName[0], "id") == 0;
  if (ok) {
    const std::string& id = tag_->value[0];
    const char code[4] = {char(uint32(ident) >> 24), char(uint32(ident) >> 16), char(uint32(ident) >> 8),
                          char(ident)};
    String text;
    int32 error = 0;
    // The id is accepted as the four bytes of ident as text, or as a non-empty formula that
    // evaluates to ident, the two forms the writer produces.
    const bool asText = id.size() == 4 && std::memcmp(id.data(), code, 4) == 0;
    ok = asText || (text.SetCString(id.data(), int32(id.size()), GE_7BITHEX) &&
                    text.ParseToLong(&error) == ident && error == 0 && !id.empty());
  }
  // Any mismatch is a format error and closes the base file again.
  if (!ok) {
    SetError(HYPERFILE_ERROR_FORMAT);
    HyperFile::Close();
    return false;
  }
  return true;
}

bool XmlHyperFile::Close()
{
  // The root end tag is written only when no error occurred; the buffered text is flushed either
  // way.
  if (GetMode() == HYPERFILE_WRITE && GetBaseFile() && GetBaseFile()->IsOpen()) {
    if (GetError() == 0) {
      if (indentLevel_ > 0) --indentLevel_;
      NewLine();
      Put("</hlv_file>");
    }
    Flush();
  }
  return HyperFile::Close();
}

// Writing

bool XmlHyperFile::Flush()
{
  if (outLength_ <= 0) return true;
  const int32 length = outLength_;
  // outLength_ is cleared before the write, so a failed write drops the block rather than sending
  // it a second time.
  outLength_ = 0;
  BaseFile* file = GetBaseFile();
  if (!file || !file->WriteBytes(out_, length)) return TakeFileError();
  return true;
}

void XmlHyperFile::Put(const char* text, int32 length)
{
  // Text that would overflow the block flushes it first; text longer than the whole block then
  // goes straight to the file, after the flushed bytes, so the order is kept.
  if (outLength_ + length > OUT_CAPACITY) {
    Flush();
    if (length > OUT_CAPACITY) {
      if (!GetBaseFile()->WriteBytes(text, length)) TakeFileError();
      return;
    }
  }
  std::memcpy(out_ + outLength_, text, size_t(length));
  outLength_ += length;
}

void XmlHyperFile::Put(const char* text) { Put(text, int32(std::strlen(text))); }

void XmlHyperFile::PutChar(char c)
{
  // PutChar flushes only once the block is completely full.
  if (outLength_ >= OUT_CAPACITY) Flush();
  out_[outLength_++] = c;
}

void XmlHyperFile::PutInt(int32 value)
{
  char text[16];
  // to_chars writes at most 11 characters for an int32, well within the 16 of text.
  Put(text, int32(std::to_chars(text, text + sizeof text, value).ptr - text));
}

void XmlHyperFile::PutReal(Real value)
{
  char text[128];
  // 128 bytes hold any FormatReal text: a sign and 39 whole digits, or the trimmed snprintf text
  // of width 65.
  Put(text, FormatReal(value, text));
}

// Starts a new line, CR LF and one tab per indent level, unless a suppressed break is pending:
// each ++suppressedBreaks_ swallows exactly one later NewLine, so the next element stays on the
// current line.
void XmlHyperFile::NewLine()
{
  if (suppressedBreaks_ > 0) {
    --suppressedBreaks_;
    return;
  }
  if (outLength_ + 2 + indentLevel_ > OUT_CAPACITY) Flush();
  if (2 + indentLevel_ > OUT_CAPACITY) return;
  out_[outLength_++] = '\r';
  out_[outLength_++] = '\n';
  std::memset(out_ + outLength_, '\t', size_t(indentLevel_));
  outLength_ += indentLevel_;
}

// Every element writer and reader ends here: progress is stepped, and the result tells whether no
// error has been recorded so far.
bool XmlHyperFile::Done()
{
  if (GetMode() == HYPERFILE_READ)
    StepReadProgress();
  else
    StepWriteProgress();
  return GetError() == 0;
}

// Writes <name v='value' /> on its own line; every integer type passes through here as int32.
bool XmlHyperFile::WriteSimple(const char* name, int32 value)
{
  if (!CanWrite()) return false;
  NewLine();
  PutChar('<');
  Put(name);
  Put(" v='");
  PutInt(value);
  Put("' />");
  return Done();
}

bool XmlHyperFile::WriteRealElement(const char* name, Real value)
{
  if (!CanWrite()) return false;
  NewLine();
  PutChar('<');
  Put(name);
  Put(" v='");
  PutReal(value);
  Put("' />");
  return Done();
}

bool XmlHyperFile::WriteVectorElement(const char* name, const Vector& value)
{
  if (!CanWrite()) return false;
  NewLine();
  PutChar('<');
  Put(name);
  Put(" x='");
  PutReal(value.x);
  Put("' y='");
  PutReal(value.y);
  Put("' z='");
  PutReal(value.z);
  Put("' />");
  return Done();
}

// A matrix is an element holding four vector elements, one indented line each, in the order the
// caller gives.
bool XmlHyperFile::WriteMatrixElement(const char* name, const char* vectorName, const Vector* axes)
{
  if (!CanWrite()) return false;
  NewLine();
  PutChar('<');
  Put(name);
  PutChar('>');
  ++indentLevel_;
  for (int32 i = 0; i < 4; ++i)
    if (!WriteVectorElement(vectorName, axes[i])) return false;
  if (indentLevel_ > 0) --indentLevel_;
  NewLine();
  Put("</");
  Put(name);
  PutChar('>');
  return Done();
}

void XmlHyperFile::PutText(const String& text)
{
  PutChar('\'');
  const int32 length = text.GetLength();
  for (int32 i = 0; i < length; ++i) {
    const uint16 c = text[i];
    // 127 is a reference too: as a plain byte the reader's code page would not give it back.
    if (c >= 32 && c <= 126 && c != '\'' && c != '"' && c != '&' && c != '<' && c != '>' && c != '\\') {
      PutChar(char(c));
      continue;
    }
    char escape[16];
    int32 n;
    // NUL becomes the reference to '_' (95), the same character the reader puts in place of a zero
    // reference.
    if (c == 0)
      n = std::snprintf(escape, sizeof escape, "&#95;");
    else if (IsForbiddenInXml(c))
      n = std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
    else
      n = std::snprintf(escape, sizeof escape, "&#%u;", unsigned(c));
    Put(escape, n);
  }
  PutChar('\'');
}

bool XmlHyperFile::WriteTextElement(const char* name, const String& text)
{
  if (!CanWrite()) return false;
  NewLine();
  PutChar('<');
  Put(name);
  Put(" v=");
  PutText(text);
  Put(" />");
  return Done();
}

// Writes size bytes as lowercase hex pairs, each followed by a blank, 24 bytes to a line inside
// <name size='n'>...</name>; a negative size, or a positive size without data, is a format error.
bool XmlHyperFile::WriteHexBlock(const char* name, const void* data, int32 size)
{
  if (!CanWrite()) return false;
  if (size < 0 || (size > 0 && !data)) return Fail(HYPERFILE_ERROR_FORMAT);
  NewLine();
  PutChar('<');
  Put(name);
  Put(" size='");
  PutInt(size);
  Put("'>");
  ++indentLevel_;
  static const char digits[] = "0123456789abcdef";
  const uchar* bytes = static_cast<const uchar*>(data);
  for (int32 i = 0; i < size; ++i) {
    if (i % 24 == 0) NewLine();
    // Each byte takes three characters, so the block is flushed when fewer than three are left.
    if (outLength_ + 3 > OUT_CAPACITY) Flush();
    out_[outLength_++] = digits[bytes[i] >> 4];
    out_[outLength_++] = digits[bytes[i] & 15];
    out_[outLength_++] = ' ';
  }
  if (indentLevel_ > 0) --indentLevel_;
  NewLine();
  Put("</");
  Put(name);
  PutChar('>');
  return Done();
}

// Opens an array element carrying its element count and indents its members; WriteArrayEnd closes
// it.
bool XmlHyperFile::WriteArrayStart(const char* name, int32 count)
{
  if (!CanWrite()) return false;
  if (count < 0) return Fail(HYPERFILE_ERROR_FORMAT);
  NewLine();
  PutChar('<');
  Put(name);
  Put(" size='");
  PutInt(count);
  Put("'>");
  ++indentLevel_;
  return true;
}

bool XmlHyperFile::WriteArrayEnd(const char* name)
{
  if (indentLevel_ > 0) --indentLevel_;
  NewLine();
  Put("</");
  Put(name);
  PutChar('>');
  return Done();
}

// A chunk id with a type name is written as <name level='l'>, any other as <chunk id='i'
// level='l'>; the record keeps which, so WriteChunkEnd writes the matching end tag.
bool XmlHyperFile::WriteChunkStart(int32 id, int32 level)
{
  if (!CanWrite()) return false;
  OpenChunk* record = new (std::nothrow) OpenChunk;
  if (!record) return Fail(ERROR_MEMORY);
  NewLine();
  if (const char* name = FindTypeName(id)) {
    record->id = id;
    std::snprintf(record->name, sizeof record->name, "%s", name);
    PutChar('<');
    Put(name);
    Put(" level='");
  } else {
    record->id = -1;
    std::snprintf(record->name, sizeof record->name, "%d", id);
    Put("<chunk id='");
    PutInt(id);
    Put("' level='");
  }
  PutInt(level);
  Put("'>");
  record->next = openChunks_;
  openChunks_ = record;
  ++indentLevel_;
  return Done();
}

bool XmlHyperFile::WriteChunkEnd()
{
  if (!CanWrite()) return false;
  OpenChunk* record = openChunks_;
  // An end without an open chunk is a markup error.
  if (!record) return Fail(ERROR_MARKUP);
  openChunks_ = record->next;
  if (indentLevel_ > 0) --indentLevel_;
  NewLine();
  if (record->id == -1)
    Put("</chunk>");
  else {
    Put("</");
    Put(record->name);
    PutChar('>');
  }
  delete record;
  return Done();
}

bool XmlHyperFile::WriteChar(int8 value) { return WriteSimple("char", value); }
bool XmlHyperFile::WriteUChar(uchar value) { return WriteSimple("uchar", value); }
bool XmlHyperFile::WriteWord(int16 value) { return WriteSimple("word", value); }
bool XmlHyperFile::WriteUWord(uint16 value) { return WriteSimple("uword", value); }
bool XmlHyperFile::WriteInt(int32 value) { return WriteSimple("long", value); }
// Values above INT32_MAX are written negative, and ReadUInt turns them back into the same bits:
// 4294967295 is written as -1.
bool XmlHyperFile::WriteUInt(uint32 value) { return WriteSimple("ulong", int32(value)); }
bool XmlHyperFile::WriteFloat(Real value) { return WriteRealElement("real", value); }
// A double is written at single precision, the only real text the writer has.
bool XmlHyperFile::WriteDouble(LReal value) { return WriteRealElement("lreal", Real(value)); }
bool XmlHyperFile::WriteBool(bool value) { return WriteSimple("bool", value ? 1 : 0); }

bool XmlHyperFile::WriteTime(const BaseTime& value)
{
  if (!CanWrite()) return false;
  NewLine();
  Put("<time nominator='");
  PutReal(value.GetNominator());
  Put("' denominator='");
  PutReal(value.GetDenominator());
  Put("' />");
  return Done();
}

bool XmlHyperFile::WriteVector(const Vector& value) { return WriteVectorElement("vector", value); }

bool XmlHyperFile::WriteDoubleVector(const LVector& value)
{
  return WriteVectorElement("lvector", Vector(Real(value.x), Real(value.y), Real(value.z)));
}

bool XmlHyperFile::WriteMatrix(const Matrix& value)
{
  // The offset comes first, then v1, v2 and v3; ReadMatrix assigns them back in that order.
  const Vector axes[4] = {value.off, value.v1, value.v2, value.v3};
  return WriteMatrixElement("matrix", "vector", axes);
}

bool XmlHyperFile::WriteDoubleMatrix(const LMatrix& value)
{
  Vector axes[4];
  const LVector* from[4] = {&value.off, &value.v1, &value.v2, &value.v3};
  for (int32 i = 0; i < 4; ++i) axes[i] = Vector(Real(from[i]->x), Real(from[i]->y), Real(from[i]->z));
  return WriteMatrixElement("lmatrix", "lvector", axes);
}

bool XmlHyperFile::WriteString(const String& value) { return WriteTextElement("string", value); }

bool XmlHyperFile::WriteFilename(const Filename& value)
{
  return WriteTextElement("filename", value.GetFullString());
}

bool XmlHyperFile::WriteImage(BaseBitmap* bitmap, int32 format, const BaseContainer* settings)
{
  if (!CanWrite()) return false;
  GeBitmapIo* io = GeGetBitmapIo();
  // No bitmap, no bitmap I/O or a zero width gives an empty block, which ReadImage reads as no
  // image.
  if (!bitmap || !io || io->GetWidth(bitmap) <= 0) return WriteHexBlock("basebitmap", nullptr, 0);
  MemoryFileBuffer buffer;
  Filename memory;
  memory.SetMemoryWrite(&buffer);
  BaseContainer empty;
  // The bitmap is encoded in memory in the given format and its bytes are written as hex; any
  // result other than 1 counts as failure.
  const int32 result = io->Save(bitmap, memory, format, settings ? *settings : empty);
  bool ok;
  if (result == 1)
    ok = WriteHexBlock("basebitmap", buffer.data, buffer.size);
  else {
    // The value stays readable as "no image"; the caller learns that the image was not stored.
    WriteHexBlock("basebitmap", nullptr, 0);
    ok = false;
  }
  buffer.Free();
  return ok;
}

bool XmlHyperFile::WriteMemory(const void* data, int32 size) { return WriteHexBlock("memory", data, size); }

bool XmlHyperFile::WriteChunkData(const void* data, int32 size)
{
  if (!CanWrite()) return false;
  // Null data only closes the chunk; otherwise the kept bytes become an alien element before the
  // end tag.
  if (!data) return WriteChunkEnd();
  if (size < 0) return Fail(HYPERFILE_ERROR_FORMAT);
  // The kept bytes end with the chunk end of the binary form; that end is the end tag here.
  if (size > 0 && static_cast<const uchar*>(data)[size - 1] == HYPERFILE_CHUNK_END) --size;
  return WriteHexBlock("alien", data, size) && WriteChunkEnd();
}

// Writes count values as one array element with group values to a line: each value after the first
// of a group has its break suppressed, so six reals with group 4 give a line of four and a line of
// two.
template <typename T, typename WriteOne>
bool XmlHyperFile::WriteGrouped(const char* name, const T* values, int32 count, int32 group, WriteOne write)
{
  if (!WriteArrayStart(name, count)) return false;
  if (count > 0 && !values) return Fail(HYPERFILE_ERROR_FORMAT);
  for (int32 i = 0; i < count; ++i) {
    // Elements after the first of a group follow on the same line.
    if (i % group != 0) ++suppressedBreaks_;
    if (!write(values[i])) return false;
  }
  return WriteArrayEnd(name);
}

bool XmlHyperFile::WriteFloatArray(const Real* values, int32 count)
{
  return WriteGrouped("realarray", values, count, 4, [this](Real v) { return WriteFloat(v); });
}

bool XmlHyperFile::WriteVectorArray(const Vector* values, int32 count)
{
  return WriteGrouped("vectorarray", values, count, 2, [this](const Vector& v) { return WriteVector(v); });
}

// Each polygon is four int32 indices in a row; the bool is not used.
bool XmlHyperFile::WritePolygonArray(const int32* records, int32 count, bool)
{
  struct Polygon
  {
    int32 index[4];
  };
  static_assert(sizeof(Polygon) == 16, "a polygon is its four indices");
  return WriteGrouped("polygonarray", reinterpret_cast<const Polygon*>(records), count, 1,
                      [this](const Polygon& p) {
                        NewLine();
                        Put("<polygon a='");
                        PutInt(p.index[0]);
                        Put("' b='");
                        PutInt(p.index[1]);
                        Put("' c='");
                        PutInt(p.index[2]);
                        Put("' d='");
                        PutInt(p.index[3]);
                        Put("' />");
                        return Done();
                      });
}

bool XmlHyperFile::WriteUWordArray(const uint16* values, int32 count)
{
  return WriteGrouped("uwordarray", values, count, 4, [this](uint16 v) { return WriteUWord(v); });
}

bool XmlHyperFile::WriteVectorTripleArray(const VectorTripleRecord* records, int32 count)
{
  // A particle writes a, c and b in that order, then value and index, the order
  // ReadVectorTripleArray reads; WriteArrayEnd closes the particle element and undoes its indent.
  return WriteGrouped("particlearray", records, count, 1, [this](const VectorTripleRecord& r) {
    NewLine();
    Put("<particle>");
    ++indentLevel_;
    return WriteVector(r.a) && WriteVector(r.c) && WriteVector(r.b) && WriteFloat(r.value) &&
           WriteInt(r.index) && WriteArrayEnd("particle");
  });
}

// Writes the entries that have an element form: scalar values sit on the same line as their <data
// id='...'> tag, while matrices, byte arrays and nested containers are indented inside it. Other
// types are skipped, and the loop stops at the first failure.
bool XmlHyperFile::WriteContainer(const BaseContainer& container)
{
  if (!CanWrite()) return false;
  NewLine();
  Put("<container id='");
  PutInt(container.GetId());
  Put("'>");
  ++indentLevel_;
  ContainerBrowser browser(&container);
  int32 id;
  ContainerData* value;
  bool ok = true;
  while (ok && GetError() == 0 && browser.GetNext(&id, &value)) {
    const int32 type = value->GetType();
    switch (type) {
      case DA_LONG:
      case DA_REAL:
      case DA_TIME:
      case DA_VECTOR:
      case DA_STRING:
      case DA_FILENAME:
        NewLine();
        Put("<data id='");
        PutInt(id);
        Put("'>");
        // The value's own NewLine is swallowed, so the value follows <data id='...'> directly and
        // </data> follows the value.
        ++suppressedBreaks_;
        switch (type) {
          case DA_LONG: ok = WriteInt(value->GetLong()); break;
          case DA_REAL: ok = WriteFloat(value->GetReal()); break;
          case DA_TIME: ok = WriteTime(value->GetTime()); break;
          case DA_VECTOR: ok = WriteVector(value->GetVector()); break;
          case DA_STRING: ok = WriteString(value->GetString()); break;
          default: ok = WriteFilename(value->GetFilename()); break;
        }
        Put("</data>");
        break;
      case DA_MATRIX:
      case DA_BYTEARRAY:
      case DA_CONTAINER: {
        NewLine();
        Put("<data id='");
        PutInt(id);
        Put("'>");
        ++indentLevel_;
        if (type == DA_MATRIX)
          ok = WriteMatrix(value->GetMatrix());
        else if (type == DA_BYTEARRAY)
          ok = WriteMemory(value->GetMemory().data, value->GetMemory().size);
        else {
          // A missing payload is written as an empty container, so that the entry still reads back.
          const BaseContainer* sub = value->GetContainer();
          ok = WriteContainer(sub ? *sub : BaseContainer());
        }
        if (indentLevel_ > 0) --indentLevel_;
        NewLine();
        Put("</data>");
        break;
      }
      default: break; // links, markers, custom and alien values have no element here
    }
  }
  if (!ok || GetError() != 0) return false;
  if (indentLevel_ > 0) --indentLevel_;
  NewLine();
  Put("</container>");
  return Done();
}

// Reading: characters

bool XmlHyperFile::Refill(int32 wanted)
{
  // Keeps up to IN_KEEP bytes before the read position and moves them to the front, so UngetChar
  // and backward peeks still work: at readPos_ 60000, bytes 59488 to 59999 stay and 59488 bytes
  // are dropped.
  const int32 keep = readPos_ < IN_KEEP ? readPos_ : IN_KEEP;
  const int32 drop = readPos_ - keep;
  if (drop > 0) {
    std::memmove(in_, in_ + drop, size_t(inLength_ - drop));
    inBase_ += drop;
    inLength_ -= drop;
    readPos_ -= drop;
  }
  // Reads as much as fits, but never past the file length taken at Open.
  const int64 fileRest = int64(fileLength_) - (inBase_ + inLength_);
  int32 n = IN_CAPACITY - inLength_;
  if (n > fileRest) n = int32(fileRest);
  if (n > 0) {
    BaseFile* file = GetBaseFile();
    const int32 got = file ? file->ReadBytes(in_ + inLength_, n, false) : 0;
    // A short read records the file error but keeps the bytes that did arrive.
    if (got != n) {
      TakeFileError();
      if (got > 0) inLength_ += got;
      return inLength_ - readPos_ >= wanted;
    }
    inLength_ += n;
  }
  return inLength_ - readPos_ >= wanted;
}

// The next byte as 0 to 255, or -1 at the end of the file or once an error is set, after which no
// refill is tried.
inline int32 XmlHyperFile::GetChar()
{
  if (readPos_ < inLength_ || (GetError() == 0 && Refill(1))) return in_[readPos_++];
  return -1;
}

// Points at the next count bytes without consuming them, or null when fewer are left.
const uchar* XmlHyperFile::Peek(int32 count)
{
  if (inLength_ - readPos_ < count && GetError() == 0) Refill(count);
  return inLength_ - readPos_ >= count ? in_ + readPos_ : nullptr;
}

// Bytes of the file after the read position, the bound for sizes read from the file.
int64 XmlHyperFile::GetRest() const { return int64(fileLength_) - (inBase_ + readPos_); }

// Returns the next non-blank byte without consuming it, or -1 at the end or on error; every byte
// up to 32 counts as blank.
int32 XmlHyperFile::SkipBlanks()
{
  for (;;) {
    while (readPos_ < inLength_) {
      const uchar c = in_[readPos_];
      if (c > 32) return c;
      ++readPos_;
    }
    if (GetError() != 0 || !Refill(1)) return -1;
  }
}

// Consumes through the end of a comment: hyphens counts the hyphens just read, and a '>' right
// after two of them ends it. Running out of file is a read error.
bool XmlHyperFile::SkipComment(int32 hyphens)
{
  for (;;) {
    const int32 c = GetChar();
    if (c < 0) return Fail(FILEERROR_READ);
    StepReadProgress();
    if (c == '-')
      ++hyphens;
    else if (c == '>' && hyphens == 2)
      return true;
    else
      hyphens = 0;
  }
}

// Leaves the read position on the first byte that is not a blank or part of a comment, without
// consuming it.
bool XmlHyperFile::SkipBlanksAndComments()
{
  for (;;) {
    const int32 c = SkipBlanks();
    if (c < 0) return Fail(FILEERROR_READ);
    if (c != '<') return true;
    const uchar* p = Peek(4);
    if (!p || std::memcmp(p, "<!--", 4) != 0) return true;
    readPos_ += 4;
    if (!SkipComment(0)) return false;
  }
}

// Moves to the next '<' without consuming it, skipping the text between tags.
bool XmlHyperFile::SkipText()
{
  for (;;) {
    while (readPos_ < inLength_) {
      if (in_[readPos_] == '<') return true;
      ++readPos_;
    }
    if (GetError() != 0 || !Refill(1)) return Fail(FILEERROR_READ);
  }
}

// Reads a name of at most MAX_NAME bytes into out, ends it with a zero and gives back the byte
// that ended it. A slash is taken only as the first character, so end tags come out as names like
// "/data".
bool XmlHyperFile::ReadName(char* out, int32* length)
{
  int32 n = 0;
  for (;;) {
    const int32 c = GetChar();
    if (c < 0) return Fail(FILEERROR_READ);
    // A slash after the first character starts "/>" (an element closed without a blank).
    if (IsNameEnd(c) || (c == '/' && n > 0)) {
      UngetChar();
      break;
    }
    if (n == MAX_NAME) return Fail(ERROR_MARKUP);
    out[n++] = char(c);
  }
  out[n] = 0;
  *length = n;
  return true;
}

bool XmlHyperFile::ReadAttributeValue(std::string* value)
{
  value->clear();
  int32 quote = SkipBlanks();
  if (quote < 0) return Fail(ERROR_MARKUP);
  ++readPos_;
  if (quote != '\'' && quote != '"') return Fail(ERROR_MARKUP);
  for (;;) {
    if (readPos_ >= inLength_ && (GetError() != 0 || !Refill(1))) return Fail(ERROR_MARKUP);
    const uchar* start = in_ + readPos_;
    const uchar* end = in_ + inLength_;
    const uchar* p = start;
    while (p < end && *p != quote && *p != '&') ++p;
    value->append(reinterpret_cast<const char*>(start), size_t(p - start));
    readPos_ += int32(p - start);
    // A value may not grow near the int32 limit, as its length is later passed on as int32.
    if (value->size() > size_t(std::numeric_limits<int32>::max() - 64)) return Fail(ERROR_MARKUP);
    // The run reached the end of the block; the next pass refills it.
    if (p == end) continue;
    ++readPos_;
    if (*p == quote) return true;
    // A character reference "&#N;" or "&#xH;".
    if (GetChar() != '#') return Fail(ERROR_MARKUP);
    char digits[MAX_REFERENCE + 1];
    int32 n = 0;
    for (;;) {
      const int32 c = GetChar();
      if (c < 0) return Fail(ERROR_MARKUP);
      if (c == ';') break;
      if (n == MAX_REFERENCE) return Fail(ERROR_MARKUP);
      digits[n++] = char(c);
    }
    uint32 code = 0;
    const bool hex = n > 0 && (digits[0] == 'x' || digits[0] == 'X');
    for (int32 i = hex ? 1 : 0; i < n; ++i) {
      const int32 digit =
        hex ? HexDigit(digits[i]) : (digits[i] >= '0' && digits[i] <= '9' ? digits[i] - '0' : -1);
      if (digit < 0) return Fail(ERROR_MARKUP);
      code = code * (hex ? 16 : 10) + uint32(digit);
      if (code > 0xFFFF) return Fail(ERROR_MARKUP);
    }
    if (code < 1) code = '_';
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(code));
    value->append(escape, 6);
  }
}

// Reads the next tag into tag_, skipping blanks and comments before it. A tag ending in "/>", "?>"
// or "!>" counts as self-closing, and the file position after the tag goes to SetReadPosition.
bool XmlHyperFile::ReadTag()
{
  if (!CanRead()) return false;
  Tag& tag = *tag_;
  for (;;) {
    int32 c = SkipBlanks();
    if (c < 0) return Fail(FILEERROR_READ);
    if (c != '<') return Fail(ERROR_MARKUP);
    ++readPos_;
    c = SkipBlanks();
    if (c < 0) return Fail(FILEERROR_READ);
    // A comment may stand where a tag is expected; after skipping it the search starts again.
    const uchar* p = Peek(3);
    if (p && p[0] == '!' && p[1] == '-' && p[2] == '-') {
      readPos_ += 3;
      if (!SkipComment(0)) return false;
      continue;
    }
    break;
  }
  tag.selfClosing = false;
  tag.attributeCount = 0;
  if (!ReadName(tag.name, &tag.nameLength)) return false;
  for (;;) {
    const int32 c = SkipBlanks();
    if (c < 0) return Fail(FILEERROR_READ);
    ++readPos_;
    if (c == '/' || c == '?' || c == '!') {
      tag.selfClosing = true;
      const int32 close = GetChar();
      if (close != '>') return Fail(close < 0 ? FILEERROR_READ : ERROR_MARKUP);
      break;
    }
    if (c == '>') break;
    StepReadProgress();
    if (tag.attributeCount + 1 >= MAX_ATTRIBUTES) return Fail(ERROR_MARKUP);
    // The first byte of the attribute name was consumed by the tests above and is given back.
    UngetChar();
    int32 length = 0;
    if (!ReadName(tag.attributeName[tag.attributeCount], &length)) return false;
    const int32 equals = SkipBlanks();
    if (equals < 0) return Fail(FILEERROR_READ);
    ++readPos_;
    if (equals != '=') return Fail(ERROR_MARKUP);
    if (!ReadAttributeValue(&tag.value[tag.attributeCount])) return false;
    ++tag.attributeCount;
  }
  SetReadPosition(int32(inBase_ + readPos_));
  return true;
}

bool XmlHyperFile::TagIs(const char* name) const { return std::strcmp(tag_->name, name) == 0; }

// The next tag must have this name and exactly count attributes, named as listed and in that
// order; anything else is a format error.
bool XmlHyperFile::ReadElement(const char* name, int32 count, const char* const* attributes)
{
  if (!ReadTag()) return false;
  if (!TagIs(name) || tag_->attributeCount != count) return Fail(HYPERFILE_ERROR_FORMAT);
  for (int32 i = 0; i < count; ++i)
    if (std::strcmp(tag_->attributeName[i], attributes[i]) != 0) return Fail(HYPERFILE_ERROR_FORMAT);
  return true;
}

bool XmlHyperFile::ReadEndTag(const char* name)
{
  if (!ReadTag()) return false;
  // The next tag must be the end tag of name.
  if (tag_->name[0] != '/' || std::strcmp(tag_->name + 1, name) != 0) return Fail(HYPERFILE_ERROR_FORMAT);
  return true;
}

// Plain integers are parsed directly; other text, such as ten digits or more, goes through the
// formula evaluation, and an empty value or an evaluation error fails.
bool XmlHyperFile::AttributeLong(int32 index, int32* value)
{
  const std::string& text = tag_->value[index];
  if (ParsePlainLong(text.data(), int32(text.size()), value)) return true;
  String formula;
  int32 error = 0;
  if (text.empty() || !formula.SetCString(text.data(), int32(text.size()), GE_7BITHEX))
    return Fail(HYPERFILE_ERROR_FORMAT);
  const int32 result = formula.ParseToLong(&error);
  if (error != 0) return Fail(HYPERFILE_ERROR_FORMAT);
  *value = result;
  return true;
}

// Decimal text as FormatReal writes it takes the direct path, inf, -inf and nan are matched by
// name, and anything else is evaluated as a formula.
bool XmlHyperFile::AttributeReal(int32 index, Real* value)
{
  const std::string& text = tag_->value[index];
  if (ParsePlainReal(text.data(), int32(text.size()), value)) return true;
  if (text == "inf" || text == "-inf" || text == "nan") {
    *value = text == "nan" ? std::numeric_limits<Real>::quiet_NaN()
                           : (text[0] == '-' ? -1.0f : 1.0f) * std::numeric_limits<Real>::infinity();
    return true;
  }
  String formula;
  int32 error = 0;
  if (text.empty() || !formula.SetCString(text.data(), int32(text.size()), GE_7BITHEX))
    return Fail(HYPERFILE_ERROR_FORMAT);
  const Real result = formula.ParseToReal(&error);
  if (error != 0) return Fail(HYPERFILE_ERROR_FORMAT);
  *value = result;
  return true;
}

// Reading: structure

bool XmlHyperFile::PeekValueType(uchar* type)
{
  *type = 0;
  if (!CanRead()) return false;
  if (!SkipBlanksAndComments()) return false;
  // Text rather than a tag gives type 0.
  if (in_[readPos_] != '<') return true;
  // The name as far as the read-ahead holds it; a longer one is a chunk name, refused when read.
  Peek(MAX_NAME + 2);
  // Blanks between '<' and the name are allowed, as ReadTag allows them.
  int32 at = readPos_ + 1;
  while (at < inLength_ && in_[at] <= 32) ++at;
  // An end tag is reported as the chunk end.
  if (at < inLength_ && in_[at] == '/') {
    *type = HYPERFILE_CHUNK_END;
    return true;
  }
  const int32 start = at;
  while (at < inLength_ && !IsNameEnd(in_[at]) && in_[at] != '/') ++at;
  // Nothing is consumed; the name maps to its value type, and unknown names and the alien element
  // count as chunk starts.
  const int32 kind = ElementType(reinterpret_cast<const char*>(in_ + start), at - start);
  *type = uchar(kind == KIND_ALIEN ? HYPERFILE_CHUNK_START : kind);
  return true;
}

// Reading the type consumes nothing either; the value's own reader reads the tag.
bool XmlHyperFile::ReadValueType(uchar* type) { return PeekValueType(type); }

// Skips the next element: a self-closing tag or an end tag alone, an open tag together with
// everything up to its matching end tag.
bool XmlHyperFile::SkipValue(int32)
{
  if (!ReadTag()) return false;
  if (!tag_->selfClosing && tag_->name[0] != '/') {
    if (!SkipText()) return false;
    return SkipToEndChunk();
  }
  return Done();
}

// Accepts <chunk id='i' level='l'>, or a type name element <name level='l'> whose name
// FindTypeNameId maps to a positive id; results go only to the pointers given.
bool XmlHyperFile::ReadChunkStart(int32* id, int32* level)
{
  if (!ReadTag()) return false;
  if (tag_->selfClosing) return Fail(HYPERFILE_ERROR_FORMAT);
  int32 chunkId = 0, chunkLevel = 0;
  if (TagIs("chunk")) {
    if (tag_->attributeCount != 2 || std::strcmp(tag_->attributeName[0], "id") != 0 ||
        std::strcmp(tag_->attributeName[1], "level") != 0)
      return Fail(HYPERFILE_ERROR_FORMAT);
    if (!AttributeLong(0, &chunkId) || !AttributeLong(1, &chunkLevel)) return false;
  } else {
    chunkId = FindTypeNameId(tag_->name, tag_->nameLength);
    if (chunkId <= 0 || tag_->attributeCount != 1 || std::strcmp(tag_->attributeName[0], "level") != 0)
      return Fail(HYPERFILE_ERROR_FORMAT);
    if (!AttributeLong(0, &chunkLevel)) return false;
  }
  if (id) *id = chunkId;
  if (level) *level = chunkLevel;
  return Done();
}

bool XmlHyperFile::ReadChunkEnd()
{
  if (!ReadTag()) return false;
  if (tag_->name[0] != '/') return Fail(HYPERFILE_ERROR_FORMAT);
  return Done();
}

// Consumes tags up to the end of the element already opened, counting nested opens and ends: after
// <x>, the tags <a>, <b/>, </a>, </x> take depth to 2, 2, 1 and 0.
bool XmlHyperFile::SkipToEndChunk()
{
  if (!CanRead()) return false;
  int32 depth = 1;
  for (;;) {
    StepReadProgress();
    if (GetError() != 0) return false;
    if (!ReadTag()) return Fail(HYPERFILE_ERROR_FORMAT);
    if (tag_->name[0] == '/')
      --depth;
    else if (!tag_->selfClosing) {
      ++depth;
      // Text after an open tag is skipped so the next ReadTag finds a '<'.
      if (!SkipText()) return false;
    }
    if (depth == 0) return Done();
  }
}

// Reading: values

bool XmlHyperFile::ReadSimple(const char* name, int32* value)
{
  static const char* const attributes[] = {"v"};
  return ReadElement(name, 1, attributes) && AttributeLong(0, value) && Done();
}

template <typename T>
bool XmlHyperFile::ReadSimpleAs(const char* name, T* value)
{
  int32 v;
  if (!ReadSimple(name, &v)) return false;
  // The low bits that fit the type; a bool is any value but 0.
  *value = T(v);
  return true;
}

bool XmlHyperFile::ReadRealElement(const char* name, Real* value)
{
  static const char* const attributes[] = {"v"};
  return ReadElement(name, 1, attributes) && AttributeReal(0, value) && Done();
}

bool XmlHyperFile::ReadVectorElement(const char* name, Vector* value)
{
  static const char* const attributes[] = {"x", "y", "z"};
  Vector v;
  if (!ReadElement(name, 3, attributes) || !AttributeReal(0, &v.x) || !AttributeReal(1, &v.y) ||
      !AttributeReal(2, &v.z))
    return false;
  *value = v;
  return Done();
}

// The axes are read into a local array and copied out only after the end tag, so a failure leaves
// axes untouched.
bool XmlHyperFile::ReadMatrixElement(const char* name, const char* vectorName, Vector* axes)
{
  if (!ReadElement(name, 0, nullptr)) return false;
  Vector read[4];
  for (Vector& axis : read)
    if (!ReadVectorElement(vectorName, &axis)) return false;
  if (!ReadEndTag(name)) return false;
  for (int32 i = 0; i < 4; ++i) axes[i] = read[i];
  return Done();
}

bool XmlHyperFile::ReadChar(int8* value) { return ReadSimpleAs("char", value); }

bool XmlHyperFile::ReadUChar(uchar* value) { return ReadSimpleAs("uchar", value); }

bool XmlHyperFile::ReadWord(int16* value) { return ReadSimpleAs("word", value); }

bool XmlHyperFile::ReadUWord(uint16* value) { return ReadSimpleAs("uword", value); }

bool XmlHyperFile::ReadInt(int32* value) { return ReadSimple("long", value); }

bool XmlHyperFile::ReadUInt(uint32* value) { return ReadSimpleAs("ulong", value); }

bool XmlHyperFile::ReadFloat(Real* value) { return ReadRealElement("real", value); }

// An lreal holds a single-precision value, widened here.
bool XmlHyperFile::ReadDouble(LReal* value)
{
  Real v;
  if (!ReadRealElement("lreal", &v)) return false;
  *value = v;
  return true;
}

bool XmlHyperFile::ReadBool(bool* value) { return ReadSimpleAs("bool", value); }

bool XmlHyperFile::ReadTime(BaseTime* value)
{
  static const char* const attributes[] = {"nominator", "denominator"};
  Real nominator, denominator;
  // The time is built from two reals and stored only when both are read.
  if (!ReadElement("time", 2, attributes) || !AttributeReal(0, &nominator) || !AttributeReal(1, &denominator))
    return false;
  *value = BaseTime(nominator, denominator);
  return Done();
}

bool XmlHyperFile::ReadVector(Vector* value) { return ReadVectorElement("vector", value); }

bool XmlHyperFile::ReadDoubleVector(LVector* value)
{
  Vector v;
  if (!ReadVectorElement("lvector", &v)) return false;
  *value = LVector(v.x, v.y, v.z);
  return true;
}

bool XmlHyperFile::ReadMatrix(Matrix* value)
{
  Vector axes[4];
  if (!ReadMatrixElement("matrix", "vector", axes)) return false;
  value->off = axes[0];
  value->v1 = axes[1];
  value->v2 = axes[2];
  value->v3 = axes[3];
  return true;
}

bool XmlHyperFile::ReadDoubleMatrix(LMatrix* value)
{
  Vector axes[4];
  if (!ReadMatrixElement("lmatrix", "lvector", axes)) return false;
  LVector* to[4] = {&value->off, &value->v1, &value->v2, &value->v3};
  for (int32 i = 0; i < 4; ++i) *to[i] = LVector(axes[i].x, axes[i].y, axes[i].z);
  return true;
}

bool XmlHyperFile::ReadText(const char* name, String* value)
{
  static const char* const attributes[] = {"v"};
  if (!ReadElement(name, 1, attributes)) return false;
  String text;
  const std::string& bytes = tag_->value[0];
  if (!text.SetCString(bytes.data(), int32(bytes.size()), GE_7BITHEX)) return Fail(ERROR_MEMORY);
  *value = std::move(text);
  return Done();
}

bool XmlHyperFile::ReadString(String* value) { return ReadText("string", value); }

bool XmlHyperFile::ReadFilename(Filename* value)
{
  String text;
  if (!ReadText("filename", &text)) return false;
  value->SetString(text);
  return true;
}

// Reads a hex block into a MemAlloc block for the caller, freed again on any failure. Blanks
// between pairs, line breaks included, are skipped.
bool XmlHyperFile::ReadHexBlock(const char* name, void** data, int32* size)
{
  static const char* const attributes[] = {"size"};
  int32 count = 0;
  if (!ReadElement(name, 1, attributes) || !AttributeLong(0, &count)) return false;
  // Two characters a byte: a size the rest of the file cannot hold is damage, found before allocating.
  if (count < 0 || int64(count) * 2 > GetRest()) return Fail(HYPERFILE_ERROR_FORMAT);
  uchar* block = nullptr;
  if (count > 0) {
    block = static_cast<uchar*>(MemAlloc(count, __LINE__, __FILE__));
    if (!block) return Fail(ERROR_MEMORY);
  }
  for (int32 i = 0; i < count; ++i) {
    if (SkipBlanks() < 0) {
      MemFreePtr(block);
      return Fail(FILEERROR_READ);
    }
    const int32 high = GetChar();
    const int32 low = GetChar();
    if (low < 0) {
      MemFreePtr(block);
      return Fail(FILEERROR_READ);
    }
    int32 byte = 0;
    const int32 h = HexDigit(high);
    if (h >= 0) {
      byte = h;
      const int32 l = HexDigit(low);
      if (l >= 0) byte = byte * 16 + l;
    }
    block[i] = uchar(byte);
  }
  if (!ReadEndTag(name)) {
    MemFreePtr(block);
    return false;
  }
  *data = block;
  *size = count;
  return Done();
}

bool XmlHyperFile::ReadMemory(void** data, int32* size) { return ReadHexBlock("memory", data, size); }

// An empty block leaves the bitmap as it is and succeeds; otherwise the bytes are loaded into the
// bitmap and freed, and a failed load is reported as a memory error.
bool XmlHyperFile::ReadImage(BaseBitmap* bitmap)
{
  void* data = nullptr;
  int32 size = 0;
  if (!ReadHexBlock("basebitmap", &data, &size)) return false;
  if (size == 0) return true;
  const bool ok = GeLoadBitmapFromMemory(bitmap, data, size);
  MemFreePtr(data);
  return ok || Fail(ERROR_MEMORY);
}

// Reads an array start tag and its size, refusing a size the rest of the file cannot hold at
// shortestText bytes an element: 1000 reals need at least 14000 bytes left. A damaged size thus
// fails before any allocation.
bool XmlHyperFile::ReadArrayStart(const char* name, int32 shortestText, int32* count)
{
  static const char* const attributes[] = {"size"};
  int32 n = 0;
  if (!ReadElement(name, 1, attributes) || !AttributeLong(0, &n)) return false;
  if (n < 0 || int64(n) * shortestText > GetRest()) return Fail(HYPERFILE_ERROR_FORMAT);
  *count = n;
  return true;
}

bool XmlHyperFile::ReadFloatArrayInto(HyperArrayStorage* storage)
{
  int32 count = 0;
  if (!ReadArrayStart("realarray", SHORTEST_REAL, &count)) return false;
  // Fills storage with count reals, each from its own real element, and then expects the array end
  // tag.
  Real* values = static_cast<Real*>(storage->Reserve(count));
  if (count > 0 && !values) return Fail(ERROR_MEMORY);
  for (int32 i = 0; i < count; ++i)
    if (!ReadRealElement("real", values + i)) return false;
  return ReadEndTag("realarray") && Done();
}

bool XmlHyperFile::ReadVectorArrayInto(HyperArrayStorage* storage)
{
  int32 count = 0;
  if (!ReadArrayStart("vectorarray", SHORTEST_VECTOR, &count)) return false;
  Vector* values = static_cast<Vector*>(storage->Reserve(count));
  if (count > 0 && !values) return Fail(ERROR_MEMORY);
  for (int32 i = 0; i < count; ++i)
    if (!ReadVectorElement("vector", values + i)) return false;
  return ReadEndTag("vectorarray") && Done();
}

bool XmlHyperFile::ReadPolygonArrayInto(HyperArrayStorage* storage)
{
  static const char* const attributes[] = {"a", "b", "c", "d"};
  int32 count = 0;
  if (!ReadArrayStart("polygonarray", SHORTEST_POLYGON, &count)) return false;
  int32* records = static_cast<int32*>(storage->Reserve(count));
  if (count > 0 && !records) return Fail(ERROR_MEMORY);
  for (int32 i = 0; i < count; ++i) {
    // Each polygon record takes four int32 indices, a to d.
    int32* p = records + 4 * size_t(i);
    if (!ReadElement("polygon", 4, attributes)) return false;
    for (int32 k = 0; k < 4; ++k)
      if (!AttributeLong(k, p + k)) return false;
    if (!Done()) return false;
  }
  return ReadEndTag("polygonarray") && Done();
}

bool XmlHyperFile::ReadUWordArray(uint16** values, int32* count)
{
  NewArrayStorage<uint16> storage(1);
  int32 n = 0;
  bool ok = ReadArrayStart("uwordarray", SHORTEST_UWORD, &n);
  uint16* array = ok ? static_cast<uint16*>(storage.Reserve(n)) : nullptr;
  if (ok && n > 0 && !array) ok = Fail(ERROR_MEMORY);
  for (int32 i = 0; ok && i < n; ++i) ok = ReadUWord(array + i);
  ok = ok && ReadEndTag("uwordarray") && Done();
  return storage.Hand(ok, values, count);
}

bool XmlHyperFile::ReadVectorTripleArray(VectorTripleRecord** records, int32* count)
{
  NewArrayStorage<VectorTripleRecord> storage(1);
  int32 n = 0;
  bool ok = ReadArrayStart("particlearray", SHORTEST_PARTICLE, &n);
  VectorTripleRecord* array = ok ? static_cast<VectorTripleRecord*>(storage.Reserve(n)) : nullptr;
  if (ok && n > 0 && !array) ok = Fail(ERROR_MEMORY);
  for (int32 i = 0; ok && i < n; ++i) {
    VectorTripleRecord& r = array[i];
    // The members come in the order WriteVectorTripleArray writes them: a, c, b, value, index.
    ok = ReadElement("particle", 0, nullptr) && ReadVector(&r.a) && ReadVector(&r.c) && ReadVector(&r.b) &&
         ReadFloat(&r.value) && ReadInt(&r.index) && ReadEndTag("particle") && Done();
  }
  ok = ok && ReadEndTag("particlearray") && Done();
  return storage.Hand(ok, records, count);
}

// Containers

bool XmlHyperFile::ReadContainer(BaseContainer* container, bool replace)
{
  if (!CanRead() || !container) return false;
  return ReadContainerLevel(container, replace, 0);
}

// Reads one container element and its entries, recursing with depth + 1 for nested containers and
// refusing depth 256 or more. Each entry is <data id='i'>, one value element and </data>; the
// value's type is peeked from its tag name.
bool XmlHyperFile::ReadContainerLevel(BaseContainer* container, bool replace, int32 depth)
{
  static const char* const idAttribute[] = {"id"};
  if (depth >= MAX_CONTAINER_DEPTH) return Fail(HYPERFILE_ERROR_FORMAT);
  // With replace the container is emptied first; otherwise the entries read are set over the ones
  // it has.
  if (replace) container->FlushAll();
  int32 containerId = 0;
  if (!ReadElement("container", 1, idAttribute) || !AttributeLong(0, &containerId)) return false;
  container->SetId(containerId);
  for (;;) {
    StepReadProgress();
    if (GetError() != 0 || !ReadTag()) return false;
    if (TagIs("/container")) return Done();
    int32 id = 0;
    if (!TagIs("data") || tag_->attributeCount != 1 || std::strcmp(tag_->attributeName[0], "id") != 0)
      return Fail(HYPERFILE_ERROR_FORMAT);
    if (!AttributeLong(0, &id)) return false;
    uchar type = 0;
    if (!PeekValueType(&type)) return false;
    ContainerData value;
    bool ok = false;
    switch (type) {
      case HYPERFILE_LONG: {
        int32 v = 0;
        ok = ReadInt(&v);
        value.InitLong(v);
        break;
      }
      case HYPERFILE_REAL: {
        Real v = 0;
        ok = ReadFloat(&v);
        value.InitReal(v);
        break;
      }
      case HYPERFILE_VECTOR: {
        Vector v;
        ok = ReadVector(&v);
        value = ContainerData(v);
        break;
      }
      case HYPERFILE_MATRIX: {
        Matrix m;
        ok = ReadMatrix(&m);
        value = ContainerData(m);
        break;
      }
      case HYPERFILE_STRING: {
        String s;
        ok = ReadString(&s);
        value = ContainerData(s);
        break;
      }
      case HYPERFILE_FILENAME: {
        Filename f;
        ok = ReadFilename(&f);
        value = ContainerData(f);
        break;
      }
      case HYPERFILE_TIME: {
        BaseTime t(0, 1);
        ok = ReadTime(&t);
        value = ContainerData(t);
        break;
      }
      case HYPERFILE_CONTAINER: {
        BaseContainer sub;
        // A nested container is always read into a fresh container of its own.
        ok = ReadContainerLevel(&sub, true, depth + 1);
        value = ContainerData(sub);
        break;
      }
      case HYPERFILE_MEMORY: {
        MemoryBlock block;
        ok = ReadMemory(&block.data, &block.size);
        value = ContainerData(block);
        MemFreePtr(block.data);
        break;
      }
      default: return Fail(HYPERFILE_ERROR_FORMAT);
    }
    if (!ok) return false;
    // An entry is stored before its </data> is checked; a missing end tag still fails the read.
    if (!container->SetData(id, value)) return Fail(ERROR_MEMORY);
    if (!ReadEndTag("data")) return false;
  }
}

// Kept data of missing plug-ins

bool XmlHyperFile::ReadChunkData(void** data, int32* size)
{
  if (!CanRead()) return false;
  MemoryFileBuffer buffer;
  Filename memory;
  memory.SetMemoryWrite(&buffer);
  // The elements up to the end of the chunk being read are converted back into the binary form by
  // a binary HyperFile writing into memory.
  HyperFile binary;
  if (!binary.Open(0, memory, HYPERFILE_WRITE)) return Fail(ERROR_MEMORY);
  // depth counts chunks opened inside; the end met at depth 0 closes the chunk the caller opened,
  // so start, end, end stops at the second end.
  int32 depth = 0;
  bool ok = true;
  while (ok) {
    uchar type = 0;
    if (!PeekValueType(&type)) {
      ok = false;
      break;
    }
    if (type == HYPERFILE_CHUNK_END) {
      ok = ReadChunkEnd() && binary.WriteChunkEnd();
      // That last end has been written too before the loop stops.
      if (depth-- == 0) break;
      continue;
    }
    ok = ConvertValue(&binary, &depth);
  }
  if (ok && binary.GetError() != 0) ok = Fail(ERROR_MEMORY);
  if (!ok) binary.SetError(ERROR_MEMORY);
  binary.Close();
  // The binary writer puts its 8-byte header first.
  const int32 length = ok && buffer.size > 8 ? buffer.size - 8 : 0;
  // The caller gets a MemAlloc block without the header, or null with size 0 when nothing followed
  // it.
  void* block = nullptr;
  if (length > 0) {
    block = MemAlloc(length, __LINE__, __FILE__);
    if (block)
      std::memcpy(block, static_cast<uchar*>(buffer.data) + 8, size_t(length));
    else
      ok = Fail(ERROR_MEMORY);
  }
  buffer.Free();
  if (!ok) return false;
  *data = block;
  *size = length;
  return true;
}

// Reads one value with this reader's method and writes it with the binary writer's; value is
// zero-initialised first.
template <typename T, typename Read, typename Write>
bool XmlHyperFile::Pass(HyperFile* binary, Read read, Write write)
{
  T value{};
  return (this->*read)(&value) && (binary->*write)(value);
}

// The same for arrays: the array read is freed with delete[] after the write, whatever either step
// returned.
template <typename T, typename Read, typename Write>
bool XmlHyperFile::PassArray(HyperFile* binary, Read read, Write write)
{
  T* values = nullptr;
  int32 count = 0;
  const bool ok = (this->*read)(&values, &count) && (binary->*write)(values, count);
  delete[] values;
  return ok;
}

// Converts the next element into binary. A chunk start raises depth, which ReadChunkData lowers at
// chunk ends; every other element is one value, read by its reader and written by the matching
// writer.
bool XmlHyperFile::ConvertValue(HyperFile* binary, int32* depth)
{
  uchar type = 0;
  if (!PeekValueType(&type)) return false;
  // The alien element stands for raw bytes of the binary form; every other element for one value.
  const uchar* p = Peek(7);
  // The alien name is tested directly, since PeekValueType reports it as a chunk start; a blank
  // must follow, as the writer always adds the size attribute.
  if (p && std::memcmp(p, "<alien", 6) == 0 && p[6] <= 32) {
    void* bytes = nullptr;
    int32 size = 0;
    if (!ReadHexBlock("alien", &bytes, &size)) return false;
    const bool ok = size == 0 || binary->WriteChunkData(bytes, size);
    MemFreePtr(bytes);
    return ok;
  }
  switch (type) {
    case HYPERFILE_CHUNK_START: {
      int32 id = 0, level = 0;
      if (!ReadChunkStart(&id, &level)) return false;
      ++*depth;
      return binary->WriteChunkStart(id, level);
    }
    case HYPERFILE_CHAR: return Pass<int8>(binary, &XmlHyperFile::ReadChar, &HyperFile::WriteChar);
    case HYPERFILE_UCHAR: return Pass<uchar>(binary, &XmlHyperFile::ReadUChar, &HyperFile::WriteUChar);
    case HYPERFILE_WORD: return Pass<int16>(binary, &XmlHyperFile::ReadWord, &HyperFile::WriteWord);
    case HYPERFILE_UWORD: return Pass<uint16>(binary, &XmlHyperFile::ReadUWord, &HyperFile::WriteUWord);
    case HYPERFILE_LONG: return Pass<int32>(binary, &XmlHyperFile::ReadInt, &HyperFile::WriteInt);
    case HYPERFILE_ULONG: return Pass<uint32>(binary, &XmlHyperFile::ReadUInt, &HyperFile::WriteUInt);
    case HYPERFILE_REAL: return Pass<Real>(binary, &XmlHyperFile::ReadFloat, &HyperFile::WriteFloat);
    case HYPERFILE_LREAL: return Pass<LReal>(binary, &XmlHyperFile::ReadDouble, &HyperFile::WriteDouble);
    case HYPERFILE_BOOL: return Pass<bool>(binary, &XmlHyperFile::ReadBool, &HyperFile::WriteBool);
    case HYPERFILE_TIME: return Pass<BaseTime>(binary, &XmlHyperFile::ReadTime, &HyperFile::WriteTime);
    case HYPERFILE_VECTOR: return Pass<Vector>(binary, &XmlHyperFile::ReadVector, &HyperFile::WriteVector);
    case HYPERFILE_LVECTOR:
      return Pass<LVector>(binary, &XmlHyperFile::ReadDoubleVector, &HyperFile::WriteDoubleVector);
    case HYPERFILE_MATRIX: return Pass<Matrix>(binary, &XmlHyperFile::ReadMatrix, &HyperFile::WriteMatrix);
    case HYPERFILE_LMATRIX:
      return Pass<LMatrix>(binary, &XmlHyperFile::ReadDoubleMatrix, &HyperFile::WriteDoubleMatrix);
    case HYPERFILE_STRING: return Pass<String>(binary, &XmlHyperFile::ReadString, &HyperFile::WriteString);
    case HYPERFILE_FILENAME:
      return Pass<Filename>(binary, &XmlHyperFile::ReadFilename, &HyperFile::WriteFilename);
    case HYPERFILE_CONTAINER: {
      BaseContainer v;
      return ReadContainer(&v, true) && binary->WriteContainer(v);
    }
    case HYPERFILE_MEMORY:
    case HYPERFILE_IMAGE: {
      void* bytes = nullptr;
      int32 size = 0;
      if (!ReadHexBlock(type == HYPERFILE_MEMORY ? "memory" : "basebitmap", &bytes, &size)) return false;
      // An image is kept as its encoded bytes, exactly as the binary form stores it.
      const uchar head[5] = {type, uchar(uint32(size) >> 24), uchar(uint32(size) >> 16),
                             uchar(uint32(size) >> 8), uchar(size)};
      // The head is the type byte, then the size in four bytes, high byte first: 300 bytes give 0,
      // 0, 1, 44 after the type.
      const bool ok = binary->WriteChunkData(head, 5) && (size == 0 || binary->WriteChunkData(bytes, size));
      MemFreePtr(bytes);
      return ok;
    }
    case HYPERFILE_REALARRAY:
      return PassArray<Real>(binary, &XmlHyperFile::ReadFloatArray, &HyperFile::WriteFloatArray);
    case HYPERFILE_VECTORARRAY:
      return PassArray<Vector>(binary, &XmlHyperFile::ReadVectorArray, &HyperFile::WriteVectorArray);
    case HYPERFILE_POLYGONARRAY: {
      int32* values = nullptr;
      int32 count = 0;
      const bool ok = ReadPolygonArray(&values, &count) && binary->WritePolygonArray(values, count, false);
      delete[] values;
      return ok;
    }
    case HYPERFILE_UWORDARRAY:
      return PassArray<uint16>(binary, &XmlHyperFile::ReadUWordArray, &HyperFile::WriteUWordArray);
    case HYPERFILE_VECTORTRIPLEARRAY:
      return PassArray<VectorTripleRecord>(binary, &XmlHyperFile::ReadVectorTripleArray,
                                           &HyperFile::WriteVectorTripleArray);
    // Text, a chunk end and any type without a case here are format errors.
    default: return Fail(HYPERFILE_ERROR_FORMAT);
  }
}
