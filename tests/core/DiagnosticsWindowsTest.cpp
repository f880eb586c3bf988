/*
 * Runs Diagnostics under Windows or Wine on real folders and judges it by the files it leaves
 * behind. The freeze tests stall the interface, poll the log with countOf until the watchdog has
 * written its end line, then parse the log into a FreezeReport; where a dump is expected, its
 * thread IDs are compared with the stacks in the log. The log's name holds the process ID and so
 * is the same in each test, which is why the freeze tests work in a TempFolder of their own.
 * fakeNow is the one clock value shared between a test and the watchdog.
 */
#include "LifeEvents.h"
#include "LogLines.h"
#include "core/Diagnostics.h"
#include "core/platform/Platform.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qo::test
{
// Parks its thread in an alertable sleep until an APC wakes it with released set,
// so a freeze report always finds it inside the wait.
__attribute__ ((noinline)) void parkInsideFreeze (const std::atomic<bool>& released);

// Being noinline and outside the unnamed namespace gives it a stack frame of its own under the
// name qo::test::parkInsideFreeze, which the freeze test looks for in the report.
void parkInsideFreeze (const std::atomic<bool>& released)
{
    // Any APC ends the sleep, so the flag decides whether to leave. It must be set before the APC
    // is queued: otherwise the thread could wake, still read false and sleep again with nothing
    // left to wake it.
    while (! released.load())
        SleepEx (INFINITE, TRUE);
}
} // namespace qo::test

namespace
{
using qo::core::Diagnostics;
namespace fs = std::filesystem;
using namespace qo::test;
using namespace std::chrono_literals;

// A folder that lives as long as the object. The process ID keeps parallel runs apart and the
// counter keeps instances within one run apart, as in "-1234-0" and "-1234-1".
class TempFolder final
{
public:
    TempFolder()
    {
        char base[MAX_PATH] {};
        GetTempPathA (MAX_PATH, base);
        path = fs::path (base) / ("qo-diagnostics-" + std::to_string (GetCurrentProcessId()) + "-" + std::to_string (next++));
        fs::create_directories (path);
    }

    ~TempFolder()
    {
        // The overload with an error code reports a failed removal, such as of a file that is
        // still open, without throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all (path, ignored);
    }

