# The builds of the graph nodes test plug-in.
halvane_test_sdk_plugin(graphnodes SOURCE graphnodes/graphnodes.cpp)
