/*
 * Defines its own versions of the C and C++ runtime functions that allocate, lock, wait, sleep or
 * do I/O, so that a program's calls arrive here first. A hook hands its name to note, which stores
 * it with a backtrace if recordInto has given the current thread a Recording, and then forwards to
 * the next definition, found through dlsym and cached in a Next object. Thread-local flags keep
 * the work done beneath a hook from being noted again. While dlsym is still looking for malloc, a
 * small static arena serves the allocations, and bindEarly does all lookups ahead of main.
 */
#include "Recording.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

// Everything a real-time thread must not do passes through here: each hook
// notes the call when its thread is inside a scope, then forwards to the
// function it replaces (the next definition after this library).
//
// Initial-exec TLS: a hook must never make the loader allocate its variables.
#define QO_HOOK_TLS __attribute__ ((tls_model ("initial-exec")))

namespace
{
using qo::test::rtcheck::Recording;

// Null means the thread is not being checked. Each thread has its own pointer, so calls made by
// other threads at the same time are left out.
thread_local Recording* recording QO_HOOK_TLS = nullptr;
// Set while a hook records or forwards, so that what runs beneath it
// (backtrace loading its unwinder, operator new calling malloc) is not noted again.
thread_local bool busy QO_HOOK_TLS = false;
// Set while dlsym runs: it may allocate before malloc itself is found.
thread_local bool resolving QO_HOOK_TLS = false;

// Stores one event for the current thread, or returns at once when the thread is unchecked,
// already beneath a hook, or inside dlsym. The hooks call it before they forward, so the errno
// their caller sees is the one the real function left.
void note (const char* call) noexcept
{
    auto* r = recording;
    if (r == nullptr || busy || resolving)
        return;

    // backtrace may call functions hooked here. Without the flag such a call would come back into
    // note and use up further events for a single call.
    busy = true;
    // When the array is full the earliest events are kept and later calls only raise lost, so a
    // reader can tell that the list is incomplete.
    if (r->count < static_cast<int> (r->events.size()))
    {
        auto& event = r->events[static_cast<std::size_t> (r->count++)];
        event.call = call;
        // depth is the number of frames filled in. A deeper stack is cut off at the size of
        // frames, losing the outermost callers.
        event.depth = backtrace (event.frames.data(), static_cast<int> (event.frames.size()));
    }
    else
    {
        ++r->lost;
    }
    busy = false;
}

// Keeps busy set for the length of a forwarded call. It must be created after note, because note
// returns without recording when busy is set. It restores the earlier value instead of clearing
// the flag: if new[] forwards to a function that calls new, the inner object saves true and puts
// true back, and only the outer one returns it to false.
class Forwarding final
{
public:
    Forwarding() noexcept : wasBusy (busy) { busy = true; }
    ~Forwarding() { busy = wasBusy; }

    // A copy would put the flag back a second time, possibly after another hook had changed it.
    Forwarding (const Forwarding&) = delete;
    Forwarding& operator= (const Forwarding&) = delete;

private:
    bool wasBusy;
};

// The function this library replaces; null only while dlsym is finding it.
template <typename Function>
class Next final
{
public:
    // Being constexpr, it lets the objects below be initialised at compile time. A malloc that
    // arrives before this library's constructors have run therefore finds its Next object ready.
    // The name is kept as a pointer, so it must be a string that lives on, such as a literal.
    explicit constexpr Next (const char* symbolName) noexcept : name (symbolName) {}