    fs::path path;

private:
    static inline int next = 0;
};

// Counts whole messages equal to the given one, not parts of them. The log is read anew on each
// call, so a poll sees lines added since the last one.
std::ptrdiff_t countOf (const fs::path& file, const std::string& message)
{
    const auto messages = messagesOf (readLog (file));
    return std::count (messages.begin(), messages.end(), message);
}

std::string logFileName()
{
    return "Quellor-" + std::to_string (GetCurrentProcessId()) + ".log";
}

// Wine's own export that maps a Windows path to the file it is on the host;
// empty when not running under Wine.
std::string hostPathOf (const fs::path& path)
{
    using ToUnix = char* (__cdecl*) (const wchar_t*);
    const auto kernel = GetModuleHandleA ("kernel32.dll");
    // The step through void (*)() avoids the compiler's warning about casting between unrelated
    // function types.
    const auto toUnix = reinterpret_cast<ToUnix> (reinterpret_cast<void (*)()> (GetProcAddress (kernel, "wine_get_unix_file_name")));

    if (toUnix == nullptr)
        return {};

    auto* unixPath = toUnix (path.wstring().c_str());

    if (unixPath == nullptr)
        return {};

    std::string result (unixPath);
    // The returned string was allocated on the process heap and belongs to the caller, so it is
    // copied first and then freed there.
    HeapFree (GetProcessHeap(), 0, unixPath);
    return result;
}

//==============================================================================
TEST (DiagnosticsOnWindows, TheLogLivesInAppDataWithEveryLifeEvent)
{
    const auto* appData = std::getenv ("APPDATA");
    ASSERT_NE (appData, nullptr);

    const auto folder = fs::path (appData) / "Zo Radid" / "diag";
    const auto file = folder / logFileName();
    // The test uses the real application-data folder and later expects exactly one file in it, so
    // a log left by an earlier process with the same ID would spoil the result.
    ASSERT_FALSE (fs::exists (file)) << "left over from elsewhere: " << file;

    {
        // The inner scope destroys Diagnostics before the file is examined, so the checks below
        // see the log in its final state.
        Diagnostics diagnostics ({});
        qo::test::playLifeEvents (diagnostics, [&] { return messagesOf (readLog (file)); });
    }

    for (const auto& line : readLog (file))
    {
        EXPECT_TRUE (line.wellFormed) << line.message;
        const auto fromWatchdog = line.message.rfind ("watchdog ", 0) == 0;
        // Compares two truth values: a line starting with "watchdog " must come from another
        // thread, and every other line from this one.
        EXPECT_EQ (line.threadId == GetCurrentThreadId(), ! fromWatchdog) << line.message;
    }

    // The C library writes the line feed of every line in text mode as CR LF.
    std::ifstream raw (file, std::ios::binary);
    const std::string bytes ((std::istreambuf_iterator<char> (raw)), std::istreambuf_iterator<char>());
    raw.close();
    ASSERT_FALSE (bytes.empty());
    EXPECT_EQ (std::count (bytes.begin(), bytes.end(), '\n'), std::count (bytes.begin(), bytes.end(), '\r'));
    // In "ab\r\n" the line feed is at 3 and the pair at 2, so 3 equals 2 + 1. This catches a first
    // line feed without its carriage return, which equal counts alone would miss, and also fails
    // if there is no line feed at all.
    EXPECT_EQ (bytes.find ("\n"), bytes.find ("\r\n") + 1);

    std::vector<fs::path> files;

    for (const auto& entry : fs::recursive_directory_iterator (fs::path (appData) / "Zo Radid"))
        if (entry.is_regular_file())
            files.push_back (entry.path());

    EXPECT_EQ (files, std::vector<fs::path> { file });

    // Under Wine the application-data folder must be the one inside this run's own prefix.
    if (const auto* prefix = std::getenv ("WINEPREFIX"))
    {
        const auto onHost = hostPathOf (file);
        // The added slash stops a sibling such as "/a/prefix2" from passing for "/a/prefix". An
        // empty host path fails here as well.
        EXPECT_EQ (onHost.rfind (std::string (prefix) + "/", 0), 0u) << onHost;
    }

    fs::remove_all (fs::path (appData) / "Zo Radid");
}

// Sets APPDATA (nullptr: unset) and restores it afterwards.
class ScopedAppData final
{
public:
    explicit ScopedAppData (const char* value)
    {
        char old[32768];
        const auto length = GetEnvironmentVariableA ("APPDATA", old, sizeof (old));

        // On success the length excludes the terminator; if the buffer is too small, it is the
        // size needed instead. Zero means unset or empty, and in both cases the destructor leaves
        // the variable unset.
        if (length > 0 && length < sizeof (old))
            saved = std::string (old, length);

        // This changes the process environment of the Win32 API, not the C library's own copy, so
        // std::getenv would not see the new value.
        SetEnvironmentVariableA ("APPDATA", value);
    }

