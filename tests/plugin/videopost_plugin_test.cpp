// Video post effects as a render job drives them: which effects its list holds, the passes opened and
// closed in order with their status and user break, the preparation and buffer calls, and the data
// requests of the effect message; for the program's own effects and for a library's
// (tests/plugin/plugins/videopost), and an effect whose plug-in is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ge_list_head.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "foundation/hyper_file.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"
#include "plugin/videopost_plugin.h"
#include "plugin_folder_support.h"
#include "render/video_post.h"
#include "scene/render_data.h"
#include "scene/scene_test_support.h"
#include "system/ge_plugin_library.h"
#include "system/ge_thread.h"

namespace {

// These are the ids of the test effects SetUp registers. AUTOMATIC carries
// VIDEOPOST_INFO_AUTOMATIC and priority 10, CHOSEN's render info asks for preparation, and
// BUFFERED's asks for a buffer.
constexpr int32 AUTOMATIC = 1700001;
constexpr int32 CHOSEN = 1700002;
constexpr int32 BUFFERED = 1700003;

// What the effects were asked, in order: "<call> <id> [pass]".
std::vector<std::string>& Calls()
{
  // A function-local static, so every Effect instantiation appends to one shared log; SetUp clears
  // it before each test.
  static std::vector<std::string> calls;
  return calls;
}

// Whether AllocData refuses.
bool g_refuseData = false;

// Each instantiation is a distinct effect class fixed by its id and render info. Each call it gets
// is logged with that id, so the order of entries in Calls shows the order in which the render job
// reached the effects.
template <int32 Id, int32 RenderInfo>
class Effect : public VideoPostEffect
{
public:
  // This is the allocator handed to RegisterVideoPostPlugin; each call makes a fresh instance.
  static PluginDataBase* Alloc() { return new Effect; }
  // Logs before answering, so a refused allocation still shows in Calls; it refuses while
  // g_refuseData is set.
  bool AllocData(BaseList2D*, WorkerThread*, BaseDocument*) override
  {
    Calls().push_back("alloc " + std::to_string(Id));
    return !g_refuseData;
  }
  // The fixed render info is what PrepareVideoPost, VideoPostNeeds and CollectBufferEffects select
  // on: only the CHOSEN type gets Prepare and only the BUFFERED type is collected as a buffer
  // effect.
  int32 GetRenderInfo(BaseList2D*) override { return RenderInfo; }
  // Logs "open" or "close" with the id and current pass, for example "open 1700002 1". The answer
  // becomes the status, and a nonzero answer stops an opening at that effect.
  int32 Execute(BaseList2D*, VideoPostData* data) override
  {
    Calls().push_back((data->open ? "open " : "close ") + std::to_string(Id) + " " +
                      std::to_string(data->pass));
    return answer;
  }
  // Being static inside a class template, each instantiation has its own answer, so setting
  // AutomaticEffect::answer leaves the other effects answering 0.
  static inline int32 answer = 0; // what Execute answers
  void Prepare(BaseList2D*, void*) override { Calls().push_back("prepare " + std::to_string(Id)); }
  // Any other message id is accepted untouched. For MSG_VIDEOPOST_DATA, query 1 is a lookup and
  // every other query is logged as a release.
  bool Message(BaseList2D*, int32 id, void* data) override
  {
    if (id != MSG_VIDEOPOST_DATA) return true;
    auto* query = static_cast<VideoPostQueryRequest*>(data);
    // The lookup hands back the caller's argument only when the value is 7: VideoPostQuery with 7
    // returns &argument, while with 1 it returns null.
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

// The break test answers from a flag the test sets, so a user break can be made to happen before a
// pass opens.
class BreakingThread : public WorkerThread
{
public:
  int32 TestBreak() override { return breaking ? BREAK_REQUESTED : BREAK_NONE; }
  bool breaking = false;
};

class VideoPostTest : public testing::Test
{
protected:
  // Four effects are registered fresh for each test. The static answer and the refusal flag
  // outlive a test, so they are reset here as well.
  void SetUp() override
  {
    ASSERT_TRUE(PluginHostModuleStart());
    Calls().clear();
    AutomaticEffect::answer = 0;
    g_refuseData = false;
    ASSERT_TRUE(RegisterVideoPostPlugin(AUTOMATIC, String("automatic"), VIDEOPOST_INFO_AUTOMATIC,
                                        AutomaticEffect::Alloc, String(), 0, 10));
    ASSERT_TRUE(RegisterVideoPostPlugin(CHOSEN, String("chosen"), 0, ChosenEffect::Alloc, String(), 0, 0));
    ASSERT_TRUE(
      RegisterVideoPostPlugin(BUFFERED, String("buffered"), 0, BufferedEffect::Alloc, String(), 0, 0));
    // Registered as automatic, yet the build lists it only when its argument asks for global
    // illumination.
    ASSERT_TRUE(RegisterVideoPostPlugin(VIDEOPOST_GLOBALILLUMINATION, String("illumination"),
                                        VIDEOPOST_INFO_AUTOMATIC, IlluminationEffect::Alloc, String(), 0, 0));
  }
  void TearDown() override
  {
    // The built list is emptied before the effects are unregistered; the check after that requires
    // the plug-in tree to be empty.
    list_.FlushAll();
    FreeVideoPostPlugins();
    EXPECT_EQ(GetFirstPluginEntry(), nullptr) << "every effect's entry went with its registration";
    PluginHostModuleEnd();
  }

  // Each node is resolved first, so a link to an effect of the render settings reports that
  // effect's type rather than the link's.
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
  // Registration adds PLUGINFLAG_HIDE to an automatic effect's info.
  EXPECT_EQ(info, VIDEOPOST_INFO_AUTOMATIC | PLUGINFLAG_HIDE);
  EXPECT_EQ(priority, 10);
  // A null priority pointer is accepted, and CHOSEN's info stays 0 with no hide flag added.
  ASSERT_TRUE(GetVideoPostRegistration(CHOSEN, &info, nullptr));
  EXPECT_EQ(info, 0);

  // A taken id, id 0 and a null allocator are each refused, and the last leaves no registration to
  // report.
  EXPECT_FALSE(RegisterVideoPostPlugin(CHOSEN, String("again"), 0, ChosenEffect::Alloc, String(), 0, 0));
  EXPECT_FALSE(RegisterVideoPostPlugin(0, String("none"), 0, ChosenEffect::Alloc, String(), 0, 0));
  EXPECT_FALSE(RegisterVideoPostPlugin(1700009, String("empty"), 0, nullptr, String(), 0, 0));
  EXPECT_FALSE(GetVideoPostRegistration(1700009, nullptr, nullptr));
  EXPECT_EQ(RegistryFind(1700009, REGISTRYTYPE_VIDEOPOST), nullptr);
  // A record shorter than the node record's common part is refused and leaves nothing behind.
  const String name("short");
  // 64 zero bytes, too short for the node record's common part.
  const char shortRecord[64] = {};
  EXPECT_FALSE(RegisterPluginInternal(PLUGINTYPE_VIDEOPOST, 1700009, &name, shortRecord, sizeof shortRecord));
  EXPECT_EQ(FindPluginEntry(1700009, PLUGINTYPE_VIDEOPOST), nullptr);
  EXPECT_EQ(RegistryFind(1700009, REGISTRYTYPE_VIDEOPOST), nullptr);

  // The entries are the plug-in tree's, hidden for automatic effects.
  PluginEntry* automatic = FindPluginEntry(AUTOMATIC, PLUGINTYPE_VIDEOPOST);
  ASSERT_NE(automatic, nullptr);
  EXPECT_TRUE(automatic->IsHidden());
  EXPECT_FALSE(FindPluginEntry(CHOSEN, PLUGINTYPE_VIDEOPOST)->IsHidden());
  EXPECT_EQ(automatic->GetName(), String("automatic"));

  // A made effect node carries its effect and answers as the family does.
  RenderData renderData;
  // AddVideoPost returns the new effect's settings container, or null when it fails.
  ASSERT_NE(renderData.AddVideoPost(CHOSEN), nullptr);
  BaseList2D* node = renderData.GetFirstVideoPost();
  EXPECT_EQ(node->GetType(), CHOSEN);
  EXPECT_EQ(node->GetDiskType(), DISKTYPE_VIDEOPOST);
  EXPECT_TRUE(node->IsInstanceOf(NODE_TYPE_VIDEOPOST));
  // The node holds an effect instance made by the registered allocator.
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
  // Switching off the first effect of the render settings, CHOSEN, keeps it out of the list;
  // BUFFERED stays.
  renderData.GetFirstVideoPost()->SetBit(BIT_VIDEOPOST_OFF);
  BreakingThread thread;
  // The fourth argument true brings in the global illumination effect after the automatic one.
  ASSERT_TRUE(BuildVideoPostList(nullptr, &renderData, &list_, true, false, &thread, false));
  EXPECT_EQ(ListedIds(), std::vector<int32>({AUTOMATIC, VIDEOPOST_GLOBALILLUMINATION, BUFFERED}));
  // The effect of the render settings is linked, not copied.
  EXPECT_EQ(list_.GetLast()->GetType(), NODE_TYPE_VIDEOPOST_LINK);
  EXPECT_EQ(ResolveVideoPost(list_.GetLast()->AsNamed()), renderData.GetFirstVideoPost()->GetNext());
  // Data is allocated in list order, and the middle entry is the illumination effect's id.
  EXPECT_EQ(Calls(), std::vector<std::string>({"alloc 1700001", "alloc 1000969", "alloc 1700003"}));
  list_.FlushAll();

  // Only the glow effect: the automatic effects and the glow, none of the render settings; without
  // the glow effect that build fails.
  ASSERT_EQ(FindNodePlugin(VIDEOPOST_GLOW_ONLY), nullptr);
  // The last argument true builds only the glow effect, and that build fails while no plug-in
  // answers to VIDEOPOST_GLOW_ONLY.
  EXPECT_FALSE(BuildVideoPostList(nullptr, &renderData, &list_, false, false, nullptr, true));
  list_.FlushAll();
  ASSERT_TRUE(
    RegisterVideoPostPlugin(VIDEOPOST_GLOW_ONLY, String("glow"), 0, ChosenEffect::Alloc, String(), 0, 0));
  ASSERT_TRUE(BuildVideoPostList(nullptr, &renderData, &list_, false, false, nullptr, true));
  // The render settings' BUFFERED is left out of a glow-only list.
  EXPECT_EQ(ListedIds(), std::vector<int32>({AUTOMATIC, VIDEOPOST_GLOW_ONLY}));
  list_.FlushAll();

  // An effect that refuses its data fails the build.
  g_refuseData = true;
  // Every allocation is refused, so the build reports failure.
  EXPECT_FALSE(BuildVideoPostList(nullptr, &renderData, &list_, false, false, &thread, false));
}

TEST_F(VideoPostTest, PassesOpenAndCloseInOrderAndStopOnAStatus)
{
  RenderData renderData;
  ASSERT_NE(renderData.AddVideoPost(CHOSEN), nullptr);
  // The list holds the automatic effect, then a link to the render settings' CHOSEN.
  ASSERT_TRUE(BuildVideoPostList(nullptr, &renderData, &list_, false, false, nullptr, false));
  int32 status = 0;
  VideoPostData data;
  data.status = &status;

  // Opens pass 1 on both effects in list order.
  ASSERT_TRUE(ExecuteVideoPost(&list_, &data, 1, true));
  // Opening pass 3 while pass 1 is current runs nothing; closing another pass neither.
  EXPECT_TRUE(ExecuteVideoPost(&list_, &data, 3, true));
  EXPECT_TRUE(ExecuteVideoPost(&list_, &data, 2, false));
  // Closing the current pass drops the pass back to 0.
  ASSERT_TRUE(ExecuteVideoPost(&list_, &data, 1, false));
  EXPECT_EQ(data.pass, 0);
  EXPECT_EQ(Calls(), std::vector<std::string>(
                       {"open 1700001 1", "open 1700002 1", "close 1700001 1", "close 1700002 1"}));

  // A failing effect stops the opening at once and its answer is the status.
  Calls().clear();
  // The automatic effect is first in the list, so its answer of 3 stops the opening before CHOSEN
  // is reached.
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
  // The break is tested before any effect runs, so the call fails, the status is set and no
  // Execute is logged.
  EXPECT_FALSE(ExecuteVideoPost(&list_, &data, 1, true));
  EXPECT_EQ(status, VIDEOPOST_STATUS_BREAK);
  EXPECT_TRUE(Calls().empty());
  // Without effect data, execution is refused.
  EXPECT_FALSE(ExecuteVideoPost(&list_, nullptr, 1, true));
}

TEST_F(VideoPostTest, PreparationNeedsBuffersLookupsAndDataRequests)
{
  RenderData renderData;
  ASSERT_NE(renderData.AddVideoPost(CHOSEN), nullptr);
  ASSERT_NE(renderData.AddVideoPost(BUFFERED), nullptr);
  ASSERT_TRUE(BuildVideoPostList(nullptr, &renderData, &list_, false, false, nullptr, false));

  // Only CHOSEN's render info asks for preparation, so it alone gets Prepare.
  ASSERT_TRUE(PrepareVideoPost(&list_, nullptr));
  EXPECT_EQ(Calls(), std::vector<std::string>({"prepare 1700002"}));
  // BUFFERED's render info carries the buffer bit; no listed effect carries 0x40.
  EXPECT_TRUE(VideoPostNeeds(&list_, VIDEOPOST_RENDERINFO_BUFFER));
  EXPECT_FALSE(VideoPostNeeds(&list_, 0x40));

  BaseList2D** effects = nullptr;
  int32 count = -1;
  // The array is allocated with new[] and owned by the caller, who deletes it after use.
  ASSERT_TRUE(CollectBufferEffects(&list_, &effects, &count));
  ASSERT_EQ(count, 1);
  // The collected entry is the render settings' BUFFERED node itself, not the list's link to it.
  EXPECT_EQ(effects[0], renderData.GetFirstVideoPost()->GetNext());
  delete[] effects;

  // The link to CHOSEN is resolved to the effect in the render settings.
  EXPECT_EQ(FindVideoPost(&list_, CHOSEN), renderData.GetFirstVideoPost());
  EXPECT_EQ(FindVideoPostByIndex(&list_, 0, true)->GetType(), AUTOMATIC);
  // The list has three entries, so index 3 lies past its end.
  EXPECT_EQ(FindVideoPostByIndex(&list_, 3, true), nullptr);

  int32 argument = 0;
  BaseList2D* chosen = FindVideoPost(&list_, CHOSEN);
  EXPECT_EQ(VideoPostQuery(chosen, nullptr, &argument, 7), &argument);
  EXPECT_EQ(VideoPostQuery(chosen, nullptr, &argument, 1), nullptr);
  // The release goes to the effect's MSG_VIDEOPOST_DATA handler as a non-lookup query and is
  // logged.
  VideoPostRelease(chosen, &argument);
  EXPECT_EQ(Calls().back(), "release 1700002");

  // Removes only the list's link, so AUTOMATIC and BUFFERED stay listed.
  RemoveVideoPost(&list_, CHOSEN);
  EXPECT_EQ(ListedIds(), std::vector<int32>({AUTOMATIC, BUFFERED}));
  // The effect itself stays in the render settings.
  EXPECT_EQ(renderData.GetFirstVideoPost()->GetType(), CHOSEN);
}

// An effect node whose plug-in is missing keeps its data, byte for byte, but no render runs it.
TEST_F(VideoPostTest, AnEffectWhosePlugInIsMissingKeepsItsDataButIsNotRendered)
{
  // The scene classes must be registered before elements can be written and read back.
  scene_test::RegisterSceneClasses();
  std::vector<uchar> bytes;
  {
    RenderData renderData;
    BaseContainer* settings = renderData.AddVideoPost(CHOSEN);
    ASSERT_NE(settings, nullptr);
    settings->SetInt(1000, 7);
    ASSERT_NE(renderData.AddVideoPost(BUFFERED), nullptr);
    // The render data is serialised inside the scope and destroyed before CHOSEN is unregistered.
    bytes = scene_test::WriteElement(&renderData);
  }
  UnregisterVideoPostPlugin(CHOSEN);

  Filename name;
  // The written bytes are read back from memory instead of from a file.
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile file;
  ASSERT_TRUE(file.Open(scene_test::IDENT, name, HYPERFILE_READ));
  file.SetFileVersion(8205);
  RenderData back;
  ASSERT_TRUE(back.ReadObject(&file, true));
  ASSERT_EQ(file.GetError(), HYPERFILE_ERROR_NONE);
  BaseList2D* missing = back.GetFirstVideoPost();
  ASSERT_NE(missing, nullptr);
  // Without its plug-in the node has no effect item, yet its settings still hold 7 under 1000.
  EXPECT_EQ(missing->GetItem(0), nullptr);
  EXPECT_EQ(missing->GetSettings().GetInt(1000), 7);

  // The build skips the node whose plug-in is missing: only AUTOMATIC and BUFFERED are listed.
  ASSERT_TRUE(BuildVideoPostList(nullptr, &back, &list_, false, false, nullptr, false));
  EXPECT_EQ(ListedIds(), std::vector<int32>({AUTOMATIC, BUFFERED}));
  // Writing the read element again gives back the original bytes, unknown effect included.
  EXPECT_EQ(scene_test::WriteElement(&back), bytes);
}

// The program's own effects register at start-up through the same path as a library's.
TEST_F(VideoPostTest, TheProgramsEffectsAreVideoPostPlugIns)
{
  // Registers the program's own effects, checked below by their ids.
  ASSERT_TRUE(RegisterVideoPosts());
  for (int32 id : {1001007, 1001008, 1001009, 1001010, 1001011, 1001012, 1001013, 1001014, 1001015, 1001049})
    EXPECT_NE(FindPluginEntry(id, PLUGINTYPE_VIDEOPOST), nullptr) << id;
  int32 priority = 0;
  ASSERT_TRUE(GetVideoPostRegistration(1001009, nullptr, &priority));
  EXPECT_EQ(priority, 600);
  // A second start is refused and leaves the first one's registrations.
  EXPECT_FALSE(RegisterVideoPosts());
  EXPECT_NE(FindPluginEntry(1001015, PLUGINTYPE_VIDEOPOST), nullptr);

  {
    // The render data holding an effect goes before the effects' registrations do.
    RenderData renderData;
    ASSERT_NE(renderData.AddVideoPost(VIDEOPOST_COLORCORRECT), nullptr);
    // The node made for a program effect is a PluginVideoPost carrying its effect.
    auto* effect = dynamic_cast<PluginVideoPost*>(renderData.GetFirstVideoPost());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetType(), VIDEOPOST_COLORCORRECT);
    EXPECT_NE(effect->GetEffect(), nullptr);
  }
  // Runs after the render data's scope has closed, so no node still holds an effect when the
  // registrations go.
  FreeVideoPosts();
  EXPECT_EQ(FindPluginEntry(1001008, PLUGINTYPE_VIDEOPOST), nullptr);
  EXPECT_EQ(RegistryFind(1001008, REGISTRYTYPE_VIDEOPOST), nullptr);
}

// The ids of the library's two effects, and the message id the library's effects take to set the
// answer their Execute returns.
constexpr int32 ID_ALWAYS = 1030301;
constexpr int32 ID_CHOSEN = 1030302;
constexpr int32 VIDEOPOST_SET_ANSWER = 1030390;

// The library's effects, loaded by the start phase.
class VideoPostLibraryTest : public ::testing::Test, protected plugin_test::PluginFolders
{
protected:
  void SetUp() override
  {
    // The API table is built before the host starts and the library is placed and loaded. The
    // library reports two registrations, and CHOSEN's counterpart is then added to the render
    // settings.
    ASSERT_TRUE(BuildPluginApiTable());
    ASSERT_TRUE(PluginHostModuleStart());
    Place("videopost", "plugins/Effects/videopost.so");
    ASSERT_EQ(InitPlugins(), 1);
    ASSERT_EQ(Lines("registered").size(), 2u);
    ASSERT_NE(renderData_.AddVideoPost(ID_CHOSEN), nullptr);
  }
  void TearDown() override
  {
    // Both lists are emptied before the host ends, so no node outlives its library's effects.
    list_.FlushAll();
    renderData_.GetVideoPostList()->FlushAll();
    plugin_test::EndPluginHost();
  }
  // The answer's address is passed in the message and read by the effect during this call.
  void Answer(BaseList2D* effect, int32 answer) { effect->Message(VIDEOPOST_SET_ANSWER, &answer); }