    // After the first lookup this is a single atomic load. Two threads that arrive together before
    // that both run dlsym and store the same pointer, so no lock is needed, and a lock would
    // itself be hooked.
    Function get() noexcept
    {
        auto function = slot.load (std::memory_order_acquire);
        // A slot already filled is returned even during a lookup. An empty one gives null then,
        // which stops the chain malloc, get, dlsym, calloc, get from starting dlsym again and
        // recursing without end.
        if (function != nullptr || resolving)
            return function;

        // The flag covers the whole thread, not this one object: while it is set, no other Next
        // starts a lookup and note records nothing.
        resolving = true;
        auto* symbol = dlsym (RTLD_NEXT, name);
        resolving = false;
        // dlsym returns a void pointer, and C++ does not guarantee a cast from that to a function
        // pointer, so the bytes are copied instead.
        std::memcpy (&function, &symbol, sizeof function);
        slot.store (function, std::memory_order_release);
        return function;
    }

private:
    const char* name;
    std::atomic<Function> slot { nullptr };
};

// Serves the few allocations dlsym makes before malloc is known; never freed.
class BootstrapArena final
{
public:
    // Hands out the next piece of a fixed buffer, with a 16-byte header in front of it. A request
    // for 20 bytes is rounded up to 32 and takes 48 with the header, so the returned address stays
    // a multiple of 16. A request that runs past the end gets null.
    void* allocate (std::size_t size) noexcept
    {
        const auto rounded = (size + alignment - 1) / alignment * alignment + alignment;
        // The atomic add reserves the range in one step, so threads allocating at the same moment
        // get separate blocks without a lock.
        const auto start = used.fetch_add (rounded);
        if (start + rounded > sizeof (bytes))
            return nullptr;

        // The requested size, not the rounded one, goes into the header. realloc needs it to know
        // how much to copy.
        std::memcpy (bytes + start, &size, sizeof size);
        return bytes + start + alignment;
    }

    // Decides by address alone. Null lies outside the buffer, so it counts as not owned.
    bool owns (const void* p) const noexcept
    {
        const auto* c = static_cast<const unsigned char*> (p);
        return c >= bytes && c < bytes + sizeof (bytes);
    }

