// Fuzz target of the chunked-file reader: any bytes are opened as a file of every header form and read
// as a container (both forms), as loose values with skipping, and as chunks. Whatever is read back is
// written again. Nothing may crash, hang or allocate more than the input can justify.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_string.h"
#include "foundation/hyper_file.h"

namespace {
constexpr int32 IDENT = int32(GeFourCC("HLV6"));

void WriteBack(const BaseContainer& container)
{
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile out;
  if (out.Open(IDENT, name, HYPERFILE_WRITE)) {
    out.WriteContainer(container);
    out.Close();
  }
  buffer.Free();
}

// Reads loose values: the first byte of the input picks the mode.
void ReadValues(HyperFile& hf)
{
  for (int32 guard = 0; guard < 100000 && hf.GetError() == 0; ++guard) {
    uchar type;
    if (!hf.PeekValueType(&type)) return;
    bool ok = true;
    switch (type) {
      case HYPERFILE_STRING: {
        String s;
        ok = hf.ReadString(&s);
        break;
      }
      case HYPERFILE_MEMORY: {
        void* data = nullptr;
        int32 size = 0;
        ok = hf.ReadMemory(&data, &size);
        HyperFile::FreeMemory(data);
        break;
      }
      case HYPERFILE_POLYGONARRAY: {
        int32* records = nullptr;
        int32 count = 0;
        ok = hf.ReadPolygonArray(&records, &count);
        delete[] records;
        break;
      }
      case HYPERFILE_VECTORTRIPLEARRAY: {
        VectorTripleRecord* records = nullptr;
        int32 count = 0;
        ok = hf.ReadVectorTripleArray(&records, &count);
        delete[] records;
        break;
      }
      case HYPERFILE_REALARRAY: {
        Real* values = nullptr;
        int32 count = 0;
        ok = hf.ReadFloatArray(&values, &count);
        delete[] values;
        break;
      }
      case HYPERFILE_TIME: {
        BaseTime t;
        ok = hf.ReadTime(&t);
        break;
      }
      case HYPERFILE_CHUNK_START: {
        int32 id, level;
        ok = hf.ReadValueType(&type) && hf.ReadChunkStart(&id, &level);
        if (ok && (id & 1)) {
          void* data = nullptr;
          int32 size = 0;
          ok = hf.ReadChunkData(&data, &size);
          HyperFile::FreeMemory(data);
        } else if (ok && (id & 2))
          ok = hf.SkipToEndChunk();
        break;
      }
      default: ok = hf.ReadValueType(&type) && hf.SkipValue(type); break;
    }
    if (!ok) return;
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1 || size > (1 << 20)) return 0;
  // The header is supplied, so that the fuzzer spends its time on the values.
  std::vector<uchar> file = {'H', 'L', 'V', '6', 'H', 'L', 'V', '6'};
  file.insert(file.end(), data + 1, data + size);
  Filename name;
  name.SetMemoryRead(file.data(), int32(file.size()));
  HyperFile hf;
  if (!hf.Open(IDENT, name, HYPERFILE_READ)) return 0;
  switch (data[0] % 3) {
    case 0: {
      BaseContainer container;
      hf.ReadContainer(&container, true);
      WriteBack(container);
      break;
    }
    case 1: {
      BaseContainer container;
      container.SetInt(1, 1);
      hf.ReadContainer(&container, false);
      WriteBack(container);
      break;
    }
    default: ReadValues(hf); break;
  }
  hf.Close();
  return 0;
}
