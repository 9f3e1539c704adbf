// Bitmap loader and saver plug-ins: the image layer finds and calls them like its own formats, a saver
// takes its names, suffix and flags from the registration, and refusals leave nothing registered.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bitmap/base_bitmap.h"
#include "foundation/file_loader.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "hlv_filter_plugin.h"
#include "plugin/filter_plugin.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"

namespace {

// Used as both the loader id and the saver id; FORMAT + 1 is the second saver.
constexpr int32 FORMAT = 1950001;

class PlugLoader : public BitmapLoaderPlugin
{
public:
  bool Identify(const Filename&, const uchar* head, int32 count) override
  {
    // Heads shorter than four bytes are turned down before memcmp runs, so it never reads past
    // count.
    return count >= 4 && std::memcmp(head, "PLUG", 4) == 0;
  }
  int32 Load(const Filename&, BaseBitmap* bitmap, int32) override
  {
    // Ignores the file's content and makes a 2 by 3 bitmap. An Init that does not answer 1 is
    // reported as IMAGE_RESULT_MEMORY.
    return bitmap->Init(2, 3, 24) == 1 ? IMAGE_RESULT_OK : IMAGE_RESULT_MEMORY;
  }
};

class PlugSaver : public BitmapSaverPlugin
{
public:
  int32 Save(const Filename&, BaseBitmap*, BaseContainer*, int32 flags) override
  {
    // The flags are kept so the test can check that SaveImageFile passes them through unchanged.
    lastFlags = flags;
    return IMAGE_RESULT_OK;
  }
  // EditSettings is not overridden, so the base answer of 0 stands, as the saver test checks.
  Bool SupportsAlpha(BaseContainer*) override { return 1; }
  // The value is shared by every PlugSaver; -1 means no save has happened yet.
  static inline int32 lastFlags = -1;
};

class BitmapFilterPluginTest : public testing::Test
{
protected:
  // Filters registered through the Register*Plugin wrappers are freed after each test. The record
  // tests below have no fixture and delete their entries themselves.
  void TearDown() override { FreeBitmapFilterPlugins(); }
};

TEST_F(BitmapFilterPluginTest, APluginLoaderReadsItsFilesThroughTheImageLayer)
{
  ASSERT_TRUE(RegisterBitmapLoaderPlugin(FORMAT, String("Plug"), 0, new PlugLoader));
  PlugLoader kept;
  // A second registration of the id is refused, and so is id 0.
  EXPECT_FALSE(RegisterBitmapLoaderPlugin(FORMAT, String("Plug"), 0, &kept));
  EXPECT_FALSE(RegisterBitmapLoaderPlugin(0, String("Plug"), 0, &kept));

  const std::string path = testing::TempDir() + "picture.plug";
  // The file starts with PLUG, so PlugLoader's Identify takes it whatever its suffix.
  std::ofstream(path, std::ios::binary) << "PLUG and some data";
  BaseBitmap bitmap;
  EXPECT_EQ(LoadImageFile(Filename(path.c_str()), &bitmap, 0, nullptr), IMAGE_RESULT_OK);
  // The 2 by 3 size comes from PlugLoader::Load.
  EXPECT_EQ(bitmap.GetWidth(), 2);
  EXPECT_EQ(bitmap.GetHeight(), 3);
}

TEST_F(BitmapFilterPluginTest, ASaverTakesNamesSuffixAndFlagsFromItsRegistration)
{
  // FORCESUFFIX makes SaverForcesSuffix true. A null suffix leaves the image layer's default, and
  // MOVIE on the second saver makes IsMovieSaver true.
  ASSERT_TRUE(
    RegisterBitmapSaverPlugin(FORMAT, String("Plug"), BITMAPSAVER_INFO_FORCESUFFIX, new PlugSaver, nullptr));
  const String suffix("plg");
  ASSERT_TRUE(RegisterBitmapSaverPlugin(FORMAT + 1, String("Plug movie"), BITMAPSAVER_INFO_MOVIE,
                                        new PlugSaver, &suffix));
  BitmapSaver* plain = FindBitmapSaverPlugin(FORMAT);
  BitmapSaver* movie = FindBitmapSaverPlugin(FORMAT + 1);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(plain->name, String("Plug"));
  EXPECT_EQ(plain->suffix, String()); // the image layer's default
  EXPECT_EQ(movie->suffix, String("plg"));
  EXPECT_TRUE(SaverForcesSuffix(FORMAT));
  EXPECT_FALSE(SaverForcesSuffix(FORMAT + 1));
  EXPECT_TRUE(IsMovieSaver(FORMAT + 1));
  EXPECT_EQ(plain->SupportsAlpha(nullptr), 1);
  // PlugSaver leaves EditSettings alone, so the base answer of 0 comes back.
  EXPECT_EQ(plain->EditSettings(0, nullptr), 0);

  BaseBitmap bitmap;
  ASSERT_EQ(bitmap.Init(4, 4, 24), 1);
  const std::string path = testing::TempDir() + "out.plg";
  EXPECT_EQ(SaveImageFile(Filename(path.c_str()), &bitmap, FORMAT, nullptr, SAVEBIT_ALPHA), IMAGE_RESULT_OK);
  // The saver got SAVEBIT_ALPHA unchanged.
  EXPECT_EQ(PlugSaver::lastFlags, SAVEBIT_ALPHA);

  FreeBitmapFilterPlugins();
  // After the free, neither the registry nor the saver lookup finds the format.
  EXPECT_EQ(RegistryFind(FORMAT, REGISTRYTYPE_BITMAP_SAVER), nullptr);
  EXPECT_EQ(FindBitmapSaverPlugin(FORMAT), nullptr);
}

// The library side of a loader: a user object whose methods the record's callbacks are.
struct LibraryLoader
{
  // Counts destructor runs, so the test can see that removing the entry freed the user object
  // exactly once.
  static inline int32 freed = 0;
  ~LibraryLoader() { ++freed; }
  // The record's callbacks pass the name by pointer; it is passed on by reference to the
  // PlugLoader inside.
  bool Identify(const Filename* name, const uint8* head, int32 count)
  {
    return loader.Identify(*name, head, count);
  }
  int32 Load(const Filename* name, BaseBitmap* bitmap, int32 frame)
  {
    return loader.Load(*name, bitmap, frame);
  }
  PlugLoader loader;
};

TEST(BitmapLoaderRegistration, ARecordRegisteredAsTypeTwentyTwoLoadsThroughTheImageLayerAndLeavesWithItsEntry)
{
  ASSERT_TRUE(PluginHostModuleStart());
  LibraryLoader::freed = 0;
  BitmapLoaderRecord record = {};
  // head.free names how the user object is deleted, and head.user holds the object's address as an
  // integer. The Call adapters route the record's identify and load callbacks to LibraryLoader's
  // methods on that object.
  record.head.free = HlvDeleteObject<LibraryLoader>;
  record.head.user = reinterpret_cast<intptr_t>(new LibraryLoader);
  record.identify = HlvForward<&LibraryLoader::Identify>::Call;
  record.load = HlvForward<&LibraryLoader::Load>::Call;
  const String name("Plug");
  // The record's size is passed with it, so the host can tell how much of the record the caller
  // filled.
  ASSERT_TRUE(RegisterPluginInternal(PLUGINTYPE_BITMAPLOADER, FORMAT, &name, &record, sizeof record));
  PluginEntry* entry = FindPluginEntry(FORMAT, PLUGINTYPE_BITMAPLOADER);
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(RegistryFind(FORMAT, REGISTRYTYPE_BITMAP_LOADER), nullptr);
  // A second loader of the id is refused and leaves the first alone.
  BitmapLoaderRecord second = {};
  // The all-zero second record is refused, and the first entry is still the one found.
  EXPECT_FALSE(RegisterPluginInternal(PLUGINTYPE_BITMAPLOADER, FORMAT, &name, &second, sizeof second));
  EXPECT_EQ(FindPluginEntry(FORMAT, PLUGINTYPE_BITMAPLOADER), entry);

  const std::string path = testing::TempDir() + "library.plug";
  // The content is exactly the four bytes PLUG, which just meets Identify's count of at least 4.
  std::ofstream(path, std::ios::binary) << "PLUG";
  BaseBitmap bitmap;
  EXPECT_EQ(LoadImageFile(Filename(path.c_str()), &bitmap, 0, nullptr), IMAGE_RESULT_OK);
  EXPECT_EQ(bitmap.GetHeight(), 3);

  // Deleting the entry both removes its registry entry and runs head.free, so freed goes from 0 to
  // 1.
  delete entry;
  EXPECT_EQ(RegistryFind(FORMAT, REGISTRYTYPE_BITMAP_LOADER), nullptr);
  EXPECT_EQ(LibraryLoader::freed, 1);
  // The module is ended by the test itself, since there is no fixture.
  PluginHostModuleEnd();
}

struct LibrarySaver
{
  int32 Save(const Filename*, BaseBitmap*, BaseContainer*, int32 flags)
  {
    // Kept so the test can check the flags that reach the library side.
    lastFlags = flags;
    return IMAGE_RESULT_OK;
  }
  static inline int32 lastFlags = -1;
};

TEST(BitmapSaverRegistration, ARecordRegisteredAsTypeTwentyThreeSavesWithItsNamesAndDefaults)
{
  ASSERT_TRUE(PluginHostModuleStart());
  BitmapSaverRecord record = {};
  record.head.info = BITMAPSAVER_INFO_FORCESUFFIX;
  record.head.free = HlvDeleteObject<LibrarySaver>;
  record.head.user = reinterpret_cast<intptr_t>(new LibrarySaver);
  record.save = HlvForward<&LibrarySaver::Save>::Call;
  const String name("Plug");
  ASSERT_TRUE(RegisterPluginInternal(PLUGINTYPE_BITMAPSAVER, FORMAT, &name, &record, sizeof record));
  const String suffix("plg");
  // The record is edited again after the first registration, and SaverForcesSuffix(FORMAT) still
  // answers true below, so that registration did not depend on these later edits.
  record.head.info = 0;
  // The second entry gets its own object, since each entry's head.free deletes its own user
  // pointer.
  record.head.user = reinterpret_cast<intptr_t>(new LibrarySaver);
  record.suffix = &suffix;
  ASSERT_TRUE(RegisterPluginInternal(PLUGINTYPE_BITMAPSAVER, FORMAT + 1, &name, &record, sizeof record));

  // GetData is called without a null check because both registrations were asserted above.
  auto* plain = static_cast<BitmapSaver*>(RegistryFind(FORMAT, REGISTRYTYPE_BITMAP_SAVER)->GetData());
  auto* suffixed = static_cast<BitmapSaver*>(RegistryFind(FORMAT + 1, REGISTRYTYPE_BITMAP_SAVER)->GetData());
  EXPECT_EQ(plain->name, name);
  EXPECT_EQ(plain->suffix, String()); // the image layer's default
  EXPECT_EQ(suffixed->suffix, suffix);
  EXPECT_TRUE(SaverForcesSuffix(FORMAT));
  EXPECT_FALSE(SaverForcesSuffix(FORMAT + 1));
  // Without their callbacks the image layer's answers stand.
  EXPECT_EQ(plain->EditSettings(0, nullptr), 0);
  // The record set no settings or alpha callbacks, so both answer 0.
  EXPECT_EQ(plain->SupportsAlpha(nullptr), 0);

  BaseBitmap bitmap;
  ASSERT_EQ(bitmap.Init(4, 4, 24), 1);
  const std::string path = testing::TempDir() + "library.plg";
  EXPECT_EQ(SaveImageFile(Filename(path.c_str()), &bitmap, FORMAT, nullptr, SAVEBIT_GREY), IMAGE_RESULT_OK);
  // SAVEBIT_GREY reached the library saver unchanged.
  EXPECT_EQ(LibrarySaver::lastFlags, SAVEBIT_GREY);

  for (int32 id : {FORMAT, FORMAT + 1}) {
    // Deleting each entry unregisters its saver. Nothing else frees them here, because this test
    // has no fixture.
    delete FindPluginEntry(id, PLUGINTYPE_BITMAPSAVER);
    EXPECT_EQ(RegistryFind(id, REGISTRYTYPE_BITMAP_SAVER), nullptr);
  }
  PluginHostModuleEnd();
}

// Takes every file it is asked about, and counts the askings.
class GreedyLoader : public BitmapLoaderPlugin
{
public:
  bool Identify(const Filename&, const uchar*, int32) override
  {
    // Counts how many times it was asked and takes any file, so the count shows whether the image
    // layer reached it.
    ++asked;
    return true;
  }
  int32 Load(const Filename&, BaseBitmap* bitmap, int32) override
  {
    return bitmap->Init(1, 1, 24) == 1 ? IMAGE_RESULT_OK : IMAGE_RESULT_MEMORY;
  }
  static inline int32 asked = 0;
};

TEST_F(BitmapFilterPluginTest, TheProgramsFormatsAreEntriesOfTheSameTypesAskedBeforeLaterOnes)
{
  // The program's own formats are registered as plug-in entries of the saver and loader types.
  ASSERT_EQ(RegisterImageFormats(), 1);
  for (int32 id : {FILTER_TIF, FILTER_TGA, FILTER_BMP, FILTER_PICT, FILTER_IFF, FILTER_JPG, FILTER_RLA,
                   FILTER_RPF, FILTER_AVI_SMALL, FILTER_AVI_USER}) {
    SCOPED_TRACE(id);
    PluginEntry* entry = FindPluginEntry(id, PLUGINTYPE_BITMAPSAVER);
    ASSERT_NE(entry, nullptr);
    BitmapSaver* saver = FindBitmapSaverPlugin(id);
    ASSERT_NE(saver, nullptr);
    // The registry's saver is the entry itself, so casting it back gives the same pointer.
    EXPECT_EQ(dynamic_cast<PluginEntry*>(saver), entry) << "the registry holds the entry's saver";
    EXPECT_EQ(entry->GetName(), saver->name);
    EXPECT_TRUE(IsImageSaverRegistered(id));
  }
  // Every image loader is an entry of type 22; the still formats' answer their savers in start-up order.
  std::vector<int32> savers;
  RegistryEntry* cursor = nullptr;
  // The cursor holds the walk's place between RegistryGetFirst and RegistryGetNext.
  for (RegistryEntry* registered = RegistryGetFirst(REGISTRYTYPE_BITMAP_LOADER, &cursor);
       registered != nullptr; registered = RegistryGetNext(&cursor)) {
    // The registry data is a FileLoader, cast down to BitmapLoader and then across to its
    // PluginEntry.
    auto* loader = static_cast<BitmapLoader*>(static_cast<FileLoader*>(registered->GetData()));
    auto* entry = dynamic_cast<PluginEntry*>(loader);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetPluginType(), PLUGINTYPE_BITMAPLOADER);
    EXPECT_EQ(entry->GetPluginId(), registered->GetId());
    // Loaders that answer 0 have no saver and are not counted.
    if (loader->GetSaverId() != 0) savers.push_back(loader->GetSaverId());
  }
  // The saver ids come in the order the still formats were registered.
  EXPECT_EQ(savers, (std::vector<int32>{FILTER_TIF, FILTER_TGA, FILTER_BMP, FILTER_PICT, FILTER_IFF,
                                        FILTER_JPG, FILTER_RLA, FILTER_RPF}));

