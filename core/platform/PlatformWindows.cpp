#if defined(_WIN32)

#include "Platform.h"

#include <windows.h>

#include <dbghelp.h>

namespace qo::core::platform
{

std::uint64_t tickMs() noexcept
{
    return GetTickCount64();
}

unsigned long currentThreadId() noexcept
{
    return GetCurrentThreadId();
}

unsigned long currentProcessId() noexcept
{
    return GetCurrentProcessId();
}

bool runsUnderWine() noexcept
{
    // Wine's ntdll exports its version; Windows' never does.
    const auto ntdll = GetModuleHandleA ("ntdll.dll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
}

LocalTime localTime() noexcept
{
    SYSTEMTIME now {};
    GetLocalTime (&now);
    return { now.wHour, now.wMinute, now.wSecond, now.wMilliseconds };
}

std::string userDataFolder()
{
    char value[260] {};
    const auto length = GetEnvironmentVariableA ("APPDATA", value, sizeof (value));

    // A value that does not fit comes back as the size it would need.
    if (length == 0 || length >= sizeof (value))
        return {};

    return std::string (value, length);
}

void createDirectory (const std::string& path)
{
    CreateDirectoryA (path.c_str(), nullptr);
}

bool writeProcessDump (const std::string& path)
{
    using WriteDump = BOOL (WINAPI*) (HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                      PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

    // Looked up at run time and never unloaded: the dump is a bonus, not a dependency.
    const auto library = LoadLibraryA ("dbghelp.dll");

    if (library == nullptr)
        return false;

    // Through the generic function type, which compilers accept as a deliberate cast.
    const auto writeDump = reinterpret_cast<WriteDump> (reinterpret_cast<void (*)()> (GetProcAddress (library, "MiniDumpWriteDump")));

    if (writeDump == nullptr)
        return false;

    const auto file = CreateFileA (path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);

    if (file == INVALID_HANDLE_VALUE)
        return false;

    writeDump (GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpWithThreadInfo, nullptr, nullptr, nullptr);
    CloseHandle (file);
    return true;
}

struct StopSignal::Impl
{
    // Manual reset, not signalled. Should creation fail, every wait fails at once
    // and the watchdog ends as if stopped.
    HANDLE event = CreateEventA (nullptr, TRUE, FALSE, nullptr);
};

StopSignal::StopSignal()
    : impl (std::make_unique<Impl>())
{
}

StopSignal::~StopSignal()
{
    if (impl->event != nullptr)
        CloseHandle (impl->event);
}

void StopSignal::reset()
{
    ResetEvent (impl->event);
}

void StopSignal::signal()
{
    SetEvent (impl->event);
}

bool StopSignal::wait (std::uint32_t timeoutMs)
{
    return WaitForSingleObject (impl->event, timeoutMs) != WAIT_TIMEOUT;
}

} // namespace qo::core::platform

#endif
