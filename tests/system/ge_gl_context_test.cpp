// The OpenGL context layer against a driver of the test's own: pixel formats, the probe's
// capabilities, the specular exponent, the kind of buffer regions, the application-thread rule.
#include <gtest/gtest.h>

#include "app/gl_start.h"
#include "app/world.h"
#include "foundation/base_container.h"
#include "foundation/ge_debug_sink.h"
#include "system/ge_gl_context.h"
#include "system/ge_thread_layer.h"

#include <string>
#include <thread>
#include <vector>

namespace {

// A driver whose configurations, extensions and limits the test sets.
class FakeDriver : public GeGlDriver
{
public:
  int32 firstDepth = 24; // the depth of the configuration a request of 32 bits gets
  const char* extensions = "GL_EXT_separate_specular_color";
  float shininess = 0.0f;
  // Reported by HasSecondRegions, so the region test can turn the second kind of region on and off
  // before probing again.
  bool second = false;
  // Every depth passed to ChooseConfig, in order, so a test can see whether a shallow first answer
  // led to a second request.
  std::vector<int32> requests;
  // The context last made current; the probe must leave it null, and GeGlEndDrawing must set it
  // back to null.
  void* current = nullptr;
  // Raised on each create and lowered on each destroy, so any context or target left alive after a
  // free shows up as a nonzero count.
  int32 liveContexts = 0;
  int32 liveTargets = 0;

  bool Open() override { return true; }
  void Close() override {}
  void* ChooseConfig(int32 depthBits) override
  {
    requests.push_back(depthBits);
    // A request of 32 bits or more gets firstDepth, and anything smaller gets what was asked. With
    // firstDepth 16, a request of 32 answers 16 and a retry of 24 answers 24.
    configDepth_ = depthBits >= 32 ? firstDepth : depthBits;
    // The configuration is the address of a member, and GetDepthBits reads the depth back through
    // it. Each call overwrites the value, so it only holds the latest choice.
    return &configDepth_;
  }
  int32 GetDepthBits(void* config) override { return *static_cast<int32*>(config); }
  void* CreateContext(void*) override
  {
    ++liveContexts;
    // Each context is a separate heap int, so contexts differ from one another and DestroyContext
    // can delete them.
    return new int(0);
  }
  void DestroyContext(void* context) override
  {
    --liveContexts;
    delete static_cast<int*>(context);
  }
  bool MakeCurrent(void* context) override
  {
    current = context;
    return true;
  }
  void* GetCurrentContext() override { return current; }
  const char* GetExtensions() override { return extensions; }
  float GetMaxShininess() override { return shininess; }
  // Ids are the live count plus 100, so the first target is 101. After a delete, an id can come
  // back.
  uint32 CreateTarget(int32, int32) override { return uint32(++liveTargets + 100); }
  void DeleteTarget(uint32) override { --liveTargets; }
  void BindTarget(uint32) override {}
  void CopyTarget(uint32, uint32, int32, int32, int32, int32, int32, int32) override {}
  void ReadFrame(int32, int32, uint32*, int32) override {}
  bool HasSecondRegions() override { return second; }

private:
  int32 configDepth_ = 0;
};

// Collects every debug text sent to the observer; SetUp empties it, and tests search it for exact
// messages.
std::vector<std::string> g_notes;
void Observe(const char* text, int32, const char*) { g_notes.push_back(text); }

int32 g_dualPlanes = 0;
// Only the dual-planes preference answers g_dualPlanes; every other id answers 0.
int32 Preference(int32 id) { return id == WPREF_OPENGL_DUALPLANES_ARB ? g_dualPlanes : 0; }

class GlContextTest : public testing::Test
{
protected:
  void SetUp() override
  {
    GeThreadsInit();
    GeGlSetDriver(&driver);
    GeSetDebugObserver(Observe);
    GeGlSetPreferenceHook(Preference);
    g_notes.clear();
    g_dualPlanes = 0;
    // Any non-null address will do for the parent here; a failed create is expected to set it back
    // to null.
    gl.parent = reinterpret_cast<GeWinWindow*>(&windowTag);
    // The corners count inclusively: 109 - 10 + 1 gives a width of 100, and 219 - 20 + 1 gives a
    // height of 200.
    gl.x1 = 10, gl.y1 = 20, gl.x2 = 109, gl.y2 = 219;
  }
  void TearDown() override
  {
    GeGlFreeWindowContext(&gl);
    GeSetDebugObserver(nullptr);
    GeGlSetPreferenceHook(nullptr);
    GeGlSetDriver(nullptr);
  }

