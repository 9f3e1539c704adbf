// Video post effects as a render job drives them: which effects its list holds, the passes opened and
// closed in order with their status and user break, the preparation and buffer calls, and the data
// requests of the effect message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ge_list_head.h"
#include "foundation/ge_string.h"
#include "plugin/videopost_plugin.h"
#include "scene/render_data.h"
#include "system/ge_thread.h"

namespace {

constexpr int32 AUTOMATIC = 1700001;
constexpr int32 CHOSEN = 1700002;
constexpr int32 BUFFERED = 1700003;

// What the effects were asked, in order: "<call> <id> [pass]".
std::vector<std::string>& Calls()
{
  static std::vector<std::string> calls;
  return calls;
}

// Whether AllocData refuses.
bool g_refuseData = false;

template <int32 Id, int32 RenderInfo>
class Effect : public VideoPostEffect
{
public:
  static PluginDataBase* Alloc() { return new Effect; }
  bool AllocData(BaseList2D*, WorkerThread*, BaseDocument*) override
  {
    Calls().push_back("alloc " + std::to_string(Id));
    return !g_refuseData;
  }
  int32 GetRenderInfo(BaseList2D*) override { return RenderInfo; }
  int32 Execute(BaseList2D*, VideoPostData* data) override
  {
    Calls().push_back((data->open ? "open " : "close ") + std::to_string(Id) + " " +
                      std::to_string(data->pass));
    return answer;
  }
  static inline int32 answer = 0; // what Execute answers
  void Prepare(BaseList2D*, void*) override { Calls().push_back("prepare " + std::to_string(Id)); }
  bool Message(BaseList2D*, int32 id, void* data) override
  {
    if (id != MSG_VIDEOPOST_DATA) return true;
    auto* query = static_cast<VideoPostQueryRequest*>(data);
    if (query->query == 1)
      query->result = query->value == 7 ? query->argument : nullptr;
    else
      Calls().push_back("release " + std::to_string(Id));
    return true;
  }
};

using AutomaticEffect = Effect<AUTOMATIC, 0>;
using ChosenEffect = Effect<CHOSEN, VIDEOPOST_RENDERINFO_PREPARE>;
using BufferedEffect = Effect<BUFFERED, VIDEOPOST_RENDERINFO_BUFFER>;
using IlluminationEffect = Effect<VIDEOPOST_GLOBALILLUMINATION, 0>;

class BreakingThread : public WorkerThread
{
public:
  int32 TestBreak() override { return breaking ? BREAK_REQUESTED : BREAK_NONE; }
  bool breaking = false;
};

class VideoPostTest : public testing::Test
{
protected:
  void SetUp() override
  {
    Calls().clear();
    AutomaticEffect::answer = 0;
    g_refuseData = false;
    ASSERT_TRUE(RegisterVideoPostPlugin(AUTOMATIC, String("automatic"), VIDEOPOST_INFO_AUTOMATIC,
                                        AutomaticEffect::Alloc, String(), 0, 10));
    ASSERT_TRUE(RegisterVideoPostPlugin(CHOSEN, String("chosen"), 0, ChosenEffect::Alloc, String(), 0, 0));
    ASSERT_TRUE(
      RegisterVideoPostPlugin(BUFFERED, String("buffered"), 0, BufferedEffect::Alloc, String(), 0, 0));
    ASSERT_TRUE(RegisterVideoPostPlugin(VIDEOPOST_GLOBALILLUMINATION, String("illumination"),
                                        VIDEOPOST_INFO_AUTOMATIC, IlluminationEffect::Alloc, String(), 0, 0));
  }
  void TearDown() override
  {
    list_.FlushAll();
    FreeVideoPostPlugins();
  }

  std::vector<int32> ListedIds()
  {
    std::vector<int32> ids;
    for (ListNode* node = list_.GetFirst(); node != nullptr; node = node->GetNext())
      ids.push_back(ResolveVideoPost(node->AsNamed())->GetType());
    return ids;
  }

