// The world: its defaults, the preferences file (round trip, layout, damaged files), its settings,
// render threads and documents.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/builtin_classes.h"
#include "app/recent_file.h"
#include "app/world.h"
#include "editor/browser_settings.h"
#include "editor/out_window_settings.h"
#include "foundation/base_container.h"
#include "foundation/hyper_file.h"
#include "material/texture_paths.h"
#include "painter/model/paint_prefs.h"
#include "resource/string_table.h"
#include "scene/unit_settings.h"
#include "system/ge_startup_path.h"
#include "system/ge_thread.h"

namespace {

// The full path of the preferences file inside the prefs folder, as UTF-8 for std::filesystem and
// the file streams.
std::string PrefsFile() { return (GeGetPrefsPath() + Filename(PREFS_FILE_NAME)).GetFullString().GetUtf8(); }

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<char> ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file at path with exactly these bytes; the tests use it to plant cut or altered
// preference files.
void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// node must be a RecentFileEntry; the static_cast does not check this.
std::string PathOf(const ListNode* node)
{
  return static_cast<const RecentFileEntry*>(node)->GetFilename().GetFullString().GetUtf8();
}

// The recent-file lists are read through the registered entry class.
class WorldTest : public testing::Test
{
protected:
  // Removes any preferences file left by an earlier test, so a read finds only what this test
  // writes. The global texture paths are held outside any World, so they are cleared here as well.
  void SetUp() override
  {
    ASSERT_TRUE(RegisterBuiltinClasses());
    std::filesystem::create_directories(GeGetPrefsPath().GetFullString().GetUtf8());
    std::filesystem::remove(PrefsFile());
    for (int32 i = 0; i < GLOBAL_TEXTURE_PATH_COUNT; ++i) SetGlobalTexturePath(i, Filename());
  }
  void TearDown() override { FreeBuiltinClasses(); }

  // A world with a value changed in every record.
  static void Change(World& world)
  {
    world.GetPreferences().SetInt(WPREF_MAX_UNDOS, 77);
    world.GetPreferences().SetFloat(WPREF_TITLE_FAC, 0.25f);
    world.GetPreferences().SetVector(1304, Vector(0.5f, 0.25f, 2));
    world.GetPreferences().SetInt(987000, 5); // an id without a default
    // Texture paths are global, so callers clear them after writing; any path seen later must then
    // have come from the file.
    SetGlobalTexturePath(0, Filename("/textures/wood"));
    SetGlobalTexturePath(9, Filename("/textures/stone"));
    world.GetPaintPrefs().count = 12;
    world.GetPaintPrefs().colors[43] = Vector(0.1f, 0.2f, 0.3f);
    world.GetUnitSettings().unit = 4;
    world.GetUnitSettings().showUnit = false;
    world.GetBrowserSettings().previewWidth = 120;
    world.GetBrowserSettings().allFilesToMovieLoader = 1;
    world.GetOutWindowSettings().singleLayer = 0;
    world.GetOutWindowSettings().reservedValue = 3.5f;
    // The entries are inserted in this order; the read-back test expects new.hlv first and old.hlv
    // last.
    world.GetRecentScenes().InsertLast(new RecentFileEntry(Filename("/scenes/new.hlv")));
    world.GetRecentScenes().InsertLast(new RecentFileEntry(Filename("/scenes/old.hlv")));
    world.GetRecentImages().InsertLast(new RecentFileEntry(Filename("/images/a.tif")));
  }

  // The values of a world that applied no file; 987000 must be absent, so it is read with -1 as
  // the fallback.
  static void ExpectDefaults(World& world)
  {
    EXPECT_EQ(world.GetPreferences().GetInt(WPREF_MAX_UNDOS), 10);
    EXPECT_EQ(world.GetPreferences().GetInt(987000, -1), -1);
    EXPECT_TRUE(GetGlobalTexturePath(0).GetFullString().IsEmpty());
    EXPECT_EQ(world.GetPaintPrefs().count, 400);
    EXPECT_EQ(world.GetUnitSettings().unit, 2);
    EXPECT_EQ(world.GetBrowserSettings().previewWidth, 80);
    EXPECT_EQ(world.GetOutWindowSettings().singleLayer, 1);
    EXPECT_EQ(world.GetRecentScenes().GetFirst(), nullptr);
    EXPECT_EQ(world.GetRecentImages().GetFirst(), nullptr);
  }

