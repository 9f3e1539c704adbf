// Insertion and copying of lists.
#include "foundation/ge_list_head.h"

#include <new>

#include "foundation/hyper_file.h"

// A null node is ignored, and a predecessor is used even when a parent is also given.
void GeListHead::Insert(ListNode* node, ListNode* parent, ListNode* predecessor)
{
  if (node == nullptr) return;
  if (predecessor != nullptr)
    node->InsertAfter(predecessor);
  else if (parent != nullptr)
    node->InsertUnder(parent);
  else
    node->InsertUnder(this);
}

bool GeListHead::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if ((flags & COPY_LIST_SKIP) != 0) return true;
  auto* target = dynamic_cast<GeListHead*>(destination);
  // A destination that is not a list head, or that is this list itself, fails before anything is
  // freed.
  if (target == nullptr || target == this) return false;
  target->FreeChildren();
  // COPY_NO_CHILDREN is cleared for this call, so the elements are copied whatever the caller's
  // flags say.
  if (!CopyChildrenTo(target, flags & ~COPY_NO_CHILDREN, translator)) {
    target->FreeChildren();
    return false;
  }
  return true;
}

Atom* GeListHead::GetClone(int32 flags, AliasTable* translator)
{
  auto* head = new (std::nothrow) GeListHead();
  if (head == nullptr) return nullptr;
  if (!CopyTo(head, flags, translator)) {
    delete head;
    return nullptr;
  }
  return head;
}

bool GeListHead::Write(HyperFile* file)
{
  if (file == nullptr) return false;
  // An empty list writes no chunk at all; ReadListValue then takes the chunk end that follows in
  // its place.
  if (GetFirst() == nullptr) return true;
  if (!file->WriteChunkStart(CHUNK_LIST, 0)) return false;
  for (ListNode* node = GetFirst(); node != nullptr; node = node->GetNext())
    if (!node->WriteObject(file)) return false;
  return file->WriteChunkEnd();
}

bool GeListHead::Read(HyperFile* file, int32 id, int32 level)
{
  if (file == nullptr || id != CHUNK_LIST) return false;
  // The elements are freed before the level test, so a skipped chunk also leaves the list empty.
  FreeChildren();
  // A chunk of a negative level holds nothing this reader knows: its content is passed over whole.
  if (level < 0) {
    file->SkipToEndChunk();
    return true;
  }
  // Read answers true even when the elements fail; the failure stays in the file's error, which
  // ReadListValue checks.
  if (!ReadElements(file) && file->GetError() == HYPERFILE_ERROR_NONE)
    file->SetError(HYPERFILE_ERROR_PASTEND);
  return true;
}

bool GeListHead::ReadListValue(HyperFile* file)
{
  uchar type = 0;
  if (file == nullptr || !file->ReadValueType(&type)) return false;
  if (type == HYPERFILE_CHUNK_END) return true;
  if (type != HYPERFILE_CHUNK_START) {
    file->SetError(HYPERFILE_ERROR_FORMAT);
    return false;
  }
  int32 id = 0, level = 0;
  if (!file->ReadChunkStart(&id, &level)) return false;
  if (!Read(file, id, level) || file->GetError() != HYPERFILE_ERROR_NONE) {
    // A false answer with no file error becomes a format error, so every false answer leaves an
    // error in the file.
    if (file->GetError() == HYPERFILE_ERROR_NONE) file->SetError(HYPERFILE_ERROR_FORMAT);
    return false;
  }
  return true;
}
