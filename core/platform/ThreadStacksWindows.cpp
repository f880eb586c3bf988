/*
 * Reads the stacks of the process's other threads from outside, then turns single addresses into
 * module and symbol names. Each thread is suspended only while its registers are copied, and the
 * walk and the visitor run after it has resumed. The symbol handler set up before the first
 * reading is shared by the walk and by describeFrame, which does not set it up itself, so names
 * depend on a reading having come first.
 */
#if defined(_WIN32)

#include "ThreadStacks.h"

#include <mutex>

#include <windows.h>

#include <dbghelp.h>
#include <tlhelp32.h>

namespace qo::core::platform
{

namespace
{
    void initialiseSymbols()
    {
        // Once per process, whatever the result: a failure only costs the symbol names.
        static std::once_flag once;
        std::call_once (once, [] {
            SymSetOptions (SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES);
            SymInitialize (GetCurrentProcess(), nullptr, TRUE);
        });
    }

    // Walks a copy of the registers while the thread runs again; the walk consumes the copy.
    void walkStack (HANDLE thread, CONTEXT& context, ThreadStack& stack)
    {
        STACKFRAME64 frame {};
        frame.AddrPC.Offset = context.Rip;
        frame.AddrPC.Mode = AddrModeFlat;
        frame.AddrFrame.Offset = context.Rbp;
        frame.AddrFrame.Mode = AddrModeFlat;
        frame.AddrStack.Offset = context.Rsp;
        frame.AddrStack.Mode = AddrModeFlat;

        // The test for a full array comes first, so a deeper stack is cut at maxFrames and the
        // index stays in range.
        while (stack.numFrames < ThreadStack::maxFrames
               && StackWalk64 (IMAGE_FILE_MACHINE_AMD64, GetCurrentProcess(), thread, &frame, &context, nullptr,
                               SymFunctionTableAccess64, SymGetModuleBase64, nullptr)
               && frame.AddrPC.Offset != 0)
        {
            stack.frames[stack.numFrames++] = static_cast<std::uintptr_t> (frame.AddrPC.Offset);
        }
    }
} // namespace

void forEachOtherThreadStack (const std::function<void (const ThreadStack&)>& visit)
{
    initialiseSymbols();

    const auto snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPTHREAD, 0);

    if (snapshot == INVALID_HANDLE_VALUE)
        return;

    const auto processId = GetCurrentProcessId();
    const auto self = GetCurrentThreadId();
    THREADENTRY32 entry {};
    // Thread32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof (entry);

    for (auto more = Thread32First (snapshot, &entry); more; more = Thread32Next (snapshot, &entry))
    {
        // The snapshot lists the threads of the whole system whatever process ID it is given, so
        // other processes are filtered out here. Suspending the calling thread would stop this
        // loop for good.
        if (entry.th32OwnerProcessID != processId || entry.th32ThreadID == self)
            continue;

        const auto thread = OpenThread (THREAD_QUERY_INFORMATION | THREAD_GET_CONTEXT | THREAD_SUSPEND_RESUME,
                                        FALSE, entry.th32ThreadID);

        if (thread == nullptr)
            continue;

        if (SuspendThread (thread) != static_cast<DWORD> (-1))
        {
            CONTEXT context {};
            context.ContextFlags = CONTEXT_FULL;
            const auto haveContext = GetThreadContext (thread, &context) != FALSE;
            // Resume comes before anything that may allocate or lock: the stopped thread could
            // hold the heap's lock, and waiting for it here would never end. It also runs when the
            // registers could not be read.
            ResumeThread (thread);

            if (haveContext)
            {
                ThreadStack stack;
                stack.threadId = entry.th32ThreadID;
                walkStack (thread, context, stack);
                visit (stack);
            }
        }

        CloseHandle (thread);
    }

    CloseHandle (snapshot);
}

FrameDescription describeFrame (const ThreadStack& stack, int index)
{
    FrameDescription frame;
    const auto address = stack.frames[index];

    HMODULE module = nullptr;
    char path[MAX_PATH] {};

    // The reference count stays unchanged, so there is no module handle to free.
    if (GetModuleHandleExA (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR> (address), &module)
        && GetModuleFileNameA (module, path, MAX_PATH) > 0)
    {
        const std::string fullPath (path);
        frame.module = fullPath.substr (fullPath.find_last_of ("\\/") + 1);
        frame.inModule = true;
        // A module handle is its load address: 0x7ff600001234 in a module loaded at 0x7ff600000000
        // gives 0x1234.
        frame.moduleOffset = address - reinterpret_cast<std::uintptr_t> (module);
    }

    constexpr DWORD maxNameLength = 255;
    // SYMBOL_INFO ends in a one-character name array; the extra bytes let the name run on past the
    // struct.
    alignas (SYMBOL_INFO) char buffer[sizeof (SYMBOL_INFO) + maxNameLength] {};
    auto* symbol = reinterpret_cast<SYMBOL_INFO*> (buffer);
    symbol->SizeOfStruct = sizeof (SYMBOL_INFO);
    symbol->MaxNameLen = maxNameLength;
    DWORD64 displacement = 0;

    if (SymFromAddr (GetCurrentProcess(), address, &displacement, symbol))
    {
        frame.symbol = symbol->Name;
        frame.offset = displacement;
    }

    return frame;
}

void stopReadingThreadStacks()
{
    // Suspending threads leaves nothing behind.
}

} // namespace qo::core::platform

#endif
