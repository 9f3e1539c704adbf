// Timeline markers: the old name chunk and editing through the marker dialog.
#include "animation/marker_key.h"

#include <new>

#include "foundation/hyper_file.h"

namespace {
// Set by SetMarkerDialogHook; while it is null, Edit returns false and changes nothing.
MarkerDialogHook g_markerDialog = nullptr;
} // namespace

void SetMarkerDialogHook(MarkerDialogHook hook) { g_markerDialog = hook; }

ListNode* MarkerKey::Alloc() { return new (std::nothrow) MarkerKey; }

bool MarkerKey::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseKey::Read(file, id, level)) return true;
  // Only files up to FILE_VERSION_OLD_MARKER keep the name in a marker chunk of its own; newer
  // files with this id are refused.
  if (id != NODE_TYPE_MARKER || file->GetFileVersion() > FILE_VERSION_OLD_MARKER) return false;
  String name;
  // A failed name read still returns true and leaves the name as it was.
  if (!file->ReadString(&name)) return true;
  SetName(name);
  file->SkipToEndChunk();
  return true;
}

bool MarkerKey::Edit()
{
  if (g_markerDialog == nullptr) return false;
  MarkerDialogValues values;
  values.name = GetOwnName();
  values.color = GetColor();
  values.time = GetTime();
  if (!g_markerDialog(&values)) return false;
  SetName(values.name);
  SetColor(values.color);
  SetTime(values.time);
  return true;
}
