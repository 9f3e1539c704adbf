// MarkerKey: a timeline marker, a named and coloured point in time kept in the document's marker list.
// It is a key of the marker kind: its name and colour are the element's, its time the key time. Editing
// goes through the marker dialog, which the GUI installs as a hook.
#pragma once

#include "animation/base_key.h"

constexpr int32 NODE_TYPE_MARKER = 5215;
constexpr int32 KEY_CLASS_MARKER = 5515;
// Files up to this version stored the marker's name in its own chunk.
constexpr int32 FILE_VERSION_OLD_MARKER = 7499;

// What the marker dialog shows and gives back.
struct MarkerDialogValues
{
  String name;
  int32 color = 0;
  BaseTime time;
};
// Runs the marker dialog on the values; true when the user confirmed (the values then hold the edited
// ones). Without a dialog nothing can be edited.
using MarkerDialogHook = bool (*)(MarkerDialogValues* values);
void SetMarkerDialogHook(MarkerDialogHook hook);

class MarkerKey : public BaseKey
{
public:
  int32 GetType() const override { return NODE_TYPE_MARKER; }
  int32 GetDiskType() const override { return KEY_CLASS_MARKER; }
  int32 GetSecondDiskType() const override { return KEY_CLASS_MARKER; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_MARKER || BaseKey::IsInstanceOf(type);
  }
  bool Read(HyperFile* file, int32 id, int32 level) override;

  // Opens the marker dialog on name, colour and time; when the user confirms they are taken over and the
  // answer is true, otherwise nothing changes.
  virtual bool Edit();

  static ListNode* Alloc();
};
