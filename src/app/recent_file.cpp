// Recent-file entries and their element chunk.
#include "app/recent_file.h"

#include <new>

#include "foundation/hyper_file.h"

Atom* RecentFileEntry::GetClone(int32, AliasTable*) { return new (std::nothrow) RecentFileEntry(name_); }

bool RecentFileEntry::Write(HyperFile* file) { return file != nullptr && file->WriteFilename(name_); }

// With readHeader the chunk header is read first and its level decides whether a file name
// follows; without it the level stays 0, so the name is always read. The entry's name changes only
// after the chunk end was reached.
bool RecentFileEntry::ReadObject(HyperFile* file, bool readHeader)
{
  if (file == nullptr) return false;
  int32 level = 0;
  if (readHeader) {
    int32 id = 0;
    if (!file->ExpectValueType(HYPERFILE_CHUNK_START) || !file->ReadChunkStart(&id, &level)) return false;
  }
  Filename name;
  if (level >= 0 && !file->ReadFilename(&name)) return false;
  if (!file->SkipToEndChunk()) return false;
  name_ = name;
  return true;
}

ListNode* AllocRecentFileEntry() { return new (std::nothrow) RecentFileEntry; }
