// An element in its chunk: written through WriteObject and read back through ReadObject, whose loop
// hands each sub-chunk to the element and skips those it does not take.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/ge_base_file.h"
#include "foundation/ge_filename.h"
#include "foundation/hyper_file.h"
#include "foundation/list_node.h"

namespace {

// Identifier passed to Open on both write and read; every read in this file asserts that Open
// succeeds with it, so the two sides must use the same value.
constexpr int32 IDENT = int32(GeFourCC("TEST"));
constexpr int32 CHUNK_VALUE = 1000;   // taken by the element
// Probe::Read returns false for this id, so the read loop must skip the whole chunk, including the
// empty chunk 7 nested inside it.
constexpr int32 CHUNK_UNKNOWN = 2000; // no class takes it

// Probe writes an unknown chunk before its value chunk and takes only CHUNK_VALUE back; seen
// records each id that Read accepts.
class Probe : public ListNode
{
public:
  // Written as the id of the element's chunk start, which the round-trip test checks byte by byte.
  int32 GetType() const override { return 900002; }
  bool Write(HyperFile* file) override
  {
    // The unknown chunk comes first, so the reader has to skip it and its nested chunk before it
    // reaches the value; the && chain stops at the first write that fails.
    return file->WriteChunkStart(CHUNK_UNKNOWN, 0) && file->WriteInt(-1) && file->WriteChunkStart(7, 0) &&
           file->WriteChunkEnd() && file->WriteChunkEnd() && file->WriteChunkStart(CHUNK_VALUE, 0) &&
           file->WriteInt(value) && file->WriteInt(12345) /* a newer value this reader ignores */ &&
           file->WriteChunkEnd();
  }
  // Returning false for any other id leaves that chunk to the caller's loop, which skips it.
  bool Read(HyperFile* file, int32 id, int32) override
  {
    if (id != CHUNK_VALUE) return false;
    seen.push_back(id);
    // SkipToEndChunk passes over the trailing 12345 that this reader never reads, so the stream
    // stands at the chunk end again.
    return file->ReadInt(&value) && file->SkipToEndChunk();
  }
  int32 value = 0;
  std::vector<int32> seen;
};

// Uses EXPECT rather than ASSERT because gtest's fatal assertions can only be used in functions
// that return void.
std::vector<uchar> WriteProbe(int32 value)
{
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile hf;
  Probe probe;
  probe.value = value;
  EXPECT_TRUE(hf.Open(IDENT, name, HYPERFILE_WRITE));
  EXPECT_TRUE(probe.WriteObject(&hf));
  EXPECT_TRUE(hf.Close());
  // The bytes are copied out before Free releases the buffer.
  std::vector<uchar> bytes(static_cast<uchar*>(buffer.data), static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();
  return bytes;
}

TEST(ElementChunk, RoundTripSkipsWhatNoClassTakes)
{
  std::vector<uchar> bytes = WriteProbe(42);
  ASSERT_GT(bytes.size(), 13u);
  // After the 8-byte header: the chunk start of the element's disk type, level 0.
  EXPECT_EQ(bytes[8], HYPERFILE_CHUNK_START);
  const std::vector<uchar> start(bytes.begin() + 9, bytes.begin() + 17);
  EXPECT_EQ(start, (std::vector<uchar>{0x00, 0x0D, 0xBB, 0xA2, 0, 0, 0, 0})) << "900002, big-endian, level 0";

  Filename name;
  // The read works directly on the vector's storage, so bytes must outlive hf.
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile hf;
  ASSERT_TRUE(hf.Open(IDENT, name, HYPERFILE_READ));
  Probe probe;
  // Succeeds only if the unknown chunk was skipped and the value chunk was read to its end.
  EXPECT_TRUE(probe.ReadObject(&hf, true));
  EXPECT_EQ(probe.value, 42);
  // Only the accepted id is recorded, so a single entry shows that the value chunk was taken once
  // and nothing after it was taken.
  EXPECT_EQ(probe.seen, std::vector<int32>{CHUNK_VALUE});
  EXPECT_EQ(hf.GetError(), HYPERFILE_ERROR_NONE);
}

TEST(ElementChunk, DamagedDataFailsWithItsCode)
{
  const std::vector<uchar> good = WriteProbe(42);
  // A damaged copy of the good file, either cut to keep bytes or changed in one byte, together
  // with the error code GetError must report.
  struct Case
  {
    const char* name;
    size_t keep;   // bytes kept of the file
    int32 patchAt; // -1: none
    uchar patch;
    int32 error;
  };
  // Offsets, traced: 8 header bytes plus 9 for the element's chunk start (marker, 4-byte id,
  // 4-byte level) gives 17, the first sub-chunk's marker; that is patched to a value type in the
  // third case. A further 9 bytes for the unknown chunk's start, plus 3, cuts the second file
  // inside the 5-byte int -1.
  const Case cases[] = {
    {"ends before the element's chunk end", good.size() - 1, -1, 0, HYPERFILE_ERROR_PASTEND},
    {"ends inside a value of a skipped chunk", 8 + 9 + 9 + 3, -1, 0, FILEERROR_READ},
    {"a value where a chunk belongs", good.size(), 8 + 9, HYPERFILE_LONG, HYPERFILE_ERROR_NOCHUNK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uchar> bytes(good.begin(), good.begin() + std::ptrdiff_t(c.keep));
    if (c.patchAt >= 0) bytes[size_t(c.patchAt)] = c.patch;
    Filename name;
    name.SetMemoryRead(bytes.data(), int32(bytes.size()));
    HyperFile hf;
    // Open must still succeed because every case leaves the 8 header bytes intact.
    ASSERT_TRUE(hf.Open(IDENT, name, HYPERFILE_READ));
    Probe probe;
    EXPECT_FALSE(probe.ReadObject(&hf, true));
    EXPECT_EQ(hf.GetError(), c.error);
  }
}

} // namespace
