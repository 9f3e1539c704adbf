# The builds of the registrar test plug-in.
halvane_test_sdk_plugin(registrar SOURCE registrar/registrar.cpp)
halvane_test_sdk_plugin(registrar_single SOURCE registrar/registrar.cpp DEFINITIONS REGISTRAR_SINGLE)
