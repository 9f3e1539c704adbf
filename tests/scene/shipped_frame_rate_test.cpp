// The frame rate that documents and render settings start with, read from the shipped string tables.
#include <gtest/gtest.h>

#include "resource/ge_load_string.h"
#include "resource/shipped_resource_fixture.h"
#include "scene/base_document.h"
#include "scene/render_data.h"
#include "system/ge_frame_rate.h"

using ShippedFrameRateTest = ShippedResourceTest;

TEST_F(ShippedFrameRateTest, DocumentsAndRenderSettingsTakeTheTablesRate)
{
  ASSERT_EQ(GeLoadString(GE_STRING_DEFAULT_FRAMERATE).GetUtf8(), "30") << "the rate comes from the table";
  EXPECT_EQ(GeGetDefaultFrameRate(), 30);
  BaseDocument doc;
  EXPECT_EQ(doc.GetFps(), 30);
  RenderData rd;
  EXPECT_EQ(rd.GetSettings().GetInt(RDATA_FRAMERATE), 30);
}
