// The global lock: a statically initialised recursive mutex, so that no allocation and no start-up order
// stands between a caller and the lock.
#include "system/ge_global_lock.h"

#include <pthread.h>

namespace {
pthread_mutex_t g_global_lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
}

void GeEnterGlobalLock() { pthread_mutex_lock(&g_global_lock); }
void GeLeaveGlobalLock() { pthread_mutex_unlock(&g_global_lock); }
