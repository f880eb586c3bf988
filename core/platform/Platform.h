#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The few operating-system services the diagnostics need, one source file per system.
namespace qo::core::platform
{

// Milliseconds of a monotonic clock; never 0 in practice, so 0 can mean "never".
std::uint64_t tickMs() noexcept;

unsigned long currentThreadId() noexcept;
unsigned long currentProcessId() noexcept;

// True for the Windows build running under Wine, whose graphics differ from Windows'.
bool runsUnderWine() noexcept;

struct LocalTime
{
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
};

LocalTime localTime() noexcept;

// The per-user application-data folder, or empty when it cannot be determined.
std::string userDataFolder();

constexpr char pathSeparator =
#if defined(_WIN32)
    '\\';
#else
    '/';
#endif

// Failures, for example because the folder exists, are the caller's to ignore.
void createDirectory (const std::string& path);

// Writes a dump of the whole process; false when none was written.
bool writeProcessDump (const std::string& path);

// A manual-reset event: once signalled it stays signalled until reset.
class StopSignal final
{
public:
    StopSignal();
    ~StopSignal();

    void reset();
    void signal();

    // True when the signal ended the wait, false on time-out.
    bool wait (std::uint32_t timeoutMs);

    StopSignal (const StopSignal&) = delete;
    StopSignal& operator= (const StopSignal&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace qo::core::platform
