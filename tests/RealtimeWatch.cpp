/*
 * Replaces the C allocation functions, pthread_mutex_lock and pthread_mutex_trylock for the whole
 * test program. Each replacement adds to thread-local counters while watching is on and then
 * passes the call along, so only calls on the watching thread are counted. begin zeroes both
 * counters and starts watching; end stops watching and returns both counts.
 */
#include "RealtimeWatch.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>

namespace
{
thread_local bool watching = false;
thread_local int allocations = 0;
thread_local int mutexLocks = 0;

void countAllocation()
{
    if (watching)
        ++allocations;
}

void countLock()
{
    if (watching)
        ++mutexLocks;
}

using LockFunction = int (*) (pthread_mutex_t*);

// RTLD_NEXT finds the next definition after this object in the lookup order, which is the one
// these replacements hide.
LockFunction realLockFunction (const char* name)
{
    return reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, name));
}
} // namespace

void RealtimeWatch::begin()
{
    allocations = mutexLocks = 0;
    watching = true;
}

RealtimeWatch::Counts RealtimeWatch::end()
{
    watching = false;
    return { allocations, mutexLocks };
}

// The counting functions hand each request on to the allocator that would
// otherwise have served it: glibc's, or under ThreadSanitizer the
// sanitizer's own, which must see every block it is later asked to free.
// (The mutex functions find the sanitizer's versions through RTLD_NEXT.)
#if VORN_ALLOCATE_THROUGH_THREAD_SANITIZER
 #define VORN_NEXT_ALLOCATOR(name) __interceptor_##name
#else
 #define VORN_NEXT_ALLOCATOR(name) __libc_##name
#endif

extern "C"
{
void* VORN_NEXT_ALLOCATOR (malloc) (size_t);
void* VORN_NEXT_ALLOCATOR (calloc) (size_t, size_t);
void* VORN_NEXT_ALLOCATOR (realloc) (void*, size_t);
void* VORN_NEXT_ALLOCATOR (memalign) (size_t, size_t);

void* malloc (size_t size)
{
    // Counted before the call is passed on, so an allocation that fails still counts.
    countAllocation();
    return VORN_NEXT_ALLOCATOR (malloc) (size);
}

void* calloc (size_t count, size_t size)
{
    countAllocation();
    return VORN_NEXT_ALLOCATOR (calloc) (count, size);
}

void* realloc (void* pointer, size_t size)
{
    countAllocation();
    return VORN_NEXT_ALLOCATOR (realloc) (pointer, size);
}

// Both aligned forms are served by the next allocator's memalign.
void* aligned_alloc (size_t alignment, size_t size)
{
    countAllocation();
    return VORN_NEXT_ALLOCATOR (memalign) (alignment, size);
}

void* memalign (size_t alignment, size_t size)
{
    countAllocation();
    return VORN_NEXT_ALLOCATOR (memalign) (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    countAllocation();
    *result = VORN_NEXT_ALLOCATOR (memalign) (alignment, size);
    // A null block becomes ENOMEM; otherwise the result is 0.
    return *result != nullptr ? 0 : ENOMEM;
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    // Resolved once, on the first call; after that each lock is counted and then done by the real
    // function.
    static const auto real = realLockFunction ("pthread_mutex_lock");
    countLock();
    return real (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    static const auto real = realLockFunction ("pthread_mutex_trylock");
    countLock();
    return real (mutex);
}
}
