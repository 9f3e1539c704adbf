// The value operations of the basic types: comparison (a null side is equal), copies, the stored form,
// raw conversions and arrays, and the parts of vectors and matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_string.h"
#include "foundation/ge_vector.h"
#include "foundation/hyper_file.h"
#include "gui/gadgets/basic_types.h"
#include "gui/gadgets/basic_value_handlers.h"
#include "plugin/graph_view_host.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_registrations.h"
#include "resource/parameter_id.h"
#include "scene/alias_link.h"
#include "scene/element_test_classes.h"

namespace {

// Chunk ident used both for writing and reading in RoundTrip and in the kind test. A read opened
// with another ident would not match.
constexpr int32 IDENT = int32(GeFourCC("VALS"));

class BasicValuesTest : public testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(RegisterBasicTypes()); }
  void TearDown() override
  {
    FreeBasicTypes();
    FreeTypeRegistrations();
  }

  // Returns null when no custom data type is registered under id, so callers can assert before
  // use.
  static CustomDataType* Type(int32 id)
  {
    const CustomDataTypeRecord* record = FindCustomDataTypePlugin(id);
    return record != nullptr ? record->type : nullptr;
  }

  // Two distinct elements used as link targets; links to different ones must compare unequal.
  element_test::Item first_;
  element_test::Item second_;
};

