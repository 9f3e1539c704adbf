// Graph node plug-ins (plug-in type 16): plain node classes that carry nothing but a plug-in's data and
// child nodes, the building blocks of node graphs and other plug-in data structures. A class's nodes are
// either lean (the plug-in data and the children, no name or settings) or full named elements; both
// write, read and copy their children with them.
//
// The record is the common node record. Its substitute id list names, for the items after the first,
// the ids that stand in for a plug-in missing when a node is read. A library may hand over a longer
// record of its own layout: the host keeps the whole of it.
#pragma once

#include "hlv_node_data.h"

// The class ids of the two node classes, answered by nodes without a plug-in.
constexpr int32 NODE_TYPE_PLUGINLAYERNODE = 110061;
constexpr int32 NODE_TYPE_PLUGINNODE = 110062;
// Info bit of a graph node record: the class's nodes are lean.
constexpr int32 GRAPHNODE_INFO_LEAN = 0x40000000;
// A substitute id list counts itself: n words, the n - 1 ids after the count.
constexpr int32 GRAPHNODE_MAX_SUBSTITUTES = 8;

using GraphNodePluginRecord = NodeData;

// Fills a graph node record: the common part with the allocator, the icon (null: the host takes the
// one its icon library holds for the id, if any) and the chunk
// level of the plug-in's data, and the substitute id list (null: none), which the caller keeps until
// the registration is made (the host copies it).
GraphNodePluginRecord* FillGraphNodePluginCallbacks(GraphNodePluginRecord* record,
                                                    PluginDataAllocator allocator, int32 info, int32 level,
                                                    const int32* substitutes, const BaseBitmap* icon,
                                                    int32 version);

// Registers a graph node class: the record filled as above goes to the host's registration. False, with
// nothing registered, for a refused registration: among others a taken id, a substitute list whose
// count is below 1 or above GRAPHNODE_MAX_SUBSTITUTES, or an icon that cannot be copied.
bool RegisterGraphNodePlugin(int32 id, const String& name, int32 info, PluginDataAllocator allocator,
                             int32 level, const int32* substitutes, const BaseBitmap* icon);