    // Valid only for a pointer that allocate returned, because it reads the header directly in
    // front of it.
    std::size_t sizeOf (const void* p) const noexcept
    {
        std::size_t size;
        std::memcpy (&size, static_cast<const unsigned char*> (p) - alignment, sizeof size);
        return size;
    }

private:
    static constexpr std::size_t alignment = 16;
    alignas (alignment) unsigned char bytes[65536] {};
    std::atomic<std::size_t> used { 0 };
};

// Its members have constant initialisers, so it can serve an allocation before any constructor of
// this library has run.
BootstrapArena arena;

// dlsym does not check types, so each function type here has to match the real signature exactly.
// A mismatch would compile and then pass the arguments wrongly.
Next<void* (*) (std::size_t)> nextMalloc ("malloc");
Next<void* (*) (std::size_t, std::size_t)> nextCalloc ("calloc");
Next<void* (*) (void*, std::size_t)> nextRealloc ("realloc");
Next<void* (*) (void*, std::size_t, std::size_t)> nextReallocarray ("reallocarray");
Next<void (*) (void*)> nextFree ("free");
Next<void* (*) (std::size_t, std::size_t)> nextAlignedAlloc ("aligned_alloc");
Next<void* (*) (std::size_t, std::size_t)> nextMemalign ("memalign");
Next<int (*) (void**, std::size_t, std::size_t)> nextPosixMemalign ("posix_memalign");
Next<void* (*) (std::size_t)> nextValloc ("valloc");
Next<void* (*) (std::size_t)> nextPvalloc ("pvalloc");

// C++ functions are looked up by their mangled names. The m in them stands for unsigned long,
// which is what std::size_t is on 64-bit Linux, so the names hold for such targets.
Next<void* (*) (std::size_t)> nextNew ("_Znwm");
Next<void* (*) (std::size_t)> nextNewArray ("_Znam");
Next<void* (*) (std::size_t, const std::nothrow_t&)> nextNewNothrow ("_ZnwmRKSt9nothrow_t");
Next<void* (*) (std::size_t, const std::nothrow_t&)> nextNewArrayNothrow ("_ZnamRKSt9nothrow_t");
Next<void* (*) (std::size_t, std::align_val_t)> nextNewAligned ("_ZnwmSt11align_val_t");
Next<void* (*) (std::size_t, std::align_val_t)> nextNewArrayAligned ("_ZnamSt11align_val_t");
Next<void* (*) (std::size_t, std::align_val_t, const std::nothrow_t&)> nextNewAlignedNothrow ("_ZnwmSt11align_val_tRKSt9nothrow_t");
Next<void* (*) (std::size_t, std::align_val_t, const std::nothrow_t&)> nextNewArrayAlignedNothrow ("_ZnamSt11align_val_tRKSt9nothrow_t");
Next<void (*) (void*)> nextDelete ("_ZdlPv");
Next<void (*) (void*)> nextDeleteArray ("_ZdaPv");
Next<void (*) (void*, std::size_t)> nextDeleteSized ("_ZdlPvm");
Next<void (*) (void*, std::size_t)> nextDeleteArraySized ("_ZdaPvm");
Next<void (*) (void*, std::align_val_t)> nextDeleteAligned ("_ZdlPvSt11align_val_t");
Next<void (*) (void*, std::align_val_t)> nextDeleteArrayAligned ("_ZdaPvSt11align_val_t");
Next<void (*) (void*, std::size_t, std::align_val_t)> nextDeleteSizedAligned ("_ZdlPvmSt11align_val_t");
Next<void (*) (void*, std::size_t, std::align_val_t)> nextDeleteArraySizedAligned ("_ZdaPvmSt11align_val_t");
Next<void (*) (void*, const std::nothrow_t&)> nextDeleteNothrow ("_ZdlPvRKSt9nothrow_t");
Next<void (*) (void*, const std::nothrow_t&)> nextDeleteArrayNothrow ("_ZdaPvRKSt9nothrow_t");
Next<void (*) (void*, std::align_val_t, const std::nothrow_t&)> nextDeleteAlignedNothrow ("_ZdlPvSt11align_val_tRKSt9nothrow_t");
Next<void (*) (void*, std::align_val_t, const std::nothrow_t&)> nextDeleteArrayAlignedNothrow ("_ZdaPvSt11align_val_tRKSt9nothrow_t");

Next<int (*) (pthread_mutex_t*)> nextMutexLock ("pthread_mutex_lock");
Next<int (*) (pthread_mutex_t*, const timespec*)> nextMutexTimedlock ("pthread_mutex_timedlock");
Next<int (*) (pthread_rwlock_t*)> nextRwlockRdlock ("pthread_rwlock_rdlock");
Next<int (*) (pthread_rwlock_t*)> nextRwlockWrlock ("pthread_rwlock_wrlock");
Next<int (*) (pthread_cond_t*, pthread_mutex_t*)> nextCondWait ("pthread_cond_wait");
Next<int (*) (pthread_cond_t*, pthread_mutex_t*, const timespec*)> nextCondTimedwait ("pthread_cond_timedwait");
Next<int (*) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*)> nextCondClockwait ("pthread_cond_clockwait");
Next<int (*) (pthread_t, void**)> nextJoin ("pthread_join");
Next<int (*) (sem_t*)> nextSemWait ("sem_wait");
Next<int (*) (sem_t*, const timespec*)> nextSemTimedwait ("sem_timedwait");

Next<unsigned int (*) (unsigned int)> nextSleep ("sleep");
Next<int (*) (useconds_t)> nextUsleep ("usleep");
Next<int (*) (const timespec*, timespec*)> nextNanosleep ("nanosleep");
Next<int (*) (clockid_t, int, const timespec*, timespec*)> nextClockNanosleep ("clock_nanosleep");

// The open family keeps the ellipsis in its types, since calling a variadic function through a
// type without it is undefined behaviour.
Next<int (*) (const char*, int, ...)> nextOpen ("open");
Next<int (*) (const char*, int, ...)> nextOpen64 ("open64");
Next<int (*) (int, const char*, int, ...)> nextOpenat ("openat");
Next<int (*) (int, const char*, int, ...)> nextOpenat64 ("openat64");
Next<int (*) (const char*, mode_t)> nextCreat ("creat");
Next<int (*) (int)> nextClose ("close");
Next<ssize_t (*) (int, void*, std::size_t)> nextRead ("read");
Next<ssize_t (*) (int, const void*, std::size_t)> nextWrite ("write");
Next<ssize_t (*) (int, void*, std::size_t, off_t)> nextPread ("pread");
Next<ssize_t (*) (int, const void*, std::size_t, off_t)> nextPwrite ("pwrite");
Next<ssize_t (*) (int, const iovec*, int)> nextReadv ("readv");
Next<ssize_t (*) (int, const iovec*, int)> nextWritev ("writev");
Next<int (*) (int)> nextFsync ("fsync");
Next<int (*) (int)> nextFdatasync ("fdatasync");
Next<int (*) (pollfd*, nfds_t, int)> nextPoll ("poll");
Next<int (*) (int, fd_set*, fd_set*, fd_set*, timeval*)> nextSelect ("select");
Next<void* (*) (void*, std::size_t, int, int, int, off_t)> nextMmap ("mmap");
Next<int (*) (void*, std::size_t)> nextMunmap ("munmap");

