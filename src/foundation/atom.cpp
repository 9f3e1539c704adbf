// The base behaviour of every scene element.
#include "foundation/atom.h"

#include "foundation/ge_alias_table.h"
#include "foundation/hyper_file.h"

// The base writes nothing and succeeds, so WriteObject on a plain Atom produces an empty chunk of
// its disk type.
bool Atom::Write(HyperFile*) { return true; }

// False means the chunk was not taken, and ReadElements then skips it whole.
bool Atom::Read(HyperFile*, int32, int32) { return false; }

bool Atom::WriteObject(HyperFile* file)
{
  if (file == nullptr) return false;
  // The chunk start, the class's Write and the chunk end run in this order, and the first failure
  // ends the chain with false.
  return file->WriteChunkStart(GetDiskType(), 0) && Write(file) && file->WriteChunkEnd();
}

bool Atom::ReadObject(HyperFile* file, bool readHeader)
{
  if (file == nullptr) return false;
  // A chunk start has its id and level read but not checked. A chunk-end marker goes straight on
  // to ReadElements. Any other value type sets the format error.
  if (readHeader) {
    uchar type = 0;
    if (!file->ReadValueType(&type)) return false;
    if (type == HYPERFILE_CHUNK_START) {
      int32 id = 0, level = 0;
      if (!file->ReadChunkStart(&id, &level)) return false;
    } else if (type != HYPERFILE_CHUNK_END) {
      file->SetError(HYPERFILE_ERROR_FORMAT);
      return false;
    }
  }
  return ReadElements(file);
}

bool Atom::ReadElements(HyperFile* file)
{
  // An error left by an earlier read stops the walk before anything is consumed.
  if (file == nullptr || file->GetError() != HYPERFILE_ERROR_NONE) return false;
  for (;;) {
    uchar type = 0;
    if (!file->ReadValueType(&type)) return false;
    if (type == HYPERFILE_CHUNK_END) return file->ReadChunkEnd();
    if (type != HYPERFILE_CHUNK_START) {
      file->SetError(HYPERFILE_ERROR_NOCHUNK);
      return false;
    }
    int32 id = 0, level = 0;
    if (!file->ReadChunkStart(&id, &level)) return false;
    // Only a chunk that is neither taken nor skippable ends the walk. An error set inside
    // ReadChunk is caught on the next line, even when it returned true.
    if (!ReadChunk(file, id, level) && !file->SkipToEndChunk()) return false;
    if (file->GetError() != HYPERFILE_ERROR_NONE) return false;
    // The file ended before the chunk end of the element.
    if (file->GetPosition() >= file->GetLength()) {
      file->SetError(HYPERFILE_ERROR_PASTEND);
      return false;
    }
  }
}

bool Atom::CopyTo(Atom* destination, int32 flags, AliasTable* translator)
{
  if (destination == nullptr) return false;
  if (translator != nullptr || (flags & COPY_NO_TRANSLATION) != 0)
    return CopyData(destination, flags, translator);

  // With no table supplied and translation wanted, a table is made for this one copy. If it cannot
  // be allocated, nothing is copied.
  AliasTable* table = nullptr;
  if (!AliasTable::Alloc(&table)) return false;
  const bool ok = CopyData(destination, flags, table);
  // Links to elements that were not copied go back to the source elements.
  if (ok) table->Translate(true);
  // The table is freed whether the copy succeeded or not.
  AliasTable::Free(&table);
  return ok;
}

// Classes that can be cloned override this.
Atom* Atom::GetClone(int32, AliasTable*) { return nullptr; }

bool Atom::Message(int32, void*) { return true; }

bool Atom::GetParameter(const ParameterId&, ContainerData&, int32) { return false; }

bool Atom::SetParameter(const ParameterId&, const ContainerData&, int32) { return false; }

// Both report success without storing or filling anything. Classes with animated parameters
// override them.
bool Atom::SetAnimatedParameter(const ParameterId&, const ContainerData&, const ContainerData&, Real, int32)
{
  return true;
}

bool Atom::GetAnimatedParameter(const ParameterId&, ContainerData&, ContainerData&, Real&, int32)
{
  return true;
}

bool Atom::GetParameterEnabling(const ParameterId&, const ContainerData&, int32, const void*) { return true; }

bool Atom::CopyData(Atom*, int32, AliasTable*) { return true; }
