# The builds of the data types test plug-in.
halvane_test_sdk_plugin(datatypes SOURCE datatypes/datatypes.cpp)
