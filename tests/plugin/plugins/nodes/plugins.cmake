# The builds of the nodes test plug-in.
halvane_test_sdk_plugin(nodes SOURCE nodes/nodes.cpp)
halvane_test_sdk_plugin(nodes_hooks SOURCE nodes/nodes.cpp DEFINITIONS NODES_HOOKS)
halvane_test_sdk_plugin(nodes_rival SOURCE nodes/nodes.cpp DEFINITIONS NODES_RIVAL)
halvane_test_sdk_plugin(nodes_plane SOURCE nodes/nodes.cpp DEFINITIONS NODES_PLANE)
