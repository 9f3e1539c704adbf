// The module start-up list: bands in priority order, ends in reverse, a failing start stops its band
// and the end run still reaches the failing module.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "resource/module_register.h"

namespace {

std::string calls;

template <int N>
int32 StartOk()
{
  calls += "s" + std::to_string(N) + " ";
  return 1;
}
template <int N>
int32 StartFail()
{
  calls += "s" + std::to_string(N) + "! ";
  return 0;
}
template <int N>
void End()
{
  calls += "e" + std::to_string(N) + " ";
}

TEST(ModuleRegisterTest, BandsStartInPriorityOrderAndEndInReverse)
{
  ModuleList list;
  // Registered out of order; the band runs sort them.
  ModuleRegister a(5000, StartOk<5000>, End<5000>, &list);
  ModuleRegister b(1000, StartOk<1000>, End<1000>, &list);
  ModuleRegister c(20000, StartOk<20000>, End<20000>, &list);
  ModuleRegister d(9999, nullptr, End<9999>, &list);
  ModuleRegister e(10000, StartOk<10000>, nullptr, &list);
  EXPECT_EQ(a.GetMark(), MODULEREGISTER_MARK);

  calls.clear();
  EXPECT_EQ(list.StartBand(MODULEBAND_FIRST_LOW, MODULEBAND_FIRST_HIGH), 1);
  EXPECT_EQ(calls, "s1000 s5000 ");
  calls.clear();
  EXPECT_EQ(list.StartBand(MODULEBAND_SECOND_LOW, MODULEBAND_SECOND_HIGH), 1);
  EXPECT_EQ(calls, "s10000 ");
  calls.clear();
  EXPECT_EQ(list.StartBand(MODULEBAND_THIRD_LOW, MODULEBAND_THIRD_HIGH), 1);
  EXPECT_EQ(calls, "s20000 ");

  calls.clear();
  list.EndBand(MODULEBAND_THIRD_LOW, MODULEBAND_THIRD_HIGH);
  EXPECT_EQ(calls, "e20000 ");
  calls.clear();
  list.EndBand(MODULEBAND_FIRST_LOW, MODULEBAND_SECOND_HIGH);
  EXPECT_EQ(calls, "e9999 e5000 e1000 ");
}

TEST(ModuleRegisterTest, EmptyBandSucceedsWithoutCalls)
{
  ModuleList list;
  ModuleRegister a(3000, StartOk<3000>, End<3000>, &list);
  calls.clear();
  EXPECT_EQ(list.StartBand(10000, 19999), 1);
  list.EndBand(10000, 19999);
  EXPECT_EQ(calls, "");
}

TEST(ModuleRegisterTest, FailingStartStopsTheBand)
{
  ModuleList list;
  ModuleRegister a(1000, StartOk<1000>, End<1000>, &list);
  ModuleRegister b(2000, StartFail<2000>, End<2000>, &list);
  ModuleRegister c(3000, StartOk<3000>, End<3000>, &list);
  calls.clear();
  EXPECT_EQ(list.StartBand(0, 9999), 0);
  EXPECT_EQ(calls, "s1000 s2000! ");
  // The shut-down ends the failing module (which must tolerate it) and those before it only.
  calls.clear();
  list.EndBand(0, 19999);
  EXPECT_EQ(calls, "e2000 e1000 ");
}

TEST(ModuleRegisterTest, ResultWithBitZeroClearFails)
{
  ModuleList list;
  ModuleRegister a(
    1000, [] { return int32(2); }, nullptr, &list);
  ModuleRegister b(1001, StartOk<1001>, nullptr, &list);
  calls.clear();
  EXPECT_EQ(list.StartBand(0, 9999), 0);
  EXPECT_EQ(calls, "");
}

TEST(ModuleRegisterTest, FullListRefusesFurtherRecords)
{
  ModuleList list;
  std::vector<std::unique_ptr<ModuleRegister>> records;
  for (int32 i = 0; i <= MODULELIST_CAPACITY; i++)
    records.push_back(std::make_unique<ModuleRegister>(i, nullptr, nullptr, &list));
  EXPECT_EQ(list.GetCount(), MODULELIST_CAPACITY);
  EXPECT_EQ(records.back()->GetMark(), 0u);
  EXPECT_EQ(list.StartBand(0, MODULEBAND_THIRD_HIGH), 1);
}

} // namespace

TEST(ModuleRegisterTest, EndsReachOnlyModulesWhoseStartRan)
{
  ModuleList list;
  ModuleRegister a(1000, StartOk<1000>, End<1000>, &list);
  ModuleRegister c(20000, StartOk<20000>, End<20000>, &list);
  calls.clear();
  EXPECT_EQ(list.StartBand(MODULEBAND_FIRST_LOW, MODULEBAND_FIRST_HIGH), 1);
  // The start-up stopped before the third band: its module never started and is not ended.
  list.EndBand(MODULEBAND_THIRD_LOW, MODULEBAND_THIRD_HIGH);
  list.EndBand(MODULEBAND_FIRST_LOW, MODULEBAND_SECOND_HIGH);
  // A module is ended once.
  list.EndBand(MODULEBAND_FIRST_LOW, MODULEBAND_SECOND_HIGH);
  EXPECT_EQ(calls, "s1000 e1000 ");
}