  FakeDriver driver;
  GeGlWindowContext gl;
  int windowTag = 0;
};

TEST_F(GlContextTest, ShallowDepthIsAskedAgainFor24Bits)
{
  // A request of 32 now answers 16, which is too shallow, so the layer must ask once more for 24.
  driver.firstDepth = 16;
  int32 bits = 0;
  ASSERT_NE(GeGlSetPixelFormat(&bits), nullptr);
  EXPECT_EQ(driver.requests, (std::vector<int32>{32, 24}));
  EXPECT_EQ(bits, 24);

  driver.requests.clear();
  driver.firstDepth = 32;
  ASSERT_NE(GeGlSetPixelFormat(&bits), nullptr);
  EXPECT_EQ(driver.requests, (std::vector<int32>{32}));
  EXPECT_EQ(bits, 32);
}

TEST_F(GlContextTest, ProbeFillsCapabilitiesAndCleansUp)
{
  World::SetSetting(WORLDSETTING_OPENGL_STARTED, 0);
  ASSERT_TRUE(GeGlInit());
  EXPECT_EQ(World::GetSetting(WORLDSETTING_OPENGL_STARTED), 1);
  EXPECT_EQ(driver.liveContexts, 0);
  EXPECT_EQ(driver.current, nullptr);
  BaseContainer caps;
  caps.SetInt(7, 7);
  GeGlGetCapabilities(&caps);
  EXPECT_EQ(caps.GetInt(7, -1), -1); // emptied first
  EXPECT_EQ(caps.GetInt(GL_CAPABILITY_REGIONS_FIRST, -1), 1);
  EXPECT_EQ(caps.GetInt(GL_CAPABILITY_REGIONS_SECOND, -1), 0);
  EXPECT_EQ(caps.GetInt(GL_CAPABILITY_SEPARATE_SPECULAR, -1), 1);
  EXPECT_TRUE(GeGlHasBufferRegions());

  // A name that only starts another extension's name does not count.
  driver.extensions = "GL_EXT_separate_specular_colorX";
  // Probing again re-reads the extension string, so the capabilities reflect the changed name.
  GeGlProbe();
  GeGlGetCapabilities(&caps);
  EXPECT_EQ(caps.GetInt(GL_CAPABILITY_SEPARATE_SPECULAR, -1), 0);
}

TEST_F(GlContextTest, WithoutAContextOpenGlIsNotMarkedPresent)
{
  struct NoDriver : FakeDriver
  {
    // A null configuration means the driver offers no pixel format, so no context can be made.
    void* ChooseConfig(int32) override { return nullptr; }
  } none;
  GeGlSetDriver(&none);
  World::SetSetting(WORLDSETTING_OPENGL_STARTED, 0);
  EXPECT_TRUE(GeGlInit());
  EXPECT_EQ(World::GetSetting(WORLDSETTING_OPENGL_STARTED), 0);
  EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), "ChoosePixelFormat FEHLER"), g_notes.end());
  EXPECT_FALSE(GeGlCreateWindowContext(&gl));
  // A failed create clears the window context: the parent becomes null and x1 becomes -1.
  EXPECT_EQ(gl.parent, nullptr);
  EXPECT_EQ(gl.x1, -1);
}

