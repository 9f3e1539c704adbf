// Commands called by id from the program's own frames: they run on the active document inside the
// main window's command frame, whose end answers the result, and their state is asked of the active
// document.
#include <gtest/gtest.h>

#include <vector>

#include "app/world.h"
#include "foundation/ge_string.h"
#include "hlv_command_plugin.h"
#include "plugin/command_plugin.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"
#include "scene/base_document.h"
#include "system/ge_thread.h"
#include "system/ge_thread_layer.h"

namespace {

// The host looks up this id in SysPluginDoCommand and SysPluginCommandNotify; ID_NUDGE + 1 serves
// as an id that has no command.
constexpr int32 ID_NUDGE = 1030501;

// What the command saw and what the frame was told, in order.
struct Log
{
  // Each run of Execute pushes the document it got. The frame's begin hook pushes the id, and its
  // end hook pushes -id when the command ran or -1 when it did not.
  std::vector<BaseDocument*> executed;
  std::vector<int32> frame;
  bool result = true;
  bool acceptStart = true;
  bool endAnswer = true;
};
// The log is global because the record's callbacks are lambdas without captures, used as plain
// function pointers, so they cannot hold a reference to the fixture.
Log g_log;

class CommandTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The global lives longer than any one fixture, so every test starts again from the defaults:
    // result, start and end all true.
    g_log = Log();
    GeThreadsInit();
    ASSERT_TRUE(PluginHostModuleStart());
    ASSERT_TRUE(CreateWorld());
    CommandPluginRecord record{};
    record.head.info = PLUGINFLAG_HIDE;
    record.Execute = [](void*, BaseDocument* document) {
      g_log.executed.push_back(document);
      return g_log.result;
    };
    // A document gives CMD_ENABLED and a null one gives 7, which lets the first test show the host
    // answers 0 without asking the command at all.
    record.GetState = [](void*, BaseDocument* document) { return document != nullptr ? CMD_ENABLED : 7; };
    const String name("Nudge");
    ASSERT_TRUE(RegisterPluginInternal(PLUGINTYPE_COMMAND, ID_NUDGE, &name, &record, sizeof record));
  }
  void TearDown() override
  {
    // The hooks are cleared first so the next test gets the default frame. TearDown then undoes
    // SetUp's steps in reverse.
    SetCommandFrameHooks(nullptr, nullptr);
    GetWorld()->SetActiveDocumentPointer(nullptr);
    // Takes document_ out of the world's list that Open linked it into, before the world is
    // deleted.
    document_.Remove();
    FreePluginTree();
    PluginHostModuleEnd();
    DeleteWorld();
    GeThreadsEnd();
  }
  // Tests that skip Open run with no active document.
  void Open()
  {
    GetWorld()->GetDocumentList().InsertLast(&document_);
    GetWorld()->SetActiveDocumentPointer(&document_);
  }
  static void WatchFrame()
  {
    SetCommandFrameHooks(
      [](int32 id) {
        g_log.frame.push_back(id);
        return g_log.acceptStart;
      },
      [](int32 id, bool executed) {
        // The end hook's answer becomes SysPluginDoCommand's answer, as the third test checks.
        g_log.frame.push_back(executed ? -id : -1);
        return g_log.endAnswer;
      });
  }

  BaseDocument document_;
};

TEST_F(CommandTest, WithoutAnActiveDocumentNothingRunsAndTheStateIsZero)
{
  WatchFrame();
  EXPECT_FALSE(SysPluginDoCommand(ID_NUDGE));
  EXPECT_EQ(SysPluginCommandNotify(ID_NUDGE), 0) << "the command's own state would be 7";
  EXPECT_TRUE(g_log.executed.empty());
  // Without a document no frame begins, so neither hook is called.
  EXPECT_TRUE(g_log.frame.empty()) << "the frame is not asked";
}

TEST_F(CommandTest, TheDefaultFrameAcceptsAndAnswersTheCommandsResult)
{
  Open();
  EXPECT_TRUE(SysPluginDoCommand(ID_NUDGE));
  ASSERT_EQ(g_log.executed.size(), 1u);
  EXPECT_EQ(g_log.executed[0], &document_);
  g_log.result = false;
  EXPECT_FALSE(SysPluginDoCommand(ID_NUDGE));
  // An unknown id answers false and runs nothing.
  EXPECT_FALSE(SysPluginDoCommand(ID_NUDGE + 1)) << "no such command";
  EXPECT_EQ(SysPluginCommandNotify(ID_NUDGE), CMD_ENABLED);
  EXPECT_EQ(SysPluginCommandNotify(ID_NUDGE + 1), 0);
}

TEST_F(CommandTest, TheFrameBeginsAndEndsTheCommandAndItsEndIsTheAnswer)
{
  Open();
  WatchFrame();
  g_log.result = true;
  g_log.endAnswer = false;
  // Execute answers true here, but the end hook answers false, and the call returns false.
  EXPECT_FALSE(SysPluginDoCommand(ID_NUDGE)) << "the end of command answers, not Execute";
  EXPECT_EQ(g_log.frame, (std::vector<int32>{ID_NUDGE, -ID_NUDGE}));
  EXPECT_EQ(g_log.executed.size(), 1u);

  g_log.frame.clear();
  g_log.acceptStart = false;
  EXPECT_FALSE(SysPluginDoCommand(ID_NUDGE));
  // A refused start leaves only the begin entry in the log, and Execute's count stays at 1 from
  // the first half.
  EXPECT_EQ(g_log.frame, (std::vector<int32>{ID_NUDGE})) << "a refused start has no end";
  EXPECT_EQ(g_log.executed.size(), 1u) << "and the command does not run";
}

} // namespace
