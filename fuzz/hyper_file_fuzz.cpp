// Fuzz target of the chunked-file reader: any bytes are opened as a file and read as a container (both
// modes), as loose values with skipping, and as chunks. Whatever is read back is written again. Nothing
// may crash, hang or allocate more than the input can justify.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hyper_file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1 || size > (1 << 20)) return 0;
  // The header is supplied, so that the fuzzer spends its time on the values.
  std::vector<uchar> file = {'H', 'L', 'V', '6', 'H', 'L', 'V', '6'};
  file.insert(file.end(), data + 1, data + size);
  Filename name;
  name.SetMemoryRead(file.data(), int32(file.size()));
  HyperFile hf;
  if (hf.Open(fuzz::IDENT, name, HYPERFILE_READ)) fuzz::ReadAndWriteBack(hf, data[0]);
  return 0;
}
