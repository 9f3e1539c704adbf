// (placeholder until the block grammar lands)
#include "resource/description_parser.h"

#include "foundation/base_container.h"
#include "foundation/container_data.h"

bool ParseDescriptionBlock(TextParser&, DescriptionElement*, const ParameterId&, const ParameterId&, int32,
                           const ResourceDataTypeRecord*, DescriptionResource*)
{
  return false;
}
bool ParseDescriptionValue(TextParser&, CResource*, int32, ContainerData*) { return false; }
Real ElementUnitScale(const BaseContainer&) { return 1.0f; }
void ScaleElementValue(BaseContainer&, int32, Real) {}
PluginEntry* FindCustomGuiPlugin(PluginEntry*, const char*) { return nullptr; }
void SetElementDefaults(BaseContainer&) {}
void ReportMissingDescriptionString(const TextParser&, const char*) {}