TEST_F(GlContextTest, SpecularExponentFollowsTheDriverFrom128Up)
{
  const struct
  {
    const char* extensions;
    float reported;
    float expected;
  } cases[] = {
    {"GL_NV_light_max_exponent", 100.0f, 128.0f},
    {"GL_NV_light_max_exponent", 256.0f, 256.0f},
    {"GL_EXT_separate_specular_color", 256.0f, 128.0f},
  };
  // The exponent stays at 128 unless the light-exponent extension is present and the driver
  // reports more than 128.
  for (const auto& c : cases) {
    driver.extensions = c.extensions;
    driver.shininess = c.reported;
    // The parent and corners are set again on each pass before the context is created anew.
    gl.parent = reinterpret_cast<GeWinWindow*>(&windowTag);
    gl.x1 = 10, gl.y1 = 20, gl.x2 = 109, gl.y2 = 219;
    ASSERT_TRUE(GeGlCreateWindowContext(&gl));
    EXPECT_EQ(gl.maxSpecularExponent, c.expected) << c.reported;
    EXPECT_EQ(gl.width, 100);
    EXPECT_EQ(gl.height, 200);
    GeGlFreeWindowContext(&gl);
    EXPECT_EQ(driver.liveContexts, 0);
    EXPECT_EQ(driver.liveTargets, 0);
  }
}

TEST_F(GlContextTest, RegionKindFollowsTheDualPlanesPreference)
{
  driver.second = true;
  // The probe has to run after the driver changes, because region creation reads the probed
  // capabilities.
  GeGlProbe();
  ASSERT_TRUE(GeGlCreateWindowContext(&gl));
  for (int32 preference : {0, 1}) {
    g_dualPlanes = preference;
    GlBufferRegion* region = GeGlNewRegion(&gl);
    ASSERT_NE(region, nullptr);
    // With second regions available, preference 1 gives kind 1 and preference 0 gives kind 2.
    EXPECT_EQ(region->kind, preference ? 1 : 2);
    EXPECT_TRUE(GeGlSaveRegion(region, 0, 0, 100, 200));
    EXPECT_TRUE(GeGlRestoreRegion(region, 0, 0, 100, 200, 0, 0));
    GeGlFreeRegion(region);
  }
  driver.second = false;
  GeGlProbe();
  g_dualPlanes = 0;
  GlBufferRegion* region = GeGlNewRegion(&gl);
  ASSERT_NE(region, nullptr);
  // Without second regions, the kind is 1 whatever the preference.
  EXPECT_EQ(region->kind, 1);
  GeGlFreeRegion(region);
  EXPECT_FALSE(GeGlSaveRegion(nullptr, 0, 0, 1, 1));
  GeGlFreeRegion(nullptr);
}

TEST_F(GlContextTest, WorkerThreadGetsNoContext)
{
  bool made = true;
  // SetUp called GeThreadsInit on the test's own thread, so a create from this new thread is
  // refused.
  std::thread worker([&] { made = GeGlCreateWindowContext(&gl); });
  worker.join();
  EXPECT_FALSE(made);
  EXPECT_EQ(driver.liveContexts, 0);
  EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), "OPENGL-ERROR: Init only from main thread"),
            g_notes.end());
  EXPECT_EQ(gl.parent, nullptr);
}

TEST_F(GlContextTest, EndDrawingReleasesTheContext)
{
  EXPECT_FALSE(GeGlEndDrawing(&gl, true)); // no context yet
  ASSERT_TRUE(GeGlCreateWindowContext(&gl));
  EXPECT_TRUE(GeGlHasWindowContext(&gl));
  GeGlMakeCurrent(&gl);
  EXPECT_EQ(driver.current, gl.context);
  // Passing false still releases the context, leaving no context current.
  EXPECT_TRUE(GeGlEndDrawing(&gl, false));
  EXPECT_EQ(driver.current, nullptr);
}

} // namespace
