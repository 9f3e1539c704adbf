# The builds of the tools test plug-in.
halvane_test_sdk_plugin(tools SOURCE tools/tools.cpp)