  RenderData renderData_;
  GeListHead list_;
  int32 status_ = 0;
};

TEST_F(VideoPostLibraryTest, TheRenderersCallsReachTheLibrarysEffects)
{
  int32 info = 0, priority = 0;
  ASSERT_TRUE(GetVideoPostRegistration(ID_ALWAYS, &info, &priority));
  // The library's automatic effect gets PLUGINFLAG_HIDE added, just like the program's.
  EXPECT_EQ(info, VIDEOPOST_INFO_AUTOMATIC | PLUGINFLAG_HIDE);
  EXPECT_EQ(priority, 300);
  EXPECT_NE(RegistryFind(ID_CHOSEN, REGISTRYTYPE_VIDEOPOST), nullptr);
  BaseList2D* chosen = renderData_.GetFirstVideoPost();
  EXPECT_EQ(chosen->GetType(), ID_CHOSEN);
  EXPECT_EQ(chosen->GetDiskType(), DISKTYPE_VIDEOPOST);
  // A library effect's node is never taken for one of the program's classes.
  EXPECT_EQ(static_cast<PluginVideoPost*>(chosen)->GetEffect(), nullptr)
    << "a library's effect is never taken for one of the program's classes";

  BreakingThread thread;
  ASSERT_TRUE(BuildVideoPostList(nullptr, &renderData_, &list_, false, false, &thread, false));
  ASSERT_NE(list_.GetFirst(), nullptr);
  EXPECT_EQ(list_.GetFirst()->GetType(), ID_ALWAYS) << "the automatic effect is made for the render";
  EXPECT_EQ(ResolveVideoPost(list_.GetLast()->AsNamed()), chosen) << "the chosen one is linked";
  EXPECT_EQ(Lines("alloc"), std::vector<std::string>({"alloc 1030301 0 0", "alloc 1030302 0 0"}));

  // Only the library's chosen effect gets a preparation call.
  ASSERT_TRUE(PrepareVideoPost(&list_, nullptr));
  EXPECT_EQ(Lines("prepare"), std::vector<std::string>({"prepare 1030302 0 0"}));
  EXPECT_TRUE(VideoPostNeeds(&list_, VIDEOPOST_RENDERINFO_PREPARE | 0x40));
  BaseList2D** buffers = nullptr;
  int32 count = 0;
  ASSERT_TRUE(CollectBufferEffects(&list_, &buffers, &count));
  ASSERT_EQ(count, 1);
  // The collected buffer effect is the list's first node, the automatic effect made for the
  // render.
  EXPECT_EQ(buffers[0], list_.GetFirst());
  delete[] buffers;

  VideoPostData data;
  data.status = &status_;
  data.thread = &thread;
  ASSERT_TRUE(ExecuteVideoPost(&list_, &data, 1, true));
  ASSERT_TRUE(ExecuteVideoPost(&list_, &data, 2, true));
  // Pass 4 does not follow the current pass 2, so it opens nothing and still succeeds.
  EXPECT_TRUE(ExecuteVideoPost(&list_, &data, 4, true)) << "pass 4 does not follow pass 2";
  ASSERT_TRUE(ExecuteVideoPost(&list_, &data, 2, false));
  ASSERT_TRUE(ExecuteVideoPost(&list_, &data, 1, false));
  std::vector<std::string> passes = Lines("open");
  for (const std::string& line : Lines("close")) passes.push_back(line);
  // Within a pass the effects run in list order, and passes close in reverse of their opening, 2
  // before 1.
  EXPECT_EQ(passes, std::vector<std::string>({"open 1030301 1 0", "open 1030302 1 0", "open 1030301 2 0",
                                              "open 1030302 2 0", "close 1030301 2 0", "close 1030302 2 0",
                                              "close 1030301 1 0", "close 1030302 1 0"}));

  int32 argument = 0;
  // The query goes through the list's link and reaches the chosen effect; a value of 8 finds
  // nothing.
  EXPECT_EQ(VideoPostQuery(list_.GetLast()->AsNamed(), nullptr, &argument, 7), &argument);
  EXPECT_EQ(VideoPostQuery(chosen, nullptr, &argument, 8), nullptr);
  VideoPostRelease(chosen, &argument);
  EXPECT_EQ(Lines("release"), std::vector<std::string>({"release 1030302 0 0"}));
}

TEST_F(VideoPostLibraryTest, AStatusABreakAndARefusedAllocationStopTheRender)
{
  ASSERT_TRUE(BuildVideoPostList(nullptr, &renderData_, &list_, false, false, nullptr, false));
  VideoPostData data;
  data.status = &status_;
  // The automatic effect answers 5 while the first pass opens: the opening stops at once.
  Answer(list_.GetFirst()->AsNamed(), 5);
  EXPECT_FALSE(ExecuteVideoPost(&list_, &data, 1, true));
  EXPECT_EQ(status_, 5);
  EXPECT_EQ(Lines("open"), std::vector<std::string>({"open 1030301 1 0"}));
  // Status 5 is still set, so pass 2 does not open.
  EXPECT_FALSE(ExecuteVideoPost(&list_, &data, 2, true)) << "nothing opens while the status is set";

  // Status, pass and answer are reset before a break is tried on a clean opening.
  status_ = 0;
  data.pass = 0;
  Answer(list_.GetFirst()->AsNamed(), 0);
  BreakingThread thread;
  thread.breaking = true;
  data.thread = &thread;
  EXPECT_FALSE(ExecuteVideoPost(&list_, &data, 1, true));
  EXPECT_EQ(status_, VIDEOPOST_STATUS_BREAK);
  // The break stops the opening before any effect runs, so no new open is logged.
  EXPECT_EQ(Lines("open").size(), 1u);

  // An effect of the render settings that refuses its per-render data fails the build.
  list_.FlushAll();
  // An answer of -1 makes the render settings' effect refuse its data, so the build fails.
  Answer(renderData_.GetFirstVideoPost(), -1);
  EXPECT_FALSE(BuildVideoPostList(nullptr, &renderData_, &list_, false, false, &thread, false));
}

} // namespace