// The C library's own stream functions write without going through write().
Next<FILE* (*) (const char*, const char*)> nextFopen ("fopen");
Next<int (*) (FILE*)> nextFclose ("fclose");
Next<int (*) (FILE*)> nextFflush ("fflush");
Next<std::size_t (*) (const void*, std::size_t, std::size_t, FILE*)> nextFwrite ("fwrite");
Next<std::size_t (*) (void*, std::size_t, std::size_t, FILE*)> nextFread ("fread");
Next<int (*) (const char*, FILE*)> nextFputs ("fputs");
Next<int (*) (const char*)> nextPuts ("puts");
// Serves the fprintf and printf hooks too, because arguments collected in a va_list can only be
// passed on to a function that takes one.
Next<int (*) (FILE*, const char*, va_list)> nextVfprintf ("vfprintf");

// open() and its kin take a mode only when they may create a file.
mode_t modeArgument (int flags, va_list args) noexcept
{
    // Reading a mode that the caller did not pass would be undefined, so 0 stands in for it.
    // O_TMPFILE shares a bit with O_DIRECTORY on Linux, hence the comparison with the whole mask:
    // opening a directory with O_DIRECTORY alone must not read a mode.
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg (args, mode_t) : 0;
}

// Calls get on each object from left to right and drops the result. What counts is that every slot
// is filled afterwards.
template <typename... Hooks>
void bind (Hooks&... hooks)
{
    (hooks.get(), ...);
}

// Binds every hook before main, and loads the unwinder backtrace() needs, so
// that neither happens for the first time on a checked thread.
__attribute__ ((constructor)) void bindEarly()
{
    // One frame is enough, as the loading happens on the first call whatever depth is asked for.
    void* frame = nullptr;
    backtrace (&frame, 1);

    // A newly added Next object belongs in one of these lists. Left out, it would run dlsym on its
    // first use, which may be on a checked thread.
    bind (nextMalloc, nextCalloc, nextRealloc, nextReallocarray, nextFree, nextAlignedAlloc, nextMemalign,
          nextPosixMemalign, nextValloc, nextPvalloc);
    bind (nextNew, nextNewArray, nextNewNothrow, nextNewArrayNothrow, nextNewAligned, nextNewArrayAligned,
          nextNewAlignedNothrow, nextNewArrayAlignedNothrow, nextDelete, nextDeleteArray, nextDeleteSized,
          nextDeleteArraySized, nextDeleteAligned, nextDeleteArrayAligned, nextDeleteSizedAligned,
          nextDeleteArraySizedAligned, nextDeleteNothrow, nextDeleteArrayNothrow, nextDeleteAlignedNothrow,
          nextDeleteArrayAlignedNothrow);
    bind (nextMutexLock, nextMutexTimedlock, nextRwlockRdlock, nextRwlockWrlock, nextCondWait, nextCondTimedwait,
          nextCondClockwait, nextJoin, nextSemWait, nextSemTimedwait, nextSleep, nextUsleep, nextNanosleep,
          nextClockNanosleep);
    bind (nextOpen, nextOpen64, nextOpenat, nextOpenat64, nextCreat, nextClose, nextRead, nextWrite, nextPread,
          nextPwrite, nextReadv, nextWritev, nextFsync, nextFdatasync, nextPoll, nextSelect, nextMmap, nextMunmap);
    bind (nextFopen, nextFclose, nextFflush, nextFwrite, nextFread, nextFputs, nextPuts, nextVfprintf);
}
} // namespace

