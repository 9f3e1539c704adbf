// Materials compare by type and settings.
#include <gtest/gtest.h>

#include "material/base_material.h"

TEST(BaseMaterialTest, CompareBySettings)
{
  Material a, b;
  EXPECT_TRUE(a.Compare(&b));
  b.GetSettings().SetInt(1, 2);
  EXPECT_FALSE(a.Compare(&b));
  BaseMaterial base;
  EXPECT_FALSE(a.Compare(&base)) << "another type";
  EXPECT_FALSE(a.Compare(nullptr));
  EXPECT_EQ(a.GetPreview(true), nullptr);
  EXPECT_TRUE(a.PrepareChannels(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(a.GetBaseType(), 5702);
}
