// BaseFile: typed values in both byte orders, the cache, memory files, and the save and error rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <csignal>
#include <sys/resource.h>

#include "file_test_folder.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_debug_sink.h"
#include "system/ge_message_box.h"
#include "system/ge_scripted_message_box.h"

namespace {

// Collects the text of every debug report raised during a test. SetUp clears it, so a count such
// as the five in MisuseAnswersInvalidWithoutEndingTheFile covers only that test.
std::vector<std::string> g_reports;
// Keeps only the report's text. The number and the second string are ignored because no test
// checks them.
void Observe(const char* text, int32, const char*) { g_reports.push_back(text); }

// Fixture that runs each test in the FileTestFolder setup and captures two side channels. Debug
// reports go into g_reports and message boxes into boxes_, so tests can check what was reported
// and shown without any real dialog appearing.
class BaseFileTest : public FileTestFolder
{
protected:
  // The base SetUp runs first so the folder exists before any test body runs. Reports are cleared
  // before the observer is installed, so nothing left from an earlier test is counted.
  void SetUp() override
  {
    FileTestFolder::SetUp();
    g_reports.clear();
    GeSetDebugObserver(Observe);
    GeSetMessageBoxService(&boxes_);
  }
  // The service and the observer are unhooked in the reverse order of SetUp, before the base
  // teardown. boxes_ dies with the fixture, so no later call can reach it through the service
  // pointer.
  void TearDown() override
  {
    GeSetMessageBoxService(nullptr);
    GeSetDebugObserver(nullptr);
    FileTestFolder::TearDown();
  }

  // Records each message box instead of showing it. GetShown returns the recorded boxes with their
  // text and caption, and Clear empties the record between steps of a test.
  ScriptedMessageBox boxes_;
};

// Every typed value written and read back, in each order, with the bytes the order puts on disk.
struct OrderCase
{
  // The byte order passed to Open, either GE_MOTOROLA or GE_INTEL.
  int32 order;
  // The 26 bytes WriteAll produces in that order: 1+1+2+2+4+4+4+8, one group per typed value.
  std::vector<uchar> bytes;
};

// Writes one value of each typed writer, in the same sequence ReadAll reads them. The signed
// writers get -2 so that sign extension on the way back is checked.
void WriteAll(BaseFile& file)
{
  EXPECT_TRUE(file.WriteChar(-2));
  EXPECT_TRUE(file.WriteUChar(0xAB));
  EXPECT_TRUE(file.WriteWord(-2));
  EXPECT_TRUE(file.WriteUWord(0x1234));
  EXPECT_TRUE(file.WriteLong(-2));
  EXPECT_TRUE(file.WriteULong(0x01020304));
  EXPECT_TRUE(file.WriteReal(1.0f));
  EXPECT_TRUE(file.WriteLReal(1.0));
}

// Each read returns the number of bytes it consumed, which is checked before the values. The
// values are compared only after all eight reads, so a wrong size shifts every later value and
// shows up in several checks.
void ReadAll(BaseFile& file)
{
  int8 c;
  uint8 uc;
  int16 w;
  uint16 uw;
  int32 l;
  uint32 ul;
  Real r;
  LReal d;
  EXPECT_EQ(file.ReadChar(&c), 1);
  EXPECT_EQ(file.ReadUChar(&uc), 1);
  EXPECT_EQ(file.ReadWord(&w), 2);
  EXPECT_EQ(file.ReadUWord(&uw), 2);
  EXPECT_EQ(file.ReadLong(&l), 4);
  EXPECT_EQ(file.ReadULong(&ul), 4);
  EXPECT_EQ(file.ReadReal(&r), 4);
  EXPECT_EQ(file.ReadLReal(&d), 8);
  EXPECT_EQ(c, -2);
  EXPECT_EQ(uc, 0xAB);
  EXPECT_EQ(w, -2);
  EXPECT_EQ(uw, 0x1234);
  EXPECT_EQ(l, -2);
  EXPECT_EQ(ul, 0x01020304u);
  EXPECT_EQ(r, 1.0f);
  EXPECT_EQ(d, 1.0);
}

// Built once on first use. For each order, the Intel row holds every value's bytes reversed from
// the Motorola row. For example, WriteUWord(0x1234) puts 0x12 0x34 in the Motorola row and 0x34
// 0x12 in the Intel row, while the single-byte values are the same in both.
const std::vector<OrderCase>& OrderCases()
{
  static const std::vector<OrderCase> cases = {
    {GE_MOTOROLA, {0xFE, 0xAB, 0xFF, 0xFE, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE, 0x01, 0x02, 0x03,
                   0x04, 0x3F, 0x80, 0x00, 0x00, 0x3F, 0xF0, 0,    0,    0,    0,    0,    0}},
    {GE_INTEL, {0xFE, 0xAB, 0xFE, 0xFF, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02,
                0x01, 0x00, 0x00, 0x80, 0x3F, 0,    0,    0,    0,    0,    0,    0xF0, 0x3F}},
  };
  return cases;
}

} // namespace

// Each order is checked twice with the same BaseFile sequence: once through a named file on disk
// and once through a MemoryFileBuffer. Both must hold exactly the expected bytes and read back the
// same values.
TEST_F(BaseFileTest, ByteOrderRoundTripsOnDiskAndInMemory)
{
  for (const OrderCase& c : OrderCases()) {
    // Puts the order number into any failure message from this iteration.
    SCOPED_TRACE(c.order);
    const std::string expected(c.bytes.begin(), c.bytes.end());
    {
      BaseFile file;
      // FILE_NODIALOG keeps any failure from going to the message box service.
      ASSERT_TRUE(file.Open(Name("values"), GE_WRITE, FILE_NODIALOG, c.order));
      WriteAll(file);
      EXPECT_TRUE(file.Close());
      EXPECT_EQ(Content("values"), expected);
      // The same BaseFile object is reopened for reading after Close, so reuse after a successful
      // save is covered too.
      ASSERT_TRUE(file.Open(Name("values"), GE_READ, FILE_NODIALOG, c.order));
      ReadAll(file);
      EXPECT_TRUE(file.Close());
    }
    {
      MemoryFileBuffer buffer;
      Filename target;
      // SetMemoryWrite points the name at the buffer. After Close, buffer.size holds the byte
      // count and buffer.data the bytes.
      target.SetMemoryWrite(&buffer);
      BaseFile file;
      ASSERT_TRUE(file.Open(target, GE_WRITE, FILE_NODIALOG, c.order));
      WriteAll(file);
      EXPECT_TRUE(file.Close());
      // ASSERT rather than EXPECT, because the next line builds a string of buffer.size bytes from
      // buffer.data.
      ASSERT_EQ(buffer.size, int32(expected.size()));
      EXPECT_EQ(std::string(static_cast<char*>(buffer.data), size_t(buffer.size)), expected);
      Filename source;
      // The read source points at the buffer's own data, so the buffer must stay alive until the
      // read file is closed. Free comes only after that.
      ASSERT_TRUE(source.SetMemoryRead(buffer.data, buffer.size));
      ASSERT_TRUE(file.Open(source, GE_READ, FILE_NODIALOG, c.order));
      ReadAll(file);
      EXPECT_TRUE(file.Close());
      buffer.Free();
    }
  }
}

