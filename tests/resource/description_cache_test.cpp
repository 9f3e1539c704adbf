// The description cache: an answer is kept per type and thread until the descriptions or their
// registrations change, and an answer searched across a change is not kept.
#include <gtest/gtest.h>

#include <thread>

#include "description_fixture.h"

namespace description_test {
namespace {

class DescriptionCacheTest : public DescriptionFixture
{
protected:
  // Remembers found for type as a lookup does: stamp first, then the answer.
  static void Remember(int32 type, DescriptionResource* found)
  {
    DescriptionResource* unused = nullptr;
    uint32 stamp = 0;
    ASSERT_FALSE(FindRememberedDescription(type, &unused, &stamp));
    RememberDescription(type, found, stamp);
  }
  static bool Remembered(int32 type, DescriptionResource** found = nullptr)
  {
    DescriptionResource* answer = nullptr;
    uint32 stamp = 0;
    const bool known = FindRememberedDescription(type, &answer, &stamp);
    if (found != nullptr) *found = answer;
    return known;
  }
};

TEST_F(DescriptionCacheTest, AnswersUntilTheDescriptionsChange)
{
  DescriptionSet* set = GetProgramDescriptionSet();
  auto* kept = new DescriptionResource;
  kept->SetId(1998001);
  ASSERT_TRUE(RegisterDescription(1998001, String("Tkept"), nullptr));
  ASSERT_TRUE(set->AddObject(kept));

  const struct
  {
    const char* change;
    void (*apply)(DescriptionSet* set);
  } rows[] = {
    {"a description registered",
     [](DescriptionSet*) { ASSERT_TRUE(RegisterDescription(1998002, String("Tx"), nullptr)); }},
    {"a description added",
     [](DescriptionSet* set) { ASSERT_TRUE(set->AddObject(new DescriptionResource)); }},
    {"the indexes of the set renewed", [](DescriptionSet* set) { set->Changed(); }},
    {"every description freed", [](DescriptionSet* set) { set->Flush(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.change);
    DescriptionResource* found = nullptr;
    ASSERT_NO_FATAL_FAILURE(Remember(1998001, kept));
    ASSERT_NO_FATAL_FAILURE(Remember(1998003, nullptr)); // "none" is an answer too
    EXPECT_TRUE(Remembered(1998001, &found));
    EXPECT_EQ(found, kept);
    EXPECT_TRUE(Remembered(1998003, &found));
    EXPECT_EQ(found, nullptr);
    row.apply(set);
    EXPECT_FALSE(Remembered(1998001));
    EXPECT_FALSE(Remembered(1998003));
  }
}

TEST_F(DescriptionCacheTest, AnAnswerSearchedAcrossAChangeIsNotKept)
{
  DescriptionResource* unused = nullptr;
  uint32 stamp = 0;
  ASSERT_FALSE(FindRememberedDescription(1998010, &unused, &stamp));
  ASSERT_TRUE(RegisterDescription(1998010, String("Tlate"), nullptr)); // while the search runs
  RememberDescription(1998010, nullptr, stamp);
  EXPECT_FALSE(Remembered(1998010));
}

TEST_F(DescriptionCacheTest, TypesSharingASlotAndOtherThreadsGetTheirOwnAnswers)
{
  auto* a = reinterpret_cast<DescriptionResource*>(uintptr_t(0x1000));
  ASSERT_NO_FATAL_FAILURE(Remember(1998020, a));
  // Some other type lands in the same slot among the next few thousand: it takes the slot over.
  for (int32 other = 1998021; other < 1998021 + 4096; ++other) {
    ASSERT_NO_FATAL_FAILURE(Remember(other, nullptr));
    if (!Remembered(1998020)) break;
  }
  EXPECT_FALSE(Remembered(1998020)) << "no other type reached the slot";
  DescriptionResource* found = nullptr;
  ASSERT_NO_FATAL_FAILURE(Remember(1998020, a));
  EXPECT_TRUE(Remembered(1998020, &found));
  EXPECT_EQ(found, a) << "a type never gets another type's answer";

  bool seenElsewhere = true;
  std::thread other([&seenElsewhere] { seenElsewhere = Remembered(1998020); });
  other.join();
  EXPECT_FALSE(seenElsewhere);
}

} // namespace
} // namespace description_test
