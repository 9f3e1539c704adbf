// String: the text type of the whole program, a counted array of 16-bit characters without a
// terminator. Text enters and leaves it as 8-bit C strings through the code page of the user's
// language (foundation/ge_codepage.h) in one of four encodings, or as UTF-8 at the boundary to the
// operating system (file names, window titles, clipboard, typed text).
//
// Plug-in libraries embed String objects in their own memory and let the host work on them, so the
// layout is fixed: {capacity, length, characters, reserved}, with the pointer at native width.
// All positions are 0-based character indices.
#pragma once

#include <string>

#include "foundation/ge_types.h"

// Encodings of 8-bit text.
constexpr int32 GE_XBIT = 0;    // through the code page, two-byte codes allowed
constexpr int32 GE_8BIT = 1;    // through the code page, one byte per character
constexpr int32 GE_7BIT = 2;    // no code page, 7-bit
constexpr int32 GE_7BITHEX = 3; // 7-bit with "\uXXXX" escapes for everything else

class String;

// One character of a String; the index is -1 when the position asked for lies outside the String.
class StringCharRef
{
public:
  StringCharRef(String* string, int32 index) : string_(string), index_(index) {}

  uint16 Get() const;         // 0 when the index is outside
  void Set(uint16 character); // stored only when the index is inside
  void Assign(const StringCharRef& other) { Set(other.Get()); }

  operator uint16() const { return Get(); }
  StringCharRef& operator=(uint16 character)
  {
    Set(character);
    return *this;
  }
  StringCharRef& operator=(const StringCharRef& other)
  {
    Assign(other);
    return *this;
  }

private:
  String* string_;
  int32 index_;
};

class String
{
public:
  // Construction and assignment. A failed allocation leaves the String empty.
  String() = default;
  String(const String& other);
  String(String&& other) noexcept;
  String(const char* text); // the whole C string, GE_XBIT
  String(const char* text, int32 length, int32 encoding);
  ~String();

  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  String& operator=(const char* text);

  void InitEmpty(); // all words 0, without releasing (raw memory only)
  void StringCopy(const String& other) { Assign(other); }
  void FromCString(const char* text); // clears, then the whole C string with GE_XBIT
  // Replaces the content with 8-bit text; length -1 means up to the terminator. A null text or a
  // length of 0 leaves the String unchanged. Returns false when the buffer cannot be allocated.
  bool SetCString(const char* text, int32 length = -1, int32 encoding = GE_XBIT);
  static String FromRepeatedChar(int32 count, uint16 character);
  // count characters, each the character mapped through the character table when it is loaded.
  bool Fill(int32 count, uint16 character);
  bool Assign(const String& other);
  bool SetUcBlock(const uint16* characters, int32 count);
  int32 GetUcBlock(uint16* buffer, int32 count) const; // copies min(count, length); returns it
  void Free();
  void Compact();

  // UTF-8, for text at the boundary to the operating system. Characters beyond 16 bits travel as
  // surrogate pairs; bytes that are not valid UTF-8 are taken as Windows-1252 characters.
  bool SetUtf8(const char* text, int32 length = -1);
  static String FromUtf8(const char* text, int32 length = -1);
  std::string GetUtf8() const;

  // Length and characters.
  int32 GetLength() const { return length_; }
  bool IsEmpty() const { return length_ == 0; }
  bool Content() const { return length_ != 0; }
  const uint16* GetCharacters() const { return characters_; } // null when empty; no terminator
  StringCharRef At(int32 index) { return StringCharRef(this, index >= 0 && index < length_ ? index : -1); }
  StringCharRef operator[](int32 index) { return At(index); }
  uint16 operator[](int32 index) const { return index >= 0 && index < length_ ? characters_[index] : 0; }
  uint16 GetChar(int32 index) const { return (*this)[index]; }

  // Editing. The operations that grow the buffer return false, keeping the old content, when it
  // cannot grow.
  static String Concat(const String& a, const String& b);
  bool Append(const String& other);
  bool Append(uint16 character);
  bool Insert(int32 position, const String& other, int32 start = 0, int32 end = -1);
  void Delete(int32 position, int32 count);
  String SubStr(int32 position, int32 count) const;
  String Left(int32 count) const { return SubStr(0, count); }
  String Right(int32 count) const;
  String ToUpper() const; // characters below 128 only
  String ToLower() const;

  String& operator+=(const String& other)
  {
    Append(other);
    return *this;
  }
  friend String operator+(const String& a, const String& b) { return Concat(a, b); }

  // Search: the position goes to *position (-1 when not found); true when found.
  bool FindFirst(const String& pattern, int32* position, int32 start = 0) const;
  bool FindLast(const String& pattern, int32* position, int32 start = -1) const;
  bool FindFirstChar(uint16 character, int32* position, int32 start = 0) const;
  bool FindLastChar(uint16 character, int32* position, int32 start = -1) const;

  // Comparison.
  bool IsEqual(const String& other) const;
  bool IsNotEqual(const String& other) const { return !IsEqual(other); }
  int32 Compare(const String& other) const;
  int32 CompareNoCase(const String& other) const;
  int32 GetMatchScore(const String& other) const; // 100000 when equal

  friend bool operator==(const String& a, const String& b) { return a.IsEqual(b); }
  friend bool operator!=(const String& a, const String& b) { return !a.IsEqual(b); }
  friend bool operator<(const String& a, const String& b) { return a.Compare(b) < 0; }

  // Numbers.
  static String FromLong(int32 value);
  // width: digits before the point (negative counts as 0); precision: decimals, a negative one
  // means 3 decimals with trailing zeros trimmed; fill replaces leading blanks.
  static String FromReal(float value, int32 width = 0, int32 precision = -1, bool exponent = false,
                         uint16 fill = '0');
  // Read the text as a formula with units (defined with the formula parser).
  float ParseToReal(int32* error = nullptr, int32 unit = 0, int32 option = 0, int32 base = 10) const;
  int32 ParseToLong(int32* error = nullptr) const;

  // Conversion to 8-bit text.
  int32 GetCStringLen(int32 encoding = GE_XBIT) const; // bytes GetCString writes, no terminator
  // Writes at most size - 1 bytes and a terminator; returns the bytes written; nothing for size <= 0.
  int32 GetCString(char* buffer, int32 size, int32 encoding = GE_XBIT) const;
  std::string GetCStringCopy(int32 encoding = GE_XBIT) const;

private:
  friend class StringCharRef;
  bool Reserve(int32 count, bool keep); // capacity for count characters

  int32 capacity_ = 0; // 0 or a multiple of 16
  int32 length_ = 0;
  uint16* characters_ = nullptr;
  int32 reserved_ = 0; // always 0
};

// At the very end of the run, after which the allocator closes: later String destructors leave
// their buffers alone.
void GeStringKeepBuffers();