// One value written through the type into a chunked file in memory, and read back into a new value.
bool RoundTrip(CustomDataType* type, const void* value, void* back)
{
  // Writes one value into a memory buffer through the type's WriteData, then reads it back through
  // ReadData with 0 as the last argument.
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile out;
  bool ok = out.Open(IDENT, name, HYPERFILE_WRITE) && type->WriteData(value, &out);
  // Close is evaluated before ok, so the file is always closed, even after a failed open or write.
  ok = out.Close() && ok;
  // The bytes are copied out before buffer.Free, because the read side works from this copy.
  std::vector<uchar> bytes(static_cast<uchar*>(buffer.data), static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();
  if (!ok) return false;
  Filename source;
  source.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile in;
  // Success also requires the reading file to report no error after ReadData.
  return in.Open(IDENT, source, HYPERFILE_READ) && type->ReadData(back, &in, 0) && in.GetError() == 0;
}

TEST_F(BasicValuesTest, EveryTypeComparesCopiesAndStoresItsValues)
{
  struct Row
  {
    const char* name;
    int32 type;
    std::function<void(void*)> makeA;
    std::function<void(void*)> makeB;
    bool readBackEqual; // links read from a file resolve only through the load of a document
  };
  // Each pair differs as little as possible. "alpha"/"Alpha" differ only in case, the LONG row
  // uses both ends of the range, REAL uses the next float above 0.1, and MATRIX differs only in
  // v3.x.
  const Row rows[] = {
    {"STRING", DA_STRING, [](void* v) { *static_cast<String*>(v) = String("alpha"); },
     [](void* v) { *static_cast<String*>(v) = String("Alpha"); }, true},
    {"LONG", DA_LONG, [](void* v) { *static_cast<int32*>(v) = -2147483647; },
     [](void* v) { *static_cast<int32*>(v) = 2147483647; }, true},
    {"REAL", DA_REAL, [](void* v) { *static_cast<Real*>(v) = 0.1f; },
     [](void* v) { *static_cast<Real*>(v) = std::nextafter(0.1f, 1.0f); }, true},
    {"VECTOR", DA_VECTOR, [](void* v) { *static_cast<Vector*>(v) = Vector(1, 2, 3); },
     [](void* v) { *static_cast<Vector*>(v) = Vector(1, 2, 3.5f); }, true},
    {"MATRIX", DA_MATRIX, [](void* v) { static_cast<Matrix*>(v)->off = Vector(4, 5, 6); },
     [](void* v) {
       static_cast<Matrix*>(v)->off = Vector(4, 5, 6);
       static_cast<Matrix*>(v)->v3.x = -1.0f;
     },
     true},
    {"BASETIME", DA_TIME, [](void* v) { *static_cast<BaseTime*>(v) = BaseTime(1, 25); },
     [](void* v) { *static_cast<BaseTime*>(v) = BaseTime(1, 30); }, true},
    {"FILENAME", DA_FILENAME,
     [](void* v) { *static_cast<Filename*>(v) = Filename::FilenameFromString(String("a/scene.hlv")); },
     [](void* v) { *static_cast<Filename*>(v) = Filename::FilenameFromString(String("b/scene.hlv")); }, true},
    {"LINK", DA_ALIASLINK, [this](void* v) { ASSERT_TRUE(static_cast<AliasLink*>(v)->SetLink(&first_)); },
     [this](void* v) { ASSERT_TRUE(static_cast<AliasLink*>(v)->SetLink(&second_)); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CustomDataType* type = Type(row.type);
    ASSERT_NE(type, nullptr);
    void* a = type->AllocData();
    void* b = type->AllocData();
    void* c = type->AllocData();
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    // AllocData values must start equal for every type.
    EXPECT_EQ(type->Compare(a, b), 0) << "fresh values are equal";
    row.makeA(a);
    row.makeB(b);
    EXPECT_NE(type->Compare(a, b), 0);
    // A null on either side compares as 0, the same result as equal values.
    EXPECT_EQ(type->Compare(a, nullptr), 0);
    EXPECT_EQ(type->Compare(nullptr, b), 0);

    // CopyData returns false when either the source or the target is null.
    EXPECT_FALSE(type->CopyData(nullptr, c, nullptr));
    EXPECT_FALSE(type->CopyData(a, nullptr, nullptr));
    ASSERT_TRUE(type->CopyData(a, c, nullptr));
    EXPECT_EQ(type->Compare(a, c), 0);
    // After the copy, c must match a and still differ from b.
    EXPECT_NE(type->Compare(b, c), 0);

    void* back = type->AllocData();
    EXPECT_TRUE(RoundTrip(type, a, back));
    if (row.readBackEqual) {
      EXPECT_EQ(type->Compare(a, back), 0);
    }

    // The raw value as a container value of the type.
    ContainerData value;
    // ConvertFromRaw returns 0 and builds a value of the row's own kind.
    ASSERT_EQ(type->ConvertFromRaw(row.type, a, value), 0);
    EXPECT_EQ(value.GetType(), row.type);
    // Returns 2 for a null raw value or for a kind other than the type's. LONG is tested against
    // REAL and every other row against LONG, so the requested kind never equals the row's.
    EXPECT_EQ(type->ConvertFromRaw(row.type, nullptr, value), 2);
    EXPECT_EQ(type->ConvertFromRaw(row.type == DA_LONG ? DA_REAL : DA_LONG, a, value), 2);

    // All four values are freed through the type that allocated them.
    for (void* v : {a, b, c, back}) type->FreeData(v);
  }
}

TEST_F(BasicValuesTest, ValuesAreWrittenAsTheValueKindOfTheirType)
{
  // A LONG read where a REAL is stored fails on the value kind: each type writes its own kind.
  int32 number = 5;
  Real real = 0.0f;
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile out;
  ASSERT_TRUE(out.Open(IDENT, name, HYPERFILE_WRITE));
  ASSERT_TRUE(Type(DA_LONG)->WriteData(&number, &out));
  ASSERT_TRUE(out.Close());
  std::vector<uchar> bytes(static_cast<uchar*>(buffer.data), static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();
  Filename source;
  source.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile in;
  ASSERT_TRUE(in.Open(IDENT, source, HYPERFILE_READ));
  EXPECT_FALSE(Type(DA_REAL)->ReadData(&real, &in, 0));
}

TEST_F(BasicValuesTest, ConversionsBuildTheContainerValueOfTheRawValue)
{
  const Vector vector(1, -2, 3);
  const Matrix matrix(Vector(1, 2, 3), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, 0, 1));
  const int32 number = 42;
  const BaseTime time(7, 30);
  ContainerData out;
  ASSERT_EQ(Type(DA_VECTOR)->ConvertFromRaw(DA_VECTOR, &vector, out), 0);
  EXPECT_TRUE(out.GetVector() == vector);
  ASSERT_EQ(Type(DA_MATRIX)->ConvertFromRaw(DA_MATRIX, &matrix, out), 0);
  EXPECT_TRUE(out.IsEqual(ContainerData(matrix)));
  ASSERT_EQ(Type(DA_LONG)->ConvertFromRaw(DA_LONG, &number, out), 0);
  EXPECT_EQ(out.GetLong(), 42);
  ASSERT_EQ(Type(DA_TIME)->ConvertFromRaw(DA_TIME, &time, out), 0);
  EXPECT_TRUE(out.GetTime() == time);
  AliasLink link;
  ASSERT_TRUE(link.SetLink(&first_));
  // Converting a link yields a container value whose GetLink returns the same element, first_.
  ASSERT_EQ(Type(DA_ALIASLINK)->ConvertFromRaw(DA_ALIASLINK, &link, out), 0);
  EXPECT_EQ(out.GetLink(nullptr, 0), &first_);
}

TEST_F(BasicValuesTest, ArraysOfValuesSideBySide)
{
  Vector vectors[3] = {Vector(1, 1, 1), Vector(2, 2, 2), Vector(3, 3, 3)};
  ContainerData out;
  // ArraySet(array, index, out) puts element index into out, and ArrayGet(value, array, index)
  // writes value into element index. Both return 1 when done.
  EXPECT_EQ(Type(DA_VECTOR)->ArraySet(vectors, 1, out), 1);
  EXPECT_TRUE(out.GetVector() == Vector(2, 2, 2));
  EXPECT_EQ(Type(DA_VECTOR)->ArrayGet(ContainerData(Vector(9, 8, 7)), vectors, 2), 1);
  EXPECT_TRUE(vectors[2] == Vector(9, 8, 7));
  // Only element 2 changes; element 1 keeps (2, 2, 2).
  EXPECT_TRUE(vectors[1] == Vector(2, 2, 2));

  String texts[2] = {String("one"), String("two")};
  EXPECT_EQ(Type(DA_STRING)->ArrayGet(ContainerData(String("three")), texts, 1), 1);
  EXPECT_TRUE(texts[1] == String("three"));
  EXPECT_EQ(Type(DA_STRING)->ArraySet(texts, 0, out), 1);
  EXPECT_TRUE(out.GetString() == String("one"));

  // Without an array nothing is touched.
  EXPECT_EQ(Type(DA_VECTOR)->ArrayGet(ContainerData(Vector()), nullptr, 0), 0);
  EXPECT_EQ(Type(DA_STRING)->ArraySet(nullptr, 0, out), 0);
}

TEST_F(BasicValuesTest, ArraysOfLinksAndFileNamesHoldPointers)
{
  AliasLink links[2];
  // For links and file names, the array argument is the address of an array of pointers. Slot 1 is
  // null, so index 2 targets links[1].
  AliasLink* linkPointers[3] = {&links[0], nullptr, &links[1]};
  AliasLink** linkArray = linkPointers;
  AliasLink source;
  ASSERT_TRUE(source.SetLink(&second_));
  const ContainerData linkValue(static_cast<const ContainerLink&>(source));

  CustomDataType* linkType = Type(DA_ALIASLINK);
  EXPECT_EQ(linkType->ArrayGet(linkValue, &linkArray, 2), 1);
  EXPECT_EQ(links[1].GetLink(nullptr, 0), &second_);
  // Index 1 is the null slot, so nothing is written and the call returns 0.
  EXPECT_EQ(linkType->ArrayGet(linkValue, &linkArray, 1), 0) << "missing element";
  // An integer value carries no link, so ArrayGet returns 0.
  EXPECT_EQ(linkType->ArrayGet(ContainerData(int32(1)), &linkArray, 0), 0) << "value without a link";
  AliasLink** noArray = nullptr;
  // A null pointer array also returns 0.
  EXPECT_EQ(linkType->ArrayGet(linkValue, &noArray, 0), 0);
  ContainerData out;
  // Reading back through slot 2 gives a value linking to second_; the null slot 1 returns 0.
  EXPECT_EQ(linkType->ArraySet(&linkArray, 2, out), 1);
  EXPECT_EQ(out.GetLink(nullptr, 0), &second_);
  EXPECT_EQ(linkType->ArraySet(&linkArray, 1, out), 0);

  Filename names[1];
  Filename* namePointers[2] = {&names[0], nullptr};
  Filename** nameArray = namePointers;
  CustomDataType* fileType = Type(DA_FILENAME);
  const Filename scene = Filename::FilenameFromString(String("scene.hlv"));
  EXPECT_EQ(fileType->ArrayGet(ContainerData(scene), &nameArray, 0), 1);
  EXPECT_TRUE(names[0].IsEQ(scene));
  // The file-name array has a null slot 1, which behaves like the link array's null slot.
  EXPECT_EQ(fileType->ArrayGet(ContainerData(scene), &nameArray, 1), 0);
  EXPECT_EQ(fileType->ArraySet(&nameArray, 0, out), 1);
  EXPECT_TRUE(out.GetFilename().IsEQ(scene));
  EXPECT_EQ(fileType->ArraySet(&nameArray, 1, out), 0);
}

TEST_F(BasicValuesTest, LinkCopiesAndComparisonsFollowTheLinkedElement)
{
  CustomDataType* type = Type(DA_ALIASLINK);
  AliasLink a, b, empty, alsoEmpty;
  ASSERT_TRUE(a.SetLink(&first_));
  ASSERT_TRUE(b.SetLink(&first_));
  // Links compare by the element they point to: two links to first_ are equal, two empty links are
  // equal, and a link differs from an empty one.
  EXPECT_EQ(type->Compare(&a, &b), 0) << "two links to one element";
  EXPECT_EQ(type->Compare(&empty, &alsoEmpty), 0);
  EXPECT_NE(type->Compare(&a, &empty), 0);
  // Copying into an empty link makes it point to first_ as well.
  ASSERT_TRUE(type->CopyData(&a, &empty, nullptr));
  EXPECT_EQ(empty.GetLink(nullptr, 0), &first_);
}

// Builds a parameter id whose levels are pushed in order. An empty list gives an id with no
// levels, which the matrix table uses as the whole value.
ParameterId Rest(const std::vector<int32>& ids)
{
  ParameterId id;
  for (int32 level : ids) id.PushLevel(ParameterIdLevel(level));
  return id;
}

// memcpy yields the float's bit pattern. This tells -0.0 apart from 0.0 and lets NaN be compared,
// which == cannot do.
uint32 Bits(Real value)
{
  uint32 bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST_F(BasicValuesTest, VectorPartsReadAndWriteOneComponent)
{
  CustomDataType* type = Type(DA_VECTOR);
  // Values that a float conversion on the way would change: a negative zero and a quiet NaN.
  Vector vector(-0.0f, 2.5f, std::numeric_limits<Real>::quiet_NaN());
  // Keeps the exact bits of x and z, so writing y can be checked to leave them bit-for-bit intact.
  const uint32 x = Bits(vector.x), z = Bits(vector.z);

  int32 flags = 0;
  EXPECT_TRUE(type->SetSubParameter(&vector, Rest({1001}), ContainerData(7.25f), flags));
  EXPECT_EQ(flags, DATATYPE_FLAG_HANDLED);
  EXPECT_EQ(vector.y, 7.25f);
  EXPECT_EQ(Bits(vector.x), x);
  EXPECT_EQ(Bits(vector.z), z);

  struct Row
  {
    int32 id;
    bool handled;
    int32 kind;
  };
  // Id 0 reads the whole vector, 1000 to 1002 read one component as REAL, and 1003 or 5 are not
  // handled. Unhandled ids leave the value DA_NIL and the flags at 0.
  const Row rows[] = {{0, true, DA_VECTOR},  {1000, true, DA_REAL}, {1001, true, DA_REAL},
                      {1002, true, DA_REAL}, {1003, false, DA_NIL}, {5, false, DA_NIL}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    ContainerData out;
    int32 rowFlags = 0;
    EXPECT_EQ(type->GetSubParameter(&vector, Rest({row.id}), out, rowFlags), row.handled);
    EXPECT_EQ(rowFlags, row.handled ? DATATYPE_FLAG_HANDLED : 0);
    EXPECT_EQ(out.GetType(), row.kind);
  }
  ContainerData y;
  flags = 0;
  // The return value is ignored here; only y's value is checked.
  type->GetSubParameter(&vector, Rest({1001}), y, flags);
  EXPECT_EQ(y.GetReal(), 7.25f);

  // An unknown part and a value of the wrong kind change nothing and leave the flags.
  flags = 0;
  // An unknown part (1003), a string for a component, and a float for the whole vector all fail.
  // Flags stay 0 and x keeps its bits.
  EXPECT_FALSE(type->SetSubParameter(&vector, Rest({1003}), ContainerData(1.0f), flags));
  EXPECT_FALSE(type->SetSubParameter(&vector, Rest({1000}), ContainerData(String("1")), flags));
  EXPECT_FALSE(type->SetSubParameter(&vector, Rest({0}), ContainerData(1.0f), flags));
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(Bits(vector.x), x);
  // A whole vector written at id 0 replaces all three components.
  EXPECT_TRUE(type->SetSubParameter(&vector, Rest({0}), ContainerData(Vector(1, 2, 3)), flags));
  EXPECT_TRUE(vector == Vector(1, 2, 3));
}

TEST_F(BasicValuesTest, MatrixPartsAreAnAxisThenAComponent)
{
  CustomDataType* type = Type(DA_MATRIX);
  // The four vectors are off, v1, v2 and v3. The first level picks one of them (1000 to 1003), and
  // the second picks x, y or z (1000 to 1002); 0 or no second level means the whole axis.
  Matrix matrix(Vector(1, 2, 3), Vector(4, 5, 6), Vector(7, 8, 9), Vector(10, 11, 12));

  struct Row
  {
    std::vector<int32> ids;
    bool handled;
    ContainerData expected;
  };
  // {1002, 1001} is v2 = (7, 8, 9) and then y, giving 8. {1003, 1002} is v3's z, 12. {1001, 1000}
  // is v1's x, 4.
  const Row rows[] = {
    {{1002, 1001}, true, ContainerData(8.0f)}, // y of the second axis
    {{1000, 0}, true, ContainerData(Vector(1, 2, 3))},
    {{1000}, true, ContainerData(Vector(1, 2, 3))},
    {{1003, 1002}, true, ContainerData(12.0f)},
    {{1001, 1000}, true, ContainerData(4.0f)},
    {{0}, true, ContainerData(matrix)},
    {{}, true, ContainerData(matrix)},
    {{1004, 1000}, false, ContainerData()},
    {{1002, 1003}, false, ContainerData()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.ids.size() << " levels, first "
                                    << (row.ids.empty() ? -1 : row.ids[0]));
    ContainerData out;
    int32 flags = 0;
    EXPECT_EQ(type->GetSubParameter(&matrix, Rest(row.ids), out, flags), row.handled);
    if (row.handled) {
      EXPECT_TRUE(out.IsEqual(row.expected));
    } else {
      EXPECT_EQ(out.GetType(), DA_NIL);
    }
  }

  int32 flags = 0;
  // Writes y of v2 only: v2 becomes (7, -8, 9) and the other three vectors keep their values.
  EXPECT_TRUE(type->SetSubParameter(&matrix, Rest({1002, 1001}), ContainerData(-8.0f), flags));
  EXPECT_TRUE(matrix.v2 == Vector(7, -8, 9));
  EXPECT_TRUE(matrix.off == Vector(1, 2, 3) && matrix.v1 == Vector(4, 5, 6) &&
              matrix.v3 == Vector(10, 11, 12));
  EXPECT_TRUE(type->SetSubParameter(&matrix, Rest({1000}), ContainerData(Vector(0, 0, 1)), flags));
  EXPECT_TRUE(matrix.off == Vector(0, 0, 1));
  // Id 0 takes a whole matrix. Below, a vector at id 0 is refused and the flags stay 0.
  EXPECT_TRUE(type->SetSubParameter(&matrix, Rest({0}), ContainerData(Matrix()), flags));
  EXPECT_TRUE(ContainerData(matrix).IsEqual(ContainerData(Matrix())));
  flags = 0;
  EXPECT_FALSE(type->SetSubParameter(&matrix, Rest({1004, 1000}), ContainerData(1.0f), flags));
  EXPECT_FALSE(type->SetSubParameter(&matrix, Rest({0}), ContainerData(Vector()), flags));
  EXPECT_EQ(flags, 0);
}

TEST_F(BasicValuesTest, TypesWithoutPartsAnswerTheCallersFlag)
{
  String text("abc");
  ContainerData out;
  int32 flags = 0;
  // STRING has no parts. With flags at 0, GetSubParameter returns false.
  EXPECT_FALSE(Type(DA_STRING)->GetSubParameter(&text, Rest({1000}), out, flags));
  flags = DATATYPE_FLAG_HANDLED;
  // With flags already HANDLED, SetSubParameter returns true, and the text stays "abc".
  EXPECT_TRUE(Type(DA_STRING)->SetSubParameter(&text, Rest({1000}), ContainerData(1.0f), flags));
  EXPECT_TRUE(text == String("abc"));
}

} // namespace
