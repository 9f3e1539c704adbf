// String: storage, editing, search, comparison, number formatting and the conversions to and from
// 8-bit text (through the code page) and UTF-8.
#include "foundation/ge_string.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "foundation/ge_codepage.h"
#include "foundation/ge_memory.h"

namespace {

// Set once at the very end of the run; String destructors then leave their buffers alone, since
// the allocator closes right after.
std::atomic<bool> g_keepBuffers{false};

// Growing happens in steps of 16 characters, so that typical names rarely reallocate.
constexpr int32 STRING_GROW_STEP = 16;
// Kept one grow step below the int32 maximum, so RoundCapacity of any allowed count still fits in
// int32.
constexpr int32 STRING_MAX_LENGTH = 0x7FFFFFFF - STRING_GROW_STEP;

// String buffers are requested without a source file, so that they never appear in the leak report.
uint16* AllocCharacters(int32 capacity)
{
  // The size is computed in size_t, so large capacities do not overflow int32 arithmetic.
  return static_cast<uint16*>(MemAllocSize(size_t(capacity) * sizeof(uint16), 0, nullptr));
}

void FreeCharacters(uint16* characters) { MemFreePtr(characters); }

// Rounds up to a multiple of the grow step, which must be a power of two. For example, 17 gives
// 32, 16 stays 16 and 0 stays 0.
int32 RoundCapacity(int32 count) { return (count + STRING_GROW_STEP - 1) & ~(STRING_GROW_STEP - 1); }

// Only ASCII letters change case; every other character passes through unchanged.
uint16 AsciiUpper(uint16 c) { return c >= 'a' && c <= 'z' ? uint16(c - 32) : c; }
uint16 AsciiLower(uint16 c) { return c >= 'A' && c <= 'Z' ? uint16(c + 32) : c; }

int HexDigit(int c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "\uXXXX" at text with at least six bytes left: the character it names, or -1.
int32 ReadEscape(const uchar* text, int32 left)
{
  if (left < 6 || text[0] != '\\' || text[1] != 'u') return -1;
  int32 value = 0;
  for (int i = 2; i < 6; i++) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// A backslash that would read back as the start of an escape is itself written as one in
// GE_7BITHEX, so that a text holding "\u0041" literally survives a round trip.
bool LooksLikeEscape(const uint16* characters, int32 left)
{
  if (left < 6 || characters[0] != '\\' || characters[1] != 'u') return false;
  for (int i = 2; i < 6; i++)
    if (characters[i] >= 128 || HexDigit(characters[i]) < 0) return false;
  return true;
}

} // namespace

// Only the destructor and Free test this flag; Reserve and Compact still release replaced buffers.
void GeStringKeepBuffers() { g_keepBuffers.store(true, std::memory_order_relaxed); }

// ---- StringCharRef ----

uint16 StringCharRef::Get() const
{
  // An index outside the text reads as 0, and Set ignores it.
  return string_ && index_ >= 0 && index_ < string_->length_ ? string_->characters_[index_] : 0;
}

void StringCharRef::Set(uint16 character)
{
  if (string_ && index_ >= 0 && index_ < string_->length_) string_->characters_[index_] = character;
}

// ---- construction and storage ----

String::String(const String& other) { Assign(other); }

// The source is reset to the empty state, so the buffer has exactly one owner.
String::String(String&& other) noexcept
    : capacity_(other.capacity_), length_(other.length_), characters_(other.characters_)
{
  other.InitEmpty();
}

String::String(const char* text) { SetCString(text, -1, GE_XBIT); }

String::String(const char* text, int32 length, int32 encoding) { SetCString(text, length, encoding); }

String::~String()
{
  if (!g_keepBuffers.load(std::memory_order_relaxed)) FreeCharacters(characters_);
}

String& String::operator=(const String& other)
{
  if (this != &other) Assign(other);
  return *this;
}

String& String::operator=(String&& other) noexcept
{
  if (this != &other) {
    // Our own buffer is released before the other's is taken over.
    Free();
    capacity_ = other.capacity_;
    length_ = other.length_;
    characters_ = other.characters_;
    other.InitEmpty();
  }
  return *this;
}

String& String::operator=(const char* text)
{
  FromCString(text);
  return *this;
}

// Nothing is freed here, so a caller must have released or handed on the buffer first.
void String::InitEmpty()
{
  capacity_ = 0;
  length_ = 0;
  characters_ = nullptr;
  reserved_ = 0;
}

void String::Free()
{
  if (!g_keepBuffers.load(std::memory_order_relaxed)) FreeCharacters(characters_);
  InitEmpty();
}

// Only grows. Count 20 with capacity 16 allocates 32. With keep false nothing is copied and the
// length becomes 0, so the caller fills the buffer. On failure the old buffer and length are
// untouched.
bool String::Reserve(int32 count, bool keep)
{
  if (count <= capacity_) return true;
  if (count > STRING_MAX_LENGTH) return false;
  const int32 capacity = RoundCapacity(count);
  uint16* characters = AllocCharacters(capacity);
  if (!characters) return false;
  if (keep && length_ > 0) std::memcpy(characters, characters_, size_t(length_) * sizeof(uint16));
  FreeCharacters(characters_);
  characters_ = characters;
  capacity_ = capacity;
  if (!keep) length_ = 0;
  return true;
}

// Shrinks only when more than one grow step is unused. Length 5 in capacity 48 moves to a buffer
// of 16, while length 40 in capacity 48 stays put.
void String::Compact()
{
  if (length_ == 0) {
    Free();
    return;
  }
  if (capacity_ - length_ <= STRING_GROW_STEP) return;
  const int32 capacity = RoundCapacity(length_);
  uint16* characters = AllocCharacters(capacity);
  if (!characters) return; // the larger buffer stays: nothing is lost
  std::memcpy(characters, characters_, size_t(length_) * sizeof(uint16));
  FreeCharacters(characters_);
  characters_ = characters;
  capacity_ = capacity;
}

bool String::Fill(int32 count, uint16 character)
{
  if (count < 0) count = 0;
  // On failure the string is left empty rather than holding its old text.
  if (!Reserve(count, false)) {
    Free();
    return false;
  }
  // The character is taken as a code of the code page; one without a character there stays as it
  // is rather than becoming 0.
  if (const uint16* table = GeGetCharacterTable(); table && table[character] != 0)
    character = table[character];
  for (int32 i = 0; i < count; i++) characters_[i] = character;
  length_ = count;
  return true;
}

String String::FromRepeatedChar(int32 count, uint16 character)
{
  String result;
  result.Fill(count, character);
  return result;
}

// Zeroing the length first means a failed copy leaves this string empty.
bool String::Assign(const String& other)
{
  if (this == &other) return true;
  length_ = 0;
  return SetUcBlock(other.characters_, other.length_);
}

// A null block or a count of 0 or less just empties the string and counts as success.
bool String::SetUcBlock(const uint16* characters, int32 count)
{
  if (count <= 0 || !characters) {
    length_ = 0;
    return true;
  }
  // The old buffer may be replaced by Reserve. Copying aside first keeps a block taken from this
  // string's own storage readable.
  if (characters >= characters_ && characters < characters_ + capacity_) {
    // A block out of our own buffer: copy it aside before the buffer may change.
    String copy;
    if (!copy.SetUcBlock(characters, count)) return false;
    *this = static_cast<String&&>(copy);
    return true;
  }
  if (!Reserve(count, false)) return false;
  std::memcpy(characters_, characters, size_t(count) * sizeof(uint16));
  length_ = count;
  return true;
}

// No terminator is written; the result is the number of characters copied, at most count.
int32 String::GetUcBlock(uint16* buffer, int32 count) const
{
  if (!buffer || count <= 0) return 0;
  const int32 n = count < length_ ? count : length_;
  if (n > 0) std::memcpy(buffer, characters_, size_t(n) * sizeof(uint16));
  return n;
}

// ---- 8-bit text ----

void String::FromCString(const char* text)
{
  // SetCString leaves the string as it was for null text. Resetting the length first makes null or
  // empty text give an empty string here.
  length_ = 0;
  SetCString(text, -1, GE_XBIT);
}

// Null text or length 0 leaves the string unchanged. A negative length means the text runs up to
// its terminating zero.
bool String::SetCString(const char* text, int32 length, int32 encoding)
{
  if (!text || length == 0) return true;
  const int64 byteCount = length < 0 ? int64(std::strlen(text)) : int64(length);
  if (byteCount > STRING_MAX_LENGTH) return false;
  const int32 n = int32(byteCount);
  const uchar* bytes = reinterpret_cast<const uchar*>(text);
  // GE_7BIT uses no table, so only plain ASCII survives.
  const uint16* table = encoding == GE_7BIT ? nullptr : GeGetCharacterTable();
  // Escapes are decoded only for the encoding that writes them: typed text, file names and
  // clipboard text that happen to hold such a sequence must come back unchanged.
  const bool escapes = encoding == GE_7BITHEX;

  // One pass into a buffer sized for the bytes: escapes and two-byte codes only make the text
  // shorter than its byte count.
  if (!Reserve(n, false)) {
    Free();
    return false;
  }
  uint16* out = characters_;
  if (!table && !escapes) {
    // Keeps bytes 1 to 126. Byte 0 and bytes from 127 up become '_'; for example 0x7F gives '_'.
    for (int32 i = 0; i < n; i++) out[i] = bytes[i] - 1u < 126u ? bytes[i] : uint16('_');
    length_ = n;
    return true;
  }
  for (int32 i = 0; i < n;) {
    const uchar byte = bytes[i];
    uint16 character;
    int32 escape;
    // Only backslash, 'u' and four hex digits form an escape; anything else leaves the backslash
    // as an ordinary byte.
    if (escapes && byte == '\\' && (escape = ReadEscape(bytes + i, n - i)) >= 0) {
      character = uint16(escape);
      i += 6;
    } else if (!table) {
      // Without a table a byte above 126 gets 0, which becomes '_' below.
      character = byte <= 126 ? byte : 0;
      i += 1;
    } else if ((character = table[byte]) != 0 || byte == 0 || i + 1 >= n) {
      i += 1;
    } else if ((character = table[(uint32(byte) << 8) | bytes[i + 1]]) != 0) {
      i += 2; // a two-byte code
    } else {
      // A byte that maps neither alone nor with its follower consumes one byte and becomes '_'.
      i += 1;
    }
    *out++ = character != 0 ? character : uint16('_');
  }
  // This may be below the byte count, since escapes and two-byte codes shrink the text.
  length_ = int32(out - characters_);
  return true;
}

// Gives the bytes GetCString would write given unlimited room, without the terminator, by the same
// per-character rules, so it can size that buffer.
int32 String::GetCStringLen(int32 encoding) const
{
  const uint16* codes = GeGetByteCodeTable();
  if (encoding == GE_7BITHEX) {
    int32 n = 0;
    for (int32 i = 0; i < length_; i++) {
      const uint16 c = characters_[i];
      if (c >= 128)
        n += codes ? 6 : 1;
      else
        n += LooksLikeEscape(characters_ + i, length_ - i) ? 6 : 1;
    }
    return n;
  }
  if (!codes || encoding != GE_XBIT) return length_;
  int32 n = 0;
  for (int32 i = 0; i < length_; i++) n += codes[characters_[i]] >= 256 ? 2 : 1;
  return n;
}

int32 String::GetCString(char* buffer, int32 size, int32 encoding) const
{
  // size counts the terminator; the output is always terminated and the result excludes it.
  if (!buffer || size <= 0) return 0;
  const int32 room = size - 1;
  const uint16* codes = encoding == GE_7BIT ? nullptr : GeGetByteCodeTable();
  // Every other encoding, GE_7BIT included, writes one byte per character and never escapes.
  if (encoding != GE_7BITHEX && encoding != GE_XBIT) {
    // One byte per character: the common case of names and resource text.
    const int32 n = length_ < room ? length_ : room;
    if (codes) {
      for (int32 i = 0; i < n; i++) {
        const uint16 code = codes[characters_[i]];
        // Codes 1 to 255 are written as they are; 0, meaning no code, and two-byte codes above 255
        // become '_'.
        buffer[i] = code - 1u < 255u ? char(code) : '_';
      }
    } else {
      for (int32 i = 0; i < n; i++) buffer[i] = characters_[i] < 128 ? char(characters_[i]) : '_';
    }
    buffer[n] = 0;
    return n;
  }
  int32 out = 0;
  for (int32 i = 0; i < length_ && out < room; i++) {
    const uint16 c = characters_[i];
    if (encoding == GE_7BITHEX &&
        (c >= 128 ? codes != nullptr : LooksLikeEscape(characters_ + i, length_ - i))) {
      // An escape that does not fit becomes a single '_', so the output never ends in a cut
      // escape.
      if (room - out >= 6) {
        static const char digits[] = "0123456789ABCDEF";
        buffer[out++] = '\\';
        buffer[out++] = 'u';
        for (int shift = 12; shift >= 0; shift -= 4) buffer[out++] = digits[(c >> shift) & 15];
      } else {
        buffer[out++] = '_';
      }
    } else if (!codes || encoding == GE_7BITHEX) {
      buffer[out++] = c < 128 ? char(c) : '_';
    } else { // GE_XBIT
      const uint16 code = codes[c];
      // A two-byte code is written lead byte first, in the order SetCString reads it back.
      if (code >= 256) {
        if (room - out >= 2) {
          buffer[out++] = char(code >> 8);
          buffer[out++] = char(code & 0xFF);
        } else {
          buffer[out++] = '_';
        }
      } else {
        buffer[out++] = code != 0 ? char(code) : '_';
      }
    }
  }
  buffer[out] = 0;
  return out;
}

std::string String::GetCStringCopy(int32 encoding) const
{
  // GetCString writes its terminator into the null character std::string keeps past its size; the
  // resize trims to what was actually written.
  std::string text(size_t(GetCStringLen(encoding)), '\0');
  const int32 written = GetCString(text.data(), int32(text.size()) + 1, encoding);
  text.resize(size_t(written));
  return text;
}

// ---- UTF-8 ----

namespace {

// One code point from UTF-8 at text with left bytes; advances *used. -1 for an invalid sequence
// (overlong forms, surrogates, values beyond U+10FFFF, cut sequences).
int32 DecodeUtf8(const uchar* text, int32 left, int32* used)
{
  // Lead bytes 0x80 to 0xC1 and 0xF5 and above fail at once. For example, E2 82 AC gives 2, then
  // 0x82, then 0x20AC, with used set to 3.
  const uchar b0 = text[0];
  *used = 1;
  if (b0 < 0x80) return b0;
  int32 count;
  int32 value;
  // Tightening the second byte's range rejects overlong forms after E0 and F0, surrogates after
  // ED, and values above 0x10FFFF after F4.
  uchar low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    count = 2;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    count = 3;
    value = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    count = 4;
    value = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  // A cut or malformed sequence fails with used left at 1, so only the lead byte is consumed and
  // the following bytes are decoded on their own.
  if (left < count) return -1;
  for (int32 k = 1; k < count; k++) {
    const uchar b = text[k];
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return -1;
    value = (value << 6) | (b & 0x3F);
  }
  *used = count;
  return value;
}

// The failing byte becomes the character Windows-1252 gives it when the lookup answers nonzero,
// else the byte value itself.
uint16 InvalidUtf8Byte(uchar byte)
{
  const uint16 c = GeWindows1252Character(byte);
  return c != 0 ? c : byte;
}

} // namespace

// Two passes: the first counts UTF-16 units, so the second writes into a buffer of exactly that
// size.
bool String::SetUtf8(const char* text, int32 length)
{
  length_ = 0;
  if (!text || length == 0) return true;
  const int64 byteCount = length < 0 ? int64(std::strlen(text)) : int64(length);
  if (byteCount > STRING_MAX_LENGTH) return false;
  const int32 n = int32(byteCount);
  const uchar* bytes = reinterpret_cast<const uchar*>(text);

  int32 count = 0;
  for (int32 i = 0; i < n;) {
    int32 used;
    const int32 value = DecodeUtf8(bytes + i, n - i, &used);
    // Code points from 0x10000 need a surrogate pair, which is two units.
    count += value >= 0x10000 ? 2 : 1;
    i += used;
  }
  if (!Reserve(count, false)) {
    Free();
    return false;
  }
  int32 out = 0;
  for (int32 i = 0; i < n;) {
    int32 used;
    const int32 value = DecodeUtf8(bytes + i, n - i, &used);
    if (value < 0) {
      characters_[out++] = InvalidUtf8Byte(bytes[i]);
    } else if (value >= 0x10000) {
      // For example, 0x1F600 becomes 0xD83D followed by 0xDE00.
      characters_[out++] = uint16(0xD800 + ((value - 0x10000) >> 10));
      characters_[out++] = uint16(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
      characters_[out++] = uint16(value);
    }
    i += used;
  }
  length_ = out;
  return true;
}

String String::FromUtf8(const char* text, int32 length)
{
  String result;
  result.SetUtf8(text, length);
  return result;
}

std::string String::GetUtf8() const
{
  // No unit takes more than three bytes (a surrogate pair, two units, takes four).
  std::string text(size_t(length_) * 3, '\0');
  char* out = text.data();
  for (int32 i = 0; i < length_; i++) {
    uint32 value = characters_[i];
    if (value < 0x80) {
      *out++ = char(value);
      continue;
    }
    // Only a high surrogate directly followed by a low one is joined: 0xD83D 0xDE00 gives 0x1F600,
    // written as four bytes.
    if (value >= 0xD800 && value <= 0xDBFF && i + 1 < length_ && characters_[i + 1] >= 0xDC00 &&
        characters_[i + 1] <= 0xDFFF) {
      value = 0x10000 + ((value - 0xD800) << 10) + (characters_[i + 1] - 0xDC00);
      i++;
    } else if (value >= 0xD800 && value <= 0xDFFF) {
      value = 0xFFFD; // a lone surrogate has no UTF-8 form
    }
    if (value < 0x800) {
      *out++ = char(0xC0 | (value >> 6));
    } else if (value < 0x10000) {
      *out++ = char(0xE0 | (value >> 12));
      *out++ = char(0x80 | ((value >> 6) & 0x3F));
    } else {
      *out++ = char(0xF0 | (value >> 18));
      *out++ = char(0x80 | ((value >> 12) & 0x3F));
      *out++ = char(0x80 | ((value >> 6) & 0x3F));
    }
    *out++ = char(0x80 | (value & 0x3F));
  }
  text.resize(size_t(out - text.data()));
  return text;
}

// ---- editing ----

String String::Concat(const String& a, const String& b)
{
  // When memory runs out the result is empty.
  String result;
  if (result.Reserve(a.length_ + b.length_, false)) {
    if (a.length_) std::memcpy(result.characters_, a.characters_, size_t(a.length_) * sizeof(uint16));
    if (b.length_)
      std::memcpy(result.characters_ + a.length_, b.characters_, size_t(b.length_) * sizeof(uint16));
    result.length_ = a.length_ + b.length_;
  }
  return result;
}

// Start 0 with end -1 means the whole of the other String.
bool String::Append(const String& other) { return Insert(length_, other, 0, -1); }

bool String::Append(uint16 character)
{
  if (length_ >= STRING_MAX_LENGTH || !Reserve(length_ + 1, true)) return false;
  characters_[length_++] = character;
  return true;
}

bool String::Insert(int32 position, const String& other, int32 start, int32 end)
{
  // A position outside 0 to length, or an empty source, changes nothing and still counts as
  // success; a negative or too large end means the end of the source.
  if (position < 0 || position > length_ || other.length_ == 0) return true;
  if (end < 0 || end > other.length_) end = other.length_;
  if (start < 0) start = 0;
  if (start >= end) return true;
  // Reserve may replace the buffer the characters would be read from, so they are copied first. A
  // copy shorter than the original means that copy failed.
  if (&other == this) {
    const String copy(other);
    if (copy.length_ != other.length_) return false;
    return Insert(position, copy, start, end);
  }
  const int32 count = end - start;
  // Written as a subtraction so the check itself cannot overflow int32.
  if (count > STRING_MAX_LENGTH - length_ || !Reserve(length_ + count, true)) return false;
  // memmove, since the shifted tail overlaps its old place.
  std::memmove(characters_ + position + count, characters_ + position,
               size_t(length_ - position) * sizeof(uint16));
  std::memcpy(characters_ + position, other.characters_ + start, size_t(count) * sizeof(uint16));
  length_ += count;
  return true;
}

void String::Delete(int32 position, int32 count)
{
  // count is clipped to the characters left; a position equal to the length deletes nothing.
  if (position < 0 || position > length_ || count <= 0) return;
  if (count > length_ - position) count = length_ - position;
  std::memmove(characters_ + position, characters_ + position + count,
               size_t(length_ - position - count) * sizeof(uint16));
  length_ -= count;
}

String String::SubStr(int32 position, int32 count) const
{
  String result;
  if (position < 0 || position > length_ || count <= 0) return result;
  if (count > length_ - position) count = length_ - position;
  result.SetUcBlock(characters_ + position, count);
  return result;
}

// For example, "abcdef" with count 2 gives SubStr(4, 2), which is "ef".
String String::Right(int32 count) const
{
  if (count <= 0) return String();
  if (count > length_) count = length_;
  return SubStr(length_ - count, count);
}

String String::ToUpper() const
{
  String result(*this);
  for (int32 i = 0; i < result.length_; i++) result.characters_[i] = AsciiUpper(result.characters_[i]);
  return result;
}

String String::ToLower() const
{
  String result(*this);
  for (int32 i = 0; i < result.length_; i++) result.characters_[i] = AsciiLower(result.characters_[i]);
  return result;
}

// ---- search ----

bool String::FindFirst(const String& pattern, int32* position, int32 start) const
{
  // position is set to -1 first, so every failed search reports -1.
  if (position) *position = -1;
  const int32 m = pattern.length_;
  // An empty pattern is never found, and start must lie inside the text with room for the whole
  // pattern.
  if (m == 0 || start < 0 || start >= length_ || m > length_ - start) return false;
  // The first character is compared before memcmp as a cheap filter.
  for (int32 i = start; i <= length_ - m; i++) {
    if (characters_[i] == pattern.characters_[0] &&
        std::memcmp(characters_ + i, pattern.characters_, size_t(m) * sizeof(uint16)) == 0) {
      if (position) *position = i;
      return true;
    }
  }
  return false;
}

bool String::FindLast(const String& pattern, int32* position, int32 start) const
{
  if (position) *position = -1;
  const int32 m = pattern.length_;
  if (m == 0 || m > length_ || start < -1) return false;
  // start is the last index a match may begin at. For example, length 10 with a pattern of 3
  // clamps start to 7.
  if (start == -1 || start > length_ - m) start = length_ - m;
  for (int32 i = start; i >= 0; i--) {
    if (characters_[i] == pattern.characters_[0] &&
        std::memcmp(characters_ + i, pattern.characters_, size_t(m) * sizeof(uint16)) == 0) {
      if (position) *position = i;
      return true;
    }
  }
  return false;
}

bool String::FindFirstChar(uint16 character, int32* position, int32 start) const
{
  if (position) *position = -1;
  if (start < 0) return false;
  for (int32 i = start; i < length_; i++) {
    if (characters_[i] == character) {
      if (position) *position = i;
      return true;
    }
  }
  return false;
}

bool String::FindLastChar(uint16 character, int32* position, int32 start) const
{
  if (position) *position = -1;
  if (start < -1) return false;
  // A start of -1, or one past the end, searches from the last character.
  if (start == -1 || start >= length_) start = length_ - 1;
  for (int32 i = start; i >= 0; i--) {
    if (characters_[i] == character) {
      if (position) *position = i;
      return true;
    }
  }
  return false;
}

// ---- comparison ----

namespace {

// The order of names: the first difference decides; when one String is a proper prefix of the
// other, the prefix sorts after the longer String.
template <typename Map>
int32 CompareCharacters(const uint16* a, int32 lengthA, const uint16* b, int32 lengthB, Map map)
{
  if (lengthA == 0) return lengthB == 0 ? 0 : -int32(map(b[0]));
  if (lengthB == 0) return int32(map(a[0]));
  const int32 common = lengthA < lengthB ? lengthA : lengthB;
  for (int32 i = 0; i < common; i++) {
    const int32 ca = map(a[i]), cb = map(b[i]);
    // The result is the difference of the mapped values; 'a' against 'c' gives -2.
    if (ca != cb) return ca - cb;
  }
  // For example, "abc" against "ab" gives minus 'c', that is -99, so the longer String sorts
  // first.
  if (lengthA > lengthB) return -int32(map(a[common]));
  if (lengthB > lengthA) return int32(map(b[common]));
  return 0;
}

} // namespace

bool String::IsEqual(const String& other) const
{
  // Exact and case-sensitive; memcmp is skipped for empty strings.
  return length_ == other.length_ &&
         (length_ == 0 || std::memcmp(characters_, other.characters_, size_t(length_) * sizeof(uint16)) == 0);
}

int32 String::Compare(const String& other) const
{
  return CompareCharacters(characters_, length_, other.characters_, other.length_,
                           [](uint16 c) { return c; });
}

int32 String::CompareNoCase(const String& other) const
{
  return CompareCharacters(characters_, length_, other.characters_, other.length_, AsciiUpper);
}

// An exact match scores 100000. Otherwise each leading character equal when ignoring case scores
// 100, plus a case bonus. For example, "Cube" against "cubes" gives 100 + 109 + 108 + 107 = 424.
int32 String::GetMatchScore(const String& other) const
{
  if (Compare(other) == 0) return 100000;
  const int32 common = length_ < other.length_ ? length_ : other.length_;
  int32 score = 0;
  for (int32 i = 0; i < common; i++) {
    const uint16 a = characters_[i], b = other.characters_[i];
    if (AsciiUpper(a) != AsciiUpper(b)) break;
    score += 100;
    // Matching case is worth more near the start of the name.
    if (a == b) score += i < 9 ? 10 - i : 1;
  }
  return score;
}

// ---- numbers ----

String String::FromLong(int32 value)
{
  // Sixteen bytes hold any int32 with its sign; "-2147483648" takes 11 plus the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%ld", long(value));
  return String(text, -1, GE_7BIT);
}

String String::FromReal(float value, int32 width, int32 precision, bool exponent, uint16 fill)
{
  // Field sizes beyond any use are capped so that the formatting stays bounded.
  constexpr int32 FIELD_LIMIT = 1000;
  if (width < 0) width = 0;
  if (width > FIELD_LIMIT) width = FIELD_LIMIT;
  if (precision > FIELD_LIMIT) precision = FIELD_LIMIT;
  // A negative precision means three decimals with the trailing zeros trimmed below.
  const bool trim = precision < 0;
  if (trim) precision = 3;
  // Room for an exponent part such as "E+00".
  if (exponent) width += 4;
  // For example, width 3 and precision 2 give a field of 6, so 1.5 is formatted as "  1.50".
  const int field = int(width + precision + (precision > 0 ? 1 : 0));

  const char* format = exponent ? "%*.*LE" : "%*.*Lf";
  const long double v = value;
  // The first call only measures; text.size() + 1 leaves the second call room for its terminator.
  const int needed = std::snprintf(nullptr, 0, format, field, int(precision), v);
  if (needed <= 0) return String();
  std::string text(size_t(needed), '\0');
  std::snprintf(text.data(), text.size() + 1, format, field, int(precision), v);

  size_t blanks = 0;
  while (blanks < text.size() && text[blanks] == ' ') blanks++;

  // Work on 16-bit characters from here: the fill character may lie outside 8 bits.
  String result;
  if ((width == 1 && precision == 0) || (width == 0 && precision > 0)) {
    result.SetCString(text.c_str() + blanks, int32(text.size() - blanks), GE_7BIT);
  } else {
    if (!result.SetCString(text.c_str(), int32(text.size()), GE_7BIT)) return String();
    for (size_t i = 0; i < blanks; i++) result.characters_[i] = fill;
    // Keeps the sign in front of the fill. -1.5 with width 3, precision 2 and fill '0' gives "
    // -1.50" and then "-01.50".
    if (blanks > 0 && blanks < text.size() && text[blanks] == '-') {
      result.characters_[blanks] = fill;
      result.characters_[0] = '-';
    }
  }

  // Trailing zeros after the point go, and the point too when nothing follows it; with an exponent
  // only the zeros before 'E' are removed. For example, "2.500" gives "2.5".
  if (trim) {
    int32 point;
    if (result.FindLastChar('.', &point)) {
      int32 exponentAt = -1;
      if (exponent) result.FindLastChar('E', &exponentAt);
      const int32 end = exponentAt > point ? exponentAt : result.length_;
      int32 cut = end;
      while (cut > point + 1 && result.characters_[cut - 1] == '0') cut--;
      if (cut == point + 1) cut = point;
      result.Delete(cut, end - cut);
    }
    // A tiny negative value such as -0.0001 gives "-0.000", which trims to "-0" and then to "0".
    if (result.length_ == 2 && result.characters_[0] == '-' && result.characters_[1] == '0')
      result.Delete(0, 1);
  }
  return result;
}
