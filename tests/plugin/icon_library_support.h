// A stand-in icon library for the tests of registrations that take their icon from it: a 64 x 32 sheet
// and a function of the test's own that answers a region of the sheet for an id. Installed for the
// object's lifetime.
#pragma once

#include "bitmap/base_bitmap.h"
#include "plugin/library.h"
#include "scene/icon_data.h"

namespace plugin_test {

class StandInIconLibrary
{
public:
  using GetIconFunction = bool (*)(int32 id, IconData* icon);
  explicit StandInIconLibrary(GetIconFunction getIcon)
  {
    installed = sheet.Init(64, 32, 24) == 1;
    Sheet() = &sheet;
    record.GetIcon = getIcon;
    installed = installed && InstallLibrary(LIBRARY_PAINT_QUERY, &record.header, 1, int32(sizeof record));
  }
  ~StandInIconLibrary()
  {
    RemoveLibrary(LIBRARY_PAINT_QUERY);
    Sheet() = nullptr;
  }
  StandInIconLibrary(const StandInIconLibrary&) = delete;
  StandInIconLibrary& operator=(const StandInIconLibrary&) = delete;

  // The sheet, for the functions to point their regions at.
  static BaseBitmap*& Sheet()
  {
    static BaseBitmap* sheet = nullptr;
    return sheet;
  }

  // The library's record: its function at slot 2 fills the region of one id.
  struct Record
  {
    LibraryHeader header;
    void (*reserved[2])();
    GetIconFunction GetIcon;
  };
  BaseBitmap sheet;
  Record record{};
  bool installed = false;
};

} // namespace plugin_test
