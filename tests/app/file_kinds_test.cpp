// File identification: the built-in file kinds, the order of the loader families, the suffix filter
// and the head that loaders are shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/builtin_classes.h"
#include "app/file_kinds.h"
#include "foundation/file_test_folder.h"
#include "foundation/ge_registry.h"

using namespace std::string_literals;

namespace {

// A loader that claims every file and keeps what it was shown.
class ClaimAll : public FileLoader
{
public:
  // Records the length it was shown and checks that the buffer is zero from there up to
  // FILE_HEAD_SIZE, then claims the file.
  bool Identify(const Filename&, const uchar* head, int32 length) override
  {
    lastLength = length;
    tailClear = true;
    for (int32 i = length; i < FILE_HEAD_SIZE; ++i) tailClear = tailClear && head[i] == 0;
    return true;
  }
  int32 lastLength = -1;
  bool tailClear = false;
};

// Ids for the test loaders; TearDown removes them from the registry.
constexpr int32 SCENE_LOADER = 990301;
constexpr int32 IMAGE_LOADER = 990302;
constexpr int32 MOVIE_LOADER = 990303;

class FindLoaderTest : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    ASSERT_TRUE(RegisterBuiltinClasses());
  }
  // Removes each loader that AddLoader registered and clears the suffix filter with 0, 0.
  void TearDown() override
  {
    FreeBuiltinClasses();
    for (auto& [id, type] : registered_) RegistryRemove(id, type);
    SetSuffixFilteredLoaders(0, 0);
    FileTestFolder::TearDown();
  }
  void AddLoader(int32 id, int32 type, FileLoader* loader)
  {
    // ASSERT_TRUE returns on failure, so registered_ holds only loaders that were really added.
    ASSERT_TRUE(RegistryAdd(id, type, loader));
    registered_.emplace_back(id, type);
  }
  // The id of the claiming entry, 0 for none.
  int32 Find(const std::string& file, int32 flags) const
  {
    RegistryEntry* entry = FindLoaderForFile(Name(file), flags);
    return entry != nullptr ? entry->GetId() : 0;
  }
  // Magic, ident and "rest" give a 12-byte file.
  static std::string Chunked(const char* magic, const char* ident)
  {
    return std::string(magic) + ident + "rest";
  }

  std::vector<std::pair<int32, int32>> registered_;
};

TEST_F(FindLoaderTest, FileKindsByTheirHeads)
{
  // Every family; rows with fewer flags show that a family not asked is never tried.
  const int32 all =
    LOADER_SCENE | LOADER_CATALOG | LOADER_LAYOUT | LOADER_IMAGE | LOADER_MOVIE | LOADER_SOUND;
  struct Case
  {
    std::string content;
    int32 flags;
    int32 expected;
  };
  // The s suffix keeps the embedded zero bytes in the std::string; a sound head is found only when
  // its form type belongs to its container, and a missing file gives 0.
  const Case cases[] = {
    {"", all, 0},
    {Chunked("HLV6", "CAT6"), all, FILEKIND_CATALOG},
    {Chunked("HLVA", "CAT6"), LOADER_CATALOG, FILEKIND_CATALOG},
    {Chunked("6HLV", "LAY6"), LOADER_LAYOUT, FILEKIND_LAYOUT},
    {Chunked("AHLV", "PAL6"), LOADER_LAYOUT, FILEKIND_PALETTE},
    {Chunked("HLV6", "CAT6"), LOADER_LAYOUT | LOADER_SOUND, 0}, // the catalog family was not asked
    {Chunked("HLV5", "CAT6"), all, 0},
    {Chunked("HLV6", "6TAC"), all, 0}, // the second word is never swapped
    {Chunked("HLV6", "PRF6"), all, 0},
    {"RIFF\x10\0\0\0WAVEfmt "s, LOADER_SOUND, FILEKIND_SOUND},
    {"FORM\x10\0\0\0AIFFCOMM"s, LOADER_SOUND, FILEKIND_SOUND},
    {"RIFF\x10\0\0\0AVI LIST"s, all, 0},
    {"FORM\x10\0\0\0WAVE"s, all, 0},
    {"RIFF\x10\0\0\0WAVE"s, LOADER_CATALOG | LOADER_LAYOUT, 0},
    {"HLV6", all, 0}, // too short for any head
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string file = "case" + std::to_string(n++);
    Make(file, c.content);
    EXPECT_EQ(Find(file, c.flags), c.expected) << file;
  }
  EXPECT_EQ(Find("missing", all), 0);
}

