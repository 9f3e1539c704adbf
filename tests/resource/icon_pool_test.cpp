// Icon pools: the ICONPOOL block reader's layout of icon rectangles, and the image resource table.
#include "resource/icon_pool.h"

#include "resource/command_fixture.h"

namespace {

class IconPoolTest : public CommandFixture
{
protected:
  // The icons of the last pool read: {id, x, y, width, height} each.
  std::vector<std::vector<int32>> Icons()
  {
    // Takes the pool at the highest index, so Icons only sees the pool from the latest ReadText
    // when that read appended a new pool, as each read in these tests does.
    CResource* pools = GetCResource(CRESOURCE_ICONS);
    const BaseContainer* description =
      pools->GetByIndex(pools->GetCount() - 1)->GetData()->GetContainerPointer(ICONPOOL_DESCRIPTION);
    std::vector<std::vector<int32>> icons;
    ContainerBrowser browser(description);
    int32 id;
    ContainerData* value;
    while (browser.GetNext(&id, &value)) {
      // Entries other than icons, such as the file name kept under ICONPOOL_FILE, are skipped.
      if (id != ICONPOOL_ICON) continue;
      const BaseContainer* icon = value->GetContainer();
      icons.push_back({icon->GetInt(ICON_ID), icon->GetInt(ICON_X), icon->GetInt(ICON_Y),
                       icon->GetInt(ICON_WIDTH), icon->GetInt(ICON_HEIGHT)});
    }
    return icons;
  }
};

struct LayoutCase
{
  const char* items; // inside ICONPOOL P { }
  std::vector<std::vector<int32>> icons;
};

TEST_F(IconPoolTest, IconsAreLaidOutRowByRow)
{
  // With SIZE 20, 18 and COLS 2 the third icon wraps to x 0, y 18, and SPACE 2, 3 widens the steps
  // to 22 and 21. "|" puts two ids in one cell, "~" negates the id (-100), and an unknown command
  // gets id 0 but still uses a cell. An explicit rectangle does not move the next cell, and
  // changing COLS mid-pool leaves IDM_D at 116, 66. Commas separate items, and the last item needs
  // no ";".
  const LayoutCase cases[] = {
    {"SIZE 20, 18; COLS 2; IDM_A; IDM_B; IDM_C;",
     {{100, 0, 0, 20, 18}, {101, 20, 0, 20, 18}, {102, 0, 18, 20, 18}}},
    {"SIZE 20, 18; SPACE 2, 3; COLS 2; IDM_A; IDM_B; IDM_C;",
     {{100, 0, 0, 20, 18}, {101, 22, 0, 20, 18}, {102, 0, 21, 20, 18}}},
    {"IDM_A | IDM_B; IDM_C", {{100, 0, 0, 16, 16}, {101, 0, 0, 16, 16}, {102, 16, 0, 16, 16}}},
    {"~IDM_A; IDM_UNKNOWN;", {{-100, 0, 0, 16, 16}, {0, 16, 0, 16, 16}}},
    {"IDM_A 5, 6, 7, 8; IDM_B;", {{100, 5, 6, 7, 8}, {101, 0, 0, 16, 16}}},
    {"POS 100, 50; COLS 2; IDM_A; IDM_B; IDM_C; COLS 1; IDM_D;",
     {{100, 100, 50, 16, 16}, {101, 116, 50, 16, 16}, {102, 100, 66, 16, 16}, {103, 116, 66, 16, 16}}},
    {"IDM_A, IDM_B}", {{100, 0, 0, 16, 16}, {101, 16, 0, 16, 16}}},
  };
  // Every block in the loop is named P, yet each read makes a new pool whose id is one above the
  // previous pool's.
  int32 number = 0;
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.items);
    ASSERT_TRUE(ReadText(std::string("ICONPOOL P { FILENAME \"icons.tif\"; ") + c.items + " }"));
    EXPECT_EQ(Icons(), c.icons);
    CResource* pools = GetCResource(CRESOURCE_ICONS);
    CResourceObject* pool = pools->GetByIndex(pools->GetCount() - 1);
    EXPECT_EQ(pool->GetName(), String("P"));
    // The first case has no earlier id to compare against.
    if (number != 0) {
      EXPECT_EQ(pool->GetId(), number + 1); // numbered on from 8000, never reset
    }
    EXPECT_GE(pool->GetId(), ICONPOOL_FIRST_NUMBER);
    number = pool->GetId();
    EXPECT_EQ(pool->GetData()->GetContainerPointer(ICONPOOL_DESCRIPTION)->GetString(ICONPOOL_FILE),
              String("icons.tif"));
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(IconPoolTest, SyntaxErrorsKeepTheIconsReadBefore)
{
  const char* const items[] = {
    "FILENAME icons;",      "SIZE 20;", "POS a, b;", "COLS 2, 3;", "IDM_B 1, 2, 3;", "\"IDM_B\";",
    "FILENAME \"x\" IDM_B",
  };
  for (const char* item : items) {
    SCOPED_TRACE(item);
    // Cleared so ExpectSyntaxError sees only this item's message.
    boxes_.Clear();
    EXPECT_FALSE(ReadText(std::string("ICONPOOL P\n{\n  IDM_A;\n  ") + item + "\n}\n"));
    ExpectSyntaxError(4);
    EXPECT_EQ(Icons().size(), 1u);
  }
  boxes_.Clear();
  EXPECT_FALSE(ReadText("ICONPOOL { }"));
  ExpectSyntaxError(1);
}

TEST_F(IconPoolTest, ImageResourceFiles)
{
  const std::string resource = GeGetResourcePath().GetFullString().GetUtf8();
  // Ids 2000 to 2032 map to files under the resource path, in both bmp and icons folders. The ids
  // just outside that range give a filename with no content.
  EXPECT_EQ(GetImageResourceFile(2000).GetFullString().GetUtf8(), resource + "/bmp/alpha.jpg");
  EXPECT_EQ(GetImageResourceFile(2013).GetFullString().GetUtf8(), resource + "/icons/objectmanager.tif");
  EXPECT_EQ(GetImageResourceFile(2014).GetFullString().GetUtf8(), resource + "/bmp/minus.tif");
  EXPECT_EQ(GetImageResourceFile(2032).GetFullString().GetUtf8(), resource + "/bmp/render16.jpg");
  EXPECT_FALSE(GetImageResourceFile(1999).Content());
  EXPECT_FALSE(GetImageResourceFile(2033).Content());
}

} // namespace