  // A later loader that takes every file is asked only after the program's formats passed it by.
  GreedyLoader::asked = 0;
  // Registered after the program's formats, so it stands behind them in the order loaders are
  // asked.
  ASSERT_TRUE(RegisterBitmapLoaderPlugin(FORMAT, String("Greedy"), 0, new GreedyLoader));
  BaseBitmap bitmap;
  ASSERT_EQ(bitmap.Init(3, 2, 24), 1);
  const std::string tiff = testing::TempDir() + "first.tif";
  ASSERT_EQ(SaveImageFile(Filename(tiff.c_str()), &bitmap, FILTER_TIF, nullptr, 0), IMAGE_RESULT_OK);
  EXPECT_EQ(LoadImageFile(Filename(tiff.c_str()), &bitmap, 0, nullptr), IMAGE_RESULT_OK);
  EXPECT_EQ(bitmap.GetWidth(), 3);
  // The TIFF loader took the file first, so the greedy loader was never asked.
  EXPECT_EQ(GreedyLoader::asked, 0);
  const std::string other = testing::TempDir() + "other.bin";
  std::ofstream(other, std::ios::binary) << "nothing the program reads";
  EXPECT_EQ(LoadImageFile(Filename(other.c_str()), &bitmap, 0, nullptr), IMAGE_RESULT_OK);
  // No format of the program recognises this file, so the greedy loader is asked once and makes a
  // 1 by 1 bitmap.
  EXPECT_EQ(GreedyLoader::asked, 1);

  // The formats leave with the other filters and come back at the next start.
  FreeBitmapFilterPlugins();
  EXPECT_EQ(FindBitmapSaverPlugin(FILTER_TIF), nullptr);
  // The cursor is reused, and the walk finds no loader left at all.
  EXPECT_EQ(RegistryGetFirst(REGISTRYTYPE_BITMAP_LOADER, &cursor), nullptr);
  ASSERT_EQ(RegisterImageFormats(), 1);
  EXPECT_NE(FindBitmapSaverPlugin(FILTER_TIF), nullptr);
  // After registering again, the TIFF saver works as before.
  EXPECT_EQ(SaveImageFile(Filename(tiff.c_str()), &bitmap, FILTER_TIF, nullptr, 0), IMAGE_RESULT_OK);
}

} // namespace