  // The bytes of a preferences file written by a changed world.
  static std::vector<char> ChangedFile()
  {
    {
      World world;
      Change(world);
      // WritePreferences writes to the file at PrefsFile(), which is read back below once the
      // texture paths are cleared.
      EXPECT_TRUE(world.WritePreferences());
    }
    for (int32 i = 0; i < GLOBAL_TEXTURE_PATH_COUNT; ++i) SetGlobalTexturePath(i, Filename());
    return ReadBytes(PrefsFile());
  }
};

TEST_F(WorldTest, NewWorldHoldsTheDefaults)
{
  World world;
  const BaseContainer& prefs = world.GetPreferences();
  // Pairs of an id and its expected default; the -99 fallback makes an absent id fail its check.
  const std::pair<int32, int32> ints[] = {
    {WPREF_SEMI_TRANSPARENCY, 1},
    {WPREF_MAX_UNDOS, 10},
    {WPREF_MAX_LAST, 5},
    {WPREF_USE_QUICKTIME, 1},
    {WPREF_TABLET_HIRES, 1},
    {WPREF_OPENGL_LIGHTING, 0},
    {WPREF_OPENGL, 0},
    {WPREF_MAC_ALLOWSTOPSLEEP, 1},
    {1031, 0},
    {1040, 1},
    {1049, 1000},
    {1100, 11},
    {1101, 22},
    {1103, 3},
    {1108, 0},
    {WPREF_OPENGL_DUALPLANES_ARB, 0},
  };
  for (const auto& [id, value] : ints) EXPECT_EQ(prefs.GetInt(id, -99), value) << id;
  EXPECT_FLOAT_EQ(prefs.GetFloat(WPREF_ACTION_FAC), 0.9f);
  EXPECT_FLOAT_EQ(prefs.GetFloat(WPREF_TITLE_FAC), 0.8f);
  EXPECT_FLOAT_EQ(prefs.GetFloat(WPREF_SEMI_FAC), 0.7f);
  const Vector v1200 = prefs.GetVector(1200), v1302 = prefs.GetVector(1302);
  // Only the sum of the components is checked for 1200.
  EXPECT_EQ(v1200.x + v1200.y + v1200.z, 3.0f);
  EXPECT_EQ(v1302.x, 1.0f);
  EXPECT_EQ(v1302.y, 1.0f);
  EXPECT_EQ(v1302.z, 0.0f);
  EXPECT_EQ(GetHLVVersion(), 8205);
  // The last folder starts out as the startup path.
  EXPECT_EQ(world.GetLastFolder().GetFullString().GetUtf8(), GeGetStartupPath().GetFullString().GetUtf8());
}

TEST_F(WorldTest, SettingsServeTheirKindsOnly)
{
  // Without a world, GetSetting answers the defaults: 0 for the tablet and 1 for tablet hi-res.
  EXPECT_EQ(World::GetSetting(WORLDSETTING_TABLET), 0) << "no world: the default";
  EXPECT_EQ(World::GetSetting(WORLDSETTING_TABLET_HIRES), 1);
  // OPENGL_STARTED and SIX keep their values even without a world, while id 5 is not stored and
  // reads 0.
  World::SetSetting(WORLDSETTING_OPENGL_STARTED, 1);
  EXPECT_EQ(World::GetSetting(WORLDSETTING_OPENGL_STARTED), 1);
  World::SetSetting(WORLDSETTING_SIX, 3);
  EXPECT_EQ(World::GetSetting(WORLDSETTING_SIX), 3);
  World::SetSetting(5, 9);
  EXPECT_EQ(World::GetSetting(5), 0);

  ASSERT_TRUE(CreateWorld());
  World::SetSetting(WORLDSETTING_TABLET, 1);
  // With a world present, the tablet setting is stored in the world's preferences under
  // WPREF_TABLET.
  EXPECT_EQ(GetWorld()->GetPreferences().GetInt(WPREF_TABLET), 1);
  EXPECT_EQ(World::GetSetting(WORLDSETTING_TABLET), 1);
  World::SetSetting(WORLDSETTING_TABLET_HIRES, 0);
  EXPECT_EQ(World::GetSetting(WORLDSETTING_TABLET_HIRES), 0);
  DeleteWorld();
  EXPECT_EQ(GetWorld(), nullptr);
}

TEST_F(WorldTest, PreferencesReadBackEqual)
{
  World written;
  Change(written);
  ASSERT_TRUE(written.WritePreferences());
  // The paths are cleared so that the values checked below can only have come from the file.
  for (int32 i = 0; i < GLOBAL_TEXTURE_PATH_COUNT; ++i) SetGlobalTexturePath(i, Filename());

  World read;
  ASSERT_TRUE(read.ReadPreferences());
  // IsEqual compares the whole container, so it also covers id 987000, which has no default.
  EXPECT_TRUE(read.GetPreferences().IsEqual(written.GetPreferences()));
  EXPECT_EQ(GetGlobalTexturePath(0).GetFullString().GetUtf8(), "/textures/wood");
  EXPECT_EQ(GetGlobalTexturePath(9).GetFullString().GetUtf8(), "/textures/stone");
  EXPECT_EQ(read.GetPaintPrefs().count, 12);
  EXPECT_FLOAT_EQ(read.GetPaintPrefs().colors[43].z, 0.3f);
  EXPECT_EQ(read.GetUnitSettings().unit, 4);
  EXPECT_FALSE(read.GetUnitSettings().showUnit);
  EXPECT_EQ(read.GetBrowserSettings().previewWidth, 120);
  EXPECT_EQ(read.GetBrowserSettings().allFilesToMovieLoader, 1);
  EXPECT_EQ(read.GetOutWindowSettings().singleLayer, 0);
  EXPECT_FLOAT_EQ(read.GetOutWindowSettings().reservedValue, 3.5f);
  ASSERT_NE(read.GetRecentScenes().GetFirst(), nullptr);
  EXPECT_EQ(PathOf(read.GetRecentScenes().GetFirst()), "/scenes/new.hlv");
  EXPECT_EQ(PathOf(read.GetRecentScenes().GetLast()), "/scenes/old.hlv");
  ASSERT_NE(read.GetRecentImages().GetFirst(), nullptr);
  EXPECT_EQ(PathOf(read.GetRecentImages().GetFirst()), "/images/a.tif");
  EXPECT_EQ(read.GetRecentImages().GetFirst()->GetNext(), nullptr);
}

// The written file, walked chunk by chunk.
TEST_F(WorldTest, FileHasTheLayoutOfThePreferencesFile)
{
  // Only the file that ChangedFile writes is needed here, not its bytes.
  ChangedFile();
  HyperFile file;
  ASSERT_TRUE(file.Open(PREFS_FILE_IDENT, Filename(PrefsFile().c_str()), HYPERFILE_READ));
  // chunk reads a chunk start and checks its id and level, and end reads a chunk end; a failed
  // EXPECT does not stop the walk.
  auto chunk = [&file](int32 wantId, int32 wantLevel) {
    int32 id = 0, level = 0;
    EXPECT_TRUE(file.ExpectValueType(HYPERFILE_CHUNK_START) && file.ReadChunkStart(&id, &level));
    EXPECT_EQ(id, wantId);
    EXPECT_EQ(level, wantLevel) << id;
  };
  auto end = [&file] { EXPECT_TRUE(file.ExpectValueType(HYPERFILE_CHUNK_END) && file.ReadChunkEnd()); };
  // The world chunk holds world prefs at level 1 (the container, then the texture paths), then the
  // records in the order below, then the recent images; the three ends at the close of the walk
  // close the images list, the recent images chunk and the world chunk.
  chunk(CHUNK_WORLD, 0);
  chunk(CHUNK_WORLDPREFS, 1);
  BaseContainer prefs;
  EXPECT_TRUE(file.ReadContainer(&prefs, true));
  EXPECT_EQ(prefs.GetInt(WPREF_MAX_UNDOS), 77);
  // Only slot 9 is compared, but every slot must be read to reach the end of the world prefs
  // chunk.
  for (int32 i = 0; i < GLOBAL_TEXTURE_PATH_COUNT; ++i) {
    Filename path;
    EXPECT_TRUE(file.ReadFilename(&path));
    if (i == 9) {
      EXPECT_EQ(path.GetFullString().GetUtf8(), "/textures/stone");
    }
  }
  end();
  for (auto [id, level] :
       {std::pair{CHUNK_PAINTPREFS, 0}, std::pair{CHUNK_UNITSETTINGS, 0}, std::pair{CHUNK_LIST, 0},
        std::pair{CHUNK_BROWSERSETTINGS, 1}, std::pair{CHUNK_OUTWINDOWSETTINGS, 2}}) {
    chunk(id, level);
    if (id == CHUNK_LIST) {
      chunk(NODE_TYPE_RECENTFILE, 0);
      Filename name;
      EXPECT_TRUE(file.ReadFilename(&name));
      EXPECT_EQ(name.GetFullString().GetUtf8(), "/scenes/new.hlv");
      end();
    }
    // This consumes the rest of each record up to its chunk end; for the scene list that includes
    // the second entry, old.hlv.
    EXPECT_TRUE(file.SkipToEndChunk());
  }
  chunk(CHUNK_RECENT_IMAGES, 0);
  chunk(CHUNK_LIST, 0);
  chunk(NODE_TYPE_RECENTFILE, 0);
  EXPECT_TRUE(file.SkipToEndChunk());
  end();
  end();
  end();
  // Nothing may follow the end of the world chunk.
  EXPECT_EQ(file.GetRemaining(), 0);
  EXPECT_EQ(file.GetError(), HYPERFILE_ERROR_NONE);
}

// Files made by hand: sub-chunks in any order with unknown ones among them read; damaged ones apply
// nothing.
TEST_F(WorldTest, HandMadeFiles)
{
  using Writer = bool (*)(HyperFile*);
  struct Case
  {
    const char* what;
    int32 ident;
    Writer write;
    // Whether ReadPreferences should return true and the case's values should show in the world.
    bool applies;
  };
  const Case cases[] = {
    {"any order, unknown chunks skipped", PREFS_FILE_IDENT,
     [](HyperFile* f) {
       BaseContainer prefs;
       prefs.SetInt(WPREF_MAX_UNDOS, 33);
       // The unit chunk comes first, then an unknown chunk 990999 holding a nested unknown 990998,
       // and last a level 0 world prefs chunk that carries only the container. The last case shows
       // that a level 1 chunk with a single path is refused.
       return f->WriteChunkStart(CHUNK_UNITSETTINGS, 0) && f->WriteInt(5) && f->WriteInt(1) &&
              f->WriteInt(0) && f->WriteBool(true) && f->WriteChunkEnd() && f->WriteChunkStart(990999, 3) &&
              f->WriteInt(1) && f->WriteChunkStart(990998, 0) && f->WriteChunkEnd() && f->WriteChunkEnd() &&
              f->WriteChunkStart(CHUNK_WORLDPREFS, 0) && f->WriteContainer(prefs) && f->WriteChunkEnd();
     },
     true},
    {"another ident", int32(GeFourCC("PRF5")),
     [](HyperFile* f) {
       // The same unit chunk as in the first case, but under another ident; the whole file is
       // refused.
       return f->WriteChunkStart(CHUNK_UNITSETTINGS, 0) && f->WriteInt(5) && f->WriteInt(1) &&
              f->WriteInt(0) && f->WriteBool(true) && f->WriteChunkEnd();
     },
     false},
    {"a chunk ending early", PREFS_FILE_IDENT,
     [](HyperFile* f) {
       // The unit chunk holds one value instead of four.
       return f->WriteChunkStart(CHUNK_UNITSETTINGS, 0) && f->WriteInt(5) && f->WriteChunkEnd();
     },
     false},
    {"a failing container", PREFS_FILE_IDENT,
     [](HyperFile* f) {
       // A level 1 world prefs chunk whose first value is an int where the container is expected.
       return f->WriteChunkStart(CHUNK_WORLDPREFS, 1) && f->WriteInt(5) && f->WriteChunkEnd();
     },
     false},
    {"a negative colour count", PREFS_FILE_IDENT,
     [](HyperFile* f) {
       // A colour count of -1, as in the damaged-chunk test of the paint record.
       return f->WriteChunkStart(CHUNK_PAINTPREFS, 0) && f->WriteFloat(2) && f->WriteFloat(2) &&
              f->WriteInt(1) && f->WriteInt(-1) && f->WriteChunkEnd();
     },
     false},
    {"texture paths missing", PREFS_FILE_IDENT,
     [](HyperFile* f) {
       BaseContainer prefs;
       return f->WriteChunkStart(CHUNK_WORLDPREFS, 1) && f->WriteContainer(prefs) &&
              f->WriteFilename(Filename("/only/one")) && f->WriteChunkEnd();
     },
     false},
  };
  for (const Case& c : cases) {
    {
      HyperFile file;
      // Each case writes the preferences file again, replacing the one from the previous case.
      ASSERT_TRUE(file.Open(c.ident, Filename(PrefsFile().c_str()), HYPERFILE_WRITE));
      // A valid unit chunk first, so that a damaged file has something it could wrongly apply.
      ASSERT_TRUE(file.WriteChunkStart(CHUNK_WORLD, 0) && file.WriteChunkStart(CHUNK_BROWSERSETTINGS, 1) &&
                  file.WriteInt(99) && file.WriteInt(98) && file.WriteInt(1) && file.WriteInt(2) &&
                  file.WriteBool(true) && file.WriteBool(true) && file.WriteBool(true) &&
                  file.WriteBool(true) && file.WriteBool(true) && file.WriteBool(true) &&
                  file.WriteBool(true) && file.WriteChunkEnd());
      // The case's chunks go inside the world chunk, and this end closes it.
      ASSERT_TRUE(c.write(&file) && file.WriteChunkEnd());
      ASSERT_TRUE(file.Close());
    }
    World world;
    EXPECT_EQ(world.ReadPreferences(), c.applies) << c.what;
    if (c.applies) {
      // unit 5 and the undo count 33 come from the case, and previewWidth 99 from the browser
      // chunk written before it.
      EXPECT_EQ(world.GetUnitSettings().unit, 5) << c.what;
      EXPECT_EQ(world.GetPreferences().GetInt(WPREF_MAX_UNDOS), 33) << c.what;
      EXPECT_EQ(world.GetPreferences().GetInt(WPREF_MAX_LAST), 5) << "ids the file lacks keep their defaults";
      EXPECT_EQ(world.GetBrowserSettings().previewWidth, 99) << c.what;
    } else {
      // A refused file applies nothing, not even the browser chunk that comes before the damage;
      // factorA at 1.0 shows the paint prefs are untouched too.
      ExpectDefaults(world);
      EXPECT_EQ(world.GetPaintPrefs().factorA, 1.0f) << c.what;
    }
  }
}

TEST_F(WorldTest, DamagedFilesLeaveEveryDefault)
{
  const std::vector<char> bytes = ChangedFile();
  // At least 200 bytes are needed, so that the cut lengths below fall inside the file.
  ASSERT_GT(bytes.size(), 200u);
  // Cut anywhere: in the header, in the world preferences, in a record, before the last chunk end.
  for (size_t length : {size_t(0), size_t(5), size_t(8), size_t(20), size_t(60), bytes.size() / 2,
                        bytes.size() - 20, bytes.size() - 1}) {
    // Keeps only the first length bytes; a length of 0 leaves an empty file.
    WriteBytes(PrefsFile(), std::vector<char>(bytes.begin(), bytes.begin() + std::ptrdiff_t(length)));
    World world;
    EXPECT_FALSE(world.ReadPreferences()) << length;
    ExpectDefaults(world);
  }
  // A changed byte anywhere either reads or leaves every default; it never applies part of a file.
  for (size_t at = 8; at < bytes.size(); at += 3) {
    std::vector<char> changed = bytes;
    // Each probe changes one byte, XOR 0x5A, in a fresh copy. The file either reads or leaves
    // every default; no state in between is accepted.
    changed[at] = char(changed[at] ^ 0x5A);
    WriteBytes(PrefsFile(), changed);
    World world;
    if (!world.ReadPreferences()) ExpectDefaults(world);
    // A read that succeeded may have set the global texture paths, so they are cleared before the
    // next probe.
    for (int32 i = 0; i < GLOBAL_TEXTURE_PATH_COUNT; ++i) SetGlobalTexturePath(i, Filename());
  }
  std::filesystem::remove(PrefsFile());
  World missing;
  EXPECT_FALSE(missing.ReadPreferences());
  ExpectDefaults(missing);
}

TEST_F(WorldTest, CreateWorldMakesThePrefsFolderAndReadsThePreferences)
{
  ChangedFile();
  const std::string prefs = GeGetPrefsPath().GetFullString().GetUtf8();
  const std::vector<char> bytes = ReadBytes(PrefsFile());
  // The whole prefs folder is removed; CreateWorld must create it again.
  std::filesystem::remove_all(prefs);
  ASSERT_TRUE(CreateWorld());
  EXPECT_TRUE(std::filesystem::is_directory(prefs));
  // A second CreateWorld fails while a world exists.
  EXPECT_FALSE(CreateWorld()) << "one world";
  DeleteWorld();
  // The saved bytes are put back, so the next CreateWorld reads the changed values.
  WriteBytes(PrefsFile(), bytes);
  ASSERT_TRUE(CreateWorld());
  EXPECT_EQ(GetWorld()->GetPreferences().GetInt(WPREF_MAX_UNDOS), 77);
  // This test loads no string tables, so text 0 is empty, and text 10 is empty too.
  EXPECT_EQ(GetWorld()->GetText(0).GetUtf8(), "") << "no string tables loaded";
  EXPECT_TRUE(GetWorld()->GetText(10).IsEmpty());
  DeleteWorld();
}

// A thread that runs until it is asked to stop and then takes itself out of the world's list, as a
// render thread does.
class RenderThread : public WorkerThread
{
public:
  explicit RenderThread(World* world) : world_(world) {}
  // End stops the thread if it is still running before the object, and its world pointer, go away.
  ~RenderThread() override { End(); }
  int32 Main() override
  {
    // started is set before the loop, so the test can wait until Main is really running.
    started = true;
    while (TestBreak() == BREAK_NONE) {}
    // The thread takes itself out of the world's list; StopRendering relies on this to bring the
    // count to 0.
    world_->RemoveRenderThread(this);
    return 0;
  }
  std::atomic<bool> started{false};

private:
  World* world_;
};

TEST_F(WorldTest, FurtherRenderThreadsStopWithoutWaitingForTheirRemoval)
{
  World world;
  std::vector<std::unique_ptr<RenderThread>> threads;
  for (int i = 0; i < 4; ++i) {
    threads.push_back(std::make_unique<RenderThread>(&world));
    // Each thread is added to the world before it is started.
    ASSERT_TRUE(world.AddRenderThread(threads.back().get()));
    ASSERT_TRUE(threads.back()->Start(true));
  }
  // Busy-waits until every thread has entered Main, so the count and IsRendering are read while
  // all four run.
  for (auto& thread : threads)
    while (!thread->started) {}
  EXPECT_EQ(world.GetRenderThreadCount(), 4);
  EXPECT_TRUE(world.IsRendering(false));
  // IsRendering(true) also counts the picture-viewer render job, and none is set here.
  EXPECT_FALSE(world.IsRendering(true)) << "no picture-viewer render job";
  world.StopRendering(false);
  // Right after StopRendering(false) returns, the list is empty and no thread is running.
  EXPECT_EQ(world.GetRenderThreadCount(), 0);
  EXPECT_FALSE(world.IsRendering(false));
  for (auto& thread : threads) EXPECT_FALSE(thread->IsRunning());

  // A thread that ends on its own leaves the list.
  RenderThread single(&world);
  ASSERT_TRUE(world.AddRenderThread(&single));
  ASSERT_TRUE(single.Start(true));
  // End waits for this thread, which removed itself from the list on its way out.
  single.End();
  EXPECT_EQ(world.GetRenderThreadCount(), 0);
}

TEST_F(WorldTest, HundredFurtherRenderThreadsAtMost)
{
  World world;
  // One more than WORLD_MAX_RENDER_THREADS, and none of them is started; adding does not require a
  // running thread.
  std::vector<std::unique_ptr<WorkerThread>> threads(WORLD_MAX_RENDER_THREADS + 1);
  for (auto& thread : threads) thread = std::make_unique<WorkerThread>();
  for (int32 i = 0; i < WORLD_MAX_RENDER_THREADS; ++i) EXPECT_TRUE(world.AddRenderThread(threads[i].get()));
  // The thread past the limit is refused, and so is a null pointer.
  EXPECT_FALSE(world.AddRenderThread(threads.back().get()));
  EXPECT_FALSE(world.AddRenderThread(nullptr));
  // Removing one thread frees the slot that the extra thread then takes.
  world.RemoveRenderThread(threads[50].get());
  EXPECT_EQ(world.GetRenderThreadCount(), WORLD_MAX_RENDER_THREADS - 1);
  EXPECT_TRUE(world.AddRenderThread(threads.back().get()));
  world.StopRendering(false);
}

TEST_F(WorldTest, StopAllThreadsEndsTheWorldsThreads)
{
  // With no world, StopAllThreads does nothing.
  StopAllThreads(true, true, true); // without a world: nothing
  ASSERT_TRUE(CreateWorld());
  World* world = GetWorld();
  RenderThread view(world), preview(world), editor(world), viewer(world);
  world->SetViewScheduler(&view);
  world->SetMaterialPreview(&preview);
  world->SetRenderJobs(&editor, &viewer);
  for (RenderThread* t : {&view, &preview, &editor, &viewer}) ASSERT_TRUE(t->Start(true));
  // IsRendering(true) is true because a picture-viewer job is set.
  EXPECT_TRUE(world->IsRendering(true));
  // Here only the material preview stops.
  StopAllThreads(false, true, false);
  EXPECT_FALSE(preview.IsRunning());
  EXPECT_TRUE(view.IsRunning());
  // Here the view scheduler and the editor job stop, but the picture-viewer job keeps running
  // until StopRendering(true).
  StopAllThreads(true, false, true);
  EXPECT_FALSE(view.IsRunning());
  EXPECT_FALSE(editor.IsRunning());
  EXPECT_TRUE(viewer.IsRunning());
  world->StopRendering(true);
  EXPECT_FALSE(viewer.IsRunning());
  EXPECT_FALSE(world->IsRendering(true));
  DeleteWorld();
}

class Document : public ListNode
{
public:
  // Returns the node's own address as a BaseDocument pointer, so the results of the list functions
  // can be compared with it.
  BaseDocument* AsDocument() override { return reinterpret_cast<BaseDocument*>(this); }
};

TEST_F(WorldTest, DocumentList)
{
  // A null world has no documents and a count of 0.
  EXPECT_EQ(GetFirstDocument(nullptr), nullptr);
  EXPECT_EQ(GetDocumentCount(nullptr), 0);
  World world;
  EXPECT_EQ(GetFirstDocument(&world), nullptr);
  auto* a = new Document;
  auto* b = new Document;
  world.GetDocumentList().InsertLast(a);
  world.GetDocumentList().InsertLast(b);
  EXPECT_EQ(GetDocumentCount(&world), 2);
  EXPECT_EQ(GetFirstDocument(&world), a->AsDocument());
  EXPECT_EQ(GetDocumentByIndex(&world, 1), b->AsDocument());
  // Indexes 2 and -1 lie outside the two documents and give null.
  EXPECT_EQ(GetDocumentByIndex(&world, 2), nullptr);
  EXPECT_EQ(GetDocumentByIndex(&world, -1), nullptr);
  world.SetActiveDocumentPointer(b->AsDocument());
  // ForgetActiveDocument clears the active document only when it is the one passed in; forgetting
  // a leaves b active.
  ForgetActiveDocument(&world, a->AsDocument());
  EXPECT_EQ(world.GetActiveDocument(), b->AsDocument());
  ForgetActiveDocument(&world, b->AsDocument());
  EXPECT_EQ(world.GetActiveDocument(), nullptr);
  // UpdateTitle(true) is called with two documents in the list and none of them active.
  world.UpdateTitle(true);
}

} // namespace