namespace qo::test::rtcheck
{
// Starts recording for the calling thread, or stops it when target is null. The Recording is not
// owned and has to stay alive until the pointer is replaced. note writes to it without a lock, so
// one Recording must not serve two threads at the same time.
void recordInto (Recording* target) noexcept { recording = target; }
} // namespace qo::test::rtcheck

extern "C"
{
void* malloc (std::size_t size) noexcept
{
    note ("malloc");
    // get returns null while this thread is inside dlsym. The allocation that dlsym asked for then
    // comes from the arena.
    if (auto* next = nextMalloc.get())
        return next (size);
    return arena.allocate (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    note ("calloc");
    if (auto* next = nextCalloc.get())
        return next (count, size);
    return arena.allocate (count * size); // the arena starts zeroed and is never reused
}

// Arena blocks have to be told apart first, because the C library's realloc knows nothing of them.
// Null and ordinary heap blocks go straight on to it.
void* realloc (void* p, std::size_t size) noexcept
{
    note ("realloc");
    if (p == nullptr || ! arena.owns (p))
    {
        if (auto* next = nextRealloc.get())
            return next (p, size);
        // Reached while dlsym runs. Null acts like a plain malloc from the arena. A heap block
        // cannot be resized here, so the result is null and the block itself stays as it was.
        return p == nullptr ? arena.allocate (size) : nullptr;
    }

    // An arena block cannot grow in place, so it is moved. The call goes through the hook above,
    // which takes the new block from the heap, or from the arena again during a lookup.
    auto* moved = malloc (size);
    // Copies the smaller of the two sizes: growing from 20 to 40 bytes copies 20, shrinking from
    // 40 to 8 copies 8. If malloc fails, the old block is left intact and null is returned.
    if (moved != nullptr)
        std::memcpy (moved, p, std::min (size, arena.sizeOf (p)));
    return moved;
}

void* reallocarray (void* p, std::size_t count, std::size_t size) noexcept
{
    note ("reallocarray");
    // The C library may carry this out by calling realloc, which would otherwise be noted as a
    // second event.
    const Forwarding forwarding;
    return nextReallocarray.get() (p, count, size);
}

// Freeing nothing is no call at all: it is not noted, here or by delete.
void free (void* p) noexcept
{
    if (p != nullptr)
        note ("free");
    // The C library would treat an arena address as a corrupt pointer, so this test has to come
    // before forwarding. The arena space is simply given up.
    if (arena.owns (p))
        return;
    // If free itself is still being looked up there is nothing to forward to, and the block stays
    // allocated.
    if (auto* next = nextFree.get())
        next (p);
}

// This hook and those below it have no arena to fall back on, unlike malloc. They count on get
// returning a function, which bindEarly arranges ahead of main.
void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    note ("aligned_alloc");
    return nextAlignedAlloc.get() (alignment, size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    note ("memalign");
    return nextMemalign.get() (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    note ("posix_memalign");
    return nextPosixMemalign.get() (result, alignment, size);
}

void* valloc (std::size_t size) noexcept
{
    note ("valloc");
    return nextValloc.get() (size);
}

void* pvalloc (std::size_t size) noexcept
{
    note ("pvalloc");
    return nextPvalloc.get() (size);
}

// Only the waiting kinds: a try-lock returns at once, which is what a real-time
// thread may do with a lock.
int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    note ("pthread_mutex_lock");
    return nextMutexLock.get() (mutex);
}

// A deadline limits the wait but does not remove it: the thread can still sleep until then, so
// this counts as a waiting call.
int pthread_mutex_timedlock (pthread_mutex_t* mutex, const timespec* until) noexcept
{
    note ("pthread_mutex_timedlock");
    return nextMutexTimedlock.get() (mutex, until);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
{
    note ("pthread_rwlock_rdlock");
    return nextRwlockRdlock.get() (lock);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
{
    note ("pthread_rwlock_wrlock");
    return nextRwlockWrlock.get() (lock);
}

int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    note ("pthread_cond_wait");
    return nextCondWait.get() (condition, mutex);
}

int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* until)
{
    note ("pthread_cond_timedwait");
    return nextCondTimedwait.get() (condition, mutex, until);
}

// libstdc++ uses this function for condition variable waits on the steady clock where the C
// library offers it. Hooking only the timedwait form would miss those waits.
int pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock, const timespec* until)
{
    note ("pthread_cond_clockwait");
    return nextCondClockwait.get() (condition, mutex, clock, until);
}

int pthread_join (pthread_t thread, void** result)
{
    note ("pthread_join");
    return nextJoin.get() (thread, result);
}

int sem_wait (sem_t* semaphore)
{
    note ("sem_wait");
    return nextSemWait.get() (semaphore);
}

int sem_timedwait (sem_t* semaphore, const timespec* until)
{
    note ("sem_timedwait");
    return nextSemTimedwait.get() (semaphore, until);
}

unsigned int sleep (unsigned int seconds)
{
    note ("sleep");
    return nextSleep.get() (seconds);
}

int usleep (useconds_t microseconds)
{
    note ("usleep");
    return nextUsleep.get() (microseconds);
}

int nanosleep (const timespec* duration, timespec* remaining)
{
    note ("nanosleep");
    return nextNanosleep.get() (duration, remaining);
}

int clock_nanosleep (clockid_t clock, int flags, const timespec* duration, timespec* remaining)
{
    note ("clock_nanosleep");
    return nextClockNanosleep.get() (clock, flags, duration, remaining);
}

// The optional mode has to be taken out of the variable arguments before it can be passed on. When
// the flags call for none, the 0 passed along is ignored by the real function.
int open (const char* path, int flags, ...)
{
    note ("open");
    va_list args;
    va_start (args, flags);
    const auto mode = modeArgument (flags, args);
    va_end (args);
    return nextOpen.get() (path, flags, mode);
}

int open64 (const char* path, int flags, ...)
{
    note ("open64");
    va_list args;
    va_start (args, flags);
    const auto mode = modeArgument (flags, args);
    va_end (args);
    return nextOpen64.get() (path, flags, mode);
}

int openat (int folder, const char* path, int flags, ...)
{
    note ("openat");
    va_list args;
    va_start (args, flags);
    const auto mode = modeArgument (flags, args);
    va_end (args);
    return nextOpenat.get() (folder, path, flags, mode);
}

// A separate symbol from openat, as open64 is from open. Code built for large files calls these
// names, so hooking the plain ones would not catch it.
int openat64 (int folder, const char* path, int flags, ...)
{
    note ("openat64");
    va_list args;
    va_start (args, flags);
    const auto mode = modeArgument (flags, args);
    va_end (args);
    return nextOpenat64.get() (folder, path, flags, mode);
}

// Always creates or truncates a file, so its mode is a fixed parameter and no variable arguments
// need reading.
int creat (const char* path, mode_t mode)
{
    note ("creat");
    return nextCreat.get() (path, mode);
}

int close (int fd)
{
    note ("close");
    return nextClose.get() (fd);
}

// Short counts and -1 go back to the caller unchanged, here and in the other transfer hooks. None
// of them retries.
ssize_t read (int fd, void* data, std::size_t size)
{
    note ("read");
    return nextRead.get() (fd, data, size);
}

ssize_t write (int fd, const void* data, std::size_t size)
{
    note ("write");
    return nextWrite.get() (fd, data, size);
}

ssize_t pread (int fd, void* data, std::size_t size, off_t offset)
{
    note ("pread");
    return nextPread.get() (fd, data, size, offset);
}

ssize_t pwrite (int fd, const void* data, std::size_t size, off_t offset)
{
    note ("pwrite");
    return nextPwrite.get() (fd, data, size, offset);
}

ssize_t readv (int fd, const iovec* parts, int count)
{
    note ("readv");
    return nextReadv.get() (fd, parts, count);
}

ssize_t writev (int fd, const iovec* parts, int count)
{
    note ("writev");
    return nextWritev.get() (fd, parts, count);
}

int fsync (int fd)
{
    note ("fsync");
    return nextFsync.get() (fd);
}

int fdatasync (int fd)
{
    note ("fdatasync");
    return nextFdatasync.get() (fd);
}

int poll (pollfd* fds, nfds_t count, int timeout)
{
    note ("poll");
    return nextPoll.get() (fds, count, timeout);
}

// The sets and the timeout are passed as the caller's own pointers, because select reports its
// results by changing them.
int select (int count, fd_set* reading, fd_set* writing, fd_set* failing, timeval* timeout)
{
    note ("select");
    return nextSelect.get() (count, reading, writing, failing, timeout);
}

void* mmap (void* address, std::size_t size, int protection, int flags, int fd, off_t offset) noexcept
{
    note ("mmap");
    return nextMmap.get() (address, size, protection, flags, fd, offset);
}

int munmap (void* address, std::size_t size) noexcept
{
    note ("munmap");
    return nextMunmap.get() (address, size);
}

FILE* fopen (const char* path, const char* mode)
{
    note ("fopen");
    // Opening a stream allocates it and closing frees it. With the flag held, those inner calls do
    // not appear as events beside fopen or fclose.
    const Forwarding forwarding;
    return nextFopen.get() (path, mode);
}

int fclose (FILE* file)
{
    note ("fclose");
    const Forwarding forwarding;
    return nextFclose.get() (file);
}

// A null file is valid and flushes every open output stream, so it is noted and forwarded like any
// other.
int fflush (FILE* file)
{
    note ("fflush");
    return nextFflush.get() (file);
}

// No Forwarding is held here, so a hooked call made beneath it, such as a malloc for the stream's
// buffer, is noted as an event of its own.
std::size_t fwrite (const void* data, std::size_t size, std::size_t count, FILE* file)
{
    note ("fwrite");
    return nextFwrite.get() (data, size, count, file);
}

std::size_t fread (void* data, std::size_t size, std::size_t count, FILE* file)
{
    note ("fread");
    return nextFread.get() (data, size, count, file);
}

int fputs (const char* text, FILE* file)
{
    note ("fputs");
    return nextFputs.get() (text, file);
}

// Compilers may turn a printf of a fixed line into puts, so such a call shows up under this name.
int puts (const char* text)
{
    note ("puts");
    return nextPuts.get() (text);
}

int vfprintf (FILE* file, const char* format, va_list args)
{
    note ("vfprintf");
    return nextVfprintf.get() (file, format, args);
}

// A variadic function cannot hand its arguments to another one directly, so they go on as a
// va_list. Calling nextVfprintf instead of the vfprintf hook keeps this to one event, under the
// name the caller used.
int fprintf (FILE* file, const char* format, ...)
{
    note ("fprintf");
    va_list args;
    va_start (args, format);
    const auto result = nextVfprintf.get() (file, format, args);
    va_end (args);
    return result;
}

int printf (const char* format, ...)
{
    note ("printf");
    va_list args;
    va_start (args, format);
    // The result is held in a variable because va_end has to run before the function returns.
    const auto result = nextVfprintf.get() (stdout, format, args);
    va_end (args);
    return result;
}
} // extern "C"

