# The builds of the materials test plug-in.
halvane_test_sdk_plugin(materials SOURCE materials/materials.cpp)