// Inline values move only the file's cursor; positions, relative seeks, byte reads and writes between
// them must all see where the values ended.
TEST_F(BaseFileTest, PositionsAndSeeksBetweenInlineValues)
{
  {
    BaseFile file;
    ASSERT_TRUE(file.Open(Name("mixed"), GE_WRITE, FILE_NODIALOG));
    // Four longs take 16 bytes, so the cursor stands at 16.
    for (int32 i = 0; i < 4; ++i) EXPECT_TRUE(file.WriteLong(i));
    EXPECT_EQ(file.GetPosition(), 16);
    EXPECT_TRUE(file.WriteBytes("xy", 2));
    EXPECT_TRUE(file.WriteWord(0x0102));
    EXPECT_EQ(file.GetPosition(), 20);
    // From 20, a seek of -16 lands on 4, the start of the second long. The write then covers bytes
    // 4 to 7 and leaves the cursor at 8.
    ASSERT_TRUE(file.Seek(-16, GE_SEEK_CURRENT));
    EXPECT_TRUE(file.WriteLong(-1)); // over the second value
    EXPECT_EQ(file.GetPosition(), 8);
    EXPECT_TRUE(file.Close());
  }
  // No order was passed to Open. The bytes show the high byte first, for example \0\0\0\x02 for
  // the value 2, and 0x0102 as \x01\x02.
  EXPECT_EQ(Content("mixed"), std::string("\0\0\0\0\xFF\xFF\xFF\xFF\0\0\0\x02\0\0\0\x03xy\x01\x02", 20));
  const std::string bytes = Content("mixed");
  Filename source;
  ASSERT_TRUE(source.SetMemoryRead(bytes.data(), int32(bytes.size())));
  // The same checks run on the file on disk and on a memory copy of its bytes.
  for (const Filename& name : {Name("mixed"), source}) {
    // The memory mode tells the disk run and the memory run apart in failure messages.
    SCOPED_TRACE(name.GetMemoryMode());
    BaseFile file;
    ASSERT_TRUE(file.Open(name, GE_READ, FILE_NODIALOG));
    int32 value = 0;
    EXPECT_EQ(file.ReadLong(&value), 4);
    EXPECT_EQ(file.ReadLong(&value), 4);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(file.GetPosition(), 8);
    // From 8, a seek of -4 returns to the second long, which must read -1 again.
    ASSERT_TRUE(file.Seek(-4, GE_SEEK_CURRENT));
    EXPECT_EQ(file.ReadLong(&value), 4);
    EXPECT_EQ(value, -1);
    // From 8, a seek of 8 reaches 16, the start of "xy".
    ASSERT_TRUE(file.Seek(8, GE_SEEK_CURRENT));
    char pair[2];
    EXPECT_EQ(file.ReadBytes(pair, 2), 2);
    EXPECT_EQ(std::string(pair, 2), "xy");
    int16 word = 0;
    EXPECT_EQ(file.ReadWord(&word), 2);
    EXPECT_EQ(word, 0x0102);
    EXPECT_EQ(file.GetPosition(), 20);
    // At 20 of 20 bytes, a 2-byte read gets nothing, returns 0, and sets the read error.
    EXPECT_EQ(file.ReadWord(&word), 0) << "past the end";
    EXPECT_EQ(file.GetError(), FILEERROR_READ);
  }
}

// The byte order may change between values while the inline paths are in the middle of the cache or
// the memory; each value takes the order in force when it is read or written.
TEST_F(BaseFileTest, OrderChangesBetweenInlineValues)
{
  {
    BaseFile file;
    ASSERT_TRUE(file.Open(Name("orders"), GE_WRITE, FILE_NODIALOG, GE_MOTOROLA));
    // The bytes on disk are built up as follows. Motorola 0x01020304 gives 01 02 03 04. Intel
    // 0x08070605 gives 05 06 07 08. Intel 0x0A09 gives 09 0A. Motorola 0x0B0C gives 0B 0C.
    // Together they make the twelve bytes 01..0C.
    EXPECT_TRUE(file.WriteLong(0x01020304));
    file.SetOrder(GE_INTEL);
    EXPECT_TRUE(file.WriteLong(0x08070605));
    EXPECT_TRUE(file.WriteWord(0x0A09));
    file.SetOrder(GE_MOTOROLA);
    EXPECT_TRUE(file.WriteWord(0x0B0C));
    EXPECT_EQ(file.GetPosition(), 12);
    EXPECT_TRUE(file.Close());
  }
  const std::string bytes = Content("orders");
  EXPECT_EQ(bytes, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12));
  Filename source;
  ASSERT_TRUE(source.SetMemoryRead(bytes.data(), int32(bytes.size())));
  for (const Filename& name : {Name("orders"), source}) {
    SCOPED_TRACE(name.GetMemoryMode());
    BaseFile file;
    ASSERT_TRUE(file.Open(name, GE_READ, FILE_NODIALOG, GE_INTEL));
    uint32 value = 0;
    // The order is changed after an Open made with GE_INTEL, so the first read must use the new
    // order and not the one given at Open.
    file.SetOrder(GE_MOTOROLA); // before the first read, with the cursor not yet set
    EXPECT_EQ(file.ReadULong(&value), 4);
    EXPECT_EQ(value, 0x01020304u);
    file.SetOrder(GE_INTEL);
    EXPECT_EQ(file.ReadULong(&value), 4);
    EXPECT_EQ(value, 0x08070605u);
    file.SetOrder(GE_MOTOROLA);
    // The third long spans the two words written in different orders: read in Motorola order,
    // bytes 09 0A 0B 0C give 0x090A0B0C.
    EXPECT_EQ(file.ReadULong(&value), 4);
    EXPECT_EQ(value, 0x090A0B0Cu);
    EXPECT_EQ(file.GetPosition(), 12);
    file.SetOrder(GE_INTEL);
    // At 12 of 12 bytes, the 4-byte read returns 0 whichever order is set.
    EXPECT_EQ(file.ReadULong(&value), 0) << "past the end in either order";
    EXPECT_EQ(file.GetError(), FILEERROR_READ);
  }
}

