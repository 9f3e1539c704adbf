// Vertex maps and what they share with weight tags: the REAL array, its reading and the following of
// point changes; the map's own chunk, name and icon.
#include "scene/vertex_map_tag.h"

#include <new>

#include "foundation/hyper_file.h"
#include "resource/ge_load_string.h"
#include "scene/icon_data.h"

namespace {
constexpr int32 STRING_VERTEXMAP_TAG = 16327;
} // namespace

bool PointWeightTag::Message(int32 id, void* data)
{
  if (id == MSG_POINTS_CHANGED && data != nullptr && !SetData(static_cast<VariableChanged*>(data)))
    return false;
  return BaseTag::Message(id, data);
}

bool PointWeightTag::WriteValues(HyperFile* file)
{
  return file->WriteFloatArray(GetValues(), GetDataCount());
}

bool PointWeightTag::ReadValues(HyperFile* file)
{
  return ReadElements(file, &HyperFile::ReadFloatArrayInto);
}

String VertexmapTag::GetDefaultName() const { return GeLoadString(STRING_VERTEXMAP_TAG); }

bool VertexmapTag::GetIcon(IconData* icon) const
{
  if (icon == nullptr) return false;
  *icon = IconData(GetWorldIconBitmap(), 120, 96, ICON_SIZE, ICON_SIZE);
  return true;
}

bool VertexmapTag::Write(HyperFile* file)
{
  return BaseList2D::Write(file) && file->WriteChunkStart(NODE_TYPE_VERTEXMAPTAG, 0) &&
         file->WriteString(GetName()) && WriteValues(file) && file->WriteChunkEnd();
}

bool VertexmapTag::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseTag::Read(file, id, level)) return true;
  if (id != NODE_TYPE_VERTEXMAPTAG) return false;
  if (level >= 0) {
    // The name and the values change together, once both were read; a failed read leaves the error in
    // the file, which ends the element's read.
    String name;
    if (!file->ReadString(&name) || !ReadValues(file)) return true;
    if (file->GetFileVersion() < FILE_VERSION_FULL_ELEMENT) SetName(name);
  }
  file->SkipToEndChunk();
  return true;
}

ListNode* VertexmapTag::Alloc() { return new (std::nothrow) VertexmapTag; }
