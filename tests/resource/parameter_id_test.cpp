// ParameterId: levels, comparison with wildcards, sub-ids, the stored form and the DESCID data type.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/base_container.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_filename.h"
#include "foundation/hyper_file.h"
#include "resource/parameter_id.h"

namespace {

constexpr int32 IDENT = int32(GeFourCC("TEST"));

// Pushes the levels in the given order. A level written with fewer values, such as {5}, gives only
// the id, and the rest come from ParameterIdLevel's own defaults.
ParameterId Make(std::initializer_list<ParameterIdLevel> levels)
{
  ParameterId id;
  for (const ParameterIdLevel& level : levels) id.PushLevel(level);
  return id;
}

TEST(ParameterId, LevelsAndSubIds)
{
  // The count includes the trailing empty level (3), while the depth this test expects stops at
  // the last level with a non-zero id (2).
  ParameterId id = Make({{10, 23, 1}, {1001, 19, 0}, {0, 0, 0}});
  EXPECT_EQ(id.GetCount(), 3);
  EXPECT_EQ(id.GetDepth(), 2);
  // Here -1 resolves to level 1, the last level with an id. Both -2 and the out-of-range index 3
  // answer a level whose id is 0.
  EXPECT_EQ(id.GetLevel(-1).id, 1001) << "the last level with an id";
  EXPECT_EQ(id.GetLevel(3).id, 0);
  EXPECT_EQ(id.GetLevel(-2).id, 0);
  ParameterId sub;
  // Copies from level 1 up to the depth, so the trailing empty level is dropped and one level
  // (1001) remains. The index -1 reaches the same level.
  ASSERT_TRUE(sub.SubId(id, 1));
  EXPECT_EQ(sub.GetCount(), 1);
  EXPECT_EQ(sub.GetLevel(0).id, 1001);
  ASSERT_TRUE(sub.SubId(id, -1));
  EXPECT_EQ(sub.GetCount(), 1);
  // PopLevel answers the count left after removing the last level: 3 becomes 2. On an empty id it
  // stays 0.
  EXPECT_EQ(id.PopLevel(), 2);
  EXPECT_EQ(ParameterId().PopLevel(), 0);
  // After the pop, level 1 is the last level, so its id goes from 1001 to 1002.
  ASSERT_TRUE(id.SetLastLevel(ParameterIdLevel(1002, 19)));
  EXPECT_EQ(id.GetLevel(1).id, 1002);
  // The copy is taken before Free, so the check after it shows that releasing the original leaves
  // the copy's levels intact.
  ParameterId copy(id);
  id.Free();
  EXPECT_EQ(copy.GetLevel(1).id, 1002) << "copies own their levels";
}

TEST(ParameterId, ComparisonTable)
{
  struct Case
  {
    const char* name;
    ParameterId a, b;
    bool equal;
  };
  // Each pair is compared both ways and through IsNotEqual. A first level whose data type and
  // creator are 0 matches {5,19,7}. A trailing empty level makes no difference.
  const Case cases[] = {
    {"same levels", Make({{5, 19, 0}}), Make({{5, 19, 0}}), true},
    {"data type 0 is a wildcard", Make({{5, 0, 0}}), Make({{5, 19, 7}}), true},
    {"creators differ", Make({{5, 19, 1}}), Make({{5, 19, 2}}), false},
    {"data types differ", Make({{5, 15}}), Make({{5, 19}}), false},
    {"ids differ", Make({{5}}), Make({{6}}), false},
    {"different depth", Make({{5}, {1000}}), Make({{5}}), false},
    {"trailing empty level", Make({{5}, {0}}), Make({{5}}), true},
    {"both empty", ParameterId(), ParameterId(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.IsEqual(c.b), c.equal);
    EXPECT_EQ(c.b.IsEqual(c.a), c.equal);
    EXPECT_EQ(c.a.IsNotEqual(c.b), !c.equal);
  }
}

// Runs the callback against a memory-backed HyperFile and returns the bytes written. Any failing
// step is reported as a test failure, not returned to the caller.
std::vector<uchar> Written(bool (*write)(HyperFile*))
{
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile hf;
  EXPECT_TRUE(hf.Open(IDENT, name, HYPERFILE_WRITE));
  EXPECT_TRUE(write(&hf));
  EXPECT_TRUE(hf.Close());
  // The bytes are copied out before buffer.Free, which releases buffer.data.
  std::vector<uchar> bytes(static_cast<uchar*>(buffer.data), static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();
  return bytes;
}

TEST(ParameterId, StoredFormByLevel)
{
  struct Case
  {
    const char* name;
    bool (*write)(HyperFile*);
    bool result;
    ParameterId expected;
  };
  // Each case writes a chunk, either through Write or by hand, and reads it back. The chunk's
  // second value selects the stored form, and a chunk id other than 1 makes Read fail.
  const Case cases[] = {
    {"level 2: id, data type, creator",
     [](HyperFile* f) {
       // Only the two levels before the empty one come back, so {9} after it is not stored. The
       // extra int after the chunk does not disturb the read.
       return Make({{7, 23, 3}, {1000, 19, 0}, {0}, {9}}).Write(f) && f->WriteInt(5);
     },
     true, Make({{7, 23, 3}, {1000, 19, 0}})},
    {"level 1: no creator",
     [](HyperFile* f) {
       // Form 1 is a count and then an id and data type for each level, with no creator, so the
       // creator reads back as 0.
       return f->WriteChunkStart(1, 1) && f->WriteInt(1) && f->WriteInt(7) && f->WriteInt(23) &&
              f->WriteChunkEnd();
     },
     true, Make({{7, 23, 0}})},
    {"level 0: no levels, newer data skipped",
     [](HyperFile* f) { return f->WriteChunkStart(1, 0) && f->WriteInt(99) && f->WriteChunkEnd(); }, true,
     ParameterId()},
    {"another chunk id", [](HyperFile* f) { return f->WriteChunkStart(2, 2) && f->WriteChunkEnd(); }, false,
     ParameterId()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uchar> bytes = Written(c.write);
    Filename name;
    name.SetMemoryRead(bytes.data(), int32(bytes.size()));
    HyperFile hf;
    ASSERT_TRUE(hf.Open(IDENT, name, HYPERFILE_READ));
    // Starting with one level shows that Read replaces the old contents, even in the failing case,
    // where the count must end at 0.
    ParameterId read = Make({{1}});
    EXPECT_EQ(read.Read(&hf), c.result);
    EXPECT_EQ(read.GetCount(), c.expected.GetCount());
    EXPECT_TRUE(read.IsEqual(c.expected));
    for (int32 i = 0; i < c.expected.GetCount(); ++i)
      EXPECT_EQ(read.GetLevel(i).creator, c.expected.GetLevel(i).creator);
  }
}

TEST(ParameterId, DamagedCountFails)
{
  // The chunk claims 0x7FFFFFFF levels but holds none. Read must fail with a format error and
  // leave the id empty.
  const std::vector<uchar> bytes = Written(
    [](HyperFile* f) { return f->WriteChunkStart(1, 2) && f->WriteInt(0x7FFFFFFF) && f->WriteChunkEnd(); });
  Filename name;
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile hf;
  ASSERT_TRUE(hf.Open(IDENT, name, HYPERFILE_READ));
  ParameterId read;
  EXPECT_FALSE(read.Read(&hf));
  EXPECT_EQ(hf.GetError(), HYPERFILE_ERROR_FORMAT);
  EXPECT_EQ(read.GetCount(), 0);
}

TEST(ParameterId, DescIdDataTypeInContainers)
{
  // Clears earlier registrations so the first call below succeeds and the second can be seen to be
  // refused.
  FreeCustomDataTypes();
  ASSERT_TRUE(RegisterParameterIdDataType());
  EXPECT_FALSE(RegisterParameterIdDataType()) << "registered once";
  const CustomDataTypeRecord* record = FindCustomDataTypePlugin(CUSTOMDATATYPE_DESCID);
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->type->GetResourceSymbol(), "DESCID");

  // The values must be gone before their type is.
  [&] {
    // ASSERT failures inside the lambda only return from the lambda, so FreeCustomDataTypes below
    // still runs after every exit.
    const ParameterId id = Make({{903, 23, 5155}, {1001, 19, 0}});
    BaseContainer container;
    ContainerData value;
    ASSERT_TRUE(value.InitCustomData(CUSTOMDATATYPE_DESCID, &id));
    ASSERT_TRUE(container.SetData(4, value));
    std::vector<uchar> bytes;
    {
      MemoryFileBuffer buffer;
      Filename name;
      name.SetMemoryWrite(&buffer);
      HyperFile hf;
      ASSERT_TRUE(hf.Open(IDENT, name, HYPERFILE_WRITE));
      ASSERT_TRUE(hf.WriteContainer(container));
      ASSERT_TRUE(hf.Close());
      bytes.assign(static_cast<uchar*>(buffer.data), static_cast<uchar*>(buffer.data) + buffer.size);
      buffer.Free();
    }
    Filename name;
    name.SetMemoryRead(bytes.data(), int32(bytes.size()));
    HyperFile hf;
    ASSERT_TRUE(hf.Open(IDENT, name, HYPERFILE_READ));
    BaseContainer read;
    ASSERT_TRUE(hf.ReadContainer(&read, true));
    auto* back = static_cast<ParameterId*>(read.GetCustomData(4, CUSTOMDATATYPE_DESCID));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCount(), 2);
    // Creator 5155 coming back shows that the container round trip keeps the creator, not just the
    // id and data type.
    EXPECT_EQ(back->GetLevel(0).creator, 5155);
    EXPECT_TRUE(back->IsEqual(id));
    EXPECT_TRUE(read.IsEqual(container));
  }();
  FreeCustomDataTypes();
}

} // namespace