// Runs of values on disk (longer than the cache, starting off the cache's grid) and in memory: the
// same bytes as single values, in both orders, with non-finite reals as 0.0.
TEST_F(BaseFileTest, RunsOfValuesMatchSingleValues)
{
  // 3*CACHE/4 + 5 longs give 3*CACHE + 20 bytes, so a single run is longer than the read cache.
  std::vector<int32> longs(3 * BASEFILE_READ_CACHE_SIZE / 4 + 5);
  // The unsigned product wraps around, which gives every long its own bytes. A byte mixed up by
  // the order or by a cache boundary then changes the value.
  for (size_t i = 0; i < longs.size(); ++i) longs[i] = int32(i * 2654435761u);
  // The NaN and the infinity check that non-finite reals come back as 0.0 through the run paths as
  // well.
  const Real reals[] = {1.5f, std::numeric_limits<Real>::quiet_NaN(), -2.0f,
                        std::numeric_limits<Real>::infinity()};
  for (int32 order : {GE_MOTOROLA, GE_INTEL}) {
    SCOPED_TRACE(order);
    MemoryFileBuffer buffer;
    Filename memory;
    memory.SetMemoryWrite(&buffer);
    // The same sequence is written to disk and to memory. The two results must be identical byte
    // for byte.
    for (const Filename& name : {Name("runs"), memory}) {
      BaseFile file;
      ASSERT_TRUE(file.Open(name, GE_WRITE, FILE_NODIALOG, order));
      // One leading byte puts every run that follows one byte past any 2-, 4- or 8-byte boundary.
      EXPECT_TRUE(file.WriteChar(7)); // the runs start off every alignment
      EXPECT_TRUE(file.WriteLongs(longs.data(), int32(longs.size())));
      EXPECT_TRUE(file.WriteReals(reals, 4));
      // A run of zero values succeeds and adds no bytes.
      EXPECT_TRUE(file.WriteLongs(longs.data(), 0));
      EXPECT_TRUE(file.Close());
    }
    const std::string disk = Content("runs");
    // The memory writer must produce exactly the bytes on disk.
    ASSERT_EQ(std::string(static_cast<char*>(buffer.data), size_t(buffer.size)), disk);
    Filename source;
    ASSERT_TRUE(source.SetMemoryRead(disk.data(), int32(disk.size())));
    for (const Filename& name : {Name("runs"), source}) {
      // Two readers over the same bytes. One takes the longs one at a time, the other in runs, and
      // both must see the same values. Each first skips the leading byte.
      BaseFile single, runs;
      ASSERT_TRUE(single.Open(name, GE_READ, FILE_NODIALOG, order));
      ASSERT_TRUE(runs.Open(name, GE_READ, FILE_NODIALOG, order));
      int8 c = 0;
      single.ReadChar(&c);
      runs.ReadChar(&c);
      std::vector<int32> read(longs.size());
      // The run is split into 3 longs and the rest. The return value is the byte count, 3 * 4 =
      // 12.
      EXPECT_EQ(runs.ReadLongs(read.data(), 3), 12);
      EXPECT_EQ(runs.ReadLongs(read.data() + 3, int32(read.size()) - 3), int32(read.size() - 3) * 4);
      EXPECT_EQ(read, longs);
      for (int32 expected : longs) {
        int32 value = 0;
        single.ReadLong(&value);
        ASSERT_EQ(value, expected);
      }
      Real back[4];
      EXPECT_EQ(runs.ReadReals(back, 4), 16);
      EXPECT_EQ(back[0], 1.5f);
      // The NaN and the infinity come back as zeros at positions 1 and 3. The finite values next
      // to them are kept.
      EXPECT_EQ(back[1], 0.0f);
      EXPECT_EQ(back[2], -2.0f);
      EXPECT_EQ(back[3], 0.0f);
      // Past the end: the file's error, nothing but zeros.
      int32 tail[2] = {5, 5};
      // Once the data ends, the run returns 0, overwrites the 5s with 0, and sets the file's read
      // error.
      EXPECT_EQ(runs.ReadLongs(tail, 2), 0);
      EXPECT_EQ(tail[0], 0);
      EXPECT_EQ(tail[1], 0);
      EXPECT_EQ(runs.GetError(), FILEERROR_READ);
      // A negative count returns 0 but is a misuse, so the single reader's error stays
      // FILEERROR_NONE.
      EXPECT_EQ(single.ReadLongs(tail, -1), 0) << "a misuse";
      EXPECT_EQ(single.GetError(), FILEERROR_NONE);
    }
    buffer.Free();
  }
}

// With the bytes 00 00 01 00, Motorola order reads 0x00000100 = 256 and Intel order reads
// 0x00010000 = 65536. The second Open on the same object, with no Close in between, starts again
// at the first byte.
TEST_F(BaseFileTest, ReadsBytesAsTheOrderSays)
{
  const uchar bytes[] = {0x00, 0x00, 0x01, 0x00};
  Filename source;
  ASSERT_TRUE(source.SetMemoryRead(bytes, 4));
  BaseFile file;
  int32 value = 0;
  ASSERT_TRUE(file.Open(source, GE_READ, FILE_NODIALOG, GE_MOTOROLA));
  file.ReadLong(&value);
  EXPECT_EQ(value, 256);
  ASSERT_TRUE(file.Open(source, GE_READ, FILE_NODIALOG, GE_INTEL));
  file.ReadLong(&value);
  EXPECT_EQ(value, 65536);
}

