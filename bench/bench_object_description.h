// The object description read from the source tree's resources, for benchmarks whose elements take
// their parameters' limits and ids from it as the program's start-up would give them.
#pragma once

#include "gui/gadgets/basic_types.h"
#include "resource/command_resource.h"
#include "resource/description_resource.h"
#include "resource/string_table.h"
#include "scene/base_object.h"

class ShippedResource : public GeResource
{
public:
  Filename GetResourceFolder() override { return Filename(HALVANE_SOURCE_DIR "/resource/res"); }
  Filename GetStringsFolder() override { return Filename(HALVANE_SOURCE_DIR "/resource/strings_us"); }
};

// Registers the named-element and object descriptions once; false when they do not load.
inline bool SetupObjectDescription()
{
  static ShippedResource resource;
  static const bool ready = RegisterBasicTypes() && CommandResourceCreateSets() &&
                            RegisterDescription(110050, String("Obaselist"), &resource) &&
                            RegisterDescription(NODE_TYPE_OBJECT, String("Obase"), &resource) &&
                            GetProgramDescriptionSet()->FindDescriptionById(NODE_TYPE_OBJECT) != nullptr;
  return ready;
}
