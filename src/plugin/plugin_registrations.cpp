// Freeing every type registration in the one order that is safe: the registrations of plug-in node
// families and image filters first (they call no library code when freed), then GUI types, which name
// data types, and the node-graph records, which point at the data types' registrations.
#include "plugin/plugin_registrations.h"

#include "foundation/custom_data_type.h"
#include "plugin/filter_plugin.h"
#include "plugin/graph_view_host.h"
#include "plugin/material_plugin.h"
#include "plugin/plugin_entry.h"
#include "plugin/videopost_plugin.h"

void FreeTypeRegistrations()
{
  FreeVideoPostPlugins();
  FreeMaterialPlugins();
  FreeBitmapFilterPlugins();
  FreeCustomGuiPlugins();
  FreeCustomDataTypes();
  FreeGraphViewRegistrations();
}
