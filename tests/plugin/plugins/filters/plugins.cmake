# The builds of the file-format test plug-in.
halvane_test_sdk_plugin(filters SOURCE filters/filters.cpp)
