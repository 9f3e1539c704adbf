// What the chunked-file fuzz targets share: reading loose values with peeking and skipping (chunks
// with their kept data among them), reading a container in either mode, and writing back what was
// read, through either form of the file.
#pragma once

#include <cstdint>

#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_string.h"
#include "foundation/hyper_file.h"

namespace fuzz {
constexpr int32 IDENT = int32(GeFourCC("HLV6"));

// What was read is written into memory and discarded, so the writer also sees whatever the reader
// accepted.
template <typename File>
void WriteBack(const BaseContainer& container)
{
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  File out;
  if (out.Open(IDENT, name, HYPERFILE_WRITE)) {
    out.WriteContainer(container);
    out.Close();
  }
  buffer.Free();
}

template <typename File>
void ReadValues(HyperFile& hf)
{
  // The cap of 100000 values ends input that never stops yielding values. A set error also ends
  // the loop.
  for (int32 guard = 0; guard < 100000 && hf.GetError() == 0; ++guard) {
    uchar type;
    // Peeking leaves the type in place: the typed readers consume it themselves, while the other
    // cases call ReadValueType first.
    if (!hf.PeekValueType(&type)) return;
    bool ok = true;
    switch (type) {
      case HYPERFILE_STRING: {
        String s;
        ok = hf.ReadString(&s);
        break;
      }
      case HYPERFILE_MATRIX: {
        Matrix m;
        ok = hf.ReadMatrix(&m);
        break;
      }
      case HYPERFILE_TIME: {
        BaseTime t;
        ok = hf.ReadTime(&t);
        break;
      }
      // Memory blocks go back through FreeMemory and arrays through delete[], matching what each
      // reader hands out.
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
      case HYPERFILE_CHUNK_START: {
        int32 id, level;
        ok = hf.ReadValueType(&type) && hf.ReadChunkStart(&id, &level);
        // Odd ids take their kept data. Ids with bit 2 set skip to the chunk's end. Any other
        // chunk stays open, so its values are read by later turns of the loop. For example, id 3
        // takes the data branch, because the odd test comes first.
        if (ok && (id & 1)) {
          void* data = nullptr;
          int32 size = 0;
          ok = hf.ReadChunkData(&data, &size);
          HyperFile::FreeMemory(data);
        } else if (ok && (id & 2))
          ok = hf.SkipToEndChunk();
        break;
      }
      case HYPERFILE_CHUNK_END: ok = hf.ReadValueType(&type) && hf.ReadChunkEnd(); break;
      default: ok = hf.ReadValueType(&type) && hf.SkipValue(type); break;
    }
    if (!ok) return;
  }
}

// The first byte of the input picks what is read.
template <typename File>
void ReadAndWriteBack(File& hf, uint8_t mode)
{
  // Input byte 4 gives mode 1: a container that already holds int 1 at id 1 is read in the false
  // mode.
  switch (mode % 3) {
    case 0: {
      BaseContainer container;
      hf.ReadContainer(&container, true);
      WriteBack<File>(container);
      break;
    }
    case 1: {
      BaseContainer container;
      container.SetInt(1, 1);
      hf.ReadContainer(&container, false);
      WriteBack<File>(container);
      break;
    }
    default: ReadValues<File>(hf); break;
  }
  // The file is closed after every mode, including an early return from ReadValues.
  hf.Close();
}
} // namespace fuzz
