// The host tables through which node plug-ins treat scene elements and their chunked files: the
// plug-in node table (element types, freeing, plug-in nodes and their items) and the chunked-file
// table (a plug-in's own values in a scene). Only the slots listed are part of this interface so far;
// the other words stay null, and the wrappers below answer a null slot with its default.
#pragma once

#include "hlv_api.h"

class Atom;
class BaseList2D;
class HyperFile;
class String;
struct NodeData;

struct ApiPluginNode
{
  int32 (*GetType)(Atom* node);
  int32 (*GetDiskType)(Atom* node);
  void* reserved2[16]; // slots 2-17
  void (*Free)(Atom* node);
  void* reserved19[9]; // slots 19-27
  // With flags bit 0x40000000 a light plug-in node, else a full element; one item per id (all ids
  // registered, else null); a null id list makes a node without items.
  BaseList2D* (*AllocPluginNode)(int32 flags, const int32* ids, int32 count);
  void* (*GetPluginRecordData)(BaseList2D* node, int32 index);
  int32 (*GetPluginId)(BaseList2D* node, int32 index);
  const NodeData* (*GetItemRecord)(BaseList2D* node, int32 index);
  const NodeData* (*GetItem)(void* instance, int32 index);
  void* (*GetUserData)(BaseList2D* node);
  void (*SetUserData)(BaseList2D* node, void* data);
  String* (*GetDisplayName)(String* out, BaseList2D* node);
};
HLV_SLOT(ApiPluginNode, GetDiskType, 1);
HLV_SLOT(ApiPluginNode, Free, 18);
HLV_SLOT(ApiPluginNode, AllocPluginNode, 28);
HLV_SLOT(ApiPluginNode, GetDisplayName, 35);
static_assert(sizeof(ApiPluginNode) == 36 * sizeof(void*));

struct ApiHyperFile
{
  void* reserved0[4]; // slots 0-3
  bool (*WriteInt)(HyperFile* file, int32 value);
  void* reserved5;
  bool (*WriteFloat)(HyperFile* file, Real value);
  void* reserved7[16]; // slots 7-22
  bool (*ReadInt)(HyperFile* file, int32* value);
  void* reserved24;
  bool (*ReadFloat)(HyperFile* file, Real* value);
  void* reserved26[12]; // slots 26-37
  int32 (*GetError)(HyperFile* file);
  void* reserved39[12]; // slots 39-50
};
HLV_SLOT(ApiHyperFile, WriteInt, 4);
HLV_SLOT(ApiHyperFile, WriteFloat, 6);
HLV_SLOT(ApiHyperFile, ReadInt, 23);
HLV_SLOT(ApiHyperFile, ReadFloat, 25);
HLV_SLOT(ApiHyperFile, GetError, 38);
static_assert(sizeof(ApiHyperFile) == 51 * sizeof(void*));

// The Atom of an element handed to a plug-in: the host's element classes begin with it, so it stands
// at the element's address.
inline Atom* HlvAtom(BaseList2D* node) { return reinterpret_cast<Atom*>(node); }

// A plug-in's values in its chunk; false without the host's table.
bool HlvWriteInt(HyperFile* file, int32 value);
bool HlvWriteFloat(HyperFile* file, Real value);
bool HlvReadInt(HyperFile* file, int32* value);
bool HlvReadFloat(HyperFile* file, Real* value);
// The file's error; -1 without the host's table.
int32 HlvGetFileError(HyperFile* file);
// The element's type as plug-ins see it (the kind 5221 for plug-in tracks, sequences and keys); 0
// without the host's table.
int32 HlvGetNodeType(Atom* node);
// The plug-in id of item index of an element; 0 outside the items or without the host's table.
int32 HlvGetPluginId(BaseList2D* node, int32 index);
// The element's disk type; 0 without the host's table.
int32 HlvGetDiskType(Atom* node);
// Deletes an element (null is ignored).
void HlvFreeNode(Atom* node);
// A new plug-in node (GRAPHNODE_INFO_LEAN in flags: a lean one) with one item per id, or none for a
// null list; null when an id is not a registered graph node or without the host's table.
BaseList2D* HlvAllocPluginNode(int32 flags, const int32* ids, int32 count);
// The instance and the record of item index; null outside the items or without the host's table.
void* HlvGetPluginRecordData(BaseList2D* node, int32 index);
const NodeData* HlvGetItemRecord(BaseList2D* node, int32 index);
// The record of item index of the element that owns the instance.
const NodeData* HlvGetItem(void* instance, int32 index);
// The plug-in's word of a plug-in node; null for other elements or without the host's table.
void* HlvGetUserData(BaseList2D* node);
void HlvSetUserData(BaseList2D* node, void* data);
// The element's display name into out; out, or null without the host's table.
String* HlvGetDisplayName(String* out, BaseList2D* node);
