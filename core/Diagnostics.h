#pragma once

#include "platform/Platform.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace qo::core
{

// Process-wide: one log file for every instance in the process, and the
// watchdog that records freezes of the host's interface thread.
class Diagnostics final
{
public:
    // The plug-in's only way in; the object is never destroyed.
    static Diagnostics& get();

    struct Options
    {
        // The user's application-data folder when unset; no log when empty.
        std::optional<std::string> appDataFolder;
        std::uint64_t (*clock)() noexcept = platform::tickMs;
    };

    // For tests, which need instances of their own with their own folder and clock.
    explicit Diagnostics (Options options);
    ~Diagnostics();

    void log (const char* format, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 2, 3)))
#endif
        ;

    void processorCreated (const char* name);
    void processorDestroyed();

    void editorOpened();
    void editorClosed();
    void beatUi() noexcept;
    void beatAudio() noexcept;

    struct FreezeCheck
    {
        bool frozen = false;
        std::uint64_t uiAgeMs = 0;
        std::uint64_t audioAgeMs = 0;
        int openEditors = 0;
    };

    // The watchdog's rule at the given time; lastReport is 0 before the first report.
    FreezeCheck checkForFreeze (std::uint64_t now, std::uint64_t lastReport) const noexcept;

    Diagnostics (const Diagnostics&) = delete;
    Diagnostics& operator= (const Diagnostics&) = delete;

private:
    void openLogFile();
    void writeLine (const char* message);
    void stopWatchdog();
    void runWatchdog();
    void dumpAllThreads();
    void writeFreezeDump();

    const Options options;

    std::mutex logLock;
    std::FILE* logFile = nullptr;
    std::string logName;
    std::string logPath;
    std::string logFolder;

    std::atomic<std::uint64_t> uiHeartbeat { 0 };
    std::atomic<std::uint64_t> audioHeartbeat { 0 };
    std::atomic<int> openEditors { 0 };
    std::atomic<int> liveProcessors { 0 };
    std::mutex watchdogLock;
    std::thread watchdogThread;
    platform::StopSignal stopSignal;
};

} // namespace qo::core
