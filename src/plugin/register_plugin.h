// Registration of plug-in classes: the one path through which plug-in libraries, script plug-ins and
// the program's own modules enter a class into the plug-in tree and the registry. RegisterPlugin checks
// the interface version the class was built for and hands the record to the function of its plug-in
// type; each type function (registered with PluginTypeRegistrar by the module of that type) copies the
// record into an entry of its own and ends with RegisterPluginEntry or AddPluginEntry.
#pragma once

#include "foundation/ge_types.h"

class Filename;
class PluginEntry;
class String;

// The registration of one class, as ApiGeneral slot 59 offers it. The record is copied; the caller
// keeps its own. False for a refused or failed registration, which leaves no entry behind.
bool RegisterPlugin(int32 sdkVersion, int32 type, int32 id, const String* name, const void* record,
                    int32 recordSize);
// RegisterPlugin with the host's own interface version: the program's own registrations.
bool RegisterPluginInternal(int32 type, int32 id, const String* name, const void* record, int32 recordSize);

// The function of one plug-in type: makes the type's entry from the record (of recordSize bytes, which
// only types of variable size use) and registers it. scriptContext is the registering script's context
// (null from libraries and the program). False leaves nothing behind.
using PluginTypeFunction = bool (*)(int32 id, const String& name, const void* record, int32 recordSize,
                                    void* scriptContext);

// Declares the function of a plug-in type; one static record per type, in the module of that type.
class PluginTypeRegistrar
{
public:
  PluginTypeRegistrar(int32 type, PluginTypeFunction function);
  PluginTypeRegistrar(const PluginTypeRegistrar&) = delete;
  PluginTypeRegistrar& operator=(const PluginTypeRegistrar&) = delete;
};
// The function declared for a type; null for types without one.
PluginTypeFunction GetPluginTypeFunction(int32 type);

// The two common last steps of the type functions. RegisterPluginEntry applies the "#$" name rule,
// writes the name into a node record (recordName: the record's name word, null for none), checks that
// the id is unique for the type, enters registryData in the registry under (id, registryType), sets the
// entry's file and places the entry in the tree. AddPluginEntry does the same without the name rule and
// the registry. On false the entry is in no tree and holds no registry entry; the caller deletes it.
bool RegisterPluginEntry(PluginEntry* entry, int32 id, const String& name, int32 info, int32 registryType,
                         void* registryData, const String** recordName);
bool AddPluginEntry(PluginEntry* entry, int32 id, int32 info, const String& name);
// False, with the collision text on the console, when an entry of the type already has the id.
bool CheckUniquePluginId(int32 id, const Filename& currentFile, int32 type);
