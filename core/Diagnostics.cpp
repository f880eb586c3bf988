#include "Diagnostics.h"

#include "platform/ThreadStacks.h"

#include <cstdarg>
#include <system_error>

namespace qo::core
{

namespace
{
    constexpr long maxLogBytes = 8 * 1024 * 1024;
    constexpr std::uint32_t pollPeriodMs = 1000;
    constexpr std::uint64_t freezeThresholdMs = 5000;
    constexpr std::uint64_t reportPauseMs = 30000;

    constexpr auto separator = platform::pathSeparator;

    // The stamp may be newer than a time read just before it; that is no age at all.
    std::uint64_t ageOf (std::uint64_t stamp, std::uint64_t now) noexcept
    {
        return stamp <= now ? now - stamp : 0;
    }

    static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "the audio thread's stamp must not lock");
} // namespace

Diagnostics& Diagnostics::get()
{
    // Never destroyed, so that it outlives every processor and editor.
    static auto* instance = new Diagnostics (Options {});
    return *instance;
}

Diagnostics::Diagnostics (Options optionsToUse)
    : options (std::move (optionsToUse))
{
}

Diagnostics::~Diagnostics()
{
    {
        const std::lock_guard lock (watchdogLock);
        stopWatchdog();
    }

    if (logFile != nullptr)
        std::fclose (logFile);
}

void Diagnostics::log (const char* format, ...)
{
    char message[512] {};
    va_list arguments;
    va_start (arguments, format);
    std::vsnprintf (message, sizeof (message), format, arguments);
    va_end (arguments);

    const std::lock_guard lock (logLock);
    writeLine (message);
}

void Diagnostics::writeLine (const char* message)
{
    if (logFile == nullptr)
        return;

    const auto time = platform::localTime();
    std::fprintf (logFile, "%02d:%02d:%02d.%03d [t%5lu] %s\n", time.hours, time.minutes, time.seconds,
                  time.milliseconds, platform::currentThreadId(), message);
    std::fflush (logFile);

    if (std::ftell (logFile) > maxLogBytes)
    {
        // The full log goes aside, one generation deep, so the freeze reports in it survive the fresh start.
        std::fclose (logFile);
        const auto previousPath = logPath + ".1";
        std::remove (previousPath.c_str()); // rename does not replace a file on every system
        std::rename (logPath.c_str(), previousPath.c_str());
        logFile = std::fopen (logPath.c_str(), "w");
    }
}

void Diagnostics::openLogFile()
{
    const auto base = options.appDataFolder.has_value() ? *options.appDataFolder : platform::userDataFolder();

    if (base.empty())
        return;

    const auto vendorFolder = base + separator + "Zo Radid";
    logFolder = vendorFolder + separator + "diag";
    // The user's folder itself may not exist yet on a fresh account.
    platform::createDirectory (base);
    platform::createDirectory (vendorFolder);
    platform::createDirectory (logFolder);

    logPath = logFolder + separator + logName + "-" + std::to_string (platform::currentProcessId()) + ".log";
    logFile = std::fopen (logPath.c_str(), "a");
    writeLine ("=== session start ===");
}

void Diagnostics::processorCreated (const char* name)
{
    {
        const std::lock_guard lock (logLock);

        if (logName.empty())
        {
            logName = name;
            openLogFile();
        }
    }

    liveProcessors.fetch_add (1);

    const std::lock_guard lock (watchdogLock);

    if (watchdogThread.joinable())
        return;

    stopSignal.reset();

    try
    {
        watchdogThread = std::thread ([this] { runWatchdog(); });
    }
    catch (const std::system_error&)
    {
        // The plug-in works the same without its watchdog.
    }
}

void Diagnostics::processorDestroyed()
{
    if (liveProcessors.fetch_sub (1) != 1)
        return;

    const std::lock_guard lock (watchdogLock);

    // A processor created in the meantime keeps the watchdog.
    if (liveProcessors.load() == 0)
        stopWatchdog();
}

void Diagnostics::stopWatchdog()
{
    if (! watchdogThread.joinable())
        return;

    stopSignal.signal();
    watchdogThread.join();
    platform::stopReadingThreadStacks();
}

