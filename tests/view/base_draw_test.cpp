// Views and view panels: the camera link, copies, and the message that goes on to the four views.
#include <gtest/gtest.h>

#include "objects/camera_object.h"
#include "scene/base_tag.h"
#include "view/base_draw.h"

TEST(BaseDrawTest, PanelsOwnFourViewsAndCopyThem)
{
  // The result of Alloc is cast to ViewPanel to reach its views.
  auto* panel = static_cast<ViewPanel*>(ViewPanel::Alloc());
  ASSERT_NE(panel, nullptr);
  for (int32 i = 0; i < 4; ++i) EXPECT_NE(panel->GetBaseDraw(i), nullptr);
  // Only indices 0 to 3 hold views, so 4 answers null.
  EXPECT_EQ(panel->GetBaseDraw(4), nullptr);
  panel->GetBaseDraw(1)->SetDisplayMode(3);
  panel->GetBaseDraw(1)->SetOption(true);
  CameraObject camera;
  ASSERT_TRUE(panel->GetBaseDraw(0)->SetSceneCamera(&camera));
  EXPECT_EQ(panel->GetBaseDraw(0)->GetSceneCamera(nullptr), &camera);
  // The clone carries over each view's display mode and option.
  auto* copy = static_cast<ViewPanel*>(panel->GetClone(0, nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetBaseDraw(1)->GetDisplayMode(), 3);
  EXPECT_TRUE(copy->GetBaseDraw(1)->GetOption());
  DocumentLoadedData converted{nullptr, 7000};
  EXPECT_TRUE(panel->Message(MSG_DOCUMENT_LOADED, &converted));
  delete copy;
  delete panel;
  // Read after both panels are gone: the camera the view pointed at answers a focus of 36
  // following the load message.
  EXPECT_FLOAT_EQ(camera.GetSettings().GetFloat(CAMERAOBJECT_FOCUS), 36.0f);
}
