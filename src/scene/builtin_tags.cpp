// The anchor and protection tags.
#include "scene/builtin_tags.h"

#include <new>

#include "resource/ge_load_string.h"

String MarkerTag::GetDefaultName() const { return GeLoadString(nameId_); }

bool MarkerTag::GetIcon(IconData* icon) const
{
  if (icon == nullptr) return false;
  *icon = IconData(GetWorldIconBitmap(), iconX_, iconY_, ICON_SIZE, ICON_SIZE);
  return true;
}

ListNode* AnchorTag::Alloc() { return new (std::nothrow) AnchorTag; }

ListNode* ProtectionTag::Alloc() { return new (std::nothrow) ProtectionTag; }
