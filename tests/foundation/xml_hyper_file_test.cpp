// The XML form of chunked files: the exact text, real formatting, the type-name table, round trips of
// every value kind and of containers, kept plug-in data, hand-edited input, damaged files and their
// codes, and that other XML parsers accept what is written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "file_test_folder.h"
#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/container_data.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_bitmap_io.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_string.h"
#include "foundation/marker.h"
#include "foundation/xml_hyper_file.h"
#include "foundation/xml_type_names.h"

namespace {
// GeFourCC packs four characters into the ident that is written in the root tag and checked again
// when a file is opened for reading.
constexpr int32 IDENT = int32(GeFourCC("HLV6"));

// Close is called before result is tested, so it runs even when the body failed, and ok reports
// the first failure of the body or Close. The buffer is freed only after its bytes have been
// copied into the returned string.
std::string WriteXml(const std::function<bool(HyperFile&)>& body, int32 ident = IDENT, bool* ok = nullptr)
{
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  XmlHyperFile hf;
  bool result = hf.Open(ident, name, HYPERFILE_WRITE);
  result = result && body(hf);
  result = hf.Close() && result;
  if (ok) *ok = result;
  std::string text(static_cast<const char*>(buffer.data), size_t(buffer.size));
  buffer.Free();
  return text;
}

// The expected start and end of every file written with IDENT: the declaration, then the root
// element carrying the ident, with CRLF line breaks.
const char* const HEAD = "<?xml version=\"1.0\"?>\r\n<hlv_file id='HLV6'>";
const char* const TAIL = "\r\n</hlv_file>";

std::string Wrap(const std::string& body) { return HEAD + body + TAIL; }

// The memory-read filename points into text's buffer, so text is declared first and built before
// Open reads it. It is also destroyed after the reader, so the buffer outlives every read.
struct XmlReader
{
  std::string text;
  Filename name;
  XmlHyperFile hf;
  bool opened = false;

