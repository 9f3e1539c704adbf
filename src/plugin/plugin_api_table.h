// The builder of the master table that every plug-in library receives. The table and its host tables
// are static; the builder (a module of order 5000, before any library is loaded) stores the table
// pointers and lets each module that fills a host table do so through an ApiTableFiller record.
#pragma once

#include "foundation/ge_types.h"

struct PluginApiTable;

// Fills one host table (or a few slots of one) and stores its word in the master table.
using ApiTableFillerFunction = void (*)(PluginApiTable* table);

// Declares a filler; one static record in the module that fills the table. The builder runs the
// fillers in the order of their priorities (equal ones in no fixed order).
class ApiTableFiller
{
public:
  ApiTableFiller(int32 priority, ApiTableFillerFunction function);
  ApiTableFiller(const ApiTableFiller&) = delete;
  ApiTableFiller& operator=(const ApiTableFiller&) = delete;
};

// Builds the table (idempotent); false when a shared default object cannot be made.
bool BuildPluginApiTable();
// Frees the shared default objects; nothing when the table was never built.
void FreePluginApiTable();
// The node link index: the word of a plug-in's instance object that holds its owning node.
constexpr int32 PLUGIN_NODE_LINK_INDEX = 1;
