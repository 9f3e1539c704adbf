// The world's documents on scene files written by the native saver: opening, the same-name question,
// the recent lists, the title, closing, the undo depth and the selection cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/documents.h"
#include "app/recent_file.h"
#include "app/selection_cache.h"
#include "app/world.h"
#include "app_test_support.h"
#include "editor/editor.h"
#include "foundation/base_container.h"
#include "foundation/ge_event_queue.h"
#include "foundation/ge_registry.h"
#include "objects/null_object.h"
#include "plugin/plugin_registrations.h"
#include "resource/shipped_resource_fixture.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "system/ge_message_box.h"

namespace {

// Keeps every title handed to the editor, so a test can count how often the world passed one on.
class TitleEditor : public Editor
{
public:
  void SetTitle(const String& title) override { titles.push_back(title.GetUtf8()); }
  std::vector<std::string> titles;
};

class DocumentsTest : public ShippedResourceTest
{
public:
  // Each test gets a started second band, a fresh world with this editor, and a folder of
  // fixtures: two scenes, a.hlv cut to 60 bytes, a text file, a copied image, a 64-byte catalog
  // head and a folder named folder.hlv.
  void SetUp() override
  {
    ShippedResourceTest::SetUp();
    ASSERT_EQ(ModuleRegister::StartBand(MODULEBAND_SECOND_LOW, MODULEBAND_SECOND_HIGH), 1);
    ASSERT_TRUE(CreateWorld());
    world_ = GetWorld();
    world_->SetEditor(&editor_);
    SetStartingUp(false);
    folder_ = app_test::InProgramFolder("documents");
    std::filesystem::create_directories(folder_ + "/folder.hlv");
    ASSERT_TRUE(app_test::SaveNativeScene(Path("a.hlv"), "a"));
    ASSERT_TRUE(app_test::SaveNativeScene(Path("b.hlv"), "b"));
    app_test::CutFile(Path("a.hlv"), Path("cut.hlv"), 60);
    app_test::WriteFile(Path("notes.txt"), {'n', 'o', 't', 'e', 's', '\n'});
    std::filesystem::copy_file(std::string(HALVANE_SOURCE_DIR) + "/resource/bmp/demo.jpg", Path("image.jpg"));
    std::vector<unsigned char> catalog = {'H', 'L', 'V', '6', 'C', 'A', 'T', '6'};
    catalog.resize(64);
    app_test::WriteFile(Path("items.cat"), catalog);
  }

  // The world is deleted before its files are removed; new.hlv comes from
  // ClosingTheLastDocumentLeavesANewUntitledOne.
  void TearDown() override
  {
    DeleteWorld();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::remove(app_test::InProgramFolder("new.hlv"), ignored);
    ShippedResourceTest::TearDown();
    // The second band registered value types: they go as at the end of the program.
    FreeTypeRegistrations();
    RegistryFreeAll();
  }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  Filename Name(const std::string& name) const { return Filename(Path(name).c_str()); }
  // Opens with the recent flag off by default, so a row's setup opens leave the recent list empty.
  bool Open(const std::string& name, bool recent = false) { return LoadDocument(Name(name), false, recent); }

  std::string ActiveName() const
  {
    BaseDocument* active = world_->GetActiveDocument();
    return active != nullptr ? active->GetDocumentName().GetFullString().GetUtf8() : "<none>";
  }

  static std::vector<std::string> Names(GeListHead& list)
  {
    std::vector<std::string> names;
    // Each node of a recent list is a RecentFileEntry; only the file's last name part is compared.
    for (ListNode* node = list.GetFirst(); node != nullptr; node = node->GetNext())
      names.push_back(static_cast<RecentFileEntry*>(node)->GetFilename().GetLastString().GetUtf8());
    return names;
  }

  BaseDocument* InsertEmpty()
  {
    auto* document = new BaseDocument;
    InsertDocument(world_, document);
    return document;
  }