// The NaN and the infinity are copied into the bytes as the host lays them out, then read back in
// Intel order. Both must arrive as 0.
TEST_F(BaseFileTest, NonFiniteRealsBecomeZero)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  uchar bytes[12];
  std::memcpy(bytes, &nan, 4);
  std::memcpy(bytes + 4, &inf, 8);
  Filename source;
  ASSERT_TRUE(source.SetMemoryRead(bytes, 12));
  BaseFile file;
  ASSERT_TRUE(file.Open(source, GE_READ, FILE_NODIALOG, GE_INTEL));
  Real r = 1;
  LReal d = 1;
  EXPECT_EQ(file.ReadReal(&r), 4);
  EXPECT_EQ(file.ReadLReal(&d), 8);
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(d, 0.0);

  MemoryFileBuffer buffer;
  Filename target;
  target.SetMemoryWrite(&buffer);
  // On the write side, a NaN and a negative infinity become 4 + 8 zero bytes on the target.
  ASSERT_TRUE(file.Open(target, GE_WRITE, FILE_NODIALOG, GE_INTEL));
  file.WriteReal(nan);
  file.WriteLReal(-inf);
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(std::string(static_cast<char*>(buffer.data), 12), std::string(12, '\0'));
  buffer.Free();
}

TEST_F(BaseFileTest, ShortReadsAndTryReads)
{
  // A ten-byte file, so that a read from 6 has only 4 bytes left.
  Make("short", "0123456789");
  char buffer[16];
  BaseFile file;
  ASSERT_TRUE(file.Open(Name("short"), GE_READ, FILE_NODIALOG));
  EXPECT_EQ(file.GetLength(), 10);
  ASSERT_TRUE(file.Seek(6, GE_SEEK_START));
  // TryReadBytes takes what is there, 4 of the 10 requested bytes. A short read is not an error
  // for it.
  EXPECT_EQ(file.TryReadBytes(buffer, 10), 4);
  EXPECT_EQ(file.GetError(), FILEERROR_NONE);
  ASSERT_TRUE(file.Seek(6, GE_SEEK_START));
  // The same short read through ReadBytes returns 0, sets the read error and closes the file.
  EXPECT_EQ(file.ReadBytes(buffer, 10), 0);
  EXPECT_EQ(file.GetError(), FILEERROR_READ);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Close());   // the error ended the file: closing it is no success
  EXPECT_TRUE(Exists("short")); // a file that was read is never deleted
}

TEST_F(BaseFileTest, ReadsLargeFilesAcrossTheCacheAndSeeks)
{
  constexpr size_t CACHE = BASEFILE_READ_CACHE_SIZE;
  // 6*CACHE + 1000 bytes, so the reads below pass several cache windows and end in a partial one.
  std::string content(6 * CACHE + 1000, '\0');
  // Adding i / 256 keeps the pattern from repeating every 256 bytes, so a piece taken from the
  // wrong place would not match by chance.
  for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7 + i / 256);
  Make("large", content);
  BaseFile file;
  ASSERT_TRUE(file.Open(Name("large"), GE_READ, FILE_NODIALOG));
  std::string read(content.size(), '\0');
  // Small pieces across the cache's end, a piece of which part is cached and the rest longer than
  // the cache, one exactly the cache's size with nothing cached, then small pieces again.
  size_t at = 0;
  // 3-byte pieces run from 0 to the first multiple of 3 at or past CACHE + 5000. Some pieces
  // therefore straddle the end of the first window.
  for (; at < CACHE + 5000; at += 3) ASSERT_EQ(file.ReadBytes(&read[at], 3), 3);
  // Starts inside the current window and asks for more than a whole cache, so part comes from the
  // cache and the rest from the file.
  ASSERT_EQ(file.ReadBytes(&read[at], int32(CACHE + 40000)), int32(CACHE + 40000));
  at += CACHE + 40000;
  // Exactly one cache's worth, read when nothing past the cursor is cached.
  ASSERT_EQ(file.ReadBytes(&read[at], int32(CACHE)), int32(CACHE));
  at += CACHE;
  for (size_t end = at + 10000; at < end; at += 5) ASSERT_EQ(file.ReadBytes(&read[at], 5), 5);
  // The remainder up to the end of the file, after which the cursor must equal the length.
  ASSERT_EQ(file.ReadBytes(&read[at], int32(content.size() - at)), int32(content.size() - at));
  EXPECT_EQ(read, content);
  EXPECT_EQ(file.GetPosition(), int32(content.size()));
  // Seeks inside the cached window, back before it, and forward past it; each read is what the bytes
  // say and ends where it should.
  struct Case
  {
    int32 position;
    int32 mode;
    size_t expected;
  };
  // The seeks are relative to where the previous case left off, because each case reads 24 bytes,
  // or 20 for the last. For example, the first case ends at 50024, so -10 from there gives 50014.
  // The third case ends at CACHE + 22, and 4*CACHE from there gives 5*CACHE + 22.
  const Case cases[] = {
    {50000, GE_SEEK_START, 50000},
    {-10, GE_SEEK_CURRENT, 50014},                       // inside the window the last read left
    {int32(CACHE) - 2, GE_SEEK_START, CACHE - 2},        // the piece crosses the window's end
    {int32(4 * CACHE), GE_SEEK_CURRENT, 5 * CACHE + 22}, // far past the window
    {int32(CACHE) + 7, GE_SEEK_START, CACHE + 7},        // back before it
    {int32(content.size()) - 20, GE_SEEK_START, content.size() - 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ASSERT_TRUE(file.Seek(c.position, c.mode));
    EXPECT_EQ(file.GetPosition(), int32(c.expected));
    char piece[20];
    ASSERT_EQ(file.ReadBytes(piece, 20), 20);
    EXPECT_EQ(std::string(piece, 20), content.substr(c.expected, 20));
    int32 value = 0;
    // The long is read only where 24 bytes remain. The last case starts 20 bytes before the end.
    if (c.expected + 24 <= content.size()) {
      ASSERT_EQ(file.ReadLong(&value), 4);
      // No order was given at Open, so the long is built high byte first from the four bytes after
      // the piece.
      EXPECT_EQ(uint32(value), uint32(uchar(content[c.expected + 20])) << 24 |
                                 uint32(uchar(content[c.expected + 21])) << 16 |
                                 uint32(uchar(content[c.expected + 22])) << 8 |
                                 uchar(content[c.expected + 23]));
    }
  }
  EXPECT_TRUE(file.Close());
}

