// The entries of the parameter editor's entry tree.
#include "gui/gadgets/description_entry.h"

#include "foundation/base_container.h"
#include "resource/description_resource.h"

int32 ParameterEditorEntry::GetKind() const { return settings != nullptr ? settings->GetId() : 0; }

bool ParameterEditorEntry::IsHidden() const
{
  return settings != nullptr && settings->GetInt(ELEM_HIDDEN) != 0;
}
