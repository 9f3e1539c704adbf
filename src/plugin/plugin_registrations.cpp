// Freeing every type registration in the one order that is safe: GUI types name data types, and the
// node-graph records point at the data types' registrations.
#include "plugin/plugin_registrations.h"

#include "foundation/custom_data_type.h"
#include "plugin/graph_view_host.h"
#include "plugin/plugin_entry.h"

void FreeTypeRegistrations()
{
  FreeCustomGuiPlugins();
  FreeCustomDataTypes();
  FreeGraphViewRegistrations();
}
