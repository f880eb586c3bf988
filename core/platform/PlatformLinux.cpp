/*
 * Implements the platform services with POSIX and Linux calls. The free functions keep nothing
 * between calls. StopSignal pairs a mutex-guarded flag with a condition variable, so that signal
 * can end a wait before its time-out.
 */
#include "Platform.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace qo::core::platform
{

std::uint64_t tickMs() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_MONOTONIC, &now);
    // Whole milliseconds, rounded down: 12 s and 345678901 ns give 12345.
    return static_cast<std::uint64_t> (now.tv_sec) * 1000u + static_cast<std::uint64_t> (now.tv_nsec / 1000000);
}

unsigned long currentThreadId() noexcept
{
    return static_cast<unsigned long> (gettid());
}

unsigned long currentProcessId() noexcept
{
    return static_cast<unsigned long> (getpid());
}

bool runsUnderWine() noexcept
{
    return false;
}

LocalTime localTime() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_REALTIME, &now);
    tm local {};
    // Fills the caller's own struct, whereas localtime shares one between threads.
    localtime_r (&now.tv_sec, &local);
    return { local.tm_hour, local.tm_min, local.tm_sec, static_cast<int> (now.tv_nsec / 1000000) };
}

std::string userDataFolder()
{
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (const auto* config = std::getenv ("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return config;

    // An empty HOME is skipped, as it would give "/.config" at the root.
    if (const auto* home = std::getenv ("HOME"); home != nullptr && home[0] != '\0')
        return std::string (home) + "/.config";

    return {};
}

// Creates one level only, so the parent must exist already.
void createDirectory (const std::string& path)
{
    // Private to the user, as configuration folders are meant to be.
    mkdir (path.c_str(), 0700);
}

bool writeProcessDump (const std::string&)
{
    // No dump writer here; the log's stacks are all a freeze report holds.
    return false;
}

struct StopSignal::Impl
{
    std::mutex mutex;
    std::condition_variable changed;
    bool signalled = false;
};

StopSignal::StopSignal()
    : impl (std::make_unique<Impl>())
{
}

StopSignal::~StopSignal() = default;

void StopSignal::reset()
{
    const std::lock_guard lock (impl->mutex);
    impl->signalled = false;
}

void StopSignal::signal()
{
    {
        const std::lock_guard lock (impl->mutex);
        impl->signalled = true;
    }
    // Notified after unlocking, so a woken thread need not wait for this one to release the mutex.
    impl->changed.notify_all();
}

bool StopSignal::wait (std::uint32_t timeoutMs)
{
    std::unique_lock lock (impl->mutex);
    // The flag is tested before sleeping and after each wake-up. An earlier signal therefore
    // returns true at once, even with a time-out of 0, and a spurious wake-up does not end the
    // wait.
    return impl->changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return impl->signalled; });
}

} // namespace qo::core::platform
