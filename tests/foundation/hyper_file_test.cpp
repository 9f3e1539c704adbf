// The chunked file: the byte layout of every value, the header, containers with every value kind, and
// the error rules on truncated and damaged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "file_test_folder.h"
#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/container_link.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_bitmap_io.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_string.h"
#include "foundation/hyper_file.h"
#include "foundation/marker.h"

namespace {
using Bytes = std::vector<uchar>;
// The ident every file in these tests is opened with unless a row names another; Header and Reader
// default to it, so a test that writes and reads with the defaults always agrees on it.
constexpr int32 IDENT = int32(GeFourCC("PRF6"));

// Blanks are dropped before pairing so expected layouts can be grouped for reading, as in "0f
// 00000009". The loop needs two digits per byte, so a trailing odd digit is ignored: "0f0" gives
// the single byte 0x0f.
Bytes FromHex(const std::string& hex)
{
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits += c;
  Bytes out;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(uchar(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

std::string ToHex(const Bytes& bytes)
{
  // Two lower-case digits per byte, high nibble first, matching the expected strings: 0xfe becomes
  // "fe".
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uchar b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Writes a whole file into memory; the header is included in the result.
Bytes WriteFile(const std::function<bool(HyperFile&)>& body, int32 ident = IDENT, bool* ok = nullptr)
{
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile hf;
  // Open writes the 8-byte header into the buffer before the body runs, which is why WriteBody
  // cuts 8 bytes.
  bool result = hf.Open(ident, name, HYPERFILE_WRITE);
  result = result && body(hf);
  // Close comes first in the expression so it always runs, even after a failed Open or body; a
  // failing Close still turns the result false.
  result = hf.Close() && result;
  if (ok) *ok = result;
  // The bytes are copied out before Free, which releases the buffer's data.
  Bytes bytes(static_cast<uchar*>(buffer.data), static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();
  return bytes;
}

// The bytes after the 8-byte header.
Bytes WriteBody(const std::function<bool(HyperFile&)>& body)
{
  Bytes bytes = WriteFile(body);
  EXPECT_GE(bytes.size(), 8u);
  return Bytes(bytes.begin() + 8, bytes.end());
}

Bytes Header(int32 ident = IDENT)
{
  // The magic bytes this test's files start with, followed by the ident high byte first.
  // HeaderMagicAndIdent shows a reader accepts this magic for the painting ident too, so it serves
  // every ident a Reader is given.
  Bytes bytes = FromHex("484c5636");
  for (int32 shift = 24; shift >= 0; shift -= 8) bytes.push_back(uchar(uint32(ident) >> shift));
  return bytes;
}

// Owns the bytes that its memory name reads from, so the vector must not change after the
// constructor hands its pointer to SetMemoryRead.
struct Reader
{
  Bytes bytes;
  Filename name;
  HyperFile hf;
  bool opened = false;

  explicit Reader(const Bytes& body, bool withHeader = true, int32 ident = IDENT)
  {
    // Without the header the rows supply the whole file themselves, which lets header tests feed
    // bad magic, wrong idents or short files.
    bytes = withHeader ? Header(ident) : Bytes();
    bytes.insert(bytes.end(), body.begin(), body.end());
    name.SetMemoryRead(bytes.data(), int32(bytes.size()));
    // Records whether the header matched; tests that expect failure read GetError as well.
    opened = hf.Open(ident, name, HYPERFILE_READ);
  }
};

// One row per value type: what is written, its exact bytes, and a read that checks the value.
struct ValueCase
{
  const char* name;
  // Writes exactly one value so the body bytes can be compared with hex.
  std::function<bool(HyperFile&)> write;
  const char* hex;
  // Returns true only if the read succeeds and gives back the value written; the loop then also
  // demands no error and nothing left.
  std::function<bool(HyperFile&)> readAndCheck;
};

TEST(HyperFileTest, EveryValueTypeHasItsByteLayout)
{
  // Each layout is a type byte and then the value, multi-byte values high byte first: the long 256
  // is 0f then 00000100, the word -2 is 0d then fffe, and the float 1.0 is 13 then 3f800000.
  const std::vector<ValueCase> cases = {
    {"char", [](HyperFile& f) { return f.WriteChar(-2); }, "0bfe",
     [](HyperFile& f) {
       int8 v;
       return f.ReadChar(&v) && v == -2;
     }},
    {"uchar", [](HyperFile& f) { return f.WriteUChar(200); }, "0cc8",
     [](HyperFile& f) {
       uchar v;
       return f.ReadUChar(&v) && v == 200;
     }},
    {"word", [](HyperFile& f) { return f.WriteWord(-2); }, "0dfffe",
     [](HyperFile& f) {
       int16 v;
       return f.ReadWord(&v) && v == -2;
     }},
    {"uword", [](HyperFile& f) { return f.WriteUWord(0x1234); }, "0e1234",
     [](HyperFile& f) {
       uint16 v;
       return f.ReadUWord(&v) && v == 0x1234;
     }},
    {"long", [](HyperFile& f) { return f.WriteInt(256); }, "0f00000100",
     [](HyperFile& f) {
       int32 v;
       return f.ReadInt(&v) && v == 256;
     }},
    {"ulong", [](HyperFile& f) { return f.WriteUInt(0xdeadbeef); }, "10deadbeef",
     [](HyperFile& f) {
       uint32 v;
       return f.ReadUInt(&v) && v == 0xdeadbeef;
     }},
    {"real", [](HyperFile& f) { return f.WriteFloat(1.0f); }, "133f800000",
     [](HyperFile& f) {
       Real v;
       return f.ReadFloat(&v) && v == 1.0f;
     }},
    {"lreal", [](HyperFile& f) { return f.WriteDouble(-2.0); }, "14c000000000000000",
     [](HyperFile& f) {
       LReal v;
       return f.ReadDouble(&v) && v == -2.0;
     }},
    {"bool", [](HyperFile& f) { return f.WriteBool(true); }, "1501",
     [](HyperFile& f) {
       bool v;
       return f.ReadBool(&v) && v;
     }},
    {"time", [](HyperFile& f) { return f.WriteTime(BaseTime(1, 30)); }, "163f80000041f00000",
     [](HyperFile& f) {
       // The time is stored as two floats, 1 and 30, which the bytes 3f800000 and 41f00000 after
       // type 16 show.
       BaseTime v;
       return f.ReadTime(&v) && BaseTime::IsEQ(v, BaseTime(1, 30));
     }},
    {"vector", [](HyperFile& f) { return f.WriteVector(Vector(1, 2, -1)); }, "173f80000040000000bf800000",
     [](HyperFile& f) {
       Vector v;
       return f.ReadVector(&v) && v == Vector(1, 2, -1);
     }},
    {"lvector", [](HyperFile& f) { return f.WriteDoubleVector(LVector(1, 0, 0)); },
     "183ff000000000000000000000000000000000000000000000",
     [](HyperFile& f) {
       LVector v;
       return f.ReadDoubleVector(&v) && v == LVector(1, 0, 0);
     }},
    {"matrix", [](HyperFile& f) { return f.WriteMatrix(Matrix()); },
     "19000000000000000000000000"
     "3f8000000000000000000000"
     "000000003f80000000000000"
     "00000000000000003f800000",
     [](HyperFile& f) {
       // Starts from a non-identity matrix so the check proves the read overwrote every part. The
       // layout shows the offset first, then the three axes.
       Matrix v(Vector(5, 5, 5), Vector(), Vector(), Vector());
       return f.ReadMatrix(&v) && v == Matrix();
     }},
    {"string", [](HyperFile& f) { return f.WriteString(String("Ab")); }, "820000000400410062",
     [](HyperFile& f) {
       // The count is in bytes, not characters: "Ab" has count 4 and each character takes two
       // bytes, 0041 and 0062.
       String v;
       return f.ReadString(&v) && v == String("Ab");
     }},
    {"empty string", [](HyperFile& f) { return f.WriteString(String()); }, "8200000000",
     [](HyperFile& f) {
       // Preset to "x" so only a read that clears the string passes.
       String v("x");
       return f.ReadString(&v) && v.GetLength() == 0;
     }},
    {"filename", [](HyperFile& f) { return f.WriteFilename(Filename::FilenameFromString(String("a"))); },
     "83000000020061",
     [](HyperFile& f) {
       Filename v;
       return f.ReadFilename(&v) && v.GetFullString() == String("a");
     }},
    {"memory",
     [](HyperFile& f) {
       // A memory block is type 80, a four-byte byte count, then the raw bytes.
       uchar b[3] = {1, 2, 3};
       return f.WriteMemory(b, 3);
     },
     "8000000003010203",
     [](HyperFile& f) {
       void* d = nullptr;
       int32 n = 0;
       bool ok = f.ReadMemory(&d, &n) && n == 3 && std::memcmp(d, "\1\2\3", 3) == 0;
       // ReadMemory allocates the block, which must go back through FreeMemory.
       HyperFile::FreeMemory(d);
       return ok;
     }},
    {"empty memory", [](HyperFile& f) { return f.WriteMemory(nullptr, 0); }, "8000000000",
     [](HyperFile& f) {
       // Preset to a non-null address and 5 so an empty block must reset both to nullptr and 0.
       void* d = &f;
       int32 n = 5;
       return f.ReadMemory(&d, &n) && d == nullptr && n == 0;
     }},
    {"chunk", [](HyperFile& f) { return f.WriteChunkStart(132, 1) && f.WriteChunkEnd(); },
     "01000000840000000102",
     [](HyperFile& f) {
       uchar t;
       int32 id, level;
       // A chunk start is type 1, a four-byte id (132 here) and a four-byte level; the end is the
       // single type byte 2. The caller reads each type byte itself before ReadChunkStart and
       // ReadChunkEnd.
       return f.ReadValueType(&t) && t == 1 && f.ReadChunkStart(&id, &level) && id == 132 && level == 1 &&
              f.ReadValueType(&t) && t == 2 && f.ReadChunkEnd();
     }},
    {"real array",
     [](HyperFile& f) {
       Real v[2] = {1, -2};
       // Array counts are in bytes: two floats give 00000008.
       return f.WriteFloatArray(v, 2);
     },
     "89000000083f800000c0000000",
     [](HyperFile& f) {
       Real* v = nullptr;
       int32 n = 0;
       bool ok = f.ReadFloatArray(&v, &n) && n == 2 && v[0] == 1 && v[1] == -2;
       // The array comes from new[], so it is freed with delete[].
       delete[] v;
       return ok;
     }},
    {"vector array",
     [](HyperFile& f) {
       Vector v(0, 0, 1);
       return f.WriteVectorArray(&v, 1);
     },
     "850000000c00000000000000003f800000",
     [](HyperFile& f) {
       Vector* v = nullptr;
       int32 n = 0;
       bool ok = f.ReadVectorArray(&v, &n) && n == 1 && v[0] == Vector(0, 0, 1);
       delete[] v;
       return ok;
     }},
    {"polygon array, short",
     [](HyperFile& f) {
       int32 p[4] = {1, 2, 3, 65535};
       // With true the word after the byte count is 1 and the indices take two bytes each: 4 + 4×2
       // = 12 bytes.
       return f.WritePolygonArray(p, 1, true);
     },
     "860000000c00000001000100020003ffff",
     [](HyperFile& f) {
       int32* p = nullptr;
       int32 n = 0;
       bool ok = f.ReadPolygonArray(&p, &n) && n == 1 && p[0] == 1 && p[3] == 65535;
       delete[] p;
       return ok;
     }},
    {"polygon array, long",
     [](HyperFile& f) {
       int32 p[4] = {1, 2, 3, 70000};
       // With false that word is 0 and the indices take four bytes: 4 + 4×4 = 20 bytes, enough for
       // 70000, which two bytes cannot hold.
       return f.WritePolygonArray(p, 1, false);
     },
     "86000000140000000000000001000000020000000300011170",
     [](HyperFile& f) {
       int32* p = nullptr;
       int32 n = 0;
       bool ok = f.ReadPolygonArray(&p, &n) && n == 1 && p[2] == 3 && p[3] == 70000;
       delete[] p;
       return ok;
     }},
    {"uword array",
     [](HyperFile& f) {
       uint16 v[2] = {1, 0xfffe};
       return f.WriteUWordArray(v, 2);
     },
     "87000000040001fffe",
     [](HyperFile& f) {
       uint16* v = nullptr;
       int32 n = 0;
       bool ok = f.ReadUWordArray(&v, &n) && n == 2 && v[1] == 0xfffe;
       delete[] v;
       return ok;
     }},
    {"vector triple array",
     [](HyperFile& f) {
       VectorTripleRecord r{Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1), 1.0f, 7};
       // The byte count 0x2c = 44 is three vectors of 12 bytes, the float and the index of 4 bytes
       // each.
       return f.WriteVectorTripleArray(&r, 1);
     },
     // A, then C, then B in the file.
     "880000002c"
     "3f8000000000000000000000"
     "00000000000000003f800000"
     "000000003f80000000000000"
     "3f800000"
     "00000007",
     [](HyperFile& f) {
       VectorTripleRecord* r = nullptr;
       int32 n = 0;
       // Checking b and c apart proves the reader puts the vectors back in their fields despite
       // the file order.
       bool ok = f.ReadVectorTripleArray(&r, &n) && n == 1 && r[0].b == Vector(0, 1, 0) &&
                 r[0].c == Vector(0, 0, 1) && r[0].index == 7;
       delete[] r;
       return ok;
     }},
  };
  for (const ValueCase& row : cases) {
    SCOPED_TRACE(row.name);
    Bytes body = WriteBody(row.write);
    std::string expected;
    // The expected text is stripped of blanks as FromHex does, since ToHex gives none.
    for (const char* c = row.hex; *c; ++c)
      if (*c != ' ') expected += *c;
    EXPECT_EQ(ToHex(body), expected);
    Reader reader(body);
    ASSERT_TRUE(reader.opened);
    EXPECT_TRUE(row.readAndCheck(reader.hf));
    EXPECT_EQ(reader.hf.GetError(), 0);
    // Zero remaining shows each read takes exactly the bytes its write produced.
    EXPECT_EQ(reader.hf.GetRemaining(), 0);
  }
}

TEST(HyperFileTest, NonFiniteRealsReadAsZero)
{
  // 7fc00000 is a float not-a-number and fff0000000000000 is a double negative infinity; both
  // reads succeed and give zero.
  Reader reader(FromHex("137fc00000 14fff0000000000000"));
  // Preset to 5 so a zero proves the read replaced the value.
  Real r = 5;
  LReal d = 5;
  EXPECT_TRUE(reader.hf.ReadFloat(&r));
  EXPECT_TRUE(reader.hf.ReadDouble(&d));
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(d, 0.0);
}

TEST(HyperFileTest, LongArraysAreTurnedWholeAndTheirNonFiniteRealsReadAsZero)
{
  // Past one read piece and not a whole number of four-word groups; bad values at the edges of both.
  constexpr int32 count = 70001;
  // The first and last index, both sides of index 4 and both sides of index 65536.
  const std::set<int32> bad = {0, 3, 4, 65535, 65536, 70000};
  // Real array type 0x89, then the byte count 70001 × 4 = 280004.
  Bytes body = {0x89};
  auto putWord = [&body](uint32 word) {
    for (int32 shift = 24; shift >= 0; shift -= 8) body.push_back(uchar(word >> shift));
  };
  putWord(uint32(count) * 4);
  auto valueAt = [](int32 i) { return Real(i) - 0.25f; };
  for (int32 i = 0; i < count; ++i) {
    // Of the bad indices, the odd ones 3 and 65535 get infinity and the even ones 0, 4, 65536 and
    // 70000 a not-a-number.
    uint32 bits = i % 2 != 0 ? 0x7f800000u : 0xffc00001u; // infinity, a not-a-number
    const Real value = valueAt(i);
    // Good values copy the float's own bits, which putWord then writes high byte first. valueAt(i)
    // = i - 0.25 is never zero, so any value wrongly zeroed shows as a mismatch.
    if (bad.count(i) == 0) std::memcpy(&bits, &value, 4);
    putWord(bits);
  }
  Reader reader(body);
  Real* values = nullptr;
  int32 n = 0;
  ASSERT_TRUE(reader.hf.ReadFloatArray(&values, &n));
  ASSERT_EQ(n, count);
  int32 wrong = 0;
  // Mismatches are counted instead of checked one by one, so a failure reports once and not up to
  // 70001 times.
  for (int32 i = 0; i < count; ++i) wrong += values[i] != (bad.count(i) != 0 ? 0.0f : valueAt(i));
  EXPECT_EQ(wrong, 0);
  delete[] values;
}

TEST(HyperFileTest, HeaderMagicAndIdent)
{
  // With an empty body the file is only the header.
  Bytes scene = WriteFile([](HyperFile&) { return true; });
  EXPECT_EQ(ToHex(scene), "484c563650524636"); // "HLV6" "PRF6"
  int32 texl = int32(GeFourCC("Texl"));
  // Another ident gets another magic, as the expected hex shows.
  Bytes paint = WriteFile([](HyperFile&) { return true; }, texl);
  EXPECT_EQ(ToHex(paint), "484c56415465786c"); // "HLVA" "Texl"

  struct Row
  {
    const char* bytes;
    int32 ident;
    bool opens;
  };
  const Row rows[] = {
    {"484c5636505246360f00000001", IDENT, true},  // HLV6
    {"484c5641505246360f00000001", IDENT, true},  // HLVA for another ident
    {"36484c56505246360f00000001", IDENT, true},  // 6HLV
    {"41484c56505246360f00000001", IDENT, true},  // AHLV
    {"484c56365465786c", texl, true},             // HLV6 for a painting file
    {"484c5637505246360f00000001", IDENT, false}, // another magic
    {"484c56364c415936", IDENT, false},           // another ident
    {"484c5636", IDENT, false},                   // shorter than 8 bytes
    {"", IDENT, false},                           // empty
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    // Without a header added the row's bytes are the whole file.
    Reader reader(FromHex(row.bytes), false, row.ident);
    EXPECT_EQ(reader.opened, row.opens);
    // Every refused file, the empty and the too-short ones included, reports a format error.
    EXPECT_EQ(reader.hf.GetError(), row.opens ? 0 : HYPERFILE_ERROR_FORMAT);
  }
}

TEST(HyperFileTest, ErrorsAreSticky)
{
  Reader reader(FromHex("0f00000001 0f00000002"));
  Real r;
  // The first value is a LONG, so a float read fails on its type byte.
  EXPECT_FALSE(reader.hf.ReadFloat(&r)); // a LONG where a REAL is expected
  EXPECT_EQ(reader.hf.GetError(), HYPERFILE_ERROR_FORMAT);
  int32 v = 0;
  // The second LONG is valid, yet the read fails: once set, the error blocks every later read and
  // skip.
  EXPECT_FALSE(reader.hf.ReadInt(&v));
  EXPECT_FALSE(reader.hf.SkipToEndChunk());
  EXPECT_EQ(reader.hf.GetError(), HYPERFILE_ERROR_FORMAT);
}

TEST(HyperFileTest, SkippingValuesAndChunks)
{
  // Unknown values of 128 and more are skipped by their count; nested chunks by their ends.
  Bytes body = FromHex("81 00000002 aabb"
                       "fe 00000001 cc"
                       "17 000000000000000000000000"
                       "0f 00000009");
  {
    Reader reader(body);
    uchar type;
    // Three skips: 81 with count 2 passes two bytes, fe with count 1 passes one byte, and the
    // vector of type 17, below 128, passes its fixed 12 bytes. The LONG 9 then lies where the next
    // read begins.
    for (int32 i = 0; i < 3; ++i) {
      ASSERT_TRUE(reader.hf.ReadValueType(&type));
      ASSERT_TRUE(reader.hf.SkipValue(type));
    }
    int32 v;
    EXPECT_TRUE(reader.hf.ReadInt(&v));
    EXPECT_EQ(v, 9);
  }
  // Chunk 1 holds chunk 2 with a LONG, then a string; the LONG 42 follows outside both.
  Bytes chunks = WriteBody([](HyperFile& f) {
    return f.WriteChunkStart(1, 0) && f.WriteChunkStart(2, 0) && f.WriteInt(1) && f.WriteChunkEnd() &&
           f.WriteString(String("x")) && f.WriteChunkEnd() && f.WriteInt(42);
  });
  Reader reader(chunks);
  uchar type;
  int32 id, level, v;
  ASSERT_TRUE(reader.hf.ReadValueType(&type) && reader.hf.ReadChunkStart(&id, &level));
  // From inside chunk 1 the skip has to pass chunk 2's end without stopping and stop just after
  // chunk 1's own end.
  EXPECT_TRUE(reader.hf.SkipToEndChunk());
  EXPECT_TRUE(reader.hf.ReadInt(&v));
  EXPECT_EQ(v, 42);
}

TEST(HyperFileTest, ChunkDataIsKeptAndWrittenBack)
{
  Bytes body = WriteBody([](HyperFile& f) {
    return f.WriteChunkStart(5, 1) && f.WriteInt(1) && f.WriteChunkStart(6, 0) && f.WriteChunkEnd() &&
           f.WriteChunkEnd();
  });
  Reader reader(body);
  uchar type;
  int32 id, level;
  ASSERT_TRUE(reader.hf.ReadValueType(&type) && reader.hf.ReadChunkStart(&id, &level));
  void* data = nullptr;
  int32 size = 0;
  // Takes the rest of the open chunk as raw bytes. The rewrite adds no WriteChunkEnd yet equals
  // the original, so these bytes include the nested chunk and the closing end.
  ASSERT_TRUE(reader.hf.ReadChunkData(&data, &size));
  Bytes rewritten =
    WriteBody([&](HyperFile& f) { return f.WriteChunkStart(5, 1) && f.WriteChunkData(data, size); });
  // Freed only after the rewrite, which reads from the block.
  HyperFile::FreeMemory(data);
  EXPECT_EQ(rewritten, body);
}

// A custom data type holding one LONG; its chunk also carries a string that its reader does not take.
struct Counter
{
  int32 value = 0;
};

class CounterType : public CustomDataType
{
public:
  // The id Register installs and the tests pass to InitType and GetCustomDataPtr.
  int32 GetId() const override { return 1500000; }
  void* AllocData() override { return new Counter; }
  void FreeData(void* data) override { delete static_cast<Counter*>(data); }
  bool CopyData(const void* s, void* d, AliasTable*) override
  {
    *static_cast<Counter*>(d) = *static_cast<const Counter*>(s);
    return true;
  }
  // 0 when the values match, 1 otherwise.
  int32 Compare(const void* a, const void* b) override
  {
    return static_cast<const Counter*>(a)->value != static_cast<const Counter*>(b)->value;
  }
  bool WriteData(const void* data, HyperFile* f) override
  {
    // The trailing string is never read by ReadData, so the container reader has to skip what is
    // left of the value's chunk.
    return f->WriteInt(static_cast<const Counter*>(data)->value) && f->WriteString(String("extra"));
  }
  bool ReadData(void* data, HyperFile* f, int32 level) override
  {
    // Accepts only level 3, the level Register passes, so a successful read shows the registered
    // level reaches ReadData.
    return level == 3 && f->ReadInt(&static_cast<Counter*>(data)->value);
  }
};

class HyperFileContainerTest : public ::testing::Test
{
protected:
  // Unregisters the types after each test so a registration does not carry into the next.
  void TearDown() override { FreeCustomDataTypes(); }

  static void Register()
  {
    // The last argument is the level ReadData checks.
    ASSERT_TRUE(RegisterCustomDataTypePlugin(String("counter"), 0, new CounterType, 3));
  }

  static BaseContainer EveryKind()
  {
    // One entry per value kind under ids 1 to 12, inside a container with id 4711.
    BaseContainer bc(4711);
    bc.SetInt(1, -5);
    bc.SetFloat(2, 0.5f);
    bc.SetTime(3, BaseTime(3, 25));
    bc.SetVector(4, Vector(1, 2, 3));
    bc.SetMatrix(5, Matrix(Vector(1, 2, 3), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, 0, 1)));
    uchar bytes[4] = {9, 8, 7, 6};
    bc.SetData(6, ContainerData(MemoryBlock{4, bytes}));
    bc.SetString(7, String("Hello"));
    bc.SetFilename(8, Filename::FilenameFromString(String("scene.hlv")));
    BaseContainer inner(12);
    inner.SetInt(1, 1);
    bc.SetContainer(9, inner);
    uchar key[8] = {1, 2, 3, 4, 0, 0, 0, 0};
    bc.SetData(10, ContainerData(ContainerKeyLink(key)));
    // An empty ContainerData is a nil entry; the round trip checks it by type instead of IsEqual.
    bc.SetData(11, ContainerData());
    bc.SetMarker(12, Marker(0x01020304, 0x05060708));
    return bc;
  }
};

TEST_F(HyperFileContainerTest, EveryKindRoundTrips)
{
  Register();
  BaseContainer bc = EveryKind();
  ContainerData custom;
  // InitType needs the type registered, hence Register runs first.
  ASSERT_TRUE(custom.InitType(1500000));
  static_cast<Counter*>(custom.GetCustomDataPtr(1500000))->value = 99;
  bc.SetData(13, custom);

  Bytes body = WriteBody([&](HyperFile& f) { return f.WriteContainer(bc); });
  Reader reader(body);
  BaseContainer back;
  ASSERT_TRUE(reader.hf.ReadContainer(&back, true));
  EXPECT_EQ(reader.hf.GetError(), 0);
  EXPECT_EQ(reader.hf.GetRemaining(), 0);
  EXPECT_EQ(back.GetId(), 4711);
  EXPECT_EQ(back.GetCount(), bc.GetCount());
  // Id 11 is left out here because the nil entry is checked by its type below.
  for (int32 id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(back.GetData(id)->IsEqual(*bc.GetData(id)));
  }
  EXPECT_EQ(back.GetData(11)->GetType(), DA_NIL);
  // Written again, the container gives the same bytes.
  EXPECT_EQ(WriteBody([&](HyperFile& f) { return f.WriteContainer(back); }), body);
}

TEST_F(HyperFileContainerTest, EntryBytes)
{
  BaseContainer bc(3);
  bc.SetInt(1, 2);
  bc.SetMarker(2, Marker(1, 2));
  bc.SetData(3, ContainerData());
  Bytes body = WriteBody([&](HyperFile& f) { return f.WriteContainer(bc); });
  // Chunk start of id 132, level 1, then the container id 3. Each entry is a LONG id, a LONG type
  // and the value: entry 1 has type 15 and the value 2, the marker entry type 256 and an 8-byte
  // memory value, the nil entry type 0 and no value at all. The chunk end closes it.
  EXPECT_EQ(ToHex(body), "01"
                         "00000084"
                         "00000001"
                         "0f00000003"
                         "0f00000001"
                         "0f0000000f"
                         "0f00000002"
                         "0f00000002"
                         "0f00000100"
                         "80000000080000000100000002" // marker: type 256, serial, epoch
                         "0f00000003"
                         "0f00000000"
                         "02");
}

TEST_F(HyperFileContainerTest, UnknownCustomDataSurvivesByteForByte)
{
  Register();
  Bytes body;
  {
    // Values of a type must be gone before the type is.
    BaseContainer bc(1);
    ContainerData custom;
    ASSERT_TRUE(custom.InitType(1500000));
    static_cast<Counter*>(custom.GetCustomDataPtr(1500000))->value = 7;
    bc.SetData(5, custom);
    bc.SetInt(6, 1);
    body = WriteBody([&](HyperFile& f) { return f.WriteContainer(bc); });
  }
  // The values were destroyed in the block above, so the type can go; the read below then finds an
  // unregistered custom id.
  FreeCustomDataTypes();

  Reader reader(body);
  BaseContainer alien;
  ASSERT_TRUE(reader.hf.ReadContainer(&alien, true));
  // The entry reads as nil but keeps the alien type and the stored bytes, so writing it gives back
  // the original body, the unread string included.
  EXPECT_EQ(alien.GetData(5)->GetType(), DA_NIL);
  EXPECT_EQ(alien.GetData(5)->GetStoredType(), DA_ALIEN);
  EXPECT_EQ(alien.GetInt(6), 1);
  BaseContainer copy(alien); // copies keep the bytes
  EXPECT_EQ(WriteBody([&](HyperFile& f) { return f.WriteContainer(copy); }), body);

  // With the type registered again, the value reads normally.
  Register();
  // Registered again here; TearDown frees it at the end of the test.
  Reader again(body);
  BaseContainer back;
  ASSERT_TRUE(again.hf.ReadContainer(&back, true));
  EXPECT_EQ(static_cast<Counter*>(back.GetCustomData(5, 1500000))->value, 7);
}

TEST_F(HyperFileContainerTest, MarkerReaderIsTolerant)
{
  // An old writer put the type 256 alone; the next entry follows at once.
  Bytes body =
    FromHex("01 00000084 00000001 0f00000000 0f00000001 0f00000100 0f00000002 0f0000000f 0f00000005 02");
  Reader reader(body);
  BaseContainer bc;
  ASSERT_TRUE(reader.hf.ReadContainer(&bc, true));
  EXPECT_EQ(bc.GetData(1)->GetType(), DA_MARKER);
  EXPECT_FALSE(bc.GetMarker(1).IsSet());
  EXPECT_EQ(bc.GetInt(2), 5);
}

TEST_F(HyperFileContainerTest, MergeReplacesEntries)
{
  BaseContainer stored(1);
  stored.SetInt(1, 10);
  Bytes body = WriteBody([&](HyperFile& f) { return f.WriteContainer(stored); });
  BaseContainer bc;
  bc.SetInt(1, 1);
  bc.SetInt(2, 2);
  Reader reader(body);
  // With false the read merges: entry 1 takes the stored 10 and entry 2, absent from the file,
  // keeps its 2.
  ASSERT_TRUE(reader.hf.ReadContainer(&bc, false));
  EXPECT_EQ(bc.GetInt(1), 10);
  EXPECT_EQ(bc.GetInt(2), 2);
}

TEST_F(HyperFileContainerTest, OldFormIsRead)
{
  // Type 132, byte count, the container id, then raw entries {LONG id, UCHAR type, typed value}; an
  // entry of type 3 with id -1 ends it.
  Bytes entries = FromHex("0f00000007"
                          "00000001 0f 0f0000002a"
                          "00000002 13 133f800000"
                          "00000003 82 820000000200"
                          "41"
                          "00000004 84 0100000084000000010f0000000802"
                          "ffffffff 03");
  // Old-form type 0x84, then the entries' byte count, four bytes high first.
  Bytes body = FromHex("84");
  int32 n = int32(entries.size());
  for (int32 shift = 24; shift >= 0; shift -= 8) body.push_back(uchar(uint32(n) >> shift));
  body.insert(body.end(), entries.begin(), entries.end());
  Reader reader(body);
  BaseContainer bc;
  // Entry 3 holds a string with count 2, one character; entry 4 holds a new-form chunk whose
  // container has id 8.
  ASSERT_TRUE(reader.hf.ReadContainer(&bc, true));
  EXPECT_EQ(bc.GetId(), 7);
  EXPECT_EQ(bc.GetInt(1), 42);
  EXPECT_EQ(bc.GetFloat(2), 1.0f);
  EXPECT_EQ(bc.GetString(3), String("A"));
  ASSERT_NE(bc.GetContainerPointer(4), nullptr);
  EXPECT_EQ(bc.GetContainerPointer(4)->GetId(), 8);
  // Zero remaining shows the byte count covered the entries exactly, end marker included.
  EXPECT_EQ(reader.hf.GetRemaining(), 0);
}

// Damaged and truncated data: each row is a file body and the error its container read must give.
TEST_F(HyperFileContainerTest, DamagedContainersFail)
{
  struct Row
  {
    const char* name;
    const char* body;
    int32 error;
  };
  // FromHex strips the blank inside "0000000 1", so those bytes still read as level 1. In these
  // rows, running out at a value boundary gives the past-end error, running out inside a value or
  // a count reaching past the data gives the read error, and bad types or counts give a format
  // error.
  const Row rows[] = {
    {"not a container", "0f00000001", HYPERFILE_ERROR_FORMAT},
    {"chunk of another id", "01000000850000000102", HYPERFILE_ERROR_FORMAT},
    {"ends after the id", "01000000840000000 10f00000001", HYPERFILE_ERROR_PASTEND},
    {"ends inside an entry", "01000000840000000 10f00000001 0f00000001 0f0000000f 0f00", FILEERROR_READ},
    {"no chunk end", "01000000840000000 10f00000001 0f00000001 0f0000000f 0f00000005",
     HYPERFILE_ERROR_PASTEND},
    {"unknown entry type", "01000000840000000 10f00000001 0f00000001 0f00000063 02", HYPERFILE_ERROR_FORMAT},
    {"entry id not a LONG", "01000000840000000 10f00000001 1300000000 02", HYPERFILE_ERROR_FORMAT},
    {"negative string count", "01000000840000000 10f00000001 0f00000001 0f00000082 82ffffffff 02",
     HYPERFILE_ERROR_FORMAT},
    {"string count past the end", "01000000840000000 10f00000001 0f00000001 0f00000082 827fffffff 02",
     FILEERROR_READ},
    {"custom value without chunk", "01000000840000000 10f00000001 0f00000001 0f001e8480 0f00000000 02",
     HYPERFILE_ERROR_FORMAT},
    {"custom chunk never ends",
     "01000000840000000 10f00000001 0f00000001 0f001e8480 010000000000000001 0f00000001",
     HYPERFILE_ERROR_PASTEND},
    {"old form, unknown type", "84 00000012 0f00000007 00000001 63 0f0000002a ffffffff03",
     HYPERFILE_ERROR_FORMAT},
    {"old form, end id not -1", "84 0000000a 0f00000007 00000001 03", HYPERFILE_ERROR_FORMAT},
    {"old form, count past the end", "84 7fffffff 0f00000007", FILEERROR_READ},
    {"old form, negative count", "84 ffffff00 0f00000007", HYPERFILE_ERROR_FORMAT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reader reader(FromHex(row.body));
    // Every row gets a valid header from Reader, so only the container read can fail.
    ASSERT_TRUE(reader.opened);
    BaseContainer bc;
    EXPECT_FALSE(reader.hf.ReadContainer(&bc, true));
    EXPECT_EQ(reader.hf.GetError(), row.error);
  }
}

TEST_F(HyperFileContainerTest, EveryTruncationFailsCleanly)
{
  Register();
  BaseContainer bc = EveryKind();
  ContainerData custom;
  ASSERT_TRUE(custom.InitType(1500000));
  // The custom value stays at its default 0; it is there so the truncations also cut into a custom
  // chunk.
  bc.SetData(13, custom);
  Bytes body = WriteBody([&](HyperFile& f) { return f.WriteContainer(bc); });
  // Every prefix of the body, from empty to one byte short, must fail and leave a nonzero error.
  for (size_t cut = 0; cut < body.size(); ++cut) {
    SCOPED_TRACE(cut);
    Reader reader(Bytes(body.begin(), body.begin() + cut));
    ASSERT_TRUE(reader.opened);
    BaseContainer back;
    EXPECT_FALSE(reader.hf.ReadContainer(&back, true));
    EXPECT_NE(reader.hf.GetError(), 0);
  }
}

TEST(HyperFileTest, ArrayCountsAreChecked)
{
  struct Row
  {
    const char* name;
    const char* body;
    int32 error;
  };
  // The count ffffffff is negative; 0x1000 bytes is far more than the 4 that follow; 3 bytes is
  // not a whole number of floats.
  const Row rows[] = {
    {"negative", "89ffffffff", HYPERFILE_ERROR_FORMAT},
    {"past the end", "890000100000000000", FILEERROR_READ},
    {"not a multiple of the record", "89000000030000000000", HYPERFILE_ERROR_FORMAT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reader reader(FromHex(row.body));
    Real* values = reinterpret_cast<Real*>(&reader);
    int32 count = 3;
    EXPECT_FALSE(reader.hf.ReadFloatArray(&values, &count));
    EXPECT_EQ(reader.hf.GetError(), row.error);
  }
  // A vector array whose byte count is near the int32 limit; skipping it must fail with a read
  // error instead of passing the end.
  Reader skip(FromHex("85 7ffffff0"));
  uchar type;
  ASSERT_TRUE(skip.hf.ReadValueType(&type));
  EXPECT_FALSE(skip.hf.SkipValue(type));
  EXPECT_EQ(skip.hf.GetError(), FILEERROR_READ);
}

TEST(HyperFileTest, SkipToEndChunkPastTheEndIsAnError)
{
  // Chunk id 1, level 0, holding a LONG but no end.
  Reader reader(FromHex("0100000001000000000f00000001"));
  uchar type;
  int32 id, level;
  ASSERT_TRUE(reader.hf.ReadValueType(&type) && reader.hf.ReadChunkStart(&id, &level));
  EXPECT_FALSE(reader.hf.SkipToEndChunk());
  EXPECT_EQ(reader.hf.GetError(), HYPERFILE_ERROR_PASTEND);
}

// Records each percent it is given and counts the steps.
class CountingProgress : public HyperFileProgress
{
public:
  void SetPercent(int32 percent) override { percents.push_back(percent); }
  void Step() override { ++steps; }
  std::vector<int32> percents;
  int32 steps = 0;
};

TEST(HyperFileTest, ProgressEvery50000Values)
{
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  CountingProgress writing;
  {
    HyperFile hf;
    ASSERT_TRUE(hf.Open(IDENT, name, HYPERFILE_WRITE, &writing));
    for (int32 i = 0; i < 100001; ++i) ASSERT_TRUE(hf.WriteInt(i));
    ASSERT_TRUE(hf.Close());
  }
  // One step for each 50000 values: 100001 values give two, after 50000 and after 100000.
  EXPECT_EQ(writing.steps, 2);
  Filename source;
  // The reader reads the bytes the writer left in the buffer.
  source.SetMemoryRead(buffer.data, buffer.size);
  CountingProgress reading;
  HyperFile hf;
  ASSERT_TRUE(hf.Open(IDENT, source, HYPERFILE_READ, &reading));
  int32 v;
  for (int32 i = 0; i < 100001; ++i) ASSERT_TRUE(hf.ReadInt(&v));
  // Position x 100 / length: 8 + 50000 x 5 bytes of 8 + 100001 x 5.
  EXPECT_EQ(reading.percents, (std::vector<int32>{50, 99}));
  hf.Close();
  // Freed only after Close, since the reader points into this buffer.
  buffer.Free();
}

// A stand-in saver: the "image" is its width as four bytes.
struct StandInBitmap
{
  int32 width = 0;
};

class StandInBitmapIo : public GeBitmapIo
{
public:
  int32 GetWidth(const BaseBitmap* bitmap) override
  {
    return reinterpret_cast<const StandInBitmap*>(bitmap)->width;
  }
  int32 Save(BaseBitmap* bitmap, const Filename& name, int32 format, const BaseContainer&) override
  {
    // Any format but 1100 is refused with -2.
    if (format != 1100) return -2;
    BaseFile file;
    // Opens the name the HyperFile hands over.
    if (!file.Open(name, GE_WRITE, 0, GE_MOTOROLA, 0, 0)) return -4;
    file.WriteBytes(&reinterpret_cast<StandInBitmap*>(bitmap)->width, 4);
    return file.Close() ? 1 : -4;
  }
  int32 Load(BaseBitmap* bitmap, const Filename& name) override
  {
    BaseFile file;
    int32 width = 0;
    // -2 if the four width bytes cannot be read.
    if (!file.Open(name, GE_READ, 0, GE_MOTOROLA, 0, 0) || file.ReadBytes(&width, 4, false) != 4) return -2;
    reinterpret_cast<StandInBitmap*>(bitmap)->width = width;
    return 1;
  }
};

TEST(HyperFileTest, ImagesGoThroughTheBitmapSaver)
{
  StandInBitmapIo io;
  // Installs the saver that WriteImage and ReadImage use.
  GeSetBitmapIo(&io);
  StandInBitmap image{0x11223344};
  StandInBitmap empty{0};
  BaseBitmap* bitmap = reinterpret_cast<BaseBitmap*>(&image);
  Bytes body = WriteBody([&](HyperFile& f) {
    return f.WriteImage(bitmap, 1100, nullptr) &&
           f.WriteImage(reinterpret_cast<BaseBitmap*>(&empty), 1100, nullptr);
  });
  // Each image is a type 81 value: a byte count, then the saver's bytes. The width 0 image gives
  // count 0 and no bytes.
  Bytes expected = {0x81, 0, 0, 0, 4};
  // The width's bytes in memory order, the same bytes Save hands to WriteBytes.
  const uchar* raw = reinterpret_cast<const uchar*>(&image.width);
  expected.insert(expected.end(), raw, raw + 4);
  expected.insert(expected.end(), {0x81, 0, 0, 0, 0});
  EXPECT_EQ(body, expected);
  Reader reader(body);
  StandInBitmap back{0};
  EXPECT_TRUE(reader.hf.ReadImage(reinterpret_cast<BaseBitmap*>(&back)));
  EXPECT_EQ(back.width, image.width);
  // An image of zero bytes leaves the bitmap as it is, so the width stays the first image's.
  EXPECT_TRUE(reader.hf.ReadImage(reinterpret_cast<BaseBitmap*>(&back))); // no image: untouched
  EXPECT_EQ(back.width, image.width);
  // An image that cannot be decoded is -7.
  Reader broken(FromHex("8100000001ff"));
  // With no saver installed, the single byte cannot become an image.
  GeSetBitmapIo(nullptr);
  EXPECT_FALSE(broken.hf.ReadImage(reinterpret_cast<BaseBitmap*>(&back)));
  EXPECT_EQ(broken.hf.GetError(), -7);
}

TEST(HyperFileTest, MissingModules)
{
  HyperFile hf;
  hf.AddMissingModule(5, String());
  // The same id again: the name given now is kept for it, not added as a second entry.
  hf.AddMissingModule(5, String("Five"));
  hf.AddMissingModule(1000210, String());
  const HyperFileMissingModule* first = hf.GetFirstMissingModule();
  // The id added last comes first.
  EXPECT_EQ(GetMissingModuleId(first), 1000210);
  EXPECT_EQ(GetMissingModuleName(first), String("Vortane"));
  EXPECT_EQ(GetMissingModuleName(GetNextMissingModule(first)), String("Five"));
}

TEST(HyperFileTest, EmbeddedContent)
{
  Bytes file = FromHex("deadbeef");
  Bytes content = Header();
  Bytes value = FromHex("0f00000005");
  content.insert(content.end(), value.begin(), value.end());
  file.insert(file.end(), content.begin(), content.end());
  file.push_back(0x99); // after the embedded content
  Filename name;
  name.SetMemoryRead(file.data(), int32(file.size()));
  HyperFile hf;
  // The content starts 4 bytes in and has the given length; this is set before Open, which reads
  // the header there.
  hf.SetEmbedded(4, int32(content.size()));
  ASSERT_TRUE(hf.Open(IDENT, name, HYPERFILE_READ));
  // The length and the position count from the content's start: after the header the position is
  // 8, not 12.
  EXPECT_EQ(hf.GetLength(), int32(content.size()));
  EXPECT_EQ(hf.GetPosition(), 8);
  int32 v;
  EXPECT_TRUE(hf.ReadInt(&v));
  EXPECT_EQ(v, 5);
  uchar type;
  // The trailing 0x99 lies outside the length, so reading there fails.
  EXPECT_FALSE(hf.ReadValueType(&type)); // the byte after the content is not part of it
}

// A disk file is read through the file layer's cache a window at a time: values that lie whole in a
// window are taken where they lie, the others are read across its end. A round of every fixed kind, a
// text and a chunk, repeated over several windows, puts many kinds across an end.
class HyperFileOnDiskTest : public FileTestFolder
{};

TEST_F(HyperFileOnDiskTest, ValuesAcrossTheCacheWindowsReadBackEqual)
{
  const Matrix matrix(Vector(1, 2, 3), Vector(4, 5, 6), Vector(7, 8, 9), Vector(10, 11, 12));
  LMatrix lmatrix;
  lmatrix.off = LVector(1.5, 2.5, 3.5);
  lmatrix.v3 = LVector(-1, -2, -3);
  const String text("odd");
  const auto writeRound = [&](HyperFile& hf, int32 i) {
    return hf.WriteChar(int8(i)) && hf.WriteUChar(uchar(i)) && hf.WriteWord(int16(-i)) &&
           hf.WriteUWord(uint16(i)) && hf.WriteInt(i) && hf.WriteUInt(uint32(i) * 3u) &&
           hf.WriteFloat(Real(i) / 4) && hf.WriteDouble(LReal(i) / 8) && hf.WriteBool(i % 2 != 0) &&
           hf.WriteTime(BaseTime(Real(i), 25)) && hf.WriteVector(Vector(Real(i), 1, 2)) &&
           hf.WriteDoubleVector(LVector(LReal(i), 3, 4)) && hf.WriteMatrix(matrix) &&
           hf.WriteDoubleMatrix(lmatrix) && hf.WriteString(text) && hf.WriteChunkStart(i, 1) &&
           hf.WriteMemory(&i, 3) && hf.WriteChunkEnd();
  };
  // Some 1.3 MB: five windows, their ends falling on different kinds of the round.
  constexpr int32 ROUNDS = 5000;
  {
    HyperFile hf;
    ASSERT_TRUE(hf.Open(IDENT, Name("values"), HYPERFILE_WRITE));
    for (int32 i = 0; i < ROUNDS; ++i) ASSERT_TRUE(writeRound(hf, i)) << i;
    ASSERT_TRUE(hf.Close());
  }
  HyperFile hf;
  ASSERT_TRUE(hf.Open(IDENT, Name("values"), HYPERFILE_READ));
  // At least four windows, so the rounds run across several window ends.
  ASSERT_GT(hf.GetLength(), 4 * BASEFILE_READ_CACHE_SIZE);
  for (int32 i = 0; i < ROUNDS; ++i) {
    int8 c = 0;
    uchar uc = 0;
    int16 w = 0;
    uint16 uw = 0;
    int32 l = 0, id = 0, level = 0;
    uint32 ul = 0;
    Real r = 0;
    LReal lr = 0;
    bool b = false;
    BaseTime t;
    Vector v;
    LVector lv;
    Matrix m;
    LMatrix lm;
    String s;
    uchar type = 0;
    void* memory = nullptr;
    int32 size = 0;
    ASSERT_TRUE(hf.ReadChar(&c) && hf.ReadUChar(&uc) && hf.ReadWord(&w) && hf.ReadUWord(&uw) &&
                hf.ReadInt(&l) && hf.ReadUInt(&ul) && hf.ReadFloat(&r) && hf.ReadDouble(&lr) &&
                hf.ReadBool(&b) && hf.ReadTime(&t) && hf.ReadVector(&v) && hf.ReadDoubleVector(&lv) &&
                hf.ReadMatrix(&m) && hf.ReadDoubleMatrix(&lm) && hf.ReadString(&s) &&
                hf.ReadValueType(&type) && hf.ReadChunkStart(&id, &level) && hf.ReadMemory(&memory, &size) &&
                hf.SkipToEndChunk())
      << i << " error " << hf.GetError();
    // Only some matrix parts are compared; together with the earlier reads they show every value
    // came back at its place.
    const bool equal = c == int8(i) && uc == uchar(i) && w == int16(-i) && uw == uint16(i) && l == i &&
                       ul == uint32(i) * 3u && r == Real(i) / 4 && lr == LReal(i) / 8 && b == (i % 2 != 0) &&
                       t == BaseTime(Real(i), 25) && v == Vector(Real(i), 1, 2) && lv.x == LReal(i) &&
                       lv.z == 4 && m.v3 == matrix.v3 && m.off == matrix.off && lm.off.y == 2.5 &&
                       lm.v3.z == -3 && s == text && type == HYPERFILE_CHUNK_START && id == i && level == 1 &&
                       size == 3 && std::memcmp(memory, &i, 3) == 0;
    HyperFile::FreeMemory(memory);
    ASSERT_TRUE(equal) << i;
  }
  uchar end = 0;
  // After the last round nothing is left, so the next type byte is past the end.
  EXPECT_FALSE(hf.ReadValueType(&end));
  EXPECT_EQ(hf.GetError(), HYPERFILE_ERROR_PASTEND);
}

TEST(HyperFileTest, FailedWriteLeavesNoFile)
{
  // Writing after the file is closed fails; the value operations fail from then on.
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile hf;
  ASSERT_TRUE(hf.Open(IDENT, name, HYPERFILE_WRITE));
  int32 v;
  // Reading a chunk end from a file opened for writing fails with -4.
  EXPECT_FALSE(hf.ReadChunkEnd());
  EXPECT_EQ(hf.GetError(), -4);
  // The error set by that read blocks the write too.
  EXPECT_FALSE(hf.WriteInt(1));
  (void)v;
  hf.Close();
  // Nothing reaches the buffer, not even the header written at Open.
  EXPECT_EQ(buffer.size, 0);
  buffer.Free();
}

// Values go into the file layer's room inline and the general way where the room ends: values that
// end at every offset around the end of a memory target's first block and of a disk file's cache are
// written byte for byte as at the start of a file, and the positions agree.
class HyperFileWriteRoomTest : public FileTestFolder
{};

bool WriteSomeValues(HyperFile& hf)
{
  LMatrix matrix;
  matrix.off = LVector(1.0, 2.0, 3.0);
  // Fixed-size values, counted values, a chunk and a filename, so every path of the writer meets
  // the room's end.
  return hf.WriteInt(-7) && hf.WriteVector(Vector(1.0f, -2.0f, 0.5f)) && hf.WriteString(String("abc")) &&
         hf.WriteDoubleMatrix(matrix) && hf.WriteChunkStart(5, 1) && hf.WriteChunkEnd() &&
         hf.WriteBool(true) && hf.WriteWord(-3) && hf.WriteDouble(0.25) && hf.WriteFilename(Filename("a/b"));
}

TEST_F(HyperFileWriteRoomTest, ValuesAcrossTheEndOfTheRoomAreWrittenWhole)
{
  // The reference bytes, written at the start of a file where no room ends among them.
  const Bytes whole = WriteBody(WriteSomeValues);
  const int32 length = int32(whole.size());
  for (const bool memory : {true, false}) {
    const int32 room = memory ? BASEFILE_MEMORY_START_CAPACITY : BASEFILE_CACHE_SIZE;
    // The values start `before` bytes short of the room's end. At 0 they start right on it, and
    // from `length` on they all fit before it; the steps between put each value in turn across the
    // end.
    for (int32 before = 0; before <= length + 1; ++before) {
      SCOPED_TRACE(testing::Message() << (memory ? "memory" : "disk") << ", " << before << " bytes of room");
      // 8 header bytes and the block's 5 bytes of type and count: with room 1000 and before 10,
      // the filler is 977 and the values start at 990.
      const int32 filler = room - 8 - 5 - before;
      const Bytes block(size_t(filler), 0x5a);
      MemoryFileBuffer buffer;
      Filename name = Name("values");
      if (memory) name.SetMemoryWrite(&buffer);
      HyperFile hf;
      ASSERT_TRUE(hf.Open(IDENT, name, HYPERFILE_WRITE));
      ASSERT_TRUE(hf.WriteMemory(block.data(), filler));
      ASSERT_TRUE(WriteSomeValues(hf));
      // With room 1000, before 10 and length 60, the position is 1050.
      EXPECT_EQ(hf.GetPosition(), room - before + length);
      ASSERT_TRUE(hf.Close());
      Bytes written;
      if (memory) {
        written.assign(static_cast<uchar*>(buffer.data), static_cast<uchar*>(buffer.data) + buffer.size);
        buffer.Free();
      } else {
        // Content reads the file back from the test folder.
        const std::string content = Content("values");
        written.assign(content.begin(), content.end());
      }
      ASSERT_EQ(written.size(), size_t(room - before + length));
      // The last `length` bytes must match the reference, wherever the room ended among them.
      EXPECT_TRUE(std::equal(whole.begin(), whole.end(), written.end() - length));
    }
  }
}
} // namespace