// A read longer than the cache that runs into the file's end: part from the cache, the rest from the
// file, the short count answered and the bytes in place; without try_only it is the error.
TEST_F(BaseFileTest, ALongReadPastTheEndIsShort)
{
  constexpr int32 CACHE = BASEFILE_READ_CACHE_SIZE;
  // 2*CACHE + 100 bytes: after reading from CACHE/2 the rest of the file is longer than one cache
  // but shorter than the 2*CACHE asked for.
  std::string content(size_t(2 * CACHE + 100), '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 13 + i / 509);
  Make("long", content);
  for (bool try_only : {true, false}) {
    SCOPED_TRACE(try_only);
    BaseFile file;
    ASSERT_TRUE(file.Open(Name("long"), GE_READ, FILE_NODIALOG));
    // The seek and the 10-byte read leave part of the file cached around CACHE/2 + 10.
    ASSERT_TRUE(file.Seek(CACHE / 2, GE_SEEK_START));
    char head[10];
    ASSERT_EQ(file.ReadBytes(head, 10), 10);
    std::string rest(size_t(2 * CACHE), '\0');
    // What remains after the cursor: 2*CACHE + 100 - CACHE/2 - 10 = 3*CACHE/2 + 90 bytes.
    const int32 left = int32(content.size()) - CACHE / 2 - 10;
    if (try_only) {
      // TryReadBytes returns the short count and fills the first left bytes. The cursor stops at
      // the end and no error is set, so Close still succeeds.
      ASSERT_EQ(file.TryReadBytes(rest.data(), int32(rest.size())), left);
      EXPECT_EQ(rest.substr(0, size_t(left)), content.substr(size_t(CACHE / 2 + 10)));
      EXPECT_EQ(file.GetPosition(), int32(content.size()));
      EXPECT_EQ(file.GetError(), FILEERROR_NONE);
      EXPECT_TRUE(file.Close());
    } else {
      // ReadBytes treats the same shortfall as a failure: it returns 0 and sets the read error.
      EXPECT_EQ(file.ReadBytes(rest.data(), int32(rest.size())), 0);
      EXPECT_EQ(file.GetError(), FILEERROR_READ);
    }
  }
}

TEST_F(BaseFileTest, WritesLargeFilesThroughTheCacheAndSeeks)
{
  std::string content(70000, '\0');
  // Multiplying by 13 gives adjacent bytes different values, so a misplaced or repeated piece
  // shows in the comparison.
  for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 13);
  BaseFile file;
  ASSERT_TRUE(file.Open(Name("out"), GE_WRITE, FILE_NODIALOG));
  ASSERT_TRUE(file.WriteBytes(content.data(), 1000));
  // Pieces of 1000 and 30000 bytes, then 5-byte pieces. 39000 / 5 = 7800 pieces, so the loop ends
  // exactly at 70000.
  ASSERT_TRUE(file.WriteBytes(content.data() + 1000, 30000));
  for (size_t at = 31000; at < content.size(); at += 5) ASSERT_TRUE(file.WriteBytes(&content[at], 5));
  // Seeking back to 10 after the cached writes must overwrite bytes already written, not append.
  // The same change is applied to content so the final comparison covers it.
  ASSERT_TRUE(file.Seek(10, GE_SEEK_START));
  ASSERT_TRUE(file.WriteBytes("XY", 2));
  content.replace(10, 2, "XY");
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(Content("out"), content);
}

// The value that the bytes at `at` make in the order; reals that are not finite read as 0.
template <typename T>
T Expected(const std::string& bytes, size_t at, int32 order)
{
  uchar raw[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i)
    raw[i] = uchar(bytes[at + (order == GE_MOTOROLA ? sizeof(T) - 1 - i : i)]);
  T value;
  std::memcpy(&value, raw, sizeof(T));
  // Non-finite values are mapped to 0, the same as the file's reader does, so the comparison
  // follows the reader's rule.
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(value)) value = T(0);
  return value;
}

// Reads one value that starts `before` bytes ahead of the cache's end, then the value after it; both
// must be what the bytes say, whichever way they were taken.
template <typename T, typename Read>
void ExpectReadAcrossTheCacheEnd(BaseFile& file, const std::string& content, int32 before, int32 order,
                                 Read read)
{
  SCOPED_TRACE(testing::Message() << sizeof(T) << "-byte value, " << before << " bytes in the cache, order "
                                  << order);
  // One byte read from the start fills the cache with the file's first BASEFILE_READ_CACHE_SIZE bytes; the
  // seek stays inside them.
  uchar first = 0;
  // The seek back to 0 and the one-byte read refill the first window for every call, whatever
  // earlier calls left cached.
  ASSERT_TRUE(file.Seek(0, GE_SEEK_START));
  ASSERT_EQ(file.ReadBytes(&first, 1), 1);
  const size_t at = size_t(BASEFILE_READ_CACHE_SIZE - before);
  ASSERT_TRUE(file.Seek(int32(at), GE_SEEK_START));
  T value{};
  ASSERT_EQ(read(&value), int32(sizeof(T)));
  // The cast binds the returned temporary to a const reference, so its address can be taken for
  // the rest of the statement. memcmp compares bit patterns, so a -0.0 where 0.0 belongs would
  // fail, which == would miss.
  EXPECT_EQ(std::memcmp(&value, &(const T&)Expected<T>(content, at, order), sizeof(T)), 0);
  ASSERT_EQ(read(&value), int32(sizeof(T)));
  EXPECT_EQ(std::memcmp(&value, &(const T&)Expected<T>(content, at + sizeof(T), order), sizeof(T)), 0);
  // Two values read from at, so the cursor must stand 2 * sizeof(T) further on.
  EXPECT_EQ(file.GetPosition(), int32(at + 2 * sizeof(T)));
}