void Diagnostics::editorOpened()
{
    // The stamp comes first, so the watchdog never measures a new editor against an old beat.
    uiHeartbeat.store (options.clock());
    const auto openNow = openEditors.fetch_add (1) + 1;
    log ("editor OPEN  (now %d)", openNow);
}

void Diagnostics::editorClosed()
{
    const auto openNow = openEditors.fetch_sub (1) - 1;
    log ("editor CLOSE (now %d)", openNow);
}

void Diagnostics::beatUi() noexcept
{
    uiHeartbeat.store (options.clock());
}

void Diagnostics::beatAudio() noexcept
{
    audioHeartbeat.store (options.clock(), std::memory_order_relaxed);
}

Diagnostics::FreezeCheck Diagnostics::checkForFreeze (std::uint64_t now, std::uint64_t lastReport) const noexcept
{
    FreezeCheck check;
    check.openEditors = openEditors.load();

    if (check.openEditors <= 0)
        return check;

    const auto ui = uiHeartbeat.load();
    // 0 means no audio block yet; its age is then the clock itself.
    check.audioAgeMs = ageOf (audioHeartbeat.load (std::memory_order_relaxed), now);
    check.uiAgeMs = ageOf (ui, now);
    check.frozen = ui != 0 && check.uiAgeMs > freezeThresholdMs && ageOf (lastReport, now) > reportPauseMs;
    return check;
}

void Diagnostics::runWatchdog()
{
    log ("watchdog started");
    std::uint64_t lastReport = 0;

    while (! stopSignal.wait (pollPeriodMs))
    {
        const auto now = options.clock();
        const auto check = checkForFreeze (now, lastReport);

        if (! check.frozen)
            continue;

        lastReport = now;
        log ("!!! FREEZE DETECTED: UI-Thread seit %llu ms ohne Herzschlag (Audio vor %llu ms, Editoren %d)",
             static_cast<unsigned long long> (check.uiAgeMs), static_cast<unsigned long long> (check.audioAgeMs),
             check.openEditors);
        dumpAllThreads();
        writeFreezeDump();
        log ("!!! Freeze-Daten geschrieben");
    }

    log ("watchdog stopped");
}

void Diagnostics::dumpAllThreads()
{
    platform::forEachOtherThreadStack ([this] (const platform::ThreadStack& stack) {
        // Symbols are looked up before the log is locked, so other writers wait only for the writing.
        char header[128];
        std::snprintf (header, sizeof (header), "--- Stack Thread %lu ---", stack.threadId);

        char lines[platform::ThreadStack::maxFrames][512];
        constexpr int maxSymbolLength = 440;

        for (int i = 0; i < stack.numFrames; ++i)
        {
            const auto frame = platform::describeFrame (stack, i);
            const auto address = static_cast<unsigned long long> (stack.frames[i]);

            // An absolute address means nothing once the process is gone; the module's own does.
            if (frame.symbol.empty() && frame.inModule)
                std::snprintf (lines[i], sizeof (lines[i]), "    %-24s %s+0x%llx", frame.module.c_str(), frame.module.c_str(),
                               static_cast<unsigned long long> (frame.moduleOffset));
            else if (frame.symbol.empty())
                std::snprintf (lines[i], sizeof (lines[i]), "    %-24s 0x%llx", frame.module.c_str(), address);
            else // a long template name is cut, never the offset that locates the frame
                std::snprintf (lines[i], sizeof (lines[i]), "    %-24s %.*s +0x%llx", frame.module.c_str(),
                               maxSymbolLength, frame.symbol.c_str(), static_cast<unsigned long long> (frame.offset));
        }

        const std::lock_guard lock (logLock);
        writeLine (header);

        for (int i = 0; i < stack.numFrames; ++i)
            writeLine (lines[i]);
    });
}

void Diagnostics::writeFreezeDump()
{
    std::string path;

    {
        const std::lock_guard lock (logLock);
        path = logFolder + separator + "freeze-" + logName + "-" + std::to_string (platform::currentProcessId()) + "-"
               + std::to_string (options.clock()) + ".dmp";
    }

    if (platform::writeProcessDump (path))
        log ("Minidump: %s", path.c_str());
}

} // namespace qo::core
