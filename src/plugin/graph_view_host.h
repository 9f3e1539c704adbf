// The host's side of the node-graph interface: the table through which value types and data types are
// made known to a node-graph engine, and the records they are registered with. The engine itself is a
// module outside the program; without one, GetEngine answers 0 and the registrations are only kept.
//
// Records are laid out as the interface stores them, one word per field, with pointers at native width;
// their size is sizeof. A caller may hand over a shorter record (an older layout): the missing fields
// read as zero.
#pragma once

#include "foundation/ge_types.h"
#include "hlv_graph_view.h"

// Registry types of the registered records: copies owned by the host, entered under numbers from 1 in
// the order they come (a value or data type is found by the id in its record).
constexpr int32 REGISTRYTYPE_GRAPH_HOOK = 1001107;
constexpr int32 REGISTRYTYPE_GRAPH_VALUETYPE = 1001108;
constexpr int32 REGISTRYTYPE_GRAPH_DATATYPE = 1001109;
// The GUI of the data types that the host registers for resource data types.
constexpr int32 GRAPH_DATATYPE_GUI = 1001110;
// The placeholder value type, registered without the flags that every other value type needs.
constexpr int32 GRAPH_VALUETYPE_UNDEFINED = 400007000;
constexpr int32 GRAPH_DATATYPE_UNDEFINED = 400006000;
// Bits 0 and 1 of a value type's flags: set on every value type but the placeholder.
constexpr int32 GRAPH_VALUETYPE_REQUIRED_FLAGS = 3;
// The longest name a data-type record takes (the terminating zero is stored besides).
constexpr int32 GRAPH_DATATYPE_NAME_LENGTH = 31;

// The values of one port: count values of one value type.
struct GraphValueArray
{
  int32 count = 0;
  void** values = nullptr;
};

// A value type. Every function takes the record's type object first.
struct ValueTypeRecord
{
  int32 id;
  int32 flags;
  const void* object;
  // A holder of count new values; false when memory runs out (then nothing is left behind).
  bool (*allocateArray)(const void* object, int32 count, GraphValueArray** holder);
  // Frees the values, the array and the holder, and clears the caller's pointer.
  void (*freeArray)(const void* object, GraphValueArray** holder);
  int32 (*convert)(const void* object, int32 typeA, GraphValueArray* a, int32 typeB, GraphValueArray* b,
                   int32 index);
  int32 (*request)(const void* object, int32 type, GraphValueArray* a, GraphValueArray* b,
                   GraphValueArray* destination, int32 index, void* argument);
  // Element index of a into element 0 of b.
  bool (*copyOut)(const void* object, GraphValueArray* a, GraphValueArray* b, int32 index);
  // Element 0 of a into element index of b.
  bool (*copyIn)(const void* object, GraphValueArray* a, GraphValueArray* b, int32 index);
  int32 (*forwardA)(const void* object, void* argument);
  int32 (*forwardB)(const void* object, void* argument);
  int32 (*forwardObject)(const void* object, void* argument);
  bool (*fill)(const void* object, GraphValueArray* array, void* argument);
  bool (*set)(const void* object, GraphValueArray* array, void* argument);
  int32 (*engine)();
  void* (*element)(GraphValueArray* array, int32 index);
};

// A data type: a value type as a parameter kind of graph nodes, with the GUI that shows it.
struct DataTypeRecord
{
  int32 id;
  int32 baseValueType;
  int32 gui;
  const void* object;
  char name[40]; // the ten words 4 to 13 of the stored layout
  int32 (*forwardObject)(const void* object, void* argument);
  int32 (*engine)();
  void* reserved[2];
};

// The table callers go through; null when the interface is missing.
ApiGraphViewHost* GetGraphViewHost();
// Replaces the table (null: no interface); tests install stand-ins.
void SetGraphViewHost(ApiGraphViewHost* table);
// Installs the host's own tables: the node-graph record (word 37 of the master table) with zeroed engine
// tables and the host's entries of the first, which callers then go through.
void InstallGraphViewTables();
// The node-graph record of the master table.
ApiGraphView* GetGraphView();
// Deletes every registered record.
void FreeGraphViewRegistrations();
// The host's engine function: no node-graph engine is installed.
int32 GraphViewGetEngine();

// The registered records, or null (hooks by the number they were registered under, from 1).
const GraphHookRecord* FindGraphHook(int32 number);
const ValueTypeRecord* FindGraphValueType(int32 id);
const DataTypeRecord* FindGraphDataType(int32 id);
// Deletes one registered record; false when there is none.
bool RemoveGraphValueType(int32 id);
bool RemoveGraphDataType(int32 id);
