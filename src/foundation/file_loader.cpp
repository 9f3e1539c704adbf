// The head read that file identification shares.
#include "foundation/file_loader.h"

#include "foundation/ge_base_file.h"
#include "foundation/ge_filename.h"

// Reads min(length, capacity) bytes: a 10-byte file with capacity 64 gives 10. An empty file
// returns 0 without reading; any file error or negative count gives -2.
int32 ReadFileHead(const Filename& name, uchar* head, int32 capacity)
{
  BaseFile file;
  if (!file.Open(name, GE_READ, FILE_NODIALOG, GE_MOTOROLA, GeFourCC("RIRO"), GeFourCC("HLV1"))) return -1;
  const int32 length = file.GetLength();
  int32 count = length < capacity ? length : capacity;
  if (count > 0) count = file.TryReadBytes(head, count);
  const bool failed = file.GetError() != FILEERROR_NONE || count < 0;
  file.Close();
  return failed ? -2 : count;
}
