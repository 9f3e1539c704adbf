// Filename: the path rules (separators, trailing separators and blanks, joining, suffixes, case)
// and memory names.
#include <gtest/gtest.h>

#include "foundation/ge_filename.h"

namespace {

std::string Utf8(const Filename& name) { return name.GetFullString().GetUtf8(); }
Filename Name(const char* path) { return Filename::FilenameFromString(String(path)); }

} // namespace

TEST(FilenameTest, PathRules)
{
  struct Case
  {
    const char* input;
    const char* path;
    const char* last;
    const char* directory;
  };
  const Case cases[] = {
    {"C:\\data\\", "C:/data", "data", "C:"},
    {"C:\\data\\  ", "C:/data/", "", "C:/data"}, // the separator is dropped before the blanks are cut
    {"/usr/share/file.txt", "/usr/share/file.txt", "file.txt", "/usr/share"},
    {"/file", "/file", "file", "/"}, // the root stays a path
    {"/", "/", "", "/"},
    {"file.txt", "file.txt", "file.txt", ""},
    {"a\\b/c", "a/b/c", "c", "a/b"}, // both separators, stored as '/'
    {"name  ", "name", "name", ""},
    {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Filename name = Name(c.input);
    EXPECT_EQ(Utf8(name), c.path);
    EXPECT_EQ(name.GetLastString().GetUtf8(), c.last);
    EXPECT_EQ(Utf8(name.GetDirectory()), c.directory);
  }
}

TEST(FilenameTest, Joining)
{
  EXPECT_EQ(Utf8(Filename::Add(Filename(), Name("C:\\x\\scene.hlv"))), "scene.hlv");
  EXPECT_EQ(Utf8(Name("/a") + Name("b/c.txt  ")), "/a/c.txt");
  EXPECT_EQ(Utf8(Name("/") + Name("etc")), "/etc");

  Filename name = Name("/a");
  name.AppendString(String("x\\y  "));
  EXPECT_EQ(Utf8(name), "/a/y");
  Filename empty;
  empty.AppendString(String("dir/part  "));
  EXPECT_EQ(Utf8(empty), "part  "); // an empty path takes the component as it stands

  Filename bare = Name("file.txt");
  bare.SetLastString(Name("other.txt"));
  EXPECT_EQ(Utf8(bare), "other.txt");
  Filename full = Name("C:\\a\\file.txt");
  full.SetLastString(Name("other.txt"));
  EXPECT_EQ(Utf8(full), "C:/a/other.txt");

  Filename moved = Name("/old/place/file.txt");
  moved.SetDirectory(String("/new\\"));
  EXPECT_EQ(Utf8(moved), "/new/file.txt");
}

TEST(FilenameTest, Suffixes)
{
  struct Case
  {
    const char* path;
    const char* set_jpg;
    bool has_tif;
  };
  const Case cases[] = {
    {"image.tiff", "image.jpg", false},
    {"image.jpeg2", "image.jpeg2.jpg", false}, // five characters are no suffix
    {"a.b\\cd", "a.b/cd.jpg", false},          // a separator after the dot
    {"A.TIF", "A.jpg", true},                  // compared without case
    {"noext", "noext.jpg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Filename name = Name(c.path);
    EXPECT_EQ(name.CheckSuffix(String("tif")), c.has_tif);
    name.SetSuffix(String("jpg"));
    EXPECT_EQ(Utf8(name), c.set_jpg);
    EXPECT_TRUE(name.CheckSuffix(String("JPG")));
  }
}

TEST(FilenameTest, NamesCompareWithoutCase)
{
  EXPECT_TRUE(Name("C:\\A.TXT").IsEQ(Name("c:/a.txt")));
  EXPECT_TRUE(Name("a.txt").IsNE(Name("b.txt")));
}

TEST(FilenameTest, MemoryNames)
{
  const char data[] = "abc";
  Filename name = Name("memory");
  EXPECT_TRUE(name.SetMemoryRead(data, 3));
  EXPECT_EQ(name.GetMemoryMode(), FILENAME_MEMORY_READ);
  EXPECT_EQ(name.GetMemorySize(), 3);
  EXPECT_EQ(name.GetMemoryData(), data);

  // An unknown size is refused: reading would run past the data.
  EXPECT_FALSE(name.SetMemoryRead(data, -1));
  EXPECT_FALSE(name.IsMemoryValid());
  EXPECT_FALSE(name.SetMemoryRead(nullptr, 10));

  MemoryFileBuffer buffer;
  name.SetMemoryWrite(&buffer);
  EXPECT_EQ(name.GetMemoryBuffer(), &buffer);
  EXPECT_EQ(name.GetMemorySize(), 0);
  Filename copy = name;
  EXPECT_EQ(copy.GetMemoryBuffer(), &buffer);
  copy.SetString(String("other")); // the memory fields stay
  EXPECT_EQ(copy.GetMemoryMode(), FILENAME_MEMORY_WRITE);
  EXPECT_EQ(Filename::FilenameFromString(String("x")).GetMemoryMode(), FILENAME_DISK);
}
