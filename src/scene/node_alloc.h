// The one allocation service of elements by id: every element that a file, the user, a script or a
// plug-in asks for by class id is made here, through the allocator that the class registered (a
// NodePlugin record under a node registry type or among the list-element classes of type 0).
#pragma once

#include "foundation/ge_types.h"

class BaseList2D;
class ListNode;
class RegistryEntry;
struct NodePlugin;

// A new element of the class registered under the id: with REGISTRYTYPE_ANY among the list-element
// classes and the node registry types, otherwise in that type alone. Named elements get their registry
// entry; plug-in elements (PluginLayer::GetPluginFlag) also get the plug-in data of the id, and a
// failed attach destroys the element. Null for id 0, an unknown id, an id of another kind of
// registration, or a failed allocation.
ListNode* NewNodeById(int32 id, int32 registryType);
// The same for a registration already found (FindNodePluginOfType with its entry), so that a reader
// that has looked the class up does not look it up again for every element.
ListNode* NewNodeOfRegistration(const NodePlugin* plugin, RegistryEntry* entry);
ListNode* NewNodeOfType(int32 id, int32 registryType);
// The same for registrations of named elements: a node of another kind is destroyed and null answered.
BaseList2D* NewElementById(int32 id, int32 registryType);
BaseList2D* NewObjectById(int32 id);
BaseList2D* NewTrackById(int32 id);
BaseList2D* NewSequenceById(int32 id);
BaseList2D* NewKeyById(int32 id);

class BaseTag;
// A new tag (registry type 7). A variable tag gets count elements (a failed resize destroys it and
// answers null); any other tag is accepted only with a count of 0.
BaseTag* NewTagById(int32 id, int32 count);
