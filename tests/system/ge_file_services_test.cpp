// File and folder services: existence, deletion, folders, copying, renaming, listings with folder
// links, and the search in a folder tree that must never loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <unistd.h>

#include "foundation/file_test_folder.h"
#include "system/ge_browse_files.h"
#include "system/ge_file_services.h"
#include "system/ge_startup_path.h"

namespace {

// Builds on FileTestFolder, whose Path, Name, Make, Content, Exists and EntryCount all work inside
// the test's own folder.
class FileServicesTest : public FileTestFolder
{
protected:
  void Folder(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }
  void Symlink(const std::string& target, const std::string& relative) const
  {
    // The target is used as given, so a full path produces an absolute symbolic link.
    std::filesystem::create_symlink(target, Path(relative));
  }
  // name -> (is folder, full path) of every entry a listing delivers.
  std::map<std::string, std::pair<bool, std::string>> List(const std::string& relative, bool sizes = false)
  {
    std::map<std::string, std::pair<bool, std::string>> entries;
    BrowseFiles listing;
    // The sizes flag asks the listing to fill GetSize. Without it, GetSize stays 0.
    listing.Init(Name(relative), sizes);
    while (listing.GetNext())
      entries[listing.GetName().GetFullString().GetUtf8()] = {
        listing.IsDir(), listing.GetFullFilename().GetFullString().GetUtf8()};
    return entries;
  }
};

} // namespace

TEST(ByteSwapTest, SwapsInPlace)
{
  uchar words[] = {1, 2, 3, 4};
  // Swaps the bytes of each 16-bit word, so {1,2,3,4} becomes {2,1,4,3}. GeSwapLongs reverses each
  // four-byte group.
  GeSwapWords(words, 2);
  EXPECT_EQ(std::vector<uchar>(words, words + 4), (std::vector<uchar>{2, 1, 4, 3}));
  uchar longs[] = {1, 2, 3, 4, 5, 6, 7, 8};
  GeSwapLongs(longs, 2);
  EXPECT_EQ(std::vector<uchar>(longs, longs + 8), (std::vector<uchar>{4, 3, 2, 1, 8, 7, 6, 5}));
  EXPECT_EQ(GeGetLineEnd().GetUtf8(), "\r\n");
}

TEST_F(FileServicesTest, ExistKillAndCreate)
{
  Make("file.txt", "x");
  Folder("dir");
  struct Case
  {
    const char* path;
    bool as_file;
    bool as_folder;
  };
  // Each path is checked both as a file and as a folder. A wildcard is refused even though
  // file.txt matches it.
  const Case cases[] = {
    {"file.txt", true, false},  {"dir", false, true},
    {"missing", false, false},  {"file.*", false, false}, // a pattern is not a name, even when files match
    {"file.tx?", false, false}, {"dir\\..\\file.txt", true, false}, // '\' from a stored path is a separator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GeFileExist(Name(c.path), false), c.as_file);
    EXPECT_EQ(GeFileExist(Name(c.path), true), c.as_folder);
  }
  // A 5000-character name, too long for the file system, counts as absent.
  EXPECT_FALSE(GeFileExist(Name(std::string(5000, 'a')), false));

  EXPECT_TRUE(GeFileCreateDir(Name("new")));
  EXPECT_FALSE(GeFileCreateDir(Name("new")));
  EXPECT_FALSE(GeFileCreateDir(Name("absent/child"))); // only the last component is made
  Make("new/inside", "x");
  EXPECT_FALSE(GeFileKill(Name("new"), true)); // folders only when empty
  // With the folder flag set, a plain file is refused. The file is removed only with the flag
  // false.
  EXPECT_FALSE(GeFileKill(Name("new/inside"), true));
  EXPECT_TRUE(GeFileKill(Name("new/inside"), false));
  EXPECT_TRUE(GeFileKill(Name("new"), true));
  // Deleting a folder that is already gone fails.
  EXPECT_FALSE(GeFileKill(Name("new"), true));
}

