#include "ThreadStacks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <cxxabi.h>
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#include <unwind.h>

namespace qo::core::platform
{

namespace
{
    // A thread's stack is read by the thread itself, in the handler of a signal
    // sent to it alone. One request is open at a time; its word holds the state,
    // the thread's ID and a generation, so that a late answer to an abandoned
    // request can never be taken for the answer to a newer one.
    enum : std::uint64_t
    {
        idle = 0,
        requested = 1,
        writing = 2,
        answered = 3,
        stateMask = 3
    };

    std::atomic<std::uint64_t> request { idle };
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "the signal handler needs a lock-free word");

    // Written only by the handler that owns the open request.
    int answerFrames = 0;
    std::uintptr_t answer[ThreadStack::maxFrames] {};

    std::uint64_t makeRequest (std::uint64_t generation, pid_t threadId)
    {
        return (generation << 34) | (static_cast<std::uint64_t> (static_cast<std::uint32_t> (threadId)) << 2) | requested;
    }

    pid_t threadOf (std::uint64_t word)
    {
        return static_cast<pid_t> ((word >> 2) & 0xffffffffu);
    }

    struct Walk
    {
        std::uintptr_t* frames = nullptr;
        int numFrames = 0;
        bool reachedThread = false;
    };

    _Unwind_Reason_Code collectFrame (_Unwind_Context* context, void* data)
    {
        auto& walk = *static_cast<Walk*> (data);
        int interrupted = 0;
        const auto address = static_cast<std::uintptr_t> (_Unwind_GetIPInfo (context, &interrupted));

        // The first frames are the handler's own; the thread's begin where the signal came in.
        if (! walk.reachedThread)
        {
            if (interrupted == 0)
                return _URC_NO_REASON;

            walk.reachedThread = true;
        }

        if (address == 0 || walk.frames == nullptr)
            return _URC_END_OF_STACK;

        walk.frames[walk.numFrames++] = address;
        return walk.numFrames < ThreadStack::maxFrames ? _URC_NO_REASON : _URC_END_OF_STACK;
    }

    // Async-signal-safe: the unwinder has been used once already, so it neither
    // allocates nor initialises anything here.
    void answerStackRequest (int, siginfo_t*, void*)
    {
        const auto savedErrno = errno;
        auto word = request.load (std::memory_order_acquire);

        if ((word & stateMask) == requested && threadOf (word) == gettid()
            && request.compare_exchange_strong (word, (word & ~std::uint64_t { stateMask }) | writing, std::memory_order_acq_rel))
        {
            Walk walk;
            walk.frames = answer;
            _Unwind_Backtrace (collectFrame, &walk);
            answerFrames = walk.numFrames;
            request.store ((word & ~std::uint64_t { stateMask }) | answered, std::memory_order_release);
        }

        errno = savedErrno;
    }

    bool isOurs (const struct sigaction& action)
    {
        return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == answerStackRequest;
    }

    bool isUnclaimed (const struct sigaction& action)
    {
        return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
    }

    // 0 when every real-time signal already belongs to someone else.
    int claimSignal (struct sigaction& previous)
    {
        Walk warmUp;
        _Unwind_Backtrace (collectFrame, &warmUp);

        // A host's own handlers stay untouched: only a signal nobody handles is taken.
        for (auto candidate = SIGRTMAX; candidate >= SIGRTMIN; --candidate)
        {
            struct sigaction current {};

            if (sigaction (candidate, nullptr, &current) != 0 || ! isUnclaimed (current))
                continue;

            struct sigaction action {};
            action.sa_sigaction = answerStackRequest;
            action.sa_flags = SA_SIGINFO | SA_RESTART;
            sigemptyset (&action.sa_mask);

            if (sigaction (candidate, &action, &previous) == 0)
                return candidate;
        }

        return 0;
    }

    bool waitForAnswer (std::uint64_t expected, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;

        while (request.load (std::memory_order_acquire) != expected)
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }

