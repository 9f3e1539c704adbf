// ParameterEditorEntry: one entry of the parameter editor's entry tree, built from a description. Every
// visible parameter gets one, in display order, with an entry id that the editor uses for its gadgets;
// a parameter whose data type carries parameters of its own (a sub-description) gets further entries
// for them, appended under its entry before the entries of its child elements.
#pragma once

#include "foundation/ge_string.h"
#include "foundation/ge_types.h"
#include "resource/description.h"
#include "resource/parameter_id.h"
#include "scene/base_list2d.h"

class BaseContainer;
struct ResourceDataTypeRecord;

// Bits of an entry's flags (the data type's description flags).
enum : int32
{
  DESCENTRY_FLAG_SUBDESCRIPTION = 1, // the value carries parameters of its own
  DESCENTRY_FLAG_FROM_VALUES = 2,    // they depend on the values, so they are built from the nodes
  DESCENTRY_FLAG_4 = 16,             // kept for the parameter GUIs
};

// Joins the names of an inner entry to those of the entry of the value that holds it.
constexpr const char* DESCENTRY_NAME_JOIN = "~!~";

class ParameterEditorEntry : public BaseList2D
{
public:
  ParameterEditorEntry() = default;

  ParameterEditorEntry* GetNextEntry() const { return static_cast<ParameterEditorEntry*>(GetNext()); }
  ParameterEditorEntry* GetFirstChildEntry() const { return static_cast<ParameterEditorEntry*>(GetDown()); }
  // The kind of the element (its settings container's id); 0 without settings.
  int32 GetKind() const;
  bool IsHidden() const;

  int32 entryId = 0;
  // For an entry inside a data type value: the outer element's id followed by the inner element's levels.
  ParameterId id;
  // The element's settings in the description the tree was built from (or in subDescription): not a copy.
  BaseContainer* settings = nullptr;
  String shortName;
  String name;
  const ResourceDataTypeRecord* dataType = nullptr;
  int32 descriptionFlags = 0; // as the data type answered them
  int32 flags = 0;
  // A parameter inside a data type value, not an element of the description itself.
  bool inner = false;
  // The parameters inside the value, when the data type has them.
  Description subDescription;
};
