# The builds of the protocol test plug-in.
halvane_test_sdk_plugin(protocol_high SOURCE protocol/protocol.cpp
  DEFINITIONS PROTOCOL_NAME="high" PROTOCOL_PRIORITY=10000)
halvane_test_sdk_plugin(protocol_low SOURCE protocol/protocol.cpp DEFINITIONS PROTOCOL_NAME="low")
halvane_test_sdk_plugin(protocol_silent SOURCE protocol/protocol.cpp
  DEFINITIONS PROTOCOL_NAME="silent" PROTOCOL_SILENT)
halvane_test_sdk_plugin(protocol_refusing SOURCE protocol/protocol.cpp
  DEFINITIONS PROTOCOL_NAME="refusing" PROTOCOL_PRIORITY=77 PROTOCOL_PRIORITY_ANSWER=false)
