# The builds of the video post test plug-in.
halvane_test_sdk_plugin(videopost SOURCE videopost/videopost.cpp)