// The runtime's operator new calls malloc; the hook notes the outer call only.
void* operator new (std::size_t size)
{
    note ("operator new");
    // Comes after note, or the call would not be recorded. If the real operator throws
    // std::bad_alloc, the destructor still restores busy as the exception leaves.
    const Forwarding forwarding;
    return nextNew.get() (size);
}

// The runtime's array form calls the plain operator new, which arrives in the hook above with busy
// already set. Only the array call is recorded.
void* operator new[] (std::size_t size)
{
    note ("operator new[]");
    const Forwarding forwarding;
    return nextNewArray.get() (size);
}

// The tag only selects the overload. Failure comes back as null, and the event has the same name
// as for the throwing form.
void* operator new (std::size_t size, const std::nothrow_t& tag) noexcept
{
    note ("operator new");
    const Forwarding forwarding;
    return nextNewNothrow.get() (size, tag);
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    note ("operator new[]");
    const Forwarding forwarding;
    return nextNewArrayNothrow.get() (size, tag);
}

// Chosen for types aligned more strictly than plain new guarantees. The runtime gets such blocks
// from aligned_alloc or a similar function, which is hooked too and kept quiet by the flag.
void* operator new (std::size_t size, std::align_val_t alignment)
{
    note ("operator new");
    const Forwarding forwarding;
    return nextNewAligned.get() (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    note ("operator new[]");
    const Forwarding forwarding;
    return nextNewArrayAligned.get() (size, alignment);
}

// Combines the two variants above: the alignment goes on unchanged, and null instead of an
// exception reports failure.
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    note ("operator new");
    const Forwarding forwarding;
    return nextNewAlignedNothrow.get() (size, alignment, tag);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    note ("operator new[]");
    const Forwarding forwarding;
    return nextNewArrayAlignedNothrow.get() (size, alignment, tag);
}

