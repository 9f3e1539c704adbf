// Weight tags: their chunk.
#include "scene/weight_tag.h"

#include <new>

#include "foundation/hyper_file.h"

bool WeightTag::Write(HyperFile* file)
{
  return BaseList2D::Write(file) && file->WriteChunkStart(NODE_TYPE_WEIGHTTAG, 0) && WriteValues(file) &&
         file->WriteChunkEnd();
}

bool WeightTag::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseTag::Read(file, id, level)) return true;
  if (id != NODE_TYPE_WEIGHTTAG) return false;
  // A failed read leaves the error in the file, which ends the element's read.
  if (level >= 0 && !ReadValues(file)) return true;
  file->SkipToEndChunk();
  return true;
}

ListNode* WeightTag::Alloc() { return new (std::nothrow) WeightTag; }
