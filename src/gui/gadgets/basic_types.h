// The basic parameter types: the custom data types of strings, integers, reals, vectors, matrices,
// times, links and file names; the resource data types STATICTEXT, BOOL, COLOR and TEXTURE built on
// them; and the parameter GUI kinds that descriptions name after CUSTOMGUI. One start-up module
// (order 10001, before any description is read) registers them all.
#pragma once

#include "foundation/ge_types.h"

class ModuleRegister;

// Ids of the resource data types and GUIs of this module (the custom data types use the value kinds').
enum : int32
{
  DATATYPE_STATICTEXT = 12,
  DATATYPE_BOOL = 400006001,
  DATATYPE_COLOR = 3,
  DATATYPE_TEXTURE = 7,

  CUSTOMGUI_STRING = 130,
  CUSTOMGUI_MULTISTRING = 200000007,
  CUSTOMGUI_STATICTEXT = 12,
  CUSTOMGUI_LONG = 15,
  CUSTOMGUI_LONGSLIDER = 1000490,
  CUSTOMGUI_BOOL = 400006001,
  CUSTOMGUI_REAL = 19,
  CUSTOMGUI_REALSLIDER = 1000489,
  CUSTOMGUI_REALSLIDERONLY = 200000006,
  CUSTOMGUI_VECTOR = 23,
  CUSTOMGUI_MATRIX = 25,
  CUSTOMGUI_BASETIME = 22,
  CUSTOMGUI_COLOR = 1000492,
  // GUIs of other modules that the defaults name.
  CUSTOMGUI_LINK = 1009415,
  CUSTOMGUI_FILENAME = 1000478,
  CUSTOMGUI_TEXTURE = 1000484,
};

// Ids of the value types in the node-graph bridge.
enum : int32
{
  GRAPH_VALUETYPE_LONG = 400007002,
  GRAPH_VALUETYPE_REAL = 400007003,
  GRAPH_VALUETYPE_VECTOR = 400007004,
  GRAPH_VALUETYPE_MATRIX = 400007006,
  GRAPH_VALUETYPE_BASETIME = 400007007,
  GRAPH_VALUETYPE_STRING = 400007008,
};

// Start order of the module.
constexpr int32 BASICTYPES_MODULE_PRIORITY = 10001;

// Description setting of the link and file name properties (HIDE_ICON, DIRECTORY).
constexpr int32 DESC_BASICTYPE_FLAG = 10000;
// The element type that a link accepts by default (every element).
constexpr int32 LINK_DEFAULT_ACCEPT = 110050;

// Registers everything, in a fixed order; false at the first registration that fails (what was
// registered before stays). The colour GUI's function library is not installed here.
bool RegisterBasicTypes();
// Removes the node-graph placeholders. The types themselves stay until the registry is cleared.
void FreeBasicTypes();

// The module's record in the start-up list.
extern ModuleRegister BasicTypesRegister;