  explicit XmlReader(std::string content, int32 ident = IDENT) : text(std::move(content))
  {
    name.SetMemoryRead(text.data(), int32(text.size()));
    opened = hf.Open(ident, name, HYPERFILE_READ);
  }
};

// Writes one real and cuts out the value of the first v='...' attribute.
std::string RealText(Real value)
{
  std::string text = WriteXml([&](HyperFile& f) { return f.WriteFloat(value); });
  const size_t start = text.find("v='") + 3;
  return text.substr(start, text.find('\'', start) - start);
}

// The printf form the writer's direct path must reproduce byte for byte.
std::string PrintfForm(Real value)
{
  // Prints 25 decimals in a 65-character field, then strips the leading spaces, the trailing zeros
  // and a bare point. -1e-30 thus goes from "-0.000...0" to "-0", which the last step turns into
  // "0".
  char text[128];
  std::snprintf(text, sizeof text, "%*.*lf", 65, 25, double(value));
  std::string s(text);
  s.erase(0, s.find_first_not_of(' '));
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

TEST(XmlHyperFileTest, TextLayout)
{
  // The memory block of 25 bytes shows hex in lines of 24 values. Reals go four per line, vectors
  // two per line, and polygons one per element.
  const std::string text = WriteXml([](HyperFile& f) {
    BaseContainer empty(7);
    BaseContainer bc(3);
    bc.SetInt(1, 5);
    bc.SetFloat(2, 1.5f);
    const uchar bytes[25] = {0, 1, 2, 0xab};
    const Real reals[5] = {1, 2, 3, 4, 5};
    const Vector vectors[3] = {Vector(1, 2, 3), Vector(0, 0, 0), Vector(-1, 0, 0)};
    const int32 polygons[4] = {0, 1, 2, 3};
    return f.WriteChunkStart(110059, 0) && f.WriteInt(-5) && f.WriteUInt(0xffffffffu) && f.WriteFloat(2.0f) &&
           f.WriteDouble(0.1) && f.WriteFloat(-0.0f) && f.WriteString(String("a'b")) &&
           f.WriteChunkStart(5130, 2) && f.WriteChunkEnd() && f.WriteContainer(empty) &&
           f.WriteContainer(bc) && f.WriteMemory(bytes, 25) && f.WriteMemory(nullptr, 0) &&
           f.WriteFloatArray(reals, 5) && f.WriteVectorArray(vectors, 3) &&
           f.WritePolygonArray(polygons, 1, true) && f.WriteChunkEnd();
  });
  // Each level is one CRLF and one more tab. Values sit in single quotes, with ' written as &#39;.
  // 0xffffffff appears as -1 and -0 as 0. WriteDouble(0.1) keeps only 32-bit precision, so its
  // text equals that of 0.1f. The first chunk id is written as a name from the type table, while
  // 5130 falls back to a generic chunk element with a numeric id.
  const std::string expected =
    Wrap("\r\n\t<v6_basedocument level='0'>"
         "\r\n\t\t<long v='-5' />"
         "\r\n\t\t<ulong v='-1' />"
         "\r\n\t\t<real v='2' />"
         "\r\n\t\t<lreal v='0.1000000014901161193847656' />"
         "\r\n\t\t<real v='0' />"
         "\r\n\t\t<string v='a&#39;b' />"
         "\r\n\t\t<chunk id='5130' level='2'>"
         "\r\n\t\t</chunk>"
         "\r\n\t\t<container id='7'>"
         "\r\n\t\t</container>"
         "\r\n\t\t<container id='3'>"
         "\r\n\t\t\t<data id='1'><long v='5' /></data>"
         "\r\n\t\t\t<data id='2'><real v='1.5' /></data>"
         "\r\n\t\t</container>"
         "\r\n\t\t<memory size='25'>"
         "\r\n\t\t\t00 01 02 ab 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
         "\r\n\t\t\t00 "
         "\r\n\t\t</memory>"
         "\r\n\t\t<memory size='0'>"
         "\r\n\t\t</memory>"
         "\r\n\t\t<realarray size='5'>"
         "\r\n\t\t\t<real v='1' /><real v='2' /><real v='3' /><real v='4' />"
         "\r\n\t\t\t<real v='5' />"
         "\r\n\t\t</realarray>"
         "\r\n\t\t<vectorarray size='3'>"
         "\r\n\t\t\t<vector x='1' y='2' z='3' /><vector x='0' y='0' z='0' />"
         "\r\n\t\t\t<vector x='-1' y='0' z='0' />"
         "\r\n\t\t</vectorarray>"
         "\r\n\t\t<polygonarray size='1'>"
         "\r\n\t\t\t<polygon a='0' b='1' c='2' d='3' />"
         "\r\n\t\t</polygonarray>"
         "\r\n\t</v6_basedocument>");
  EXPECT_EQ(text, expected);
}

TEST(XmlHyperFileTest, RootIdIsTextOnlyWhenSafe)
{
  // An ident whose four characters are safe inside an attribute is written as text. One holding ',
  // &, < or " is written as its decimal number, which Open still accepts, and ident 1 also comes
  // out as a number.
  EXPECT_NE(WriteXml([](HyperFile&) { return true; }, int32(GeFourCC("Texl"))).find("<hlv_file id='Texl'>"),
            std::string::npos);
  for (const char* code : {"a'bc", "a&bc", "a<bc", "a\"bc"}) {
    const int32 ident = int32(GeFourCC(*reinterpret_cast<const char(*)[5]>(code)));
    const std::string text = WriteXml([](HyperFile&) { return true; }, ident);
    EXPECT_NE(text.find("<hlv_file id='" + std::to_string(ident) + "'>"), std::string::npos) << code;
    XmlReader reader(text, ident);
    EXPECT_TRUE(reader.opened) << code;
  }
  EXPECT_NE(WriteXml([](HyperFile&) { return true; }, 1).find("<hlv_file id='1'>"), std::string::npos);
}

TEST(XmlHyperFileTest, RealsFollowThePrintfForm)
{
  // Non-finite values print as inf, -inf and nan. Magnitudes too small to show in 25 decimals
  // print as 0 whatever their sign.
  const std::vector<std::pair<Real, const char*>> table = {
    {1.5f, "1.5"},
    {2.0f, "2"},
    {0.1f, "0.1000000014901161193847656"},
    {-0.0f, "0"},
    {-2.5f, "-2.5"},
    {1e-30f, "0"},
    {-1e-30f, "0"},
    {16777216.0f, "16777216"},
    {std::numeric_limits<Real>::infinity(), "inf"},
    {-std::numeric_limits<Real>::infinity(), "-inf"},
    {std::numeric_limits<Real>::quiet_NaN(), "nan"},
  };
  for (const auto& [value, text] : table) EXPECT_EQ(RealText(value), text) << value;
  // Every magnitude, and the bits around the 25th place where rounding decides.
  std::mt19937 random(7);
  // Random bit patterns reach every exponent. Non-finite patterns are skipped since the table
  // above covers them, and ASSERT stops at the first mismatch and reports its bits.
  for (int32 i = 0; i < 200000; ++i) {
    uint32 bits = random();
    Real value;
    std::memcpy(&value, &bits, 4);
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(RealText(value), PrintfForm(value)) << bits;
  }
  // Fixed values near the largest float, near the smallest normal float and at small powers of
  // two, compared the same way.
  for (Real value : {3.0e38f, 1.17549435e-38f, 5.9604645e-08f, 2.9802322e-08f, 1.4901161e-08f, 0.3f, 1e-8f})
    EXPECT_EQ(RealText(value), PrintfForm(value)) << value;
}

TEST(XmlHyperFileTest, EveryValueKindRoundTrips)
{
  const Matrix matrix{Vector(1, 2, 3), Vector(0.5f, 0, 0), Vector(0, -0.25f, 0), Vector(0, 0, 8)};
  LMatrix lmatrix;
  lmatrix.off = LVector(0.1, 2, 3);
  const Real reals[6] = {0.1f, -3, 1e20f, 7, 8, 9};
  const Vector vectors[3] = {Vector(1, 2, 3), Vector(0.1f, 0.2f, 0.3f), Vector(-1, -2, -3)};
  const int32 polygons[8] = {0, 1, 2, 2, 70000, 5, 6, 7};
  const uint16 uwords[5] = {0, 1, 65535, 4, 5};
  VectorTripleRecord particles[2];
  particles[0].a = Vector(1, 0, 0);
  particles[0].b = Vector(0, 1, 0);
  particles[0].c = Vector(0, 0, 1);
  particles[0].value = 0.5f;
  particles[0].index = -3;
  const uchar bytes[3] = {0, 0x7f, 0xff};
  const String text("tab\there");
  // Reads must follow this write order. The values sit at the edges of their types: -128, 255,
  // -32768, 65535, the int32 minimum and a uint32 with only the top bit set.
  const std::string file = WriteXml([&](HyperFile& f) {
    return f.WriteChar(-128) && f.WriteUChar(255) && f.WriteWord(-32768) && f.WriteUWord(65535) &&
           f.WriteInt(std::numeric_limits<int32>::min()) && f.WriteUInt(0x80000000u) && f.WriteFloat(0.1f) &&
           f.WriteDouble(0.1) && f.WriteBool(true) && f.WriteTime(BaseTime(5, 25)) &&
           f.WriteVector(Vector(1, -2, 0.5f)) && f.WriteDoubleVector(LVector(1, 2, 3)) &&
           f.WriteMatrix(matrix) && f.WriteDoubleMatrix(lmatrix) && f.WriteString(text) &&
           f.WriteFilename(Filename("/a/b c.hlv")) && f.WriteMemory(bytes, 3) &&
           f.WriteFloatArray(reals, 6) && f.WriteVectorArray(vectors, 3) &&
           f.WritePolygonArray(polygons, 2, false) && f.WriteUWordArray(uwords, 5) &&
           f.WriteVectorTripleArray(particles, 2) && f.WriteFloatArray(nullptr, 0);
  });
  XmlReader reader(file);
  ASSERT_TRUE(reader.opened);
  HyperFile& f = reader.hf;
  int8 c;
  uchar uc;
  int16 w;
  uint16 uw;
  int32 l;
  uint32 ul;
  Real r;
  LReal lr;
  bool b;
  BaseTime t;
  Vector v;
  LVector lv;
  Matrix m;
  LMatrix lm;
  String s;
  Filename fn;
  ASSERT_TRUE(f.ReadChar(&c) && f.ReadUChar(&uc) && f.ReadWord(&w) && f.ReadUWord(&uw) && f.ReadInt(&l) &&
              f.ReadUInt(&ul) && f.ReadFloat(&r) && f.ReadDouble(&lr) && f.ReadBool(&b) && f.ReadTime(&t) &&
              f.ReadVector(&v) && f.ReadDoubleVector(&lv) && f.ReadMatrix(&m) && f.ReadDoubleMatrix(&lm) &&
              f.ReadString(&s) && f.ReadFilename(&fn));
  EXPECT_EQ(c, -128);
  EXPECT_EQ(uc, 255);
  EXPECT_EQ(w, -32768);
  EXPECT_EQ(uw, 65535);
  EXPECT_EQ(l, std::numeric_limits<int32>::min());
  EXPECT_EQ(ul, 0x80000000u);
  EXPECT_EQ(r, 0.1f);
  EXPECT_EQ(lr, double(0.1f)); // carried at 32-bit precision
  EXPECT_TRUE(b);
  EXPECT_EQ(t, BaseTime(5, 25));
  EXPECT_EQ(v, Vector(1, -2, 0.5f));
  EXPECT_EQ(lv.z, 3.0);
  EXPECT_EQ(m.v2, matrix.v2);
  EXPECT_EQ(m.off, matrix.off);
  EXPECT_EQ(lm.off.x, double(0.1f));
  EXPECT_EQ(s, text);
  EXPECT_EQ(fn.GetFullString(), String("/a/b c.hlv"));
  void* data = nullptr;
  int32 size = 0;
  ASSERT_TRUE(f.ReadMemory(&data, &size));
  ASSERT_EQ(size, 3);
  EXPECT_EQ(std::memcmp(data, bytes, 3), 0);
  HyperFile::FreeMemory(data);
  Real* readReals = nullptr;
  Vector* readVectors = nullptr;
  int32* readPolygons = nullptr;
  uint16* readUwords = nullptr;
  VectorTripleRecord* readParticles = nullptr;
  int32 n1 = 0, n2 = 0, n3 = 0, n4 = 0, n5 = 0;
  ASSERT_TRUE(f.ReadFloatArray(&readReals, &n1) && f.ReadVectorArray(&readVectors, &n2) &&
              f.ReadPolygonArray(&readPolygons, &n3) && f.ReadUWordArray(&readUwords, &n4) &&
              f.ReadVectorTripleArray(&readParticles, &n5));
  EXPECT_EQ(n1, 6);
  EXPECT_EQ(std::memcmp(readReals, reals, sizeof reals), 0);
  EXPECT_EQ(n2, 3);
  EXPECT_EQ(readVectors[1], vectors[1]);
  EXPECT_EQ(n3, 2);
  EXPECT_EQ(std::memcmp(readPolygons, polygons, sizeof polygons), 0);
  EXPECT_EQ(n4, 5);
  EXPECT_EQ(std::memcmp(readUwords, uwords, sizeof uwords), 0);
  ASSERT_EQ(n5, 2);
  EXPECT_EQ(readParticles[0].b, particles[0].b);
  EXPECT_EQ(readParticles[0].c, particles[0].c);
  EXPECT_EQ(readParticles[0].value, 0.5f);
  EXPECT_EQ(readParticles[0].index, -3);
  delete[] readReals;
  delete[] readVectors;
  delete[] readPolygons;
  delete[] readUwords;
  delete[] readParticles;
  // none starts out non-null, so the read shows that an empty array resets the pointer to null and
  // the count to 0.
  Real* none = reinterpret_cast<Real*>(&n1);
  EXPECT_TRUE(f.ReadFloatArray(&none, &n1));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(n1, 0);
  uchar type = 0;
  EXPECT_TRUE(f.ReadValueType(&type));
  EXPECT_EQ(type, HYPERFILE_CHUNK_END); // the root's end tag
  // GetError stays 0 after a complete and correct read.
  EXPECT_EQ(f.GetError(), 0);
}

TEST(XmlHyperFileTest, NonFiniteRealsRoundTrip)
{
  const Real inf = std::numeric_limits<Real>::infinity();
  const std::string file = WriteXml([&](HyperFile& f) {
    return f.WriteFloat(inf) && f.WriteFloat(-inf) && f.WriteFloat(std::numeric_limits<Real>::quiet_NaN());
  });
  XmlReader reader(file);
  Real a = 0, b = 0, c = 0;
  ASSERT_TRUE(reader.hf.ReadFloat(&a) && reader.hf.ReadFloat(&b) && reader.hf.ReadFloat(&c));
  EXPECT_EQ(a, inf);
  EXPECT_EQ(b, -inf);
  EXPECT_TRUE(std::isnan(c));
}

TEST(XmlHyperFileTest, EveryCharacterRoundTrips)
{
  std::vector<uint16> all;
  for (uint32 c = 0; c <= 0xFFFF; ++c) all.push_back(uint16(c));
  String text;
  ASSERT_TRUE(text.SetUcBlock(all.data(), int32(all.size())));
  const String literal("\\u0041 and \\");
  const std::string file =
    WriteXml([&](HyperFile& f) { return f.WriteString(text) && f.WriteString(literal); });
  XmlReader reader(file);
  String back, literalBack;
  ASSERT_TRUE(reader.hf.ReadString(&back) && reader.hf.ReadString(&literalBack));
  ASSERT_EQ(back.GetLength(), 0x10000);
  EXPECT_EQ(back[0], uint16('_')); // character 0 comes back as an underscore
  for (int32 c = 1; c <= 0xFFFF; ++c) ASSERT_EQ(back[c], uint16(c)) << c;
  EXPECT_EQ(literalBack, literal);
}

TEST(XmlHyperFileTest, ContainersKeepTheirNineKinds)
{
  // The marker at id 10 is dropped on writing, so the expected container is bc without it. The
  // other nine kinds, from int to nested container, must all come back equal.
  BaseContainer inner(9);
  inner.SetInt(1, 2);
  BaseContainer bc(4711);
  bc.SetInt(1, -7);
  bc.SetFloat(2, 0.25f);
  bc.SetTime(3, BaseTime(1, 2));
  bc.SetVector(4, Vector(1, 2, 3));
  bc.SetData(5, ContainerData(Matrix{Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)}));
  bc.SetData(6, ContainerData(MemoryBlock{3, const_cast<char*>("abc")}));
  bc.SetString(7, String("seven"));
  bc.SetData(8, ContainerData(Filename("/tmp/x")));
  bc.SetContainer(9, inner);
  bc.SetData(10, ContainerData(Marker(1, 2))); // left out
  const std::string file = WriteXml([&](HyperFile& f) { return f.WriteContainer(bc); });
  XmlReader reader(file);
  BaseContainer back;
  // back already holds entry 99. Reading with true replaces everything, since back must then equal
  // the file's content exactly, while reading with false merges the file into merged and keeps 99.
  back.SetInt(99, 1);
  ASSERT_TRUE(reader.hf.ReadContainer(&back, true));
  EXPECT_EQ(back.GetId(), 4711);
  BaseContainer expected = bc;
  expected.RemoveData(10);
  EXPECT_TRUE(BaseContainer::IsEqual(back, expected));
  // Merging keeps what the file does not hold.
  XmlReader merge(file);
  BaseContainer merged;
  merged.SetInt(99, 1);
  ASSERT_TRUE(merge.hf.ReadContainer(&merged, false));
  EXPECT_EQ(merged.GetInt(99, 0), 1);
  EXPECT_EQ(merged.GetInt(1, 0), -7);
}

TEST(XmlHyperFileTest, TableNames)
{
  // The table has 333 records. Ids absent from it, 0 and -1 included, give null and are written as
  // a generic chunk element.
  EXPECT_EQ(TYPENAME_RECORD_COUNT, 333);
  EXPECT_STREQ(FindTypeName(5705), "is_shader");
  EXPECT_STREQ(FindTypeName(5905), "bb_fog");
  EXPECT_STREQ(FindTypeName(5420), "seq__parameter");
  EXPECT_STREQ(FindTypeName(int32(GeFourCC("Texl"))), "chunk_paintident");
  for (int32 id : {5130, 5132, 5218, 5318, 0, -1}) EXPECT_EQ(FindTypeName(id), nullptr) << id;
  for (const char* name : {"is_shader", "chunk_mattiming"}) {
    // Both names read as id 5705, so more than one name may map to an id on reading, while writing
    // uses the name FindTypeName returns.
    XmlReader reader(Wrap(std::string("<") + name + " level='3'></" + name + ">"));
    int32 id = 0, level = 0;
    ASSERT_TRUE(reader.hf.ReadChunkStart(&id, &level)) << name;
    EXPECT_EQ(id, 5705);
    EXPECT_EQ(level, 3);
    EXPECT_TRUE(reader.hf.ReadChunkEnd());
  }
  // Names are matched case-sensitively, so the upper-case form is a format error.
  XmlReader upper(Wrap("<IS_SHADER level='3'></IS_SHADER>"));
  int32 id, level;
  EXPECT_FALSE(upper.hf.ReadChunkStart(&id, &level));
  EXPECT_EQ(upper.hf.GetError(), HYPERFILE_ERROR_FORMAT);
  const std::string written = WriteXml([](HyperFile& f) {
    return f.WriteChunkStart(5705, 1) && f.WriteChunkEnd() && f.WriteChunkStart(5218, 1) && f.WriteChunkEnd();
  });
  EXPECT_NE(written.find("<is_shader level='1'>\r\n\t</is_shader>"), std::string::npos);
  EXPECT_NE(written.find("<chunk id='5218' level='1'>\r\n\t</chunk>"), std::string::npos);
}

TEST(XmlHyperFileTest, HandEditedInput)
{
  XmlReader reader(
    "<?xml version='1'?>\n<!-- a --- comment --><hlv_file id='HLV6' extra='1'>\n"
    "<!----><long v='1+1' /> <!-- x - - --> <real v=\"2*0.25\"/><string v='&#65;&#x42;&#0;\\u0043' />"
    "<chunk id='5' level='1'><long v='1' /><v6_version level='0'><memory size='2'>AB 0c</memory>"
    "</v6_version><alien size='1'>00</alien></chunk><long v='3' />");
  ASSERT_TRUE(reader.opened);
  int32 l = 0;
  Real r = 0;
  String s;
  ASSERT_TRUE(reader.hf.ReadInt(&l) && reader.hf.ReadFloat(&r) && reader.hf.ReadString(&s));
  EXPECT_EQ(l, 2);
  EXPECT_EQ(r, 0.5f);
  EXPECT_EQ(s, String("AB_C"));
  uchar type = 0;
  ASSERT_TRUE(reader.hf.ReadValueType(&type));
  EXPECT_EQ(type, HYPERFILE_CHUNK_START);
  int32 id = 0, level = 0;
  ASSERT_TRUE(reader.hf.ReadChunkStart(&id, &level));
  EXPECT_EQ(id, 5);
  ASSERT_TRUE(reader.hf.PeekValueType(&type));
  EXPECT_EQ(type, HYPERFILE_LONG);
  // SkipValue on a chunk start passes the whole nested chunk with its memory block. SkipToEndChunk
  // then passes the unknown alien element and consumes the outer end tag, so the next read finds
  // the long after it.
  ASSERT_TRUE(reader.hf.SkipValue(type));
  ASSERT_TRUE(reader.hf.SkipValue(HYPERFILE_CHUNK_START)); // the whole version chunk
  ASSERT_TRUE(reader.hf.SkipToEndChunk());
  ASSERT_TRUE(reader.hf.ReadInt(&l));
  EXPECT_EQ(l, 3);
  EXPECT_EQ(reader.hf.GetError(), 0);
}

// A damaged or hand-edited file, read as a document would be: open, then a chunk with a value.
struct DamageCase
{
  const char* what;
  std::string text;
  int32 code;
};

// Reads one chunk start, then each value by its peeked type until a chunk end, and returns the
// first error the file recorded. Memory blocks and arrays are freed as soon as they are read. Any
// other type is read as a nested chunk start whose end is not consumed, so the loop goes on inside
// it.
int32 ReadDamaged(const std::string& text)
{
  XmlReader reader(text);
  if (!reader.opened) return reader.hf.GetError();
  int32 id, level, value;
  Real real;
  String string;
  void* data = nullptr;
  int32 size = 0;
  BaseContainer bc;
  Vector* vectors = nullptr;
  bool ok = reader.hf.ReadChunkStart(&id, &level);
  while (ok) {
    uchar type = 0;
    ok = reader.hf.PeekValueType(&type);
    if (!ok || type == HYPERFILE_CHUNK_END) break;
    switch (type) {
      case HYPERFILE_LONG: ok = reader.hf.ReadInt(&value); break;
      case HYPERFILE_REAL: ok = reader.hf.ReadFloat(&real); break;
      case HYPERFILE_STRING: ok = reader.hf.ReadString(&string); break;
      case HYPERFILE_MEMORY:
        ok = reader.hf.ReadMemory(&data, &size);
        HyperFile::FreeMemory(data);
        data = nullptr;
        break;
      case HYPERFILE_CONTAINER: ok = reader.hf.ReadContainer(&bc, true); break;
      case HYPERFILE_VECTORARRAY:
        ok = reader.hf.ReadVectorArray(&vectors, &size);
        delete[] vectors;
        vectors = nullptr;
        break;
      default: ok = reader.hf.ReadChunkStart(&id, &level); break;
    }
  }
  if (ok) ok = reader.hf.ReadChunkEnd();
  return reader.hf.GetError();
}

TEST(XmlHyperFileTest, DamagedFilesGiveTheirCodes)
{
  const std::string head = "<?xml version=\"1.0\"?>\r\n<hlv_file id='HLV6'>";
  const std::string open = head + "<chunk id='1' level='0'>";
  // Broken XML syntax gives -6, text that parses but does not fit the expected value gives
  // HYPERFILE_ERROR_FORMAT, and text that ends too soon gives FILEERROR_READ. Header problems such
  // as another ident, another version or a missing declaration make Open fail with the format
  // code. A byte order mark counts as syntax.
  const std::vector<DamageCase> cases = {
    {"complete", open + "<long v='1' /></chunk></hlv_file>", 0},
    {"empty file", "", HYPERFILE_ERROR_FORMAT},
    {"version 2", "<?xml version='2'?><hlv_file id='HLV6'>", HYPERFILE_ERROR_FORMAT},
    {"other ident", "<?xml version='1'?><hlv_file id='HLV7'>", HYPERFILE_ERROR_FORMAT},
    {"no declaration", "<hlv_file id='HLV6'>", HYPERFILE_ERROR_FORMAT},
    {"byte order mark", "\xef\xbb\xbf<?xml version='1'?><hlv_file id='HLV6'>", -6},
    {"text where a tag starts", open + "x<long v='1' />", -6},
    {"no equals sign", open + "<long v '1' />", -6},
    {"unquoted value", open + "<long v=1 />", -6},
    {"ampersand without hash", open + "<string v='&amp;' />", -6},
    {"long reference", open + "<string v='&#0000000000000001;' />", -6},
    {"reference beyond 16 bits", open + "<string v='&#65536;' />", -6},
    {"tag without its end", open + "<long v='1' / >", -6},
    {"six attributes", open + "<long a='1' b='1' c='1' d='1' e='1' f='1' />", -6},
    {"name over 255 bytes", open + "<" + std::string(256, 'n') + " />", -6},
    {"value to the end of the file", open + "<string v='abc", -6},
    {"wrong element", open + "<real v='1' /><long v='x' /></chunk>", HYPERFILE_ERROR_FORMAT},
    {"number that does not evaluate", open + "<long v='1+' />", HYPERFILE_ERROR_FORMAT},
    {"wrong attribute name", open + "<long w='1' />", HYPERFILE_ERROR_FORMAT},
    {"chunk with extra attribute", head + "<chunk id='1' level='0' x='1'>", HYPERFILE_ERROR_FORMAT},
    {"unknown chunk name", head + "<no_such_chunk level='0'>", HYPERFILE_ERROR_FORMAT},
    {"negative block size", open + "<memory size='-1'></memory>", HYPERFILE_ERROR_FORMAT},
    {"block larger than the file", open + "<memory size='1000000'>00</memory>", HYPERFILE_ERROR_FORMAT},
    {"array larger than the file", open + "<vectorarray size='100000000'></vectorarray>",
     HYPERFILE_ERROR_FORMAT},
    {"block with the wrong end", open + "<memory size='1'>00</memry>", HYPERFILE_ERROR_FORMAT},
    {"container entry of no kept kind", open + "<container id='1'><data id='1'><char v='1' /></data>",
     HYPERFILE_ERROR_FORMAT},
    {"cut inside a tag", open + "<long v='1'", FILEERROR_READ},
    {"cut inside a comment", open + "<!-- no end", FILEERROR_READ},
    {"cut between values", open + "<long v='1' />", FILEERROR_READ},
  };
  for (const DamageCase& c : cases) EXPECT_EQ(ReadDamaged(c.text), c.code) << c.what;
}

TEST(XmlHyperFileTest, FirstErrorStays)
{
  // The failed read leaves v untouched and records the format code. The later SetError(-6) does
  // not replace it, and every read after the first error fails.
  XmlReader reader(Wrap("<long v='x' /><long v='1' />"));
  int32 v = 5;
  EXPECT_FALSE(reader.hf.ReadInt(&v));
  EXPECT_EQ(v, 5);
  reader.hf.SetError(-6);
  EXPECT_FALSE(reader.hf.ReadInt(&v));
  EXPECT_EQ(reader.hf.GetError(), HYPERFILE_ERROR_FORMAT);
}

TEST(XmlHyperFileTest, KeptChunkDataSurvivesBothForms)
{
  // Kept bytes of the binary form: a LONG, a nested chunk with a string, and the chunk end.
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile binary;
  ASSERT_TRUE(binary.Open(IDENT, name, HYPERFILE_WRITE));
  ASSERT_TRUE(binary.WriteInt(42) && binary.WriteChunkStart(7, 1) && binary.WriteString(String("x")) &&
              binary.WriteChunkEnd() && binary.WriteChunkEnd());
  binary.Close();
  // kept holds the binary bytes from offset 8 to the end.
  const std::vector<uchar> kept(static_cast<uchar*>(buffer.data) + 8,
                                static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();

  const std::string file = WriteXml([&](HyperFile& f) {
    // WriteChunkData stores the raw bytes as an alien element with a hex body, and ReadChunkData
    // returns them byte for byte. The long written after them is then read as usual.
    return f.WriteChunkStart(3, 1) && f.WriteChunkData(kept.data(), int32(kept.size())) && f.WriteInt(9);
  });
  EXPECT_NE(file.find("<alien size='"), std::string::npos);
  XmlReader reader(file);
  int32 id, level, after = 0;
  void* data = nullptr;
  int32 size = 0;
  ASSERT_TRUE(reader.hf.ReadChunkStart(&id, &level) && reader.hf.ReadChunkData(&data, &size));
  ASSERT_EQ(size, int32(kept.size()));
  EXPECT_EQ(std::memcmp(data, kept.data(), kept.size()), 0);
  HyperFile::FreeMemory(data);
  ASSERT_TRUE(reader.hf.ReadInt(&after));
  EXPECT_EQ(after, 9);

  // Content written as elements comes back as the binary form of the same values.
  const std::string elements = WriteXml([&](HyperFile& f) {
    return f.WriteChunkStart(3, 1) && f.WriteInt(42) && f.WriteChunkStart(7, 1) &&
           f.WriteString(String("x")) && f.WriteChunkEnd() && f.WriteChunkEnd();
  });
  // The same values written as ordinary elements must come back from ReadChunkData as exactly the
  // kept bytes.
  XmlReader converted(elements);
  ASSERT_TRUE(converted.hf.ReadChunkStart(&id, &level) && converted.hf.ReadChunkData(&data, &size));
  ASSERT_EQ(size, int32(kept.size()));
  EXPECT_EQ(std::memcmp(data, kept.data(), kept.size()), 0);
  HyperFile::FreeMemory(data);
}

TEST(XmlHyperFileTest, WritingFailures)
{
  std::string text = WriteXml([](HyperFile& f) { return f.WriteChunkEnd(); });
  EXPECT_TRUE(text.empty()); // -6, and nothing is left behind
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  XmlHyperFile hf;
  // After the first failed write, later writes fail too, and Close leaves the buffer empty.
  ASSERT_TRUE(hf.Open(IDENT, name, HYPERFILE_WRITE));
  EXPECT_FALSE(hf.WriteChunkEnd());
  EXPECT_EQ(hf.GetError(), -6);
  EXPECT_FALSE(hf.WriteInt(1));
  hf.Close();
  EXPECT_EQ(buffer.size, 0);
  buffer.Free();
}

// A stand-in image service: the "image" is its width as four bytes.
class WidthBitmapIo : public GeBitmapIo
{
public:
  // Each bitmap pointer in these tests points at an int32, and GetWidth reads it directly.
  int32 GetWidth(const BaseBitmap* bitmap) override { return *reinterpret_cast<const int32*>(bitmap); }
  // Writes the four bytes behind the pointer to the file named by the writer. Returns 1 on
  // success, or -4 when the file cannot be opened or closed.
  int32 Save(BaseBitmap* bitmap, const Filename& name, int32, const BaseContainer&) override
  {
    BaseFile file;
    if (!file.Open(name, GE_WRITE, 0, GE_MOTOROLA, 0, 0)) return -4;
    file.WriteBytes(bitmap, 4);
    return file.Close() ? 1 : -4;
  }
  // Returns -2 unless all four bytes could be read into the pointed-to int32.
  int32 Load(BaseBitmap* bitmap, const Filename& name) override
  {
    BaseFile file;
    return file.Open(name, GE_READ, 0, GE_MOTOROLA, 0, 0) && file.ReadBytes(bitmap, 4, false) == 4 ? 1 : -2;
  }
};

TEST(XmlHyperFileTest, ImagesGoThroughTheBitmapService)
{
  WidthBitmapIo io;
  GeSetBitmapIo(&io);
  // empty has width 0. Reading its entry back succeeds but leaves the target unchanged, so back
  // still equals image afterwards.
  int32 image = 0x11223344, empty = 0;
  const std::string file = WriteXml([&](HyperFile& f) {
    return f.WriteImage(reinterpret_cast<BaseBitmap*>(&image), 1100, nullptr) &&
           f.WriteImage(reinterpret_cast<BaseBitmap*>(&empty), 1100, nullptr);
  });
  EXPECT_NE(file.find("<basebitmap size='4'>\r\n\t\t44 33 22 11 \r\n\t</basebitmap>"), std::string::npos)
    << file;
  XmlReader reader(file);
  int32 back = 0;
  EXPECT_TRUE(reader.hf.ReadImage(reinterpret_cast<BaseBitmap*>(&back)));
  EXPECT_EQ(back, image);
  EXPECT_TRUE(reader.hf.ReadImage(reinterpret_cast<BaseBitmap*>(&back))); // no image: untouched
  EXPECT_EQ(back, image);
  // With the service removed, reading a stored image fails and records -7.
  GeSetBitmapIo(nullptr);
  XmlReader broken(Wrap("<basebitmap size='1'>ff</basebitmap>"));
  EXPECT_FALSE(broken.hf.ReadImage(reinterpret_cast<BaseBitmap*>(&back)));
  EXPECT_EQ(broken.hf.GetError(), -7);
}

class XmlHyperFileDiskTest : public FileTestFolder
{};

TEST_F(XmlHyperFileDiskTest, FailedWriteLeavesNoFile)
{
  {
    // An error set before Close makes Close discard the output, so no file appears. A failed write
    // to an existing name leaves its old content in place.
    XmlHyperFile hf;
    ASSERT_TRUE(hf.Open(IDENT, Name("bad.xml"), HYPERFILE_WRITE));
    hf.WriteInt(1);
    hf.SetError(-100);
    hf.Close();
  }
  EXPECT_FALSE(std::filesystem::exists(Path("bad.xml")));
  Make("kept.xml", "old");
  {
    XmlHyperFile hf;
    ASSERT_TRUE(hf.Open(IDENT, Name("kept.xml"), HYPERFILE_WRITE));
    hf.WriteChunkEnd();
    hf.Close();
  }
  EXPECT_EQ(Content("kept.xml"), "old");
}

// Other parsers accept every file written, texts holding each character 0-0xFFFF included.
TEST_F(XmlHyperFileDiskTest, OtherParsersAcceptTheText)
{
  // The file combines an ident that must be written as a number, every 16-bit character both in a
  // plain string and inside a container, and nested chunks.
  std::vector<uint16> all;
  for (uint32 c = 0; c <= 0xFFFF; ++c) all.push_back(uint16(c));
  String text;
  ASSERT_TRUE(text.SetUcBlock(all.data(), int32(all.size())));
  BaseContainer bc(1);
  bc.SetString(1, text);
  bc.SetVector(2, Vector(1, 2, 3));
  const int32 polygons[4] = {1, 2, 3, 4};
  XmlHyperFile hf;
  ASSERT_TRUE(hf.Open(int32(GeFourCC("a<'&")), Name("all.xml"), HYPERFILE_WRITE));
  ASSERT_TRUE(hf.WriteChunkStart(110059, 0) && hf.WriteString(text) && hf.WriteContainer(bc) &&
              hf.WritePolygonArray(polygons, 1, false) && hf.WriteChunkStart(5130, 0) && hf.WriteChunkEnd() &&
              hf.WriteChunkEnd());
  ASSERT_TRUE(hf.Close());
  const std::string path = Path("all.xml");
  // std::system returns 0 only when the command exits with 0, so each parser must read the whole
  // file without error.
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
  EXPECT_EQ(
    std::system(
      ("python3 -c 'import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])' '" + path + "'").c_str()),
    0);
}
} // namespace