TEST_F(BaseFileTest, TypedReadsCrossTheCacheEndAtEveryOffset)
{
  std::string content(3 * BASEFILE_READ_CACHE_SIZE, '\0');
  // Adding i / 251 keeps the pattern from repeating every 256 bytes, so a value read at the wrong
  // offset is unlikely to match.
  for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 37 + i / 251);
  Make("values", content);
  for (int32 order : {GE_MOTOROLA, GE_INTEL}) {
    BaseFile file;
    ASSERT_TRUE(file.Open(Name("values"), GE_READ, FILE_NODIALOG, order));
    // From wholly inside the cache (before = size) to wholly past its end (before = 0).
    for (int32 before = 0; before <= 8; ++before) {
      // Each type runs only for before from 0 to sizeof(T), from just past the window's end to
      // wholly inside it. Only LReal covers all nine offsets.
      if (before <= 1)
        ExpectReadAcrossTheCacheEnd<int8>(file, content, before, order,
                                          [&](int8* v) { return file.ReadChar(v); });
      if (before <= 1)
        ExpectReadAcrossTheCacheEnd<uint8>(file, content, before, order,
                                           [&](uint8* v) { return file.ReadUChar(v); });
      if (before <= 2)
        ExpectReadAcrossTheCacheEnd<int16>(file, content, before, order,
                                           [&](int16* v) { return file.ReadWord(v); });
      if (before <= 2)
        ExpectReadAcrossTheCacheEnd<uint16>(file, content, before, order,
                                            [&](uint16* v) { return file.ReadUWord(v); });
      if (before <= 4)
        ExpectReadAcrossTheCacheEnd<int32>(file, content, before, order,
                                           [&](int32* v) { return file.ReadLong(v); });
      if (before <= 4)
        ExpectReadAcrossTheCacheEnd<uint32>(file, content, before, order,
                                            [&](uint32* v) { return file.ReadULong(v); });
      if (before <= 4)
        ExpectReadAcrossTheCacheEnd<Real>(file, content, before, order,
                                          [&](Real* v) { return file.ReadReal(v); });
      ExpectReadAcrossTheCacheEnd<LReal>(file, content, before, order,
                                         [&](LReal* v) { return file.ReadLReal(v); });
    }
    // Not one of the many reads set an error, so the file still closes successfully.
    EXPECT_EQ(file.GetError(), FILEERROR_NONE);
    EXPECT_TRUE(file.Close());
  }
}

TEST_F(BaseFileTest, ATypedValueCutOffByTheEndReadsAsZeroAndIsTheFirstError)
{
  // The file's end inside the value at every offset, on disk and in memory.
  const std::string content = "\x01\x02\x03\x04\x05\x06\x07\x08\x09";
  Make("cut", content);
  for (bool memory : {false, true}) {
    // The content has 9 bytes, so an 8-byte value starting at 2 to 8 has only 7 down to 1 bytes
    // available.
    for (int32 start = 2; start <= 8; ++start) {
      SCOPED_TRACE(testing::Message() << (memory ? "memory" : "disk") << ", value at " << start);
      Filename name = Name("cut");
      // For the memory run, the same name is switched to read the same bytes from memory.
      if (memory) name.SetMemoryRead(content.data(), int32(content.size()));
      BaseFile file;
      ASSERT_TRUE(file.Open(name, GE_READ, FILE_NODIALOG));
      uchar head[8];
      // head holds 8 bytes, enough for the largest start of 8.
      ASSERT_EQ(file.ReadBytes(head, start), start);
      LReal value = 1.0;
      // A value cut short by the end returns 0, sets value to 0.0, and sets the read error, which
      // closes the file.
      EXPECT_EQ(file.ReadLReal(&value), 0);
      EXPECT_EQ(value, 0.0);
      EXPECT_EQ(file.GetError(), FILEERROR_READ);
      EXPECT_FALSE(file.IsOpen());
      // Every later read fails on the closed file; the first error stays.
      int16 word = 7;
      // On the closed file the read fails, zeroes word, and leaves the first error in place.
      EXPECT_EQ(file.ReadWord(&word), 0);
      EXPECT_EQ(word, 0);
      EXPECT_EQ(file.GetError(), FILEERROR_READ);
    }
  }
}

TEST_F(BaseFileTest, TypedWritesCrossTheCacheEndAtEveryOffset)
{
  for (int32 order : {GE_MOTOROLA, GE_INTEL}) {
    for (int32 before = 0; before <= 8; ++before) {
      SCOPED_TRACE(testing::Message() << before << " bytes left in the cache, order " << order);
      // The filler leaves `before` bytes free in the write cache, so the next values fall at every
      // offset across its end.
      const std::string filler(size_t(BASEFILE_CACHE_SIZE - before), 'f');
      BaseFile file;
      ASSERT_TRUE(file.Open(Name("written"), GE_WRITE, FILE_NODIALOG, order));
      ASSERT_TRUE(file.WriteBytes(filler.data(), int32(filler.size())));
      ASSERT_TRUE(file.WriteUWord(0x0102));
      ASSERT_TRUE(file.WriteLong(0x03040506));
      ASSERT_TRUE(file.WriteLReal(1.5));
      ASSERT_TRUE(file.WriteChar(-2));
      ASSERT_TRUE(file.WriteReal(-0.25f));
      // The five values take 2 + 4 + 8 + 1 + 4 = 19 bytes.
      EXPECT_EQ(file.GetPosition(), int32(filler.size() + 19));
      ASSERT_TRUE(file.Close());
      // The Intel string holds each value's bytes reversed from the Motorola string. For example,
      // 0x0102 is 01 02 in the Motorola string and 02 01 in the Intel string, and the single byte
      // FE is the same in both.
      std::string expected =
        order == GE_MOTOROLA
          ? std::string("\x01\x02\x03\x04\x05\x06\x3F\xF8\0\0\0\0\0\0\xFE\xBE\x80\0\0", 19)
          : std::string("\x02\x01\x06\x05\x04\x03\0\0\0\0\0\0\xF8\x3F\xFE\0\0\x80\xBE", 19);
      EXPECT_EQ(Content("written"), filler + expected);
    }
  }
}

TEST_F(BaseFileTest, MemoryTargetGrows)
{
  MemoryFileBuffer buffer;
  Filename target;
  target.SetMemoryWrite(&buffer);
  std::string content(20000, 'q');
  BaseFile file;
  ASSERT_TRUE(file.Open(target, GE_WRITE, FILE_NODIALOG));
  // One 20000-byte write. The target must grow to hold it, and buffer.size must be exactly the
  // bytes written.
  ASSERT_TRUE(file.WriteBytes(content.data(), 20000));
  EXPECT_GE(file.GetMemoryCapacity(), 20000);
  EXPECT_TRUE(file.Close());
  ASSERT_EQ(buffer.size, 20000);
  EXPECT_EQ(std::string(static_cast<char*>(buffer.data), 20000), content);
  buffer.Free();
}