// Null is still forwarded, where it has no effect, but it leaves no event. For a real block the
// runtime goes on to call free, which the flag keeps from being noted as well.
void operator delete (void* p) noexcept
{
    if (p != nullptr)
        note ("operator delete");
    const Forwarding forwarding;
    nextDelete.get() (p);
}

void operator delete[] (void* p) noexcept
{
    if (p != nullptr)
        note ("operator delete[]");
    const Forwarding forwarding;
    nextDeleteArray.get() (p);
}

// Compilers call this form when they know the size of the object. It is noted under the same name
// as the unsized one, so an event does not tell which was used.
void operator delete (void* p, std::size_t size) noexcept
{
    if (p != nullptr)
        note ("operator delete");
    const Forwarding forwarding;
    nextDeleteSized.get() (p, size);
}

void operator delete[] (void* p, std::size_t size) noexcept
{
    if (p != nullptr)
        note ("operator delete[]");
    const Forwarding forwarding;
    nextDeleteArraySized.get() (p, size);
}

// Pairs with the aligned new. Memory from that form has to be released through an aligned delete,
// so the call goes on to the matching signature and not to the plain one.
void operator delete (void* p, std::align_val_t alignment) noexcept
{
    if (p != nullptr)
        note ("operator delete");
    const Forwarding forwarding;
    nextDeleteAligned.get() (p, alignment);
}

