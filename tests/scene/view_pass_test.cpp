// The scene pass a view runs before it draws, with the flags of its display mode, and the bounds of a
// set of points.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "scene/base_document.h"
#include "scene/view_pass.h"
#include "scene_test_support.h"
#include "view/base_draw.h"

using namespace scene_test;

namespace {

// One call the hook received: the arguments ExecuteGeneratorsForView handed on, kept so that each
// one can be checked.
struct Call
{
  BaseDocument* document;
  WorkerThread* breakTest;
  int32 flags;
  bool freeFirst;
};
std::vector<Call> g_calls;
// The value Record returns; set to false later to show that ExecuteGeneratorsForView returns the
// pass's answer.
bool g_answer = true;

// Installed through SetExecuteGeneratorsHook in place of the pass. It appends its arguments to
// g_calls and returns g_answer.
bool Record(BaseDocument* document, WorkerThread* breakTest, int32 flags, bool freeFirst)
{
  g_calls.push_back({document, breakTest, flags, freeFirst});
  return g_answer;
}

TEST(ViewPass, TheDisplayModeChoosesThePassFlags)
{
  RegisterSceneClasses();
  SetExecuteGeneratorsHook(Record);
  BaseDocument doc;
  BaseDraw view;
  struct Row
  {
    int32 mode;
    bool option;
    int32 flags;
  };
  // Modes 1, 5 and -1 give the same flags as mode 0 with the same option. Mode 6 gives 0 whether
  // the option is on or off.
  const Row rows[] = {{3, false, 4}, {3, true, 48}, {6, false, 0}, {6, true, 0},  {0, false, 2},
                      {0, true, 40}, {1, false, 2}, {5, true, 40}, {-1, false, 2}};
  for (const Row& row : rows) {
    // Joins mode and option into one number for the failure trace, e.g. mode 3 with the option on
    // shows 31.
    SCOPED_TRACE(row.mode * 10 + row.option);
    view.SetDisplayMode(row.mode);
    view.SetOption(row.option);
    // Cleared for each row so that the size check counts only this row's call.
    g_calls.clear();
    EXPECT_TRUE(ExecuteGeneratorsForView(&doc, &view));
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].document, &doc);
    EXPECT_EQ(g_calls[0].breakTest, nullptr);
    EXPECT_EQ(g_calls[0].flags, row.flags);
    EXPECT_TRUE(g_calls[0].freeFirst);
  }
  g_answer = false;
  EXPECT_FALSE(ExecuteGeneratorsForView(&doc, &view)) << "the pass's answer";
  // Without a hook, ExecuteGeneratorsForView returns true and calls nothing, as the empty g_calls
  // confirms.
  SetExecuteGeneratorsHook(nullptr);
  g_calls.clear();
  EXPECT_TRUE(ExecuteGeneratorsForView(&doc, &view)) << "nothing to run without the view subsystem";
  EXPECT_TRUE(g_calls.empty());
}

TEST(PointBounds, InitAndAddingPoints)
{
  PointBounds bounds;
  bounds.Init();
  // Init puts the minimums at a huge positive value and the maximums at its negative, so the first
  // AddPoint replaces both; valid stays 0 until then.
  EXPECT_EQ(bounds.minX, 9.0000002e18f);
  EXPECT_EQ(bounds.minZ, 9.0e18f);
  EXPECT_EQ(bounds.maxY, -9.0000002e18f);
  EXPECT_EQ(bounds.valid, 0);
  EXPECT_EQ(bounds.GetHalfSize(), Vector());

  bounds.AddPoint(1, -2, 3);
  EXPECT_EQ(bounds.valid, 1);
  EXPECT_EQ(Vector(bounds.minX, bounds.minY, bounds.minZ), Vector(1, -2, 3));
  EXPECT_EQ(Vector(bounds.maxX, bounds.maxY, bounds.maxZ), Vector(1, -2, 3));
  EXPECT_EQ(bounds.GetHalfSize(), Vector());
  bounds.AddPoint(5, 2, -1);
  // After (1,-2,3) and (5,2,-1) the box runs from (1,-2,-1) to (5,2,3), so half its extent is
  // (2,2,2).
  EXPECT_EQ(bounds.GetHalfSize(), Vector(2, 2, 2));
  // A second Init empties the bounds again, and the half size drops back to zero.
  bounds.Init();
  EXPECT_EQ(bounds.GetHalfSize(), Vector());
}

} // namespace