TEST_F(FileServicesTest, CopyFollowsTheFileSystemsIdentity)
{
  Make("a.txt", "alpha");
  Make("b.txt", "beta");
  // Without the replace flag, an existing target keeps its content.
  EXPECT_FALSE(GeFileCopy(Name("a.txt"), Name("b.txt"), false));
  EXPECT_EQ(Content("b.txt"), "beta");
  EXPECT_TRUE(GeFileCopy(Name("a.txt"), Name("b.txt"), true));
  EXPECT_EQ(Content("b.txt"), "alpha");
  // Mode 0750 on the source must reach the new copy c.txt.
  std::filesystem::permissions(Path("a.txt"), std::filesystem::perms(0750));
  EXPECT_TRUE(GeFileCopy(Name("a.txt"), Name("c.txt"), false));
  EXPECT_EQ(Content("c.txt"), "alpha");
  EXPECT_EQ(std::filesystem::status(Path("c.txt")).permissions(), std::filesystem::perms(0750));
  // A missing source fails and creates no target.
  EXPECT_FALSE(GeFileCopy(Name("missing"), Name("d.txt"), true));
  EXPECT_FALSE(Exists("d.txt"));

  // Another letter case is another file on this file system: it is copied.
  EXPECT_TRUE(GeFileCopy(Name("a.txt"), Name("A.TXT"), false));
  EXPECT_EQ(Content("A.TXT"), "alpha");
  // The same file under another name (a hard link) is left alone, not emptied.
  ASSERT_EQ(::link(Path("a.txt").c_str(), Path("hard.txt").c_str()), 0);
  // A hard link is the same file, so the copy reports success and the content stays "alpha"
  // instead of being emptied.
  EXPECT_TRUE(GeFileCopy(Name("a.txt"), Name("hard.txt"), true));
  EXPECT_TRUE(GeFileCopy(Name("a.txt"), Name("a.txt"), true));
  EXPECT_EQ(Content("a.txt"), "alpha");
  // Identity is decided by the file system: the hard link matches, but the differently cased copy
  // does not.
  EXPECT_TRUE(GeIsSameFile(Name("a.txt"), Name("hard.txt")));
  EXPECT_FALSE(GeIsSameFile(Name("a.txt"), Name("A.TXT")));
  // No temporary copies are left behind.
  EXPECT_EQ(EntryCount(), 5);
}

TEST_F(FileServicesTest, RenameNeverReplaces)
{
  Make("from", "1");
  Make("to", "2");
  // The rename fails because "to" exists, and "to" keeps its content "2".
  EXPECT_FALSE(GeFileRename(Name("from"), Name("to")));
  EXPECT_EQ(Content("to"), "2");
  EXPECT_TRUE(GeFileRename(Name("from"), Name("moved")));
  EXPECT_FALSE(Exists("from"));
  EXPECT_EQ(Content("moved"), "1");
  Folder("dir");
  // Folders can be renamed as well.
  EXPECT_TRUE(GeFileRename(Name("dir"), Name("dir2")));
  EXPECT_TRUE(GeFileExist(Name("dir2"), true));
}