// A memory target takes inline writes up to the end of its block and grows where a value crosses it;
// a seek back overwrites in place, and the size the caller sees counts the written end.
TEST_F(BaseFileTest, MemoryTargetTakesTypedWritesAcrossItsGrowthAndAfterSeeks)
{
  for (int32 before = 0; before <= 8; ++before) {
    SCOPED_TRACE(testing::Message() << before << " bytes left in the first block");
    // The filler leaves `before` bytes in the memory target's first block. The 14 bytes of values
    // that follow cross the point where it grows.
    const std::string filler(size_t(BASEFILE_MEMORY_START_CAPACITY - before), 'f');
    MemoryFileBuffer buffer;
    Filename target;
    target.SetMemoryWrite(&buffer);
    BaseFile file;
    ASSERT_TRUE(file.Open(target, GE_WRITE, FILE_NODIALOG));
    ASSERT_TRUE(file.WriteBytes(filler.data(), int32(filler.size())));
    ASSERT_TRUE(file.WriteUWord(0x0102));
    ASSERT_TRUE(file.WriteLong(0x03040506));
    ASSERT_TRUE(file.WriteLReal(1.5));
    EXPECT_EQ(file.GetPosition(), int32(filler.size() + 14));
    // The cursor is back at the start, yet after Close buffer.size is still filler + 14, the
    // highest written end, not the cursor's 4.
    ASSERT_TRUE(file.Seek(0, GE_SEEK_START));
    // No order was given, so 0x41424344 goes high byte first as "ABCD" over the filler's first
    // four bytes.
    ASSERT_TRUE(file.WriteLong(0x41424344));
    EXPECT_EQ(file.GetPosition(), 4);
    ASSERT_TRUE(file.Close());
    const std::string expected =
      "ABCD" + filler.substr(4) + std::string("\x01\x02\x03\x04\x05\x06\x3F\xF8\0\0\0\0\0\0", 14);
    ASSERT_EQ(buffer.size, int32(expected.size()));
    EXPECT_EQ(std::string(static_cast<char*>(buffer.data), size_t(buffer.size)), expected);
    buffer.Free();
  }
}

TEST_F(BaseFileTest, MemoryReadNeedsItsRealSize)
{
  const char data[] = "abcdef";
  Filename source;
  // A negative size is refused, and the rejected name then cannot be opened.
  EXPECT_FALSE(source.SetMemoryRead(data, -1));
  BaseFile file;
  EXPECT_FALSE(file.Open(source, GE_READ, FILE_NODIALOG));
  EXPECT_FALSE(file.IsOpen());

  // data has 7 bytes with its terminator, but only the 6 given here are readable.
  ASSERT_TRUE(source.SetMemoryRead(data, 6));
  ASSERT_TRUE(file.Open(source, GE_READ, FILE_NODIALOG));
  EXPECT_EQ(file.GetLength(), 6);
  char buffer[8];
  // The 8-byte TryReadBytes gets the 6 bytes there are.
  EXPECT_EQ(file.TryReadBytes(buffer, 8), 6);
  EXPECT_FALSE(file.Seek(7, GE_SEEK_START)); // past the data: a misuse, not an error
  EXPECT_EQ(file.GetError(), FILEERROR_NONE);
}

TEST_F(BaseFileTest, SaveReplacesTheOldFileOnlyAtClose)
{
  Make("doc", "old content");
  BaseFile file;
  ASSERT_TRUE(file.Open(Name("doc"), GE_WRITE, FILE_NODIALOG));
  ASSERT_TRUE(file.WriteBytes("new", 3));
  // The old file's content is unchanged until Close, even though the new bytes have been written.
  EXPECT_EQ(Content("doc"), "old content"); // still the old file while the save runs
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(Content("doc"), "new");
  // After the replace only one entry remains in the folder, so whatever the save used on the way
  // is gone.
  EXPECT_EQ(EntryCount(), 1);
}

TEST_F(BaseFileTest, FailedSaveKeepsTheOldFileAndLeavesNothingBehind)
{
  Make("doc", "old content");
  BaseFile file;
  ASSERT_TRUE(file.Open(Name("doc"), GE_WRITE, FILE_NODIALOG));
  std::string big(40000, 'x');
  // 40000 bytes, so part of the new content has already gone past the cache.
  ASSERT_TRUE(file.WriteBytes(big.data(), int32(big.size()))); // partly on disk already
  // Setting an error ends the file: it is no longer open, later writes fail, Close returns false,
  // and the old content and entry count stay.
  file.SetError(FILEERROR_WRITE);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.WriteBytes("y", 1));
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(file.GetError(), FILEERROR_WRITE);
  EXPECT_EQ(Content("doc"), "old content");
  EXPECT_EQ(EntryCount(), 1);

  // A new file whose save fails does not appear at all.
  ASSERT_TRUE(file.Open(Name("fresh"), GE_WRITE, FILE_NODIALOG));
  file.WriteBytes("abc", 3);
  // The failed save of a name that did not exist leaves no file and no other entry: only "doc"
  // remains.
  file.SetError(FILEERROR_WRITE);
  EXPECT_FALSE(Exists("fresh"));
  EXPECT_EQ(EntryCount(), 1);

  // A file that goes out of scope is closed, and its save succeeds.
  {
    BaseFile dropped;
    ASSERT_TRUE(dropped.Open(Name("dropped"), GE_WRITE, FILE_NODIALOG));
    dropped.WriteBytes("abc", 3);
  }
  // The folder now holds a second entry, "dropped", but only its existence is checked.
  EXPECT_TRUE(Exists("dropped")); // the destructor closes: a successful save
}

TEST_F(BaseFileTest, AppendKeepsContentAndIsNeverDeleted)
{
  Make("log", "first;");
  BaseFile file;
  ASSERT_TRUE(file.Open(Name("log"), GE_APPEND, FILE_NODIALOG));
  // Append opens with the cursor at the old length, 6 for "first;".
  EXPECT_EQ(file.GetPosition(), 6);
  ASSERT_TRUE(file.WriteBytes("second;", 7));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(Content("log"), "first;second;");

  ASSERT_TRUE(file.Open(Name("log"), GE_APPEND, FILE_NODIALOG));
  file.WriteBytes("third;", 6);
  // The error ends the append. The file survives with its first 13 bytes intact; whatever follows
  // them is not checked.
  file.SetError(FILEERROR_WRITE);
  EXPECT_TRUE(Exists("log"));
  EXPECT_EQ(Content("log").substr(0, 13), "first;second;");

  // Appending to a name that does not exist creates it.
  ASSERT_TRUE(file.Open(Name("new-log"), GE_APPEND, FILE_NODIALOG));
  ASSERT_TRUE(file.WriteBytes("x", 1));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(Content("new-log"), "x");
}

