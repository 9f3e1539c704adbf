// The node-graph interface (word 37 of the master table): a record of twelve pointers to function
// tables. A node-graph engine, a module outside the program, fills the tables of its nodes, ports and
// runs; the host fills only the entries of the first table that register extensions (hooks, value
// types and data types) and answers that no engine is installed. Every table starts zeroed; a slot the
// engine has not filled is null.
#pragma once

#include "hlv_api.h"

struct ValueTypeRecord;
struct DataTypeRecord;

// A hook record: word 0 is not examined, word 1 is the user value and word 2 a test that must answer
// non-zero for it. Shorter records read as zero past their size.
struct GraphHookRecord
{
  void* reserved;
  void* user;
  int32 (*test)(void* user);
};

// The first table: the engine, and the registrations.
struct ApiGraphViewHost
{
  // The engine object; null while no engine is installed.
  void* (*GetEngine)();
  void* reserved1[8]; // slots 1-8: the engine's
  // Registers an operator (node) class: filled by the engine.
  void* RegisterOperator;
  void* reserved10[2]; // slots 10-11
  // Each copies a record of 1 byte up to the record's size; non-zero when it was registered.
  int32 (*RegisterHook)(const GraphHookRecord* record, int32 size);
  int32 (*RegisterValueType)(const ValueTypeRecord* record, int32 size);
  // A name (null: none) of at most 31 characters is written into the caller's record and its copy; a
  // longer one refuses the registration.
  int32 (*RegisterDataType)(DataTypeRecord* record, int32 size, const char* name);
  void* reserved15[9]; // slots 15-23
};
HLV_SLOT(ApiGraphViewHost, GetEngine, 0);
HLV_SLOT(ApiGraphViewHost, RegisterOperator, 9);
HLV_SLOT(ApiGraphViewHost, RegisterHook, 12);
HLV_SLOT(ApiGraphViewHost, RegisterValueType, 13);
HLV_SLOT(ApiGraphViewHost, RegisterDataType, 14);
static_assert(sizeof(ApiGraphViewHost) == 24 * sizeof(void*));

// The word counts the host reserves for the engine's tables, in order.
constexpr int32 HLV_GRAPH_TABLE_SLOTS[12] = {24, 32, 32, 64, 64, 37, 10, 4, 4, 2, 7, 8};

struct ApiGraphView
{
  ApiGraphViewHost* host; // word 0
  void* engine;           // 1: engine-wide queries
  void* table2;
  void* node;  // 3: node operations
  void* port;  // 4: port operations and typed values
  void* owner; // 5: node creation and the root of a graph owner
  void* run;   // 6: calculation runs
  void* table7;
  void* table8;
  void* table9;
  void* portCalc; // 10: port calculation records
  void* portList; // 11: port-id lists
};
static_assert(offsetof(ApiGraphView, portList) == 11 * sizeof(void*));
static_assert(sizeof(ApiGraphView) == 12 * sizeof(void*));