  GeListHead list_;
};

TEST_F(VideoPostTest, RegistrationHidesAutomaticEffectsAndRefusesBadOnes)
{
  int32 info = 0, priority = 0;
  ASSERT_TRUE(GetVideoPostRegistration(AUTOMATIC, &info, &priority));
  EXPECT_EQ(info, VIDEOPOST_INFO_AUTOMATIC | PLUGINFLAG_HIDE);
  EXPECT_EQ(priority, 10);
  ASSERT_TRUE(GetVideoPostRegistration(CHOSEN, &info, nullptr));
  EXPECT_EQ(info, 0);

  EXPECT_FALSE(RegisterVideoPostPlugin(CHOSEN, String("again"), 0, ChosenEffect::Alloc, String(), 0, 0));
  EXPECT_FALSE(RegisterVideoPostPlugin(0, String("none"), 0, ChosenEffect::Alloc, String(), 0, 0));
  EXPECT_FALSE(RegisterVideoPostPlugin(1700009, String("empty"), 0, nullptr, String(), 0, 0));
  EXPECT_FALSE(GetVideoPostRegistration(1700009, nullptr, nullptr));

  // A made effect node carries its effect and answers as the family does.
  RenderData renderData;
  ASSERT_NE(renderData.AddVideoPost(CHOSEN), nullptr);
  BaseList2D* node = renderData.GetFirstVideoPost();
  EXPECT_EQ(node->GetType(), CHOSEN);
  EXPECT_EQ(node->GetDiskType(), DISKTYPE_VIDEOPOST);
  EXPECT_TRUE(node->IsInstanceOf(NODE_TYPE_VIDEOPOST));
  EXPECT_NE(static_cast<PluginVideoPost*>(node)->GetEffect(), nullptr);
}

TEST_F(VideoPostTest, TheListHoldsAutomaticEffectsThenLinksToTheSwitchedOnEffects)
{
  // Even without render settings the automatic effect is there; global illumination only when asked.
  ASSERT_TRUE(BuildVideoPostList(nullptr, nullptr, &list_, false, false, nullptr, false));
  EXPECT_EQ(ListedIds(), std::vector<int32>({AUTOMATIC}));
  list_.FlushAll();

  RenderData renderData;
  ASSERT_NE(renderData.AddVideoPost(CHOSEN), nullptr);
  ASSERT_NE(renderData.AddVideoPost(BUFFERED), nullptr);
  renderData.GetFirstVideoPost()->SetBit(BIT_VIDEOPOST_OFF);
  BreakingThread thread;
  ASSERT_TRUE(BuildVideoPostList(nullptr, &renderData, &list_, true, false, &thread, false));
  EXPECT_EQ(ListedIds(), std::vector<int32>({AUTOMATIC, VIDEOPOST_GLOBALILLUMINATION, BUFFERED}));
  // The effect of the render settings is linked, not copied.
  EXPECT_EQ(list_.GetLast()->GetType(), NODE_TYPE_VIDEOPOST_LINK);
  EXPECT_EQ(ResolveVideoPost(list_.GetLast()->AsNamed()), renderData.GetFirstVideoPost()->GetNext());
  EXPECT_EQ(Calls(), std::vector<std::string>({"alloc 1700001", "alloc 1000969", "alloc 1700003"}));
  list_.FlushAll();

  // Only the glow effect: the automatic effects and the glow, none of the render settings; without
  // the glow effect that build fails.
  ASSERT_EQ(FindNodePlugin(VIDEOPOST_GLOW_ONLY), nullptr);
  EXPECT_FALSE(BuildVideoPostList(nullptr, &renderData, &list_, false, false, nullptr, true));
  list_.FlushAll();
  ASSERT_TRUE(
    RegisterVideoPostPlugin(VIDEOPOST_GLOW_ONLY, String("glow"), 0, ChosenEffect::Alloc, String(), 0, 0));
  ASSERT_TRUE(BuildVideoPostList(nullptr, &renderData, &list_, false, false, nullptr, true));
  EXPECT_EQ(ListedIds(), std::vector<int32>({AUTOMATIC, VIDEOPOST_GLOW_ONLY}));
  list_.FlushAll();

  // An effect that refuses its data fails the build.
  g_refuseData = true;
  EXPECT_FALSE(BuildVideoPostList(nullptr, &renderData, &list_, false, false, &thread, false));
}

TEST_F(VideoPostTest, PassesOpenAndCloseInOrderAndStopOnAStatus)
{
  RenderData renderData;
  ASSERT_NE(renderData.AddVideoPost(CHOSEN), nullptr);
  ASSERT_TRUE(BuildVideoPostList(nullptr, &renderData, &list_, false, false, nullptr, false));
  int32 status = 0;
  VideoPostData data;
  data.status = &status;

  ASSERT_TRUE(ExecuteVideoPost(&list_, &data, 1, true));
  // Opening pass 3 while pass 1 is current runs nothing; closing another pass neither.
  EXPECT_TRUE(ExecuteVideoPost(&list_, &data, 3, true));
  EXPECT_TRUE(ExecuteVideoPost(&list_, &data, 2, false));
  ASSERT_TRUE(ExecuteVideoPost(&list_, &data, 1, false));
  EXPECT_EQ(data.pass, 0);
  EXPECT_EQ(Calls(), std::vector<std::string>(
                       {"open 1700001 1", "open 1700002 1", "close 1700001 1", "close 1700002 1"}));

  // A failing effect stops the opening at once and its answer is the status.
  Calls().clear();
  AutomaticEffect::answer = 3;
  EXPECT_FALSE(ExecuteVideoPost(&list_, &data, 1, true));
  EXPECT_EQ(status, 3);
  EXPECT_EQ(Calls(), std::vector<std::string>({"open 1700001 1"}));
}

TEST_F(VideoPostTest, AUserBreakBeforeAPassOpensSetsTheStatus)
{
  ASSERT_TRUE(BuildVideoPostList(nullptr, nullptr, &list_, false, false, nullptr, false));
  BreakingThread thread;
  thread.breaking = true;
  int32 status = 0;
  VideoPostData data;
  data.status = &status;
  data.thread = &thread;
  EXPECT_FALSE(ExecuteVideoPost(&list_, &data, 1, true));
  EXPECT_EQ(status, VIDEOPOST_STATUS_BREAK);
  EXPECT_TRUE(Calls().empty());
  EXPECT_FALSE(ExecuteVideoPost(&list_, nullptr, 1, true));
}

TEST_F(VideoPostTest, PreparationNeedsBuffersLookupsAndDataRequests)
{
  RenderData renderData;
  ASSERT_NE(renderData.AddVideoPost(CHOSEN), nullptr);
  ASSERT_NE(renderData.AddVideoPost(BUFFERED), nullptr);
  ASSERT_TRUE(BuildVideoPostList(nullptr, &renderData, &list_, false, false, nullptr, false));

  ASSERT_TRUE(PrepareVideoPost(&list_, nullptr));
  EXPECT_EQ(Calls(), std::vector<std::string>({"prepare 1700002"}));
  EXPECT_TRUE(VideoPostNeeds(&list_, VIDEOPOST_RENDERINFO_BUFFER));
  EXPECT_FALSE(VideoPostNeeds(&list_, 0x40));

  BaseList2D** effects = nullptr;
  int32 count = -1;
  ASSERT_TRUE(CollectBufferEffects(&list_, &effects, &count));
  ASSERT_EQ(count, 1);
  EXPECT_EQ(effects[0], renderData.GetFirstVideoPost()->GetNext());
  delete[] effects;

  EXPECT_EQ(FindVideoPost(&list_, CHOSEN), renderData.GetFirstVideoPost());
  EXPECT_EQ(FindVideoPostByIndex(&list_, 0, true)->GetType(), AUTOMATIC);
  EXPECT_EQ(FindVideoPostByIndex(&list_, 3, true), nullptr);

  int32 argument = 0;
  BaseList2D* chosen = FindVideoPost(&list_, CHOSEN);
  EXPECT_EQ(VideoPostQuery(chosen, nullptr, &argument, 7), &argument);
  EXPECT_EQ(VideoPostQuery(chosen, nullptr, &argument, 1), nullptr);
  VideoPostRelease(chosen, &argument);
  EXPECT_EQ(Calls().back(), "release 1700002");

  RemoveVideoPost(&list_, CHOSEN);
  EXPECT_EQ(ListedIds(), std::vector<int32>({AUTOMATIC, BUFFERED}));
  // The effect itself stays in the render settings.
  EXPECT_EQ(renderData.GetFirstVideoPost()->GetType(), CHOSEN);
}

} // namespace
