// The master table of the plug-in interface: a version word followed by forty pointers to tables of
// host functions. A plug-in keeps the table's address and reaches every host service as member n
// (slot n) of one of these tables. Member positions are part of the interface between separately built
// modules and are checked below; a slot the host has not filled is null and is never called.
//
// Tables whose services come later are declared only; their word in the master table stays null
// until they are filled.
#pragma once

#include "hlv_types.h"

// The interface version this library is built for, and the host's.
constexpr int32 HLV_API_VERSION = 8205;

struct ApiGeneral;
struct ApiRender;
struct ApiHyperFile;
struct ApiContainer;
struct ApiString;
struct ApiBitmap;
struct ApiMovieSaver;
struct ApiChannel;
struct ApiFilename;
struct ApiFile;
struct ApiBrowseFiles;
struct ApiDialog;
struct ApiUserArea;
struct ApiParser;
struct ApiResource;
struct ApiPluginNode;
struct ApiPointObject;
struct ApiObject;
struct ApiDocument;
struct ApiThread;
struct ApiMaterial;
struct ApiTextureTag;
struct ApiSelect;
struct ApiKey;
struct ApiSequence;
struct ApiTrack;
struct ApiSound;
struct ApiDraw;
struct ApiView;
struct ApiNeighbor;
struct ApiMemoryPool;
struct ApiPaintFilter;
struct ApiPainter;
struct ApiRadiosityHook;
struct ApiCausticsHook;
struct ApiLink;
struct ApiGraphView;
struct ApiData;
struct ApiListNode;
struct ApiScript;

struct PluginApiTable
{
  int32 version; // HLV_API_VERSION of the host
  ApiGeneral* general;
  ApiRender* render;
  ApiHyperFile* hyperFile;
  ApiContainer* container;
  ApiString* string;
  ApiBitmap* bitmap;
  ApiMovieSaver* movieSaver;
  ApiChannel* channel;
  ApiFilename* filename;
  ApiFile* file;
  ApiBrowseFiles* browseFiles;
  ApiDialog* dialog;
  ApiUserArea* userArea;
  ApiParser* parser;
  ApiResource* resource;
  ApiPluginNode* pluginNode;
  ApiPointObject* pointObject;
  ApiObject* object;
  ApiDocument* document;
  ApiThread* thread;
  ApiMaterial* material;
  ApiTextureTag* textureTag;
  ApiSelect* select;
  ApiKey* key;
  ApiSequence* sequence;
  ApiTrack* track;
  ApiSound* sound;
  ApiDraw* draw;
  ApiView* view;
  ApiNeighbor* neighbor;
  ApiMemoryPool* memoryPool;
  ApiPaintFilter* paintFilter;
  ApiPainter* painter;
  ApiRadiosityHook* radiosityHook;
  ApiCausticsHook* causticsHook;
  ApiLink* link;
  ApiGraphView* graphView;
  ApiData* data;
  ApiListNode* listNode;
  ApiScript* script;
};

// Word n of a record laid out in pointer-sized words (word 0 of the master table is the version).
#define HLV_WORD_OFFSET(n) (offsetof(PluginApiTable, general) + ((n)-1) * sizeof(void*))
// Member `member` of table `Table` is slot `n`.
#define HLV_SLOT(Table, member, n)                                                                           \
  static_assert(offsetof(Table, member) == (n) * sizeof(void*), #Table "::" #member " is not slot " #n)

static_assert(offsetof(PluginApiTable, general) == HLV_WORD_OFFSET(1));
static_assert(offsetof(PluginApiTable, painter) == HLV_WORD_OFFSET(33));
static_assert(offsetof(PluginApiTable, graphView) == HLV_WORD_OFFSET(37));
static_assert(offsetof(PluginApiTable, script) == HLV_WORD_OFFSET(40));
static_assert(sizeof(PluginApiTable) == HLV_WORD_OFFSET(41));

// The general services. Only the slots listed are part of this interface so far; the others are
// reserved words that stay null.
struct ApiGeneral
{
  void* reserved0[59]; // slots 0-58
  // Registers one plug-in class; the record (of the type's layout) is copied.
  bool (*RegisterPlugin)(int32 sdkVersion, int32 type, int32 id, const String* name, const void* record,
                         int32 recordSize);
  void* reserved60[13]; // slots 60-72
  bool (*RegistryAdd)(int32 id, int32 type, void* data);
  bool (*RegistryRemove)(int32 id, int32 type);
  RegistryEntry* (*RegistryFind)(int32 id, int32 type);
  RegistryEntry* (*RegistryGetLast)(int32 type);
  RegistryEntry* (*RegistryGetFirst)(int32 type);
  RegistryEntry* (*RegistryAdvance)(RegistryEntry* entry);
  RegistryEntry* (*RegistryGetNext)(RegistryEntry* entry);
  bool (*RegistryNewId)(int32* id);
  // The entry's type, id and data; false for a null entry.
  bool (*GetRegistryEntry)(RegistryEntry* entry, int32* type, int32* id, void** data);
  void* reserved82[6]; // slots 82-87
  // Sends a plug-in message to every loaded library; false when one answered -1.
  bool (*SendPluginMessage)(int32 id, void* data);
  PluginEntry* (*FindPluginEntry)(int32 id, int32 type);
  PluginEntry* (*GetFirstPluginEntry)();
  // The plug-in's registered record; null for entries without one.
  void* (*GetPluginEntryData)(PluginEntry* entry);
  Filename* (*GetPluginFilename)(PluginEntry* entry, Filename* out);
  int32 (*GetPluginId)(PluginEntry* entry);
  int32 (*GetPluginInfo)(PluginEntry* entry);
  void* reserved95[8]; // slots 95-102
  void* (*FindCustomDataTypePlugin)(int32 typeId);
  void* (*FindResourceDataTypePlugin)(int32 id);
  void* reserved105[6]; // slots 105-110
};
HLV_SLOT(ApiGeneral, RegisterPlugin, 59);
HLV_SLOT(ApiGeneral, RegistryAdd, 73);
HLV_SLOT(ApiGeneral, GetRegistryEntry, 81);
HLV_SLOT(ApiGeneral, SendPluginMessage, 88);
HLV_SLOT(ApiGeneral, FindPluginEntry, 89);
HLV_SLOT(ApiGeneral, GetPluginInfo, 94);
HLV_SLOT(ApiGeneral, FindCustomDataTypePlugin, 103);
HLV_SLOT(ApiGeneral, FindResourceDataTypePlugin, 104);
static_assert(sizeof(ApiGeneral) == 111 * sizeof(void*));

// The master table this copy of the interface library talks to: handed over by the host at the
// library's initialisation (in the program itself, installed by the table builder). Null before.
PluginApiTable* HlvGetApi();
void HlvSetApi(PluginApiTable* table);
// The general table, or null while there is no master table.
ApiGeneral* HlvGeneral();
