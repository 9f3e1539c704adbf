// The images the program ships: every image file below the resource folder and the program folder's
// "icons" loads, the built-in pictures load by number, and the named ones have the sizes their users cut
// from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bitmap/base_bitmap.h"
#include "foundation/ge_filename.h"
#include "resource/load_image_resource.h"
#include "resource/shipped_resource_fixture.h"

namespace {

class ShippedImagesTest : public ShippedResourceTest
{
protected:
  static int32 Load(BaseBitmap* bmp, const std::string& path) { return bmp->Load(Filename(path.c_str())); }
};

TEST_F(ShippedImagesTest, EveryShippedImageLoads)
{
  ASSERT_EQ(started_, 1) << testing::PrintToString(ShownTexts());
  int32 images = 0;
  for (const std::string& root : {SourceResource(), std::string(HALVANE_SOURCE_DIR) + "/icons"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string suffix = entry.path().extension().string();
      if (suffix != ".tif" && suffix != ".jpg" && suffix != ".bmp" && suffix != ".png") continue;
      SCOPED_TRACE(entry.path().string());
      BaseBitmap bmp;
      EXPECT_EQ(Load(&bmp, entry.path().string()), 1);
      EXPECT_GT(bmp.GetWidth(), 0);
      ++images;
    }
  EXPECT_GE(images, 39); // the walk found the tree
  for (int32 number = 2000; number <= 2032; ++number) {
    SCOPED_TRACE(number);
    BaseBitmap bmp;
    EXPECT_EQ(LoadImageResource(&bmp, number), 1);
  }
}

TEST_F(ShippedImagesTest, NamedImagesHoldWhatIsCutFromThem)
{
  ASSERT_EQ(started_, 1);
  struct Case
  {
    const char* path;
    int32 minWidth, minHeight;
  };
  const std::string res = SourceResource(), icons = std::string(HALVANE_SOURCE_DIR) + "/icons";
  const Case cases[] = {
    {"/bmp/material.tif", 22, 22},                  // exactly, checked below
    {"/icons/objectmanager.tif", 91 + 30 + 12, 57}, // the enable marks of mode 2
    {"/icons/hlv_command_icons.tif", 128, 48},      // 17 icons, eight to a row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    BaseBitmap bmp;
    ASSERT_EQ(Load(&bmp, res + c.path), 1);
    EXPECT_GE(bmp.GetWidth(), c.minWidth);
    EXPECT_GE(bmp.GetHeight(), c.minHeight);
  }
  BaseBitmap material;
  ASSERT_EQ(Load(&material, res + "/bmp/material.tif"), 1);
  EXPECT_EQ(material.GetWidth(), 22);
  EXPECT_EQ(material.GetHeight(), 22);
  EXPECT_EQ(material.GetDepth(), 24);
  // The element icon sheet reaches the furthest 24 x 24 cell that an element names.
  BaseBitmap sheet;
  ASSERT_EQ(Load(&sheet, icons + "/IconsB.tif"), 1);
  EXPECT_GE(sheet.GetWidth(), 312 + 24);
  EXPECT_GE(sheet.GetHeight(), 192 + 24);
}

} // namespace
