// Marker stamps: a process-wide serial with an epoch that counts the serial's wrap-arounds.
#include "foundation/marker.h"

#include <mutex>

namespace {
std::mutex g_markerMutex;
uint32 g_serial = 0;
uint32 g_epoch = 0;
} // namespace

Marker::Marker()
{
  std::lock_guard<std::mutex> lock(g_markerMutex);
  if (++g_serial == 0) ++g_epoch;
  serial_ = int32(g_serial);
  epoch_ = int32(g_epoch);
}
