// The one global lock of the thread layer: a recursive lock around data that the application thread
// and the worker threads share (documents, the asynchronous message queue, render lists, movie codecs).
// It is valid from static initialisation on, before and after the thread layer's own lifetime.
#pragma once

void GeEnterGlobalLock();
void GeLeaveGlobalLock();

// Holds the global lock for a scope.
class GeGlobalLocker
{
public:
  GeGlobalLocker() { GeEnterGlobalLock(); }
  ~GeGlobalLocker() { GeLeaveGlobalLock(); }
  GeGlobalLocker(const GeGlobalLocker&) = delete;
  GeGlobalLocker& operator=(const GeGlobalLocker&) = delete;
};