        return true;
    }

    std::vector<pid_t> otherThreads()
    {
        std::vector<pid_t> threads;
        auto* folder = opendir ("/proc/self/task");

        if (folder == nullptr)
            return threads;

        const auto self = gettid();

        while (const auto* entry = readdir (folder))
        {
            char* end = nullptr;
            const auto threadId = static_cast<pid_t> (std::strtol (entry->d_name, &end, 10));

            if (end != entry->d_name && *end == '\0' && threadId > 0 && threadId != self)
                threads.push_back (threadId);
        }

        closedir (folder);
        return threads;
    }

    // Such a thread could not answer; asking it would only cost the wait.
    bool blocksSignal (pid_t threadId, int signalNumber)
    {
        char path[64];
        std::snprintf (path, sizeof (path), "/proc/self/task/%d/status", static_cast<int> (threadId));
        auto* status = std::fopen (path, "re");

        if (status == nullptr)
            return false;

        std::uint64_t blocked = 0;
        char line[256];

        while (std::fgets (line, sizeof (line), status) != nullptr)
        {
            if (std::strncmp (line, "SigBlk:", 7) == 0)
            {
                blocked = std::strtoull (line + 7, nullptr, 16);
                break;
            }
        }

        std::fclose (status);
        return ((blocked >> (signalNumber - 1)) & 1u) != 0;
    }

    class StackReader final
    {
    public:
        bool read (pid_t threadId, ThreadStack& stack)
        {
            const std::lock_guard lock (mutex);

            if (! ready() || blocksSignal (threadId, signalNumber))
                return false;

            // A handler still busy with an abandoned request owns the buffer.
            if ((request.load (std::memory_order_acquire) & stateMask) == writing)
                return false;

            const auto wanted = makeRequest (++generation, threadId);
            const auto done = (wanted & ~std::uint64_t { stateMask }) | answered;
            request.store (wanted, std::memory_order_release);

            if (tgkill (getpid(), threadId, signalNumber) != 0)
            {
                request.store (idle, std::memory_order_release);
                return false;
            }

            // A thread that cannot run, say in uninterruptible sleep, must not hold up the report for long.
            if (! waitForAnswer (done, std::chrono::milliseconds (500)))
            {
                auto unanswered = wanted;

                if (request.compare_exchange_strong (unanswered, idle, std::memory_order_acq_rel))
                    return false;

                if (! waitForAnswer (done, std::chrono::milliseconds (1000)))
                    return false;
            }

            stack.threadId = static_cast<unsigned long> (threadId);
            stack.numFrames = answerFrames;
            std::copy (answer, answer + answerFrames, stack.frames);
            request.store (idle, std::memory_order_release);
            return true;
        }

        void release()
        {
            const std::lock_guard lock (mutex);

            if (signalNumber != 0)
            {
                // A handler still writing an abandoned answer must be out of our code first.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (1);

                while ((request.load (std::memory_order_acquire) & stateMask) == writing
                       && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for (std::chrono::microseconds (100));

                struct sigaction current {};

                // A handler installed over ours since is its owner's to keep.
                if (sigaction (signalNumber, nullptr, &current) == 0 && isOurs (current))
                {
                    // Ignoring discards a signal still pending for an abandoned request,
                    // which the default action would otherwise turn into the end of the process.
                    struct sigaction ignore {};
                    ignore.sa_handler = SIG_IGN;
                    sigemptyset (&ignore.sa_mask);
                    sigaction (signalNumber, &ignore, nullptr);
                    sigaction (signalNumber, &previous, nullptr);
                }
            }

            signalNumber = 0;
            triedToClaim = false;
        }

    private:
        bool ready()
        {
            if (signalNumber == 0 && ! triedToClaim)
            {
                triedToClaim = true;
                signalNumber = claimSignal (previous);
            }

            if (signalNumber == 0)
                return false;

            // Someone may have taken the signal over since; then its handler is not ours to trigger.
            struct sigaction current {};
            return sigaction (signalNumber, nullptr, &current) == 0 && isOurs (current);
        }

        std::mutex mutex;
        bool triedToClaim = false;
        int signalNumber = 0;
        std::uint64_t generation = 0;
        struct sigaction previous {};
    };

    StackReader& stackReader()
    {
        static StackReader reader;
        return reader;
    }
} // namespace

void forEachOtherThreadStack (const std::function<void (const ThreadStack&)>& visit)
{
    for (const auto threadId : otherThreads())
    {
        ThreadStack stack;

        if (stackReader().read (threadId, stack))
            visit (stack);
    }
}

void stopReadingThreadStacks()
{
    stackReader().release();
}

FrameDescription describeFrame (const ThreadStack& stack, int index)
{
    FrameDescription frame;
    const auto address = stack.frames[index];
    // A return address may already lie in the next function; the call before it does not.
    const auto lookup = index == 0 ? address : address - 1;

    Dl_info info {};
    void* symbolEntry = nullptr;

    if (dladdr1 (reinterpret_cast<void*> (lookup), &info, &symbolEntry, RTLD_DL_SYMENT) == 0)
        return frame;

    const auto* symbol = static_cast<const ElfW (Sym)*> (symbolEntry);

    if (info.dli_fname != nullptr && info.dli_fname[0] != '\0')
    {
        const auto* slash = std::strrchr (info.dli_fname, '/');
        frame.module = slash != nullptr ? slash + 1 : info.dli_fname;
    }

    // The load bias maps the file's addresses to the process's: it is the module's base for a
    // shared library or a position-independent executable, and 0 for a fixed-address executable,
    // whose file addresses are the process's own.
    Dl_info moduleInfo {};
    void* linkMapEntry = nullptr;

    if (dladdr1 (reinterpret_cast<void*> (lookup), &moduleInfo, &linkMapEntry, RTLD_DL_LINKMAP) != 0 && linkMapEntry != nullptr)
    {
        frame.inModule = true;
        frame.moduleOffset = address - static_cast<const link_map*> (linkMapEntry)->l_addr;
    }

    // dladdr gives the nearest exported symbol below the address, which for a
    // hidden function is a different one; its size tells the two apart.
    const auto start = reinterpret_cast<std::uintptr_t> (info.dli_saddr);
    const auto covers = info.dli_sname != nullptr && start != 0 && start <= lookup
                        && (symbol == nullptr || symbol->st_size == 0 || lookup - start < symbol->st_size);

    if (! covers)
        return frame;

    auto status = -1;
    auto* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
    frame.symbol = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
    std::free (demangled);
    frame.offset = address - start;
    return frame;
}

} // namespace qo::core::platform