// The order is scene, catalog, image, movie, sound: with two families asked, the earlier family's
// claimant wins; flags of 0 ask no one.
TEST_F(FindLoaderTest, FamiliesAreAskedInTheirOrder)
{
  ClaimAll scene, image, movie;
  AddLoader(SCENE_LOADER, REGISTRYTYPE_SCENE_LOADER, &scene);
  AddLoader(IMAGE_LOADER, REGISTRYTYPE_BITMAP_LOADER, &image);
  AddLoader(MOVIE_LOADER, REGISTRYTYPE_MOVIE_LOADER, &movie);
  Make("catalog", Chunked("HLV6", "CAT6"));
  EXPECT_EQ(Find("catalog", LOADER_SCENE | LOADER_CATALOG), SCENE_LOADER);
  EXPECT_EQ(Find("catalog", LOADER_CATALOG | LOADER_IMAGE), FILEKIND_CATALOG);
  EXPECT_EQ(Find("catalog", LOADER_IMAGE | LOADER_MOVIE), IMAGE_LOADER);
  EXPECT_EQ(Find("catalog", LOADER_MOVIE | LOADER_SOUND), MOVIE_LOADER);
  Make("sound", "RIFF\x10\0\0\0WAVE"s);
  EXPECT_EQ(Find("sound", LOADER_MOVIE | LOADER_SOUND), MOVIE_LOADER);
  EXPECT_EQ(Find("sound", LOADER_SOUND), FILEKIND_SOUND);
  EXPECT_EQ(Find("catalog", 0), 0);
}

// With LOADER_FILTER_SUFFIX, the two named loaders claim only files with a suffix they accept;
// without the flag a.xyz is claimed.
TEST_F(FindLoaderTest, SuffixFilterAppliesToTheNamedLoadersOnly)
{
  ClaimAll image, movie, other;
  AddLoader(IMAGE_LOADER, REGISTRYTYPE_BITMAP_LOADER, &image);
  AddLoader(MOVIE_LOADER, REGISTRYTYPE_MOVIE_LOADER, &movie);
  SetSuffixFilteredLoaders(IMAGE_LOADER, MOVIE_LOADER);
  for (const char* file : {"a.png", "a.xyz", "a.mov", "a.tif"}) Make(file, "some bytes of a picture");
  const int32 filter = LOADER_FILTER_SUFFIX;
  EXPECT_EQ(Find("a.png", LOADER_IMAGE | filter), IMAGE_LOADER);
  EXPECT_EQ(Find("a.xyz", LOADER_IMAGE | filter), 0);
  EXPECT_EQ(Find("a.xyz", LOADER_IMAGE), IMAGE_LOADER);
  EXPECT_EQ(Find("a.png", LOADER_MOVIE | filter), 0);
  EXPECT_EQ(Find("a.mov", LOADER_MOVIE | filter), MOVIE_LOADER);
  // The image loader refuses a.mov by its suffix, so the movie loader claims it.
  EXPECT_EQ(Find("a.mov", LOADER_IMAGE | LOADER_MOVIE | filter), MOVIE_LOADER);
  // Other loaders are always asked.
  AddLoader(990304, REGISTRYTYPE_BITMAP_LOADER, &other);
  EXPECT_EQ(Find("a.xyz", LOADER_IMAGE | filter), 990304);
}

// A 2000-byte file shows 1024 bytes, a 10-byte file shows 10 with the rest of the buffer zero, and
// an empty file is shown to no loader.
TEST_F(FindLoaderTest, LoadersSeeAtMostTheFirst1024BytesOfAClearedBuffer)
{
  ClaimAll scene;
  AddLoader(SCENE_LOADER, REGISTRYTYPE_SCENE_LOADER, &scene);
  Make("long", std::string(2000, 'x'));
  EXPECT_EQ(Find("long", LOADER_SCENE), SCENE_LOADER);
  EXPECT_EQ(scene.lastLength, 1024);
  Make("short", "0123456789");
  EXPECT_EQ(Find("short", LOADER_SCENE), SCENE_LOADER);
  EXPECT_EQ(scene.lastLength, 10);
  EXPECT_TRUE(scene.tailClear);
  Make("empty", "");
  scene.lastLength = -1;
  EXPECT_EQ(Find("empty", LOADER_SCENE), 0);
  EXPECT_EQ(scene.lastLength, -1) << "an empty file is shown to no loader";
}

// A kind's Load returns 0 until SetLoad installs a reader; SetLoad(nullptr) takes it out again,
// and an unknown kind id gives nullptr.
TEST_F(FindLoaderTest, KindLoadsFailUntilAReaderIsInstalled)
{
  Make("catalog", Chunked("HLV6", "CAT6"));
  FileKind* catalog = GetFileKind(FILEKIND_CATALOG);
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(catalog->Load(Name("catalog")), 0);
  catalog->SetLoad([](const Filename&) -> int32 { return 1; });
  EXPECT_EQ(catalog->Load(Name("catalog")), 1);
  catalog->SetLoad(nullptr);
  EXPECT_EQ(GetFileKind(FILEKIND_SOUND)->Load(Name("catalog")), 0);
  EXPECT_EQ(GetFileKind(5100), nullptr);
}

} // namespace