  World* world_ = nullptr;
  TitleEditor editor_;
  std::string folder_;
};

// The rows share one world: each loads with the recent flag on, then flushes the documents and
// recent scenes and puts back a list length of 5.
TEST_F(DocumentsTest, OpeningFiles)
{
  struct Case
  {
    const char* what;
    std::function<void(DocumentsTest&)> before;
    std::string open;
    // Answers queued for the message boxes this load shows, in order.
    std::vector<int32> answers;
    bool result;
    int32 documents;
    std::string active; // "Untitled" stands for any untitled name
    size_t boxes;
    std::vector<std::string> recent;
  };
  // Notable rows: a cancelled same-name question still returns true while opening nothing; with a
  // length of 2 holding x and y, opening a gives a then y, and x drops out.
  const std::vector<Case> cases = {
    {"an untouched start document is replaced",
     [](DocumentsTest& t) { t.InsertEmpty(); },
     "a.hlv",
     {},
     true,
     1,
     "a.hlv",
     0,
     {"a.hlv"}},
    {"a changed start document stays",
     [](DocumentsTest& t) { t.InsertEmpty()->SetChanged(); },
     "a.hlv",
     {},
     true,
     2,
     "a.hlv",
     0,
     {"a.hlv"}},
    {"the same file twice, answered no, is untitled",
     [](DocumentsTest& t) { t.Open("a.hlv"); },
     "a.hlv",
     {DLG_R_NO},
     true,
     2,
     "Untitled",
     1,
     {"a.hlv"}},
    {"the same file twice, answered yes, keeps its name",
     [](DocumentsTest& t) { t.Open("a.hlv"); },
     "a.hlv",
     {DLG_R_YES},
     true,
     2,
     "a.hlv",
     1,
     {"a.hlv"}},
    {"the same file twice, cancelled, opens nothing",
     [](DocumentsTest& t) { t.Open("a.hlv"); },
     "a.hlv",
     {DLG_R_CANCEL},
     true,
     1,
     "a.hlv",
     1,
     {}},
    {"another file asks nothing",
     [](DocumentsTest& t) { t.Open("a.hlv"); },
     "b.hlv",
     {},
     true,
     2,
     "b.hlv",
     0,
     {"b.hlv"}},
    {"a list length of 0 keeps the lists",
     [](DocumentsTest& t) { t.world_->GetPreferences().SetInt(WPREF_MAX_LAST, 0); },
     "a.hlv",
     {},
     true,
     1,
     "a.hlv",
     0,
     {}},
    {"a negative list length keeps the lists",
     [](DocumentsTest& t) { t.world_->GetPreferences().SetInt(WPREF_MAX_LAST, -4); },
     "a.hlv",
     {},
     true,
     1,
     "a.hlv",
     0,
     {}},
    {"re-opening moves the entry to the front",
     [](DocumentsTest& t) {
       AddRecentFile(t.world_, t.Name("a.hlv"), false);
       AddRecentFile(t.world_, t.Name("b.hlv"), false);
     },
     "a.hlv",
     {},
     true,
     1,
     "a.hlv",
     0,
     {"a.hlv", "b.hlv"}},
    {"a full list loses its oldest entry",
     [](DocumentsTest& t) {
       t.world_->GetPreferences().SetInt(WPREF_MAX_LAST, 2);
       AddRecentFile(t.world_, t.Name("x.hlv"), false);
       AddRecentFile(t.world_, t.Name("y.hlv"), false);
     },
     "a.hlv",
     {},
     true,
     1,
     "a.hlv",
     0,
     {"a.hlv", "y.hlv"}},
    {"an unknown file warns and changes nothing",
     [](DocumentsTest& t) { t.Open("a.hlv"); },
     "notes.txt",
     {},
     false,
     1,
     "a.hlv",
     1,
     {}},
    {"a cut scene keeps the active document",
     [](DocumentsTest& t) { t.Open("a.hlv"); },
     "cut.hlv",
     {},
     false,
     1,
     "a.hlv",
     1,
     {}},
    {"a missing file",
     [](DocumentsTest& t) { t.Open("a.hlv"); },
     "missing.hlv",
     {},
     false,
     1,
     "a.hlv",
     0,
     {}},
    {"a folder", [](DocumentsTest& t) { t.Open("a.hlv"); }, "folder.hlv", {}, false, 1, "a.hlv", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before(*this);
    // Cleared before this row's answers are queued, so boxes counts only what this load showed.
    boxes_.Clear();
    for (int32 answer : c.answers) boxes_.AddAnswer(answer);

    EXPECT_EQ(LoadDocument(Name(c.open), false, true), c.result);
    EXPECT_EQ(GetDocumentCount(world_), c.documents);
    if (c.active == "Untitled")
      EXPECT_EQ(ActiveName().rfind("Untitled ", 0), 0u) << ActiveName();
    else
      EXPECT_EQ(ActiveName(), c.active);
    EXPECT_EQ(boxes_.GetShown().size(), c.boxes);
    EXPECT_EQ(Names(world_->GetRecentScenes()), c.recent);
    EXPECT_TRUE(Names(world_->GetRecentImages()).empty());

    world_->GetDocumentList().FlushAll();
    world_->GetRecentScenes().FlushAll();
    world_->GetPreferences().SetInt(WPREF_MAX_LAST, 5);
  }
}

TEST_F(DocumentsTest, AnUnknownFileShowsItsName)
{
  EXPECT_FALSE(Open("notes.txt"));
  ASSERT_EQ(boxes_.GetShown().size(), 1u);
  EXPECT_NE(boxes_.GetShown()[0].text.GetUtf8().find(Path("notes.txt")), std::string::npos);
  // The box text holds the full path, and the exclamation flag bit is set.
  EXPECT_EQ(boxes_.GetShown()[0].flags & DLG_ICONEXCLAMATION, DLG_ICONEXCLAMATION);
  // The unknown file left a document behind all the same: the list is never left empty.
  EXPECT_EQ(GetDocumentCount(world_), 1);
}

TEST_F(DocumentsTest, NothingOpensWithoutANameOrAnEditor)
{
  // An empty Filename fails; with no editor a real scene fails too and inserts nothing.
  EXPECT_FALSE(LoadDocument(Filename(), false, true));
  world_->SetEditor(nullptr);
  EXPECT_FALSE(Open("a.hlv"));
  EXPECT_EQ(GetDocumentCount(world_), 0);
}

// No document gives a title of a single space; a changed document adds " *" after its path;
// UpdateTitle(false) passes a title to the editor only when it differs.
TEST_F(DocumentsTest, TheTitleFollowsTheActiveDocument)
{
  world_->UpdateTitle(true);
  EXPECT_EQ(world_->GetWindowTitle().GetUtf8(), " ");
  ASSERT_TRUE(Open("a.hlv"));
  const std::string title = "Halvane - [" + Path("a.hlv") + "]";
  EXPECT_EQ(world_->GetWindowTitle().GetUtf8(), title);
  world_->GetActiveDocument()->SetChanged();
  world_->UpdateTitle(false);
  EXPECT_EQ(world_->GetWindowTitle().GetUtf8(), "Halvane - [" + Path("a.hlv") + " *]");
  // An unchanged title reaches the editor again only when forced.
  const size_t handed = editor_.titles.size();
  world_->UpdateTitle(false);
  EXPECT_EQ(editor_.titles.size(), handed);
  world_->UpdateTitle(true);
  EXPECT_EQ(editor_.titles.size(), handed + 1);
  world_->GetDocumentList().FlushAll();
  world_->UpdateTitle(false);
  EXPECT_EQ(editor_.titles.back(), " ");
}

// Killing the only document leaves a new untitled one without a path: it holds new.hlv's objects
// only when that file is a whole native scene.
TEST_F(DocumentsTest, ClosingTheLastDocumentLeavesANewUntitledOne)
{
  struct Case
  {
    const char* what;
    std::function<void()> newFile;
    bool fromNewFile;
  };
  const std::string newFile = app_test::InProgramFolder("new.hlv");
  const std::vector<Case> cases = {
    {"no new.hlv", [] {}, false},
    {"new.hlv saved by the native saver", [&] { ASSERT_TRUE(app_test::SaveNativeScene(newFile, "new")); },
     true},
    // A damaged new.hlv must not make the new document load it again and again.
    {"a damaged new.hlv", [&] { app_test::CutFile(Path("a.hlv"), newFile, 60); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.newFile();
    BaseDocument* only = InsertEmpty();
    ASSERT_TRUE(KillDocument(world_, only));
    EXPECT_EQ(GetDocumentCount(world_), 1);
    BaseDocument* active = world_->GetActiveDocument();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(ActiveName().rfind("Untitled ", 0), 0u) << ActiveName();
    EXPECT_FALSE(active->GetDocumentPath().Content());
    EXPECT_EQ(active->GetFirstObject() != nullptr, c.fromNewFile);
    EXPECT_TRUE(Names(world_->GetRecentScenes()).empty()) << "new.hlv is never a recent file";
    // Flushes and deletes new.hlv so the next row starts without it.
    world_->GetDocumentList().FlushAll();
    std::remove(newFile.c_str());
  }
}

// Killing an inactive document keeps the active one; killing the active one makes the remaining
// newest document active.
TEST_F(DocumentsTest, ClosingAnInactiveDocumentKeepsTheActiveOne)
{
  BaseDocument* oldest = InsertEmpty();
  oldest->SetChanged(); // so that inserting the others does not replace it
  BaseDocument* middle = InsertEmpty();
  middle->SetChanged();
  BaseDocument* newest = InsertEmpty();
  newest->SetChanged();
  world_->SetActiveDocument(oldest);
  ASSERT_TRUE(KillDocument(world_, middle));
  EXPECT_EQ(world_->GetActiveDocument(), oldest);
  EXPECT_TRUE(oldest->GetBit(BIT_ACTIVE));
  EXPECT_FALSE(newest->GetBit(BIT_ACTIVE));
  ASSERT_TRUE(KillDocument(world_, oldest));
  EXPECT_EQ(world_->GetActiveDocument(), newest);
  EXPECT_EQ(GetDocumentCount(world_), 1);
}

TEST_F(DocumentsTest, UndoDepthIsKeptWithinItsBounds)
{
  // Depths are held to 1 through 1000: 0 and -7 become 1 and 5000 becomes 1000.
  const std::pair<int32, int32> cases[] = {{0, 1}, {-7, 1}, {1, 1}, {25, 25}, {1000, 1000}, {5000, 1000}};
  for (const auto& [given, stored] : cases) {
    SetUndoDepth(world_, given);
    // The default of -1 would show that no depth was stored.
    EXPECT_EQ(world_->GetPreferences().GetInt(WPREF_MAX_UNDOS, -1), stored) << given;
  }
}

// The cache is rebuilt only when the event queue's serial moves on; with two active objects it has
// no single active object.
TEST_F(DocumentsTest, TheSelectionCacheHasASingleActiveObjectOnlyWhenOneIsActive)
{
  EXPECT_EQ(world_->GetSelectionCache(), nullptr);
  GeEventEnable(true);
  BaseDocument* document = InsertEmpty();
  BaseObject* first = static_cast<BaseObject*>(NullObject::Alloc());
  BaseObject* second = static_cast<BaseObject*>(NullObject::Alloc());
  document->InsertObjectLast(first);
  document->InsertObjectLast(second);
  first->SetBit(BIT_ACTIVE);
  GeEventAddRedraw(1); // a change the cache sees by the event queue's serial
  SelectionCache* cache = world_->GetSelectionCache();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->activeObject, first);
  EXPECT_EQ(cache->objects.GetCount(), 1);

  second->SetBit(BIT_ACTIVE);
  EXPECT_EQ(world_->GetSelectionCache()->activeObject, first) << "no change posted: the cache stands";
  GeEventAddMessage(1, nullptr, 0);
  cache = world_->GetSelectionCache();
  EXPECT_EQ(cache->objects.GetCount(), 2);
  EXPECT_EQ(cache->activeObject, nullptr);
  EXPECT_EQ(cache->activeMaterial, nullptr);
  GeEventEnable(false);
}

TEST_F(DocumentsTest, CommandLineArguments)
{
  // A plain path opens the scene and adds it to the recent scenes.
  EXPECT_TRUE(OpenFileArgument(String::FromUtf8(Path("a.hlv").c_str())));
  EXPECT_EQ(ActiveName(), "a.hlv");
  EXPECT_EQ(Names(world_->GetRecentScenes()), std::vector<std::string>{"a.hlv"});
  // A plug-in message for no registered command reaches nobody and opens nothing.
  EXPECT_FALSE(OpenFileArgument(String("PLUGIN_MESSAGE_1020099:text")));
  // A message id that is not a number fails as well.
  EXPECT_FALSE(OpenFileArgument(String("PLUGIN_MESSAGE_x:text")));
  EXPECT_EQ(GetDocumentCount(world_), 1);
}

} // namespace