    ~ScopedAppData() { SetEnvironmentVariableA ("APPDATA", saved ? saved->c_str() : nullptr); }

private:
    std::optional<std::string> saved;
};

struct AppDataCase
{
    const char* name;
    // No value means the variable is removed, while an empty string means it is set to nothing;
    // both are tested.
    std::optional<std::string> value;
    std::string expected;
};

TEST (DiagnosticsOnWindows, TheUsersFolderIsAppDataWhenItFits)
{
    // "C:\\" is 3 characters and 256 more make 259, the longest path that fits into MAX_PATH (260)
    // with its terminator. One more character must give an empty result.
    const std::string fits = "C:\\" + std::string (256, 'a'); // 259 characters

    const AppDataCase cases[] = {
        { "as set", "C:\\Users\\u\\AppData\\Roaming", "C:\\Users\\u\\AppData\\Roaming" },
        { "unset", std::nullopt, "" },
        { "empty", "", "" },
        { "259 characters fit", fits, fits },
        { "260 characters are too many", fits + "a", "" },
    };

    for (const auto& c : cases)
    {
        const ScopedAppData appData (c.value ? c.value->c_str() : nullptr);
        EXPECT_EQ (qo::core::platform::userDataFolder(), c.expected) << c.name;
    }
}

//==============================================================================
struct FreezeReport
{
    unsigned long watchdogThread = 0;
    unsigned long long uiAge = 0, audioAge = 0;
    int editors = 0;
    // Thread ID and frame lines of each block, in log order. A list rather than a map, so that a
    // thread dumped twice stays visible to the test.
    std::vector<std::pair<unsigned long, std::vector<std::string>>> stacks;
    std::vector<std::string> after; // the watchdog's lines after the last stack block
};

// The watchdog's lines from the first freeze line on; other threads' lines are skipped.
bool parseFreezeReport (const std::vector<LogLine>& lines, FreezeReport& report)
{
    const auto* format = "!!! FREEZE DETECTED: UI-Thread seit %llu ms ohne Herzschlag (Audio vor %llu ms, Editoren %d)";
    auto line = lines.begin();

    for (; line != lines.end(); ++line)
    {
        // sscanf returns 3 as soon as the last number is read, whatever follows it. The line is
        // therefore rebuilt from the numbers and compared in full, so a message without the
        // closing bracket is passed over.
        if (std::sscanf (line->message.c_str(), format, &report.uiAge, &report.audioAge, &report.editors) != 3)
            continue;

        char rebuilt[512];
        std::snprintf (rebuilt, sizeof (rebuilt), format, report.uiAge, report.audioAge, report.editors);

        if (line->message == rebuilt)
            break;
    }

    if (line == lines.end())
        return false;

    report.watchdogThread = line->threadId;

    for (++line; line != lines.end(); ++line)
    {
        if (line->threadId != report.watchdogThread)
            continue;

        unsigned long thread = 0;
        char rebuilt[128] {};

        if (std::sscanf (line->message.c_str(), "--- Stack Thread %lu ---", &thread) == 1)
            std::snprintf (rebuilt, sizeof (rebuilt), "--- Stack Thread %lu ---", thread);

        // While after is empty, a header opens a new stack and lines indented by four spaces join
        // the latest one. The first other line ends that phase, and from then on everything goes
        // into after, even a late header, where the tests' exact checks of after reveal it.
        if (report.after.empty() && line->message == rebuilt)
            report.stacks.push_back ({ thread, {} });
        else if (report.after.empty() && ! report.stacks.empty() && line->message.rfind ("    ", 0) == 0)
            report.stacks.back().second.push_back (line->message);
        else
            report.after.push_back (line->message);

        // The end line is itself part of after. A log that stops before it counts as no complete
        // report.
        if (line->message == "!!! Freeze-Daten geschrieben")
            return true;
    }

    return false;
}

// The dump's thread IDs, read from its stream directory (the public minidump
// layout: a 32-byte header, 12-byte directory entries, 48-byte thread records).
struct Minidump
{
    std::string signature;
    bool haveThreadList = false;
    std::set<unsigned long> threadIds;
};

Minidump readMinidump (const fs::path& file)
{
    std::ifstream stream (file, std::ios::binary);
    const std::string bytes ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
    Minidump dump;

    auto u32 = [&bytes] (std::size_t at) -> std::uint32_t {
        // Reading past the end yields 0, so a truncated or missing file gives no streams instead
        // of an access out of bounds.
        if (at + 4 > bytes.size())
            return 0;

        std::uint32_t value = 0;

        // Little-endian: the bytes 10 01 00 00 give 0x10 + (0x01 << 8) = 272. The cast to unsigned
        // char keeps bytes from 0x80 up from being sign-extended.
        for (std::size_t i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t> (static_cast<unsigned char> (bytes[at + i])) << (8 * i);

        return value;
    };

    dump.signature = bytes.substr (0, 4);
    const auto numStreams = u32 (8), directory = u32 (12);
    constexpr std::uint32_t threadListStream = 3;

    for (std::uint32_t i = 0; i < numStreams; ++i)
    {
        const auto entry = directory + 12u * i;

        if (u32 (entry) != threadListStream)
            continue;

        const auto at = u32 (entry + 8);
        const auto count = u32 (at);

        // The stream must hold its 4-byte count and all records: 3 threads need 4 + 3 * 48 = 148
        // bytes. If it is shorter, haveThreadList stays false and the test fails on that.
        if (u32 (entry + 4) < 4 + 48u * count)
            break;

        dump.haveThreadList = true;

        for (std::uint32_t t = 0; t < count; ++t)
            dump.threadIds.insert (u32 (at + 4 + 48u * t));
    }

    return dump;
}

// Does nothing by itself; having run as an APC is what makes SleepEx return.
void wake (ULONG_PTR) {}

TEST (DiagnosticsOnWindows, AFreezeLeavesEveryThreadsStackAndADumpOfTheProcess)
{
    // Declared before Diagnostics and so destroyed after it, when the log is no longer in use.
    TempFolder appData;
    const auto log = appData.path / "Zo Radid" / "diag" / logFileName();
    Diagnostics diagnostics ({ appData.path.string() });
    diagnostics.processorCreated ("Quellor");
    ASSERT_TRUE (eventually ([&] { return countOf (log, "watchdog started") == 1; }, 10s));

    std::atomic<bool> released { false };
    std::atomic<unsigned long> parkedThread { 0 }, audioThread { 0 };
    std::thread parked ([&] {
        parkedThread = GetCurrentThreadId();
        qo::test::parkInsideFreeze (released);
    });

    // The host keeps processing audio while its interface hangs.
    std::thread audio ([&] {
        audioThread = GetCurrentThreadId();

        while (! released)
        {
            diagnostics.beatAudio();
            Sleep (2);
        }
    });

    // From here this thread only polls the log, so with an editor open the interface's age grows
    // until the watchdog reports it.
    diagnostics.editorOpened();
    // The result is kept and asserted only after both joins. Leaving the test earlier would
    // destroy joinable threads, which terminates the process.
    const auto reported = eventually ([&] { return countOf (log, "!!! Freeze-Daten geschrieben") >= 1; }, 30s);

    released = true;

    if (const auto handle = OpenThread (THREAD_SET_CONTEXT, FALSE, parkedThread))
    {
        QueueUserAPC (wake, handle, 0);
        CloseHandle (handle);
    }

    parked.join();
    audio.join();
    diagnostics.editorClosed();
    diagnostics.processorDestroyed();
    ASSERT_TRUE (reported);

    const auto lines = readLog (log);
    FreezeReport report;
    ASSERT_TRUE (parseFreezeReport (lines, report));

    EXPECT_GT (report.uiAge, 5000u);
    EXPECT_LT (report.audioAge, report.uiAge) << "audio kept beating";
    EXPECT_EQ (report.editors, 1);

    std::set<unsigned long> stackThreads;

    for (const auto& [thread, frames] : report.stacks)
    {
        // insert returns false in second for an ID already present, so this both collects the IDs
        // and finds duplicates.
        EXPECT_TRUE (stackThreads.insert (thread).second) << "thread " << thread << " dumped twice";
        EXPECT_FALSE (frames.empty()) << "thread " << thread;
        EXPECT_LE (frames.size(), 40u) << "thread " << thread;
    }

    EXPECT_EQ (stackThreads.count (report.watchdogThread), 0u) << "the watchdog dumped itself";

    // The casts give all three elements the type DWORD, which the braced list needs, and read the
    // atomics once.
    for (const auto thread : { GetCurrentThreadId(), static_cast<DWORD> (parkedThread), static_cast<DWORD> (audioThread) })
        EXPECT_EQ (stackThreads.count (thread), 1u) << "no stack of thread " << thread;

    const auto parkedStack = std::find_if (report.stacks.begin(), report.stacks.end(), [&] (const auto& s) { return s.first == parkedThread; });
    ASSERT_NE (parkedStack, report.stacks.end());
    const auto& frames = parkedStack->second;
    // A frame names a symbol if the symbol follows a space and " +0x" comes later in the line.
    // "NtSleepEx +0x14" therefore does not count as "SleepEx".
    auto names = [&frames] (const std::string& symbol) {
        return std::any_of (frames.begin(), frames.end(), [&] (const std::string& frame) {
            const auto at = frame.find (" " + symbol);
            return at != std::string::npos && frame.find (" +0x", at) != std::string::npos;
        });
    };

    EXPECT_TRUE (names ("SleepEx")) << "the parked thread's wait is not named";
    EXPECT_TRUE (names ("qo::test::parkInsideFreeze")) << "the parked thread's own function is not named";

    ASSERT_EQ (report.after.size(), 2u);
    // The dump's name goes on with a time that the real clock decides, so only the part up to the
    // last hyphen can be compared.
    const std::string dumpPrefix = "Minidump: " + (appData.path / "Zo Radid" / "diag").string() + "\\freeze-Quellor-"
                                   + std::to_string (GetCurrentProcessId()) + "-";
    EXPECT_EQ (report.after[0].rfind (dumpPrefix, 0), 0u) << report.after[0];
    EXPECT_EQ (report.after[1], "!!! Freeze-Daten geschrieben");

    const fs::path dumpFile = report.after[0].substr (std::string ("Minidump: ").size());
    ASSERT_TRUE (fs::is_regular_file (dumpFile)) << dumpFile;
    const auto dump = readMinidump (dumpFile);
    EXPECT_EQ (dump.signature, "MDMP");
    ASSERT_TRUE (dump.haveThreadList);

    // The dump holds the watchdog itself as well as every thread the report showed.
    auto expectedThreads = stackThreads;
    expectedThreads.insert (report.watchdogThread);
    // Equality works both ways: the dump may neither lack a reported thread nor hold one whose
    // stack is absent from the log.
    EXPECT_EQ (dump.threadIds, expectedThreads);

    if (HasFailure())
        for (const auto& line : lines)
            std::printf ("[t%lu] %s\n", line.threadId, line.message.c_str());
}

//==============================================================================
std::atomic<std::uint64_t> fakeNow { 0 };

// Stands still until a test moves fakeNow, which is atomic because the watchdog reads the time on
// its own thread.
std::uint64_t fakeClock() noexcept
{
    return fakeNow.load();
}

struct BrokenReportCase
{
    const char* name;
    // Spoils the folder before the log opens; returns whether a log is still expected.
    std::function<bool (const fs::path& appData, std::uint64_t reportTime)> spoil;
};

TEST (DiagnosticsOnWindows, AReportThatCannotWriteItsFilesStillEnds)
{
    // The report comes 6000 ms after the start, beyond the 5000 ms that the real freeze test
    // expects to be exceeded. With the clock stopped there, the time in the dump's name is known
    // beforehand: 1006000.
    constexpr std::uint64_t start = 1'000'000, reportTime = start + 6000;
    const auto pid = std::to_string (GetCurrentProcessId());

    const BrokenReportCase cases[] = {
        { "the log's folder cannot be created", [] (const fs::path& appData, std::uint64_t) {
             std::ofstream (appData / "Zo Radid") << "a file where the folder belongs";
             return false;
         } },
        { "the dump cannot be written", [&pid] (const fs::path& appData, std::uint64_t time) {
             // A folder by the dump's name, which no file can replace.
             fs::create_directories (appData / "Zo Radid" / "diag" / ("freeze-Quellor-" + pid + "-" + std::to_string (time) + ".dmp"));
             return true;
         } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder appData;
        const auto expectLog = c.spoil (appData.path, reportTime);
        const auto log = appData.path / "Zo Radid" / "diag" / logFileName();

        // Taken after spoil has run, so its obstacles belong to the expected contents.
        std::set<fs::path> before;

        for (const auto& entry : fs::recursive_directory_iterator (appData.path))
            before.insert (entry.path());

        // Must be set back before Diagnostics is built, since the previous case left the clock at
        // reportTime.
        fakeNow = start;
        Diagnostics diagnostics ({ appData.path.string(), fakeClock });
        diagnostics.processorCreated ("Quellor");
        diagnostics.editorOpened();
        fakeNow = reportTime;

        if (expectLog)
        {
            EXPECT_TRUE (eventually ([&] { return countOf (log, "!!! Freeze-Daten geschrieben") == 1; }, 20s));

            FreezeReport report;
            EXPECT_TRUE (parseFreezeReport (readLog (log), report));
            EXPECT_FALSE (report.stacks.empty());
            // The end line alone: a report whose dump failed has no "Minidump: " line but is still
            // completed.
            EXPECT_EQ (report.after, std::vector<std::string> { "!!! Freeze-Daten geschrieben" });
        }
        else
        {
            // Nothing to read the report from; give the watchdog a few polls to try it.
            std::this_thread::sleep_for (3s);
        }

        diagnostics.editorClosed();
        diagnostics.processorDestroyed();

        std::set<fs::path> after;

        for (const auto& entry : fs::recursive_directory_iterator (appData.path))
            after.insert (entry.path());

        // The log is the only new file allowed, so anything left of a failed dump shows up as a
        // difference.
        if (expectLog)
            after.erase (log);

        EXPECT_EQ (after, before) << "a file was written where none could go";
    }
}

} // namespace