void operator delete[] (void* p, std::align_val_t alignment) noexcept
{
    if (p != nullptr)
        note ("operator delete[]");
    const Forwarding forwarding;
    nextDeleteArrayAligned.get() (p, alignment);
}

// Size and alignment are both passed on, since the next definition may rely on either to find the
// block.
void operator delete (void* p, std::size_t size, std::align_val_t alignment) noexcept
{
    if (p != nullptr)
        note ("operator delete");
    const Forwarding forwarding;
    nextDeleteSizedAligned.get() (p, size, alignment);
}

void operator delete[] (void* p, std::size_t size, std::align_val_t alignment) noexcept
{
    if (p != nullptr)
        note ("operator delete[]");
    const Forwarding forwarding;
    nextDeleteArraySizedAligned.get() (p, size, alignment);
}

// The language calls this form by itself only when a constructor throws after a nothrow new. An
// ordinary delete expression uses the forms above.
void operator delete (void* p, const std::nothrow_t& tag) noexcept
{
    if (p != nullptr)
        note ("operator delete");
    const Forwarding forwarding;
    nextDeleteNothrow.get() (p, tag);
}

void operator delete[] (void* p, const std::nothrow_t& tag) noexcept
{
    if (p != nullptr)
        note ("operator delete[]");
    const Forwarding forwarding;
    nextDeleteArrayNothrow.get() (p, tag);
}

void operator delete (void* p, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    if (p != nullptr)
        note ("operator delete");
    const Forwarding forwarding;
    nextDeleteAlignedNothrow.get() (p, alignment, tag);
}

// The last of the array forms follows the same order as the rest: test for null, note, hold the
// flag, forward.
void operator delete[] (void* p, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    if (p != nullptr)
        note ("operator delete[]");
    const Forwarding forwarding;
    nextDeleteArrayAlignedNothrow.get() (p, alignment, tag);
}