TEST_F(FileServicesTest, ListingsDeliverFilesFoldersAndFolderLinks)
{
  Folder("root/sub");
  Folder("elsewhere");
  Make("root/file.txt", "12345");
  Make("root/.hidden", "");
  // A text file ending in .link holds a folder path. A trailing newline after the path is
  // accepted.
  Make("root/good.link", Path("elsewhere") + "\n");
  // A relative path is resolved from the listed folder, and the delivered path keeps the ".." as
  // written.
  Make("root/relative.LINK", "../elsewhere");
  Make("root/missing.link", Path("nothing"));
  Make("root/to-file.link", Path("root/file.txt"));
  Make("root/pattern.link", Path("*"));
  Symlink(Path("nothing"), "root/dangling");
  ASSERT_EQ(::mkfifo(Path("root/pipe").c_str(), 0600), 0);

  const auto entries = List("root");
  // Delivered entries: .hidden, file.txt, sub, and the two links to an existing folder (matched
  // without regard to case). Links to a missing folder, a file or a pattern are left out, as are
  // the dangling symbolic link and the pipe.
  const std::map<std::string, std::pair<bool, std::string>> expected = {
    {".hidden", {false, Path("root/.hidden")}}, {"file.txt", {false, Path("root/file.txt")}},
    {"good.link", {true, Path("elsewhere")}},   {"relative.LINK", {true, Path("root") + "/../elsewhere"}},
    {"sub", {true, Path("root/sub")}},
  };
  EXPECT_EQ(entries, expected);

  BrowseFiles listing;
  listing.Init(Name("root"), true);
  uint32 size = 0;
  while (listing.GetNext())
    if (listing.GetName().GetFullString().GetUtf8() == "file.txt") size = listing.GetSize();
  // file.txt holds five bytes.
  EXPECT_EQ(size, 5u);
  EXPECT_FALSE(listing.GetNext()); // stays at the end

  BrowseFiles unsized;
  unsized.Init(Name("root"), false);
  while (unsized.GetNext()) EXPECT_EQ(unsized.GetSize(), 0u);

  // Init on an open listing only closes it.
  BrowseFiles reopened;
  reopened.Init(Name("root"), false);
  reopened.Init(Name("root"), false);
  EXPECT_FALSE(reopened.GetNext());

  BrowseFiles absent;
  absent.Init(Name("no-such-folder"), false);
  // A folder that does not exist gives an empty listing.
  EXPECT_FALSE(absent.GetNext());
}

TEST_F(FileServicesTest, FindFileInTreeFollowsLinksWithoutLooping)
{
  Folder("tree/a/b");
  Folder("outside/deep");
  Make("outside/deep/Target.DAT", "t");
  Make("tree/a/b/local.txt", "l");
  // Links back to an ancestor, as a folder link and as a symbolic link, and a link out of the tree.
  Make("tree/a/b/up.link", Path("tree"));
  // Points back to tree/a, an ancestor, which would loop without the visit check.
  Symlink(Path("tree/a"), "tree/a/b/loop");
  Make("tree/a/out.link", Path("outside"));

  Filename found;
  // The name matches without regard to case. The file is reached only through out.link, which
  // leads outside the tree.
  ASSERT_TRUE(GeFindFileInTree(Name("tree"), String("target.dat"), &found));
  EXPECT_EQ(found.GetFullString().GetUtf8(), Path("outside/deep/Target.DAT"));
  ASSERT_TRUE(GeFindFileInTree(Name("tree"), String("LOCAL.TXT"), &found));
  // The found path keeps the file's own letter case.
  EXPECT_EQ(found.GetFullString().GetUtf8(), Path("tree/a/b/local.txt"));
  EXPECT_FALSE(GeFindFileInTree(Name("tree"), String("absent"), &found));
  EXPECT_FALSE(GeFindFileInTree(Name("no-tree"), String("local.txt"), &found));

  FolderVisitSet visited;
  EXPECT_TRUE(visited.Visit(Name("tree/a")));
  // loop resolves to tree/a, which was already visited, so the second Visit is refused.
  EXPECT_FALSE(visited.Visit(Name("tree/a/b/loop")));
}

TEST(StartupPathTest, IsTheProgramFolderWithoutItsSeparator)
{
  const char* home = std::getenv("HALVANE_HOME");
  ASSERT_NE(home, nullptr);
  std::string expected = home;
  while (expected.size() > 1 && expected.back() == '/') expected.pop_back();
  EXPECT_EQ(GeGetStartupPath().GetFullString().GetUtf8(), expected);
}