TEST_F(BaseFileTest, MisuseAnswersInvalidWithoutEndingTheFile)
{
  BaseFile file;
  // FILE_DIALOG is set, but none of the misuses below shows a box: they go only to the debug
  // observer.
  ASSERT_TRUE(file.Open(Name("w"), GE_WRITE, FILE_DIALOG));
  ASSERT_TRUE(file.WriteBytes("ab", 2));
  char buffer[4];
  // Five misuses: a length query on a file open for writing, seek mode 1, a read from a write
  // file, a seek before the start, and a negative write size. Each returns its failure value and
  // adds one report, which gives the count of 5.
  EXPECT_EQ(file.GetLength(), FILEERROR_INVALID);
  EXPECT_FALSE(file.Seek(0, 1)); // mode 1 does not exist
  EXPECT_EQ(file.ReadBytes(buffer, 1), 0);
  EXPECT_FALSE(file.Seek(-5, GE_SEEK_START));
  EXPECT_FALSE(file.WriteBytes(buffer, -1));
  EXPECT_EQ(file.GetError(), FILEERROR_NONE);
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(g_reports.size(), 5u);
  EXPECT_TRUE(boxes_.GetShown().empty());
  // The file still works after the misuses and saves both pieces.
  ASSERT_TRUE(file.WriteBytes("cd", 2));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(Content("w"), "abcd");

  ASSERT_TRUE(file.Open(Name("w"), GE_READ, FILE_NODIALOG));
  // A write to a file open for reading is refused without setting an error, so Close succeeds.
  EXPECT_FALSE(file.WriteBytes("x", 1));
  EXPECT_EQ(file.GetError(), FILEERROR_NONE);
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(file.GetPosition(), FILEERROR_INVALID); // not open
}

TEST_F(BaseFileTest, ErrorsAreShownWithThePath)
{
  const std::string missing = Path("missing.txt");
  BaseFile file;
  // With FILE_DIALOG a failed open shows one box whose text holds the full path.
  EXPECT_FALSE(file.Open(Name("missing.txt"), GE_READ, FILE_DIALOG));
  EXPECT_EQ(file.GetError(), FILEERROR_OPEN);
  auto shown = boxes_.GetShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.GetUtf8(), "The file '" + missing + "' could not be opened.");
  EXPECT_EQ(shown[0].caption.GetUtf8(), "Halvane");

  boxes_.Clear();
  // FILE_IGNOREOPEN and FILE_NODIALOG both keep a failed read open silent.
  EXPECT_FALSE(file.Open(Name("missing.txt"), GE_READ, FILE_IGNOREOPEN));
  EXPECT_FALSE(file.Open(Name("missing.txt"), GE_READ, FILE_NODIALOG));
  EXPECT_TRUE(boxes_.GetShown().empty());

  // With FILE_IGNOREOPEN, a failure to create a write file is still shown, with the "could not be
  // created" text.
  EXPECT_FALSE(file.Open(Name("no-folder/out.txt"), GE_WRITE, FILE_IGNOREOPEN));
  shown = boxes_.GetShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.GetUtf8(), "The file '" + Path("no-folder/out.txt") + "' could not be created.");

  // Only the first error counts, and only it is shown.
  boxes_.Clear();
  Make("r", "ab");
  // Open resets the error from the previous failure, so the read error here becomes the file's
  // first error.
  ASSERT_TRUE(file.Open(Name("r"), GE_READ, FILE_DIALOG));
  char buffer[4];
  EXPECT_EQ(file.ReadBytes(buffer, 4), 0);
  // A later error neither replaces the first one nor shows a second box.
  file.SetError(FILEERROR_SEEK);
  EXPECT_EQ(file.GetError(), FILEERROR_READ);
  EXPECT_EQ(boxes_.GetShown().size(), 1u);

  // Mode 7 is not one of the modes, so Open refuses it with FILEERROR_INVALID.
  EXPECT_FALSE(file.Open(Name("r"), 7, FILE_NODIALOG));
  EXPECT_EQ(file.GetError(), FILEERROR_INVALID);
}

TEST_F(BaseFileTest, TooLongPathIsRefused)
{
  // A 5000-character name is refused at Open with FILEERROR_OPEN, and nothing is left in the
  // folder.
  const std::string name(5000, 'n');
  BaseFile file;
  EXPECT_FALSE(file.Open(Name(name), GE_WRITE, FILE_NODIALOG));
  EXPECT_EQ(file.GetError(), FILEERROR_OPEN);
  EXPECT_EQ(EntryCount(), 0);
}

TEST_F(BaseFileTest, RealWriteFailureKeepsTheOldFile)
{
  Make("doc", "old content");
  // The file-size limit makes the system refuse the write beyond 20000 bytes.
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored so that exceeding the limit fails the write call instead of ending the
  // process. The old handler is kept for restoring.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 20000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

  BaseFile file;
  // Results are stored instead of asserted until the limit and the signal handler are restored. A
  // failing ASSERT here would return early with them still in force.
  const bool opened = file.Open(Name("doc"), GE_WRITE, FILE_DIALOG);
  // Longer than the write cache, so that the write goes to the system at once.
  const std::string big(size_t(BASEFILE_CACHE_SIZE) * 3, 'x');
  const bool written = opened && file.WriteBytes(big.data(), int32(big.size()));
  const bool closed = file.Close();
  // The limit and the handler are restored before any assertion.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  ASSERT_TRUE(opened);
  // The write fails, Close reports the failed save, and the old content and single entry remain.
  // One box names the file as not written.
  EXPECT_FALSE(written);
  EXPECT_FALSE(closed);
  EXPECT_EQ(file.GetError(), FILEERROR_WRITE);
  EXPECT_EQ(Content("doc"), "old content");
  EXPECT_EQ(EntryCount(), 1);
  const auto shown = boxes_.GetShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.GetUtf8(), "The file '" + Path("doc") + "' could not be written.");
}
