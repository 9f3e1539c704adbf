// Fuzz target of the XML form's reader: any text after a supplied declaration and root element is read
// as a container (both modes), as loose values with peeking and skipping, and as chunks with their
// kept data; whatever was read is written back. Nothing may crash, hang or allocate more than the input
// can justify.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/xml_hyper_file.h"
#include "hyper_file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1 || size > (1 << 20)) return 0;
  // The declaration and the root are supplied, so that the fuzzer spends its time on the values.
  std::string file = "<?xml version=\"1.0\"?>\r\n<hlv_file id='HLV6'>";
  file.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  Filename name;
  name.SetMemoryRead(file.data(), int32(file.size()));
  XmlHyperFile hf;
  if (hf.Open(fuzz::IDENT, name, HYPERFILE_READ)) fuzz::ReadAndWriteBack(hf, data[0]);
  return 0;
}
