// Children written and read with their element.
#include "scene/base_list4d.h"

#include "foundation/ge_alias_table.h"
#include "foundation/hyper_file.h"

bool BaseList4D::Write(HyperFile* file)
{
  if (!BaseList2D::Write(file)) return false;
  if (GetDown() == nullptr) return true;
  if (!file->WriteChunkStart(CHUNK_LIST, 0)) return false;
  for (ListNode* child = GetDown(); child != nullptr; child = child->GetNext())
    if (!child->WriteObject(file)) return false;
  return file->WriteChunkEnd();
}

bool BaseList4D::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseList2D::Read(file, id, level)) return true;
  if (id != CHUNK_LIST) return false;
  GeListHead children(IsInstanceOf(NODE_TYPE_LIST_OWNER_FAMILY) ? this : nullptr);
  children.Read(file, id, level);
  // What was read stays even when reading failed halfway: the error on the file stops the caller.
  while (ListNode* child = children.GetFirst()) {
    child->Remove();
    child->InsertUnderLast(this);
  }
  return true;
}

BaseList4D* BaseList4D::CloneWithChildren(int32 registryType, int32 flags, AliasTable* translator)
{
  auto* clone = dynamic_cast<BaseList4D*>(AllocSameType(registryType));
  if (clone == nullptr) return nullptr;
  AliasTable* table = translator;
  if (table == nullptr && (flags & COPY_NO_TRANSLATION) == 0 && !AliasTable::Alloc(&table)) {
    delete clone;
    return nullptr;
  }
  bool ok = CopyTo(clone, flags, table);
  if (ok && (flags & COPY_NO_CHILDREN) == 0) ok = CopyChildrenTo(clone, flags, table);
  if (table != translator) {
    // Links to elements outside the copy go back to the source elements.
    if (ok) table->Translate(true);
    AliasTable::Free(&table);
  }
  if (!ok) {
    delete clone;
    return nullptr;
  }
  return clone;
}
