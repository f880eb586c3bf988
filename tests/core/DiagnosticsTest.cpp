/*
 * Tests Diagnostics from outside, through the log files it writes, the times it is asked about and
 * the signal handlers it leaves behind. The fixture gives each test its own folder, and the tests
 * read the log back through messagesOf and readLog after driving Diagnostics from one or several
 * threads. The freeze rule is checked without waiting by setting fakeNow, which fakeClock hands to
 * Diagnostics. The freeze report itself is produced by the running watchdog, with threads parked
 * in known functions so that their stacks can be recognised in the log.
 */
#include "AllocationCounter.h"
#include "LifeEvents.h"
#include "LogLines.h"
#include "core/Diagnostics.h"
#include "core/platform/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace qo::test
{
// Exported from the test binary, so that a freeze report can name it.
__attribute__ ((noinline)) void parkInsideFreeze (const std::atomic<bool>& released);

void parkInsideFreeze (const std::atomic<bool>& released)
{
    // Sleeping in short steps keeps this function's frame on the stack as the caller while the
    // thread waits, and still lets it go within milliseconds of the release.
    while (! released.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
}

// A name longer than a log line, as deep templates give; the frame must
// still end in its offset.
template <typename Long>
__attribute__ ((noinline)) void parkUnderALongName (const std::atomic<bool>& released)
{
    parkInsideFreeze (released);
    std::atomic_signal_fence (std::memory_order_seq_cst); // keeps the call from becoming a jump
}

using LongName = std::map<std::string, std::vector<std::map<std::string, std::vector<std::string>>>>;

// Hidden, as most of the plug-in's functions are: no exported symbol names it.
__attribute__ ((noinline, visibility ("hidden"))) void parkOutOfSight (const std::atomic<bool>& released);

void parkOutOfSight (const std::atomic<bool>& released)
{
    while (! released.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
}
} // namespace qo::test

namespace
{
using qo::core::Diagnostics;
namespace fs = std::filesystem;
namespace platform = qo::core::platform;
using namespace qo::test;
using namespace std::chrono_literals;

// A uniquely named folder that is removed with everything in it at the end of the scope. If it
// cannot be created, path stays empty.
class TempFolder final
{
public:
    TempFolder()
    {
        // mkdtemp writes the final name over the six X characters, so it needs a writable string,
        // and the same string then holds the folder's real path.
        auto pattern = (fs::temp_directory_path() / "qo-diagnostics-XXXXXX").string();

        if (mkdtemp (pattern.data()) != nullptr)
            path = pattern;
    }

    ~TempFolder()
    {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ignored;
        fs::remove_all (path, ignored);
    }

    fs::path path;
};

// Sets XDG_CONFIG_HOME and HOME (nullptr: unset) and restores them afterwards.
class ScopedUserFolders final
{
public:
    // The old values are read in the initialiser list, before the body overwrites them; reading
    // them later would save the test's own values.
    ScopedUserFolders (const char* configHome, const char* home)
        : oldConfigHome (read ("XDG_CONFIG_HOME")), oldHome (read ("HOME"))
    {
        write ("XDG_CONFIG_HOME", configHome);
        write ("HOME", home);
    }

    ~ScopedUserFolders()
    {
        write ("XDG_CONFIG_HOME", oldConfigHome ? oldConfigHome->c_str() : nullptr);
        write ("HOME", oldHome ? oldHome->c_str() : nullptr);
    }

private:
    // Copies the value into a string, because a later setenv or unsetenv may invalidate the
    // pointer that getenv returned. An unset variable gives nullopt, which keeps it apart from one
    // set to an empty text, so each is restored as it was.
    static std::optional<std::string> read (const char* name)
    {
        if (const auto* value = std::getenv (name))
            return value;

        return std::nullopt;
    }

    static void write (const char* name, const char* value)
    {
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    std::optional<std::string> oldConfigHome, oldHome;
};

// Makes the given folder the working folder while it lives, so that relative paths land there.
class ScopedWorkingFolder final
{
public:
    // The current folder is remembered before the change. Declare this object after the folder it
    // enters, so that the working folder is left again before that folder is deleted.
    explicit ScopedWorkingFolder (const fs::path& folder)
        : old (fs::current_path())
    {
        fs::current_path (folder);
    }

    ~ScopedWorkingFolder()
    {
        std::error_code ignored;
        fs::current_path (old, ignored);
    }

private:
    fs::path old;
};

// The process id is part of the name: "Probe" in process 1234 gives "Probe-1234.log". Tests in one
// process therefore share names and are kept apart by their folders.
std::string logFileName (const std::string& name)
{
    return name + "-" + std::to_string (platform::currentProcessId()) + ".log";
}

// Every regular file below the folder; nothing when it does not exist.
std::vector<std::string> filesBelow (const fs::path& folder)
{
    std::vector<std::string> files;
    std::error_code error;

    // A missing folder sets the error and ends the loop at once. Passing the error to increment as
    // well keeps an unreadable subfolder from throwing; the walk stops there and returns what it
    // has found so far.
    for (fs::recursive_directory_iterator entry (folder, error), end; ! error && entry != end; entry.increment (error))
        if (entry->is_regular_file())
            files.push_back (entry->path().string());

    return files;
}

// Logs of this name in the places a log could fall back to outside the test's
// own folder: the account's real home, the temporary folders.
std::vector<std::string> logsInFallbackFolders (const std::string& name)
{
    std::vector<fs::path> candidates { fs::temp_directory_path(), "/tmp", "/var/tmp" };

    // Asks the account database instead of HOME, since HOME may have been redirected by the test
    // and would then hide a log written to the real home.
    if (const auto* user = getpwuid (getuid()); user != nullptr && user->pw_dir != nullptr)
        for (const auto* below : { "", ".config", ".local/share" })
            candidates.push_back (fs::path (user->pw_dir) / below);

    std::vector<std::string> found;

    for (const auto& folder : candidates)
    {
        // Only the log's own subfolder is walked in full; the candidate itself may be a whole home
        // folder, so the loop below just looks for the exact file in it and in its "diag" folder.
        for (const auto& file : filesBelow (folder / "Zo Radid"))
            if (fs::path (file).filename() == logFileName (name))
                found.push_back (file);

        for (const auto& file : { folder / logFileName (name), folder / "diag" / logFileName (name) })
            if (fs::exists (file))
                found.push_back (file.string());
    }

    // The temporary folder is usually one of the others.
    std::sort (found.begin(), found.end());
    found.erase (std::unique (found.begin(), found.end()), found.end());
    return found;
}

// Wants "0x" and at least one digit after it: "0x1f" passes, "0x" and "1f" do not. The cast keeps
// isxdigit away from negative values, for which it is undefined.
bool isHexNumber (const std::string& text)
{
    return text.size() > 2 && text.compare (0, 2, "0x") == 0
           && std::all_of (text.begin() + 2, text.end(), [] (char c) { return std::isxdigit (static_cast<unsigned char> (c)) != 0; });
}

// "    %-24s %s +0x%llx", "    %-24s <module>+0x%llx" within a module, or "    ?                        0x%llx" outside any.
bool isFrameLine (const std::string& message)
{
    // The shortest valid line is the indent of 4, a field of 24, and 4 more for a space and a
    // number such as "0x1". The size is tested before message[4] is read.
    if (message.compare (0, 4, "    ") != 0 || message.size() < 4 + 24 + 4 || message[4] == ' ')
        return false;

    const auto moduleEnd = message.find (' ', 4);
    // The module is padded to 24 characters, but a longer one pushes the rest to the right.
    // "libfoo.so" ends at 13 and its field at 28; a module of 30 characters ends both at 34. The
    // rest starts one space after the field.
    const auto fieldEnd = 4 + std::max<std::size_t> (24, moduleEnd - 4);

    if (moduleEnd == std::string::npos || message.find_first_not_of (' ', moduleEnd) != fieldEnd + 1)
        return false;

    const auto module = message.substr (4, moduleEnd - 4);
    const auto rest = message.substr (fieldEnd + 1);
    // Searches from the end, because a demangled symbol may contain spaces of its own. Requiring
    // an offset above 0 rejects a line whose symbol is empty.
    const auto offset = rest.rfind (" +");
    return (module == "?" && isHexNumber (rest))
           || (rest.compare (0, module.size() + 1, module + "+") == 0 && isHexNumber (rest.substr (module.size() + 1)))
           || (offset != std::string::npos && offset > 0 && isHexNumber (rest.substr (offset + 2)));
}

// The function addr2line names at an offset of the file: with calls inlined into it,
// -i lists them innermost first, and the function the code lies in comes last.
std::string functionAt (const std::string& file, const std::string& offset)
{
    const auto command = "addr2line -f -C -i -e '" + file + "' " + offset;
    auto* output = popen (command.c_str(), "r");

    if (output == nullptr)
        return {};

    std::string function;
    char line[4096];

    // Two lines per function: its name, then the file and line.
    for (auto index = 0; std::fgets (line, sizeof (line), output) != nullptr; ++index)
        if (index % 2 == 0)
            function.assign (line, std::strcspn (line, "\n"));

    pclose (output);
    return function;
}

// Counts whole messages that are equal, not messages that contain the text, so a cut or mixed line
// does not count.
long countOf (const std::vector<std::string>& messages, const std::string& message)
{
    return std::count (messages.begin(), messages.end(), message);
}

// The local time of day in the same unit as LogLine::millisecondOfDay, so that a test can take it
// before and after a log call and expect the line's time in between.
int millisecondOfDayNow()
{
    const auto now = std::chrono::system_clock::now();
    const auto time = std::chrono::system_clock::to_time_t (now);
    tm local {};
    localtime_r (&time, &local);
    // A time_t holds whole seconds, so the fraction is taken from the full count: 5250 ms since
    // the epoch leaves 250.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds> (now.time_since_epoch()).count() % 1000;
    return millisecondOfDay (local.tm_hour, local.tm_min, local.tm_sec, static_cast<int> (milliseconds));
}

class DiagnosticsFixture : public testing::Test
{
protected:
    // Sets only the folder; tests that steer the time pass fakeClock as the second member.
    Diagnostics::Options inAppData() const { return { appData.path.string() }; }

    fs::path logFile (const std::string& name) const
    {
        return appData.path / "Zo Radid" / "diag" / (name + "-" + std::to_string (platform::currentProcessId()) + ".log");
    }

    // Reads the file anew on each call, which lets the tests poll it with eventually while the
    // watchdog is still writing.
    std::vector<std::string> messages (const std::string& name = "Probe") const { return messagesOf (readLog (logFile (name))); }

    // GoogleTest builds a new fixture object for each test, so each one starts with an empty
    // folder although the process id in the log names stays the same.
    TempFolder appData;
};

//==============================================================================
class DiagnosticsLog : public DiagnosticsFixture
{
};

TEST_F (DiagnosticsLog, LinesCarryLocalTimeAndTheWritersPaddedThreadId)
{
    Diagnostics diagnostics (inAppData());
    diagnostics.processorCreated ("Probe");

    // The times are taken right around the call, so the line's time must lie between them, both
    // ends included.
    const auto before = millisecondOfDayNow();
    diagnostics.log ("hello %d", 42);
    const auto after = millisecondOfDayNow();

    unsigned long otherThread = 0;
    // Joined at once, so otherThread is written before it is read below, and the second line is in
    // the log before the processor goes.
    std::thread ([&] {
        otherThread = platform::currentThreadId();
        diagnostics.log ("from another thread");
    }).join();

    diagnostics.processorDestroyed();

    const auto lines = readLog (logFile ("Probe"));

    for (const auto& line : lines)
        EXPECT_TRUE (line.wellFormed) << line.text;

    auto lineWith = [&] (const std::string& message) {
        const auto line = std::find_if (lines.begin(), lines.end(), [&] (const LogLine& l) { return l.message == message; });
        return line != lines.end() ? *line : LogLine {};
    };

    // The field is at least five wide and filled with spaces on the left: 42 becomes "   42",
    // while 123456 keeps its six digits.
    auto paddedId = [] (unsigned long threadId) {
        char field[32];
        std::snprintf (field, sizeof (field), "%5lu", threadId);
        return std::string (field);
    };

    const auto hello = lineWith ("hello 42");
    const auto elsewhere = lineWith ("from another thread");
    ASSERT_TRUE (hello.wellFormed);
    ASSERT_TRUE (elsewhere.wellFormed);

    EXPECT_EQ (hello.threadField, paddedId (platform::currentThreadId()));
    EXPECT_EQ (elsewhere.threadField, paddedId (otherThread));
    EXPECT_NE (otherThread, platform::currentThreadId());

    if (before <= after) // not across midnight
    {
        EXPECT_GE (hello.millisecondOfDay, before);
        EXPECT_LE (hello.millisecondOfDay, after);
    }
}

TEST_F (DiagnosticsLog, AllProcessorsOfAProcessShareOneFileWithOneSessionStart)
{
    fs::create_directories (logFile ("Probe").parent_path());
    // An earlier line in the same file shows that opening the log appends to it; had it been
    // truncated, written[0] would be the session start.
    std::ofstream (logFile ("Probe")) << "earlier run\n";

    Diagnostics diagnostics (inAppData());
    diagnostics.processorCreated ("Probe");
    diagnostics.processorCreated ("Other");
    diagnostics.processorDestroyed();
    // The count of processors reaches zero here, and "Later" must still go on in Probe's file
    // without a second session start.
    diagnostics.processorDestroyed();
    diagnostics.processorCreated ("Later");
    diagnostics.log ("still here");
    diagnostics.processorDestroyed();

    EXPECT_FALSE (fs::exists (logFile ("Other")));
    EXPECT_FALSE (fs::exists (logFile ("Later")));

    const auto written = messages();
    // Stops the test before the fixed indices below could reach past the end.
    ASSERT_GE (written.size(), 3u);
    EXPECT_EQ (written[0], "earlier run");
    EXPECT_EQ (written[1], "=== session start ===");
    EXPECT_EQ (countOf (written, "=== session start ==="), 1);
    EXPECT_EQ (countOf (written, "still here"), 1);
}

TEST_F (DiagnosticsLog, EveryLifeEventLeavesItsLine)
{
    Diagnostics diagnostics (inAppData());
    // Hands over a function that reads the log, not its content, so that the log can be read at
    // the moment it is needed.
    qo::test::playLifeEvents (diagnostics, [this] { return messages ("Quellor"); });
}

TEST_F (DiagnosticsLog, LongMessagesAreCutTo511Bytes)
{
    std::string longMessage;

    // Running through the alphabet makes each place in the text recognisable, so bytes lost or
    // repeated in the middle would show as well as a wrong length.
    for (int i = 0; i < 600; ++i)
        longMessage += static_cast<char> ('a' + i % 26);

    Diagnostics diagnostics (inAppData());
    diagnostics.processorCreated ("Probe");
    diagnostics.log ("%s", longMessage.c_str());
    diagnostics.log ("%s", longMessage.substr (0, 511).c_str());
    diagnostics.processorDestroyed();

    // Both calls must leave the same line: the 600 bytes are cut to 511, and the 511 bytes pass
    // whole. A limit of 510 or 512 would make the count drop.
    EXPECT_EQ (countOf (messages(), longMessage.substr (0, 511)), 2);
}

// 8,388,608 bytes. A file of exactly this size may stay; the line that goes beyond it is still
// written, and then the file is moved aside.
constexpr std::uintmax_t logLimit = 8 * 1024 * 1024;

// Logs the given line until the file starts afresh.
void fillLogUntilItStartsAfresh (Diagnostics& diagnostics, const fs::path& file, const std::string& line)
{
    constexpr auto limit = logLimit;
    std::uintmax_t size = fs::file_size (file);
    std::uintmax_t lineLength = 0;

    // Each pass logs one line and compares sizes; a smaller file means it has started afresh. This
    // checks the limit from both sides: the file may not stay above it, nor start afresh too
    // early. With lines of 430 bytes, a last size of 8,388,400 is right, as 8,388,830 is past the
    // limit.
    while (true)
    {
        diagnostics.log ("%s", line.c_str());
        const auto newSize = fs::file_size (file);

        if (newSize < size)
            break;

        EXPECT_LE (newSize, limit) << "the file grew past the limit without starting afresh";

        // Without this return, a file that never starts afresh would keep the loop running until
        // the disk is full.
        if (newSize > limit)
            return;

        // The length of a line in the file, time and thread included, is learnt from the growth.
        // That is why the caller gives one fixed line, and why at least two must fit before the
        // fresh start.
        lineLength = newSize - size;
        size = newSize;
    }

    EXPECT_GT (size + lineLength, limit) << "started afresh before a line took it past the limit";
}

TEST_F (DiagnosticsLog, ALineTakingTheFilePast8MiBStartsItAfresh)
{
    const std::string filler (400, 'f');

    Diagnostics diagnostics (inAppData());
    diagnostics.processorCreated ("Probe");
    const auto file = logFile ("Probe");

    fillLogUntilItStartsAfresh (diagnostics, file, filler);
    // The line that passed the limit belongs to the old file, so the new one starts with nothing
    // in it.
    EXPECT_EQ (fs::file_size (file), 0u);

    diagnostics.log ("first line of the new file");
    diagnostics.processorDestroyed();

    const auto written = messages();
    ASSERT_GE (written.size(), 1u);
    EXPECT_EQ (written[0], "first line of the new file");
    // Starting afresh within a run is not a new session, so the line is not written again.
    EXPECT_EQ (countOf (written, "=== session start ==="), 0);
}

TEST_F (DiagnosticsLog, TheFullLogIsKeptBesideTheNewOneForOneGeneration)
{
    const auto file = logFile ("Probe");
    // The suffix follows the whole name, as in "Probe-1234.log.1".
    const fs::path previous = file.string() + ".1";
    const fs::path older = file.string() + ".2";

    Diagnostics diagnostics (inAppData());
    diagnostics.processorCreated ("Probe");
    diagnostics.log ("!!! FREEZE DETECTED: a report to keep");

    // The filler is "a" in this part and "b" in the next, which tells below which of the two parts
    // has been kept.
    fillLogUntilItStartsAfresh (diagnostics, file, std::string (400, 'a'));
    ASSERT_TRUE (fs::exists (previous));
    EXPECT_GT (fs::file_size (previous), logLimit);

    auto kept = messagesOf (readLog (previous));
    ASSERT_GE (kept.size(), 3u);
    EXPECT_EQ (kept[0], "=== session start ===");
    EXPECT_EQ (countOf (kept, "!!! FREEZE DETECTED: a report to keep"), 1);
    EXPECT_EQ (kept.back(), std::string (400, 'a')) << "the line that took it past the limit";

    // The next fresh start replaces the kept part; there is never a second one.
    diagnostics.log ("second part");
    fillLogUntilItStartsAfresh (diagnostics, file, std::string (400, 'b'));
    diagnostics.log ("third part");
    diagnostics.processorDestroyed();

    EXPECT_FALSE (fs::exists (older));
    EXPECT_GT (fs::file_size (previous), logLimit);
    kept = messagesOf (readLog (previous));
    ASSERT_GE (kept.size(), 2u);
    EXPECT_EQ (kept[0], "second part");
    // Not one line of the first part may remain, which shows that the kept file was replaced and
    // not appended to.
    EXPECT_EQ (countOf (kept, std::string (400, 'a')), 0);
    EXPECT_EQ (kept.back(), std::string (400, 'b'));

    const auto current = messages();
    ASSERT_GE (current.size(), 1u);
    EXPECT_EQ (current[0], "third part");

    std::vector<std::string> namesInFolder;

    for (const auto& entry : fs::directory_iterator (file.parent_path()))
        namesInFolder.push_back (entry.path().filename().string());

    std::sort (namesInFolder.begin(), namesInFolder.end());
    // Comparing the full list also catches leftovers under unexpected names. The log comes first
    // after sorting because its name is the beginning of the kept one's.
    EXPECT_EQ (namesInFolder, (std::vector<std::string> { file.filename().string(), previous.filename().string() }));
}

TEST_F (DiagnosticsLog, ConcurrentWritersNeverShareALine)
{
    Diagnostics diagnostics (inAppData());
    diagnostics.processorCreated ("Probe");

    constexpr int numThreads = 4, linesPerThread = 300;
    std::vector<std::thread> writers;

    for (int t = 0; t < numThreads; ++t)
        writers.emplace_back ([&diagnostics, t] {
            // Each thread writes a letter of its own, so a line with bytes of two writers equals
            // none of the expected texts, and a count falls below 300.
            const std::string text (100, static_cast<char> ('a' + t));

            for (int i = 0; i < linesPerThread; ++i)
                diagnostics.log ("%s", text.c_str());
        });

    for (auto& writer : writers)
        writer.join();

    diagnostics.processorDestroyed();

    const auto written = messages();

    for (int t = 0; t < numThreads; ++t)
        EXPECT_EQ (countOf (written, std::string (100, static_cast<char> ('a' + t))), linesPerThread);
}

struct MissingFolderCase
{
    const char* name;
    // Prepares the case inside the fresh root and returns the folder to give to Diagnostics, so no
    // case sees files of another.
    std::function<std::string (const fs::path&)> folderIn;
};

TEST_F (DiagnosticsLog, WithoutAUsableFolderThereIsNoFileAndNoEffect)
{
    const MissingFolderCase cases[] = {
        { "no folder", [] (const fs::path&) { return std::string(); } },
        { "a file where the folder should be", [] (const fs::path& root) {
             // A regular file at this path makes it impossible to create a folder below it.
             std::ofstream (root / "blocker") << "x";
             return (root / "blocker").string();
         } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder root;
        const auto folder = c.folderIn (root.path);

        // The user's folders and the working folder all lie below root, so any fallback lands there.
        fs::create_directories (root.path / "home" / ".config");
        fs::create_directories (root.path / "work");
        // Taken after the case has prepared its folder, so its blocking file is part of both lists
        // and only files added by Diagnostics would make a difference.
        const auto filesBefore = filesBelow (root.path);

        {
            // This inner scope ends before the checks, so Diagnostics is gone and the environment
            // and working folder are restored by then.
            const ScopedUserFolders folders ((root.path / "home" / ".config").c_str(), (root.path / "home").c_str());
            const ScopedWorkingFolder working (root.path / "work");
            Diagnostics diagnostics ({ folder });
            diagnostics.processorCreated ("Probe");
            diagnostics.log ("nowhere to go");
            diagnostics.editorOpened();
            diagnostics.beatUi();
            diagnostics.editorClosed();
            diagnostics.processorDestroyed();
        }

        EXPECT_EQ (filesBelow (root.path), filesBefore);
        EXPECT_EQ (logsInFallbackFolders ("Probe"), std::vector<std::string> {});
        // A relative path, looked up in the original working folder, which is current again at
        // this point.
        EXPECT_FALSE (fs::exists ("Zo Radid"));
    }
}

struct UserFolderCase
{
    const char* name;
    const char* configHome; // below the test's folder; nullptr: unset
    const char* home;       // below the test's folder; nullptr: unset
    const char* expectedLogFolder; // below the test's folder; nullptr: no log
};

TEST_F (DiagnosticsLog, OpensBelowTheUsersConfigFolder)
{
    const UserFolderCase cases[] = {
        { "XDG_CONFIG_HOME first", "config", "home", "config/Zo Radid/diag" },
        { "else .config in HOME", nullptr, "home", "home/.config/Zo Radid/diag" },
        { "neither: no log", nullptr, nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder root;
        // Turns a case's relative name into a path below this round's root and keeps nullptr apart
        // as nullopt, which later unsets the variable.
        auto below = [&] (const char* relative) -> std::optional<fs::path> {
            if (relative == nullptr)
                return std::nullopt;
            return root.path / relative;
        };
        const auto configHome = below (c.configHome);
        const auto home = below (c.home);

        // Only the home is created. The "config" folder of the first case is left missing, so
        // Diagnostics has to create the whole path to its log.
        if (home)
            fs::create_directories (*home);

        fs::create_directories (root.path / "work");

        {
            // The pointers come from configHome and home, which outlive this scope.
            const ScopedUserFolders folders (configHome ? configHome->c_str() : nullptr, home ? home->c_str() : nullptr);
            const ScopedWorkingFolder working (root.path / "work");
            Diagnostics diagnostics (Diagnostics::Options {});
            diagnostics.processorCreated ("Probe");
            diagnostics.processorDestroyed();
        }

        const auto files = filesBelow (root.path);

        // The whole list is compared, so the log must be in the expected place and must be the
        // only file below root.
        if (c.expectedLogFolder != nullptr)
            EXPECT_EQ (files, std::vector<std::string> { (root.path / c.expectedLogFolder / logFileName ("Probe")).string() });
        else
            EXPECT_TRUE (files.empty());

        EXPECT_EQ (logsInFallbackFolders ("Probe"), std::vector<std::string> {});
    }
}

//==============================================================================
struct PlatformFolderCase
{
    // Unlike in UserFolderCase, the paths are used as they stand and need not exist, since the
    // test only compares the text that userDataFolder returns.
    const char* name;
    const char* configHome;
    const char* home;
    const char* expected;
};

TEST (DiagnosticsPlatform, UserDataFolderIsXdgConfigHomeElseConfigInHome)
{
    const PlatformFolderCase cases[] = {
        { "XDG_CONFIG_HOME wins", "/cfg", "/home/u", "/cfg" },
        { "no XDG_CONFIG_HOME", nullptr, "/home/u", "/home/u/.config" },
        { "empty XDG_CONFIG_HOME is ignored", "", "/home/u", "/home/u/.config" },
        { "relative XDG_CONFIG_HOME is ignored", "cfg", "/home/u", "/home/u/.config" },
        { "no HOME either", nullptr, nullptr, "" },
        { "empty HOME", nullptr, "", "" },
    };

    for (const auto& c : cases)
    {
        // Built anew in each round, so every case starts from the original environment and not
        // from the previous case's.
        const ScopedUserFolders folders (c.configHome, c.home);
        EXPECT_EQ (platform::userDataFolder(), c.expected) << c.name;
    }
}

TEST (DiagnosticsPlatform, TickIsMonotonicMilliseconds)
{
    const auto first = platform::tickMs();
    std::this_thread::sleep_for (50ms);
    const auto second = platform::tickMs();

    EXPECT_GT (first, 0u);
    // A sleep lasts at least as long as asked, so 50 is a firm lower bound, and a clock in seconds
    // would fail it. Microseconds would give 50,000 or more and fail the next check; the wide gap
    // between leaves room for a slow machine.
    EXPECT_GE (second - first, 50u);
    EXPECT_LT (second - first, 50'000u) << "not milliseconds";
}

//==============================================================================
class DiagnosticsWatchdog : public DiagnosticsFixture
{
};

TEST_F (DiagnosticsWatchdog, RunsWhileAnyProcessorLives)
{
    Diagnostics diagnostics (inAppData());
    auto count = [&] (const char* message) { return countOf (messages(), message); };

    diagnostics.processorCreated ("Probe");
    // The start line comes from the new thread and may take a moment, so it is polled for; the
    // stop is checked directly further down.
    ASSERT_TRUE (eventually ([&] { return count ("watchdog started") == 1; }, 5s));

    diagnostics.processorCreated ("Probe");
    diagnostics.processorDestroyed();
    // Stopping is synchronous, so a stop would already show.
    EXPECT_EQ (count ("watchdog stopped"), 0);

    // The processors went from one to two and back to one before this; only this call reaches zero
    // and must stop the watchdog.
    diagnostics.processorDestroyed();
    EXPECT_EQ (messages().back(), "watchdog stopped");

    diagnostics.processorCreated ("Probe");
    ASSERT_TRUE (eventually ([&] { return count ("watchdog started") == 2; }, 5s));
    diagnostics.processorDestroyed();

    EXPECT_EQ (count ("watchdog stopped"), 2);
    EXPECT_EQ (messages().back(), "watchdog stopped");
}

TEST_F (DiagnosticsWatchdog, ConcurrentCreationAndDestructionNeverDeadlocks)
{
    Diagnostics diagnostics (inAppData());

    // Runs apart from the test's thread, which can then wait with a time limit instead of hanging
    // in a join.
    auto work = std::async (std::launch::async, [&diagnostics] {
        std::vector<std::thread> threads;

        for (int t = 0; t < 4; ++t)
            threads.emplace_back ([&diagnostics] {
                for (int i = 0; i < 100; ++i)
                {
                    // With four threads doing this, the number of processors keeps touching zero,
                    // so starts and stops of the watchdog meet as often as possible.
                    diagnostics.processorCreated ("Probe");
                    diagnostics.editorOpened();
                    diagnostics.log ("busy");
                    diagnostics.editorClosed();
                    diagnostics.processorDestroyed();
                }
            });

        for (auto& thread : threads)
            thread.join();
    });

    if (work.wait_for (60s) != std::future_status::ready)
    {
        // A hung test would stall the whole run; say why and stop.
        std::fprintf (stderr, "Diagnostics deadlocked while processors came and went\n");
        // Returning with a failure would not help: the destructor of a future from std::async
        // waits for its task, which is stuck.
        std::abort();
    }

    // One watchdog at a time, and none left running.
    std::vector<std::string> lifeLines;

    for (const auto& message : messages())
        if (message == "watchdog started" || message == "watchdog stopped")
            lifeLines.push_back (message);

    ASSERT_FALSE (lifeLines.empty());

    // Starts and stops must alternate, with starts at even places. Two starts in a row would mean
    // that a second watchdog ran beside the first.
    for (size_t i = 0; i < lifeLines.size(); ++i)
        ASSERT_EQ (lifeLines[i], i % 2 == 0 ? "watchdog started" : "watchdog stopped") << "line " << i;

    EXPECT_EQ (lifeLines.back(), "watchdog stopped");
}

// Instances on host threads of their own, all at once, make every editor-less
// call: registration, their log lines, audio beats and the editor counters.
// Every line stays whole, each instance's lines are there once, and the
// counters come back to where they started.
TEST_F (DiagnosticsWatchdog, InstancesOnSeveralThreadsLeaveWholeLinesAndTheCountersAtRest)
{
    Diagnostics diagnostics (inAppData());
    constexpr int numInstances = 4, roundsEach = 200;

    std::vector<std::thread> hosts;

    for (int t = 0; t < numInstances; ++t)
        hosts.emplace_back ([&diagnostics, t] {
            diagnostics.processorCreated ("Probe");
            // Thread number and round make each line's text unique, so the test can demand every
            // one of them exactly once.
            diagnostics.log ("processor CTOR Probe v%d", t);

            for (int i = 0; i < roundsEach; ++i)
            {
                diagnostics.beatAudio();
                diagnostics.editorOpened();
                diagnostics.beatUi();
                diagnostics.log ("instance %d round %d", t, i);
                diagnostics.editorClosed();
            }

            diagnostics.log ("processor DTOR Probe v%d", t);
            diagnostics.processorDestroyed();
        });

    for (auto& host : hosts)
        host.join();

    // Called just for the number of open editors it returns; the freeze verdict is of no interest
    // here.
    EXPECT_EQ (diagnostics.checkForFreeze (platform::tickMs(), 0).openEditors, 0);

    // Exactly none left: a new first processor starts the watchdog and its
    // going stops it again.
    diagnostics.processorCreated ("Probe");
    diagnostics.processorDestroyed();
    EXPECT_EQ (messages().back(), "watchdog stopped");

    // Looking up a missing text creates it with 0, so a lost line shows as 0 and a doubled one as
    // 2.
    std::map<std::string, int> seen;

    for (const auto& line : readLog (logFile ("Probe")))
    {
        EXPECT_TRUE (line.wellFormed) << line.text;
        ++seen[line.message];
    }

    for (int t = 0; t < numInstances; ++t)
    {
        EXPECT_EQ (seen["processor CTOR Probe v" + std::to_string (t)], 1) << "instance " << t;
        EXPECT_EQ (seen["processor DTOR Probe v" + std::to_string (t)], 1) << "instance " << t;

        for (int i = 0; i < roundsEach; ++i)
            EXPECT_EQ (seen["instance " + std::to_string (t) + " round " + std::to_string (i)], 1) << "instance " << t << " round " << i;
    }

    // Each editor opening and closing told a count between none and all of them.
    int opened = 0, closed = 0;

    for (int n = 0; n <= numInstances; ++n)
    {
        // The texts must match to the character, including the two spaces after OPEN. A count
        // below 0 or above 4 is not looked up, so it would be missing from the sum.
        opened += seen["editor OPEN  (now " + std::to_string (n) + ")"];
        closed += seen["editor CLOSE (now " + std::to_string (n) + ")"];
    }

    // 4 instances with 200 rounds each make 800 openings and as many closings.
    EXPECT_EQ (opened, numInstances * roundsEach);
    EXPECT_EQ (closed, numInstances * roundsEach);
}

//==============================================================================
std::atomic<std::uint64_t> fakeNow { 0 };

// Returns what the test last stored in fakeNow. The variable is atomic because the watchdog's
// thread may read it while the test moves the time on.
std::uint64_t fakeClock() noexcept
{
    return fakeNow.load();
}

// One call on Diagnostics and the time at which it seems to happen.
struct Event
{
    enum Kind
    {
        open,
        close,
        beatUi,
        beatAudio
    } kind;

    std::uint64_t at;
};

struct FreezeCase
{
    const char* name;
    std::vector<Event> events;
    // A lastReport of 0 stands for no report so far.
    std::uint64_t checkAt, lastReport;
    bool frozen;
    // Compared only in the cases that expect a freeze, so the others leave them at 0.
    std::uint64_t uiAge = 0, audioAge = 0;
};

TEST (DiagnosticsFreezeRule, DecidesOnInjectedTimes)
{
    // The base lies well above 30,000, so a lastReport of 0 is far enough back not to hold up a
    // first report.
    constexpr std::uint64_t t = 1'000'000;

    // Both limits must be exceeded, not just reached. The UI age has to pass 5000 ms, so 5000 is
    // fine and 5001 a freeze; the last report must be more than 30,000 ms back, so one at t +
    // 10,000 blocks t + 40,000 but not t + 40,001. Opening the editor counts as a UI beat. Without
    // any audio beat the age is measured from 0 and equals the time of the check, here t + 5001.
    const FreezeCase cases[] = {
        { "5000 ms without a UI beat is no freeze", { { Event::open, t } }, t + 5000, 0, false },
        { "5001 ms is a freeze; audio never beat", { { Event::open, t } }, t + 5001, 0, true, 5001, t + 5001 },
        { "a UI beat starts the count again", { { Event::open, t }, { Event::beatUi, t + 3000 } }, t + 8000, 0, false },
        { "the audio age is its own", { { Event::open, t }, { Event::beatAudio, t + 5500 } }, t + 6000, 0, true, 6000, 500 },
        { "no editor open", { { Event::open, t }, { Event::close, t + 500 } }, t + 100'000, 0, false },
        { "one of two editors still open", { { Event::open, t }, { Event::open, t }, { Event::close, t + 500 } }, t + 5001, 0, true, 5001, t + 5001 },
        { "30000 ms after a report is too soon", { { Event::open, t } }, t + 40'000, t + 10'000, false },
        { "30001 ms after a report", { { Event::open, t } }, t + 40'001, t + 10'000, true, 40'001, t + 40'001 },
        { "an editor reopened after a minute starts afresh",
          { { Event::open, t }, { Event::close, t + 1000 }, { Event::open, t + 61'000 } }, t + 62'000, 0, false },
        { "and is watched from its reopening",
          { { Event::open, t }, { Event::close, t + 1000 }, { Event::open, t + 61'000 } }, t + 66'001, 0, true, 5001, t + 66'001 },
        { "a beat newer than the time of the check", { { Event::open, t }, { Event::beatUi, t + 6001 } }, t + 6000, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // No processor is registered, so no watchdog takes part and the test puts its question to
        // checkForFreeze directly.
        Diagnostics diagnostics ({ std::string(), fakeClock });

        for (const auto& event : c.events)
        {
            // The time must be set before the call, because Diagnostics reads the clock during it.
            fakeNow = event.at;

            switch (event.kind)
            {
                case Event::open:      diagnostics.editorOpened(); break;
                case Event::close:     diagnostics.editorClosed(); break;
                case Event::beatUi:    diagnostics.beatUi(); break;
                case Event::beatAudio: diagnostics.beatAudio(); break;
            }
        }

        const auto check = diagnostics.checkForFreeze (c.checkAt, c.lastReport);
        EXPECT_EQ (check.frozen, c.frozen);

        if (c.frozen)
        {
            EXPECT_EQ (check.uiAgeMs, c.uiAge);
            EXPECT_EQ (check.audioAgeMs, c.audioAge);
        }
    }
}

// Beats in the order they are made, and the audio age a check at checkAt must then find.
struct AudioBeatCase
{
    const char* name;
    std::vector<std::uint64_t> beats;
    std::uint64_t checkAt, audioAge;
};

TEST (DiagnosticsFreezeRule, AudioBeatsAllocateNothingAndReachTheWatchdogsReading)
{
    constexpr std::uint64_t t = 1'000'000;

    const AudioBeatCase cases[] = {
        { "one beat", { t + 5500 }, t + 6000, 500 },
        { "the latest beat counts", { t + 100, t + 2000, t + 5999 }, t + 6000, 1 },
        { "a beat at the time of the check", { t + 6000 }, t + 6000, 0 },
        { "a beat newer than the check is no age", { t + 7000 }, t + 6000, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Diagnostics diagnostics ({ std::string(), fakeClock });
        fakeNow = t;
        // The only UI beat, at t. The checks at t + 6000 find it 6000 ms old, which makes every
        // case a freeze.
        diagnostics.editorOpened();

        for (const auto beat : c.beats)
        {
            fakeNow = beat;
            // Lives just around the beat, so nothing else in the round is counted. It sees this
            // thread alone, which is the one calling beatAudio.
            const qo::test::ScopedAllocationCounter allocations;
            diagnostics.beatAudio();
            EXPECT_EQ (allocations.count(), 0u);
        }

        // Ages are measured back from checkAt: the last beat at t + 5999 gives 1, and one at t +
        // 7000 gives 0 where a plain unsigned subtraction would wrap to a huge number.
        const auto check = diagnostics.checkForFreeze (c.checkAt, 0);
        EXPECT_EQ (check.audioAgeMs, c.audioAge);
        // Audio beating on does not hide a frozen interface.
        EXPECT_TRUE (check.frozen);
    }
}

TEST (DiagnosticsFreezeRule, AnAudioBeatOnTheRealClockAllocatesNothingAndIsFresh)
{
    Diagnostics diagnostics ({ std::string() });
    diagnostics.editorOpened();

    const auto before = platform::tickMs();
    {
        const qo::test::ScopedAllocationCounter allocations;
        diagnostics.beatAudio();
        EXPECT_EQ (allocations.count(), 0u);
    }
    // The beat lies between before and after, so its age at after cannot be more than the
    // difference of the two.
    const auto after = platform::tickMs();

    // Never beaten, the age would be the clock itself.
    EXPECT_LE (diagnostics.checkForFreeze (after, 0).audioAgeMs, after - before);
}

TEST (DiagnosticsFreezeRule, ALongFreezeIsReportedOnceEvery31SecondsOfPolls)
{
    constexpr std::uint64_t start = 1'000'000;
    Diagnostics diagnostics ({ std::string(), fakeClock });
    fakeNow = start;
    diagnostics.editorOpened();

    std::vector<std::uint64_t> reportsAfter;
    std::uint64_t lastReport = 0;

    // One check a second, like a polling watchdog. The first age above 5000 is 6000. After that,
    // 36,000 is exactly 30,000 later and too soon, so 37,000 is next, and each further report
    // follows 31,000 after the last.
    for (auto now = start + 1000; now <= start + 100'000; now += 1000)
    {
        if (diagnostics.checkForFreeze (now, lastReport).frozen)
        {
            reportsAfter.push_back (now - start);
            // checkForFreeze gets the time of the last report from its caller; without this line
            // every poll from 6000 on would count as a report.
            lastReport = now;
        }
    }

    EXPECT_EQ (reportsAfter, (std::vector<std::uint64_t> { 6000, 37'000, 68'000, 99'000 }));
}

//==============================================================================
class DiagnosticsFreeze : public DiagnosticsFixture
{
};

// Lets the real watchdog find a real freeze: an editor is opened and gets no UI beat, while other
// threads wait in known places. The log is then read as a whole, and the part from the freeze line
// to the closing line is split into one stack for each thread.
TEST_F (DiagnosticsFreeze, ReportShowsBothAgesAndTheStackOfEveryOtherThread)
{
    Diagnostics diagnostics (inAppData());
    diagnostics.processorCreated ("Probe");
    ASSERT_TRUE (eventually ([&] { return countOf (messages(), "watchdog started") == 1; }, 5s));

    std::atomic<bool> released { false };
    // Set by the thread itself before it parks and read here after the join, to find its stack in
    // the report.
    std::atomic<unsigned long> parkedThread { 0 };
    std::thread parked ([&] {
        parkedThread = platform::currentThreadId();
        qo::test::parkUnderALongName<qo::test::LongName> (released);
    });

    std::atomic<unsigned long> hiddenThread { 0 };
    std::thread hidden ([&] {
        hiddenThread = platform::currentThreadId();
        qo::test::parkOutOfSight (released);
    });

    // A thread that blocks every signal must not hold up the report.
    std::thread deaf ([&] {
        sigset_t all;
        sigfillset (&all);
        pthread_sigmask (SIG_BLOCK, &all, nullptr);

        while (! released)
            std::this_thread::sleep_for (5ms);
    });

    // Keeps logging and beating audio throughout, so a stack block split by another writer would show.
    std::atomic<bool> quiet { false };
    std::thread noisy ([&] {
        while (! quiet)
        {
            diagnostics.log ("noise");
            diagnostics.beatAudio();
            std::this_thread::sleep_for (2ms);
        }
    });

    // Opened after the threads have been created. No UI beat follows, so the age passes 5000 ms on
    // the real clock and the watchdog writes its report.
    diagnostics.editorOpened();
    const auto reported = eventually ([&] { return countOf (messages(), "!!! Freeze-Daten geschrieben") >= 1; }, 20s);

    // The threads are released and joined before the result is asserted. A failing ASSERT leaves
    // the function, and destroying a std::thread that was not joined ends the process.
    released = true;
    quiet = true;
    parked.join();
    hidden.join();
    deaf.join();
    noisy.join();
    diagnostics.editorClosed();
    diagnostics.processorDestroyed();
    ASSERT_TRUE (reported);

    const auto lines = readLog (logFile ("Probe"));
    // sscanf does not tell whether the text after the last number matches. Printing the numbers
    // into the same format again and comparing the result checks the whole line, down to the
    // closing bracket.
    auto parseFreezeLine = [] (const std::string& message, unsigned long long& uiAge, unsigned long long& audioAge) {
        int editors = 0;
        const auto* format = "!!! FREEZE DETECTED: UI-Thread seit %llu ms ohne Herzschlag (Audio vor %llu ms, Editoren %d)";

        if (std::sscanf (message.c_str(), format, &uiAge, &audioAge, &editors) != 3)
            return false;

        char rebuilt[512];
        std::snprintf (rebuilt, sizeof (rebuilt), format, uiAge, audioAge, editors);
        return message == rebuilt && editors == 1;
    };

    auto parseStackHeader = [] (const std::string& message, unsigned long& threadId) {
        if (std::sscanf (message.c_str(), "--- Stack Thread %lu ---", &threadId) != 1)
            return false;

        char rebuilt[128];
        std::snprintf (rebuilt, sizeof (rebuilt), "--- Stack Thread %lu ---", threadId);
        return message == rebuilt;
    };

    unsigned long long uiAge = 0, audioAge = 0;
    // The lambda stores the ages as it parses; the search ends at the first match, so they belong
    // to the line found.
    const auto freeze = std::find_if (lines.begin(), lines.end(), [&] (const LogLine& l) { return parseFreezeLine (l.message, uiAge, audioAge); });
    ASSERT_NE (freeze, lines.end());
    // Searched from the freeze line on, so that the end found belongs to this report.
    const auto end = std::find_if (freeze, lines.end(), [] (const LogLine& l) { return l.message == "!!! Freeze-Daten geschrieben"; });
    ASSERT_NE (end, lines.end());

    EXPECT_GT (uiAge, 5000u);
    EXPECT_LT (audioAge, uiAge) << "audio kept beating";

    // The thread that wrote the freeze line also writes the rest of the report, so its id tells
    // report lines from those of other writers.
    const auto watchdogThread = freeze->threadId;
    std::map<unsigned long, std::vector<std::string>> stacks;
    unsigned long current = 0;
    bool inBlock = false;

    for (auto line = std::next (freeze); line != end; ++line)
    {
        unsigned long headerThread = 0;

        // A foreign line ends the block. The order header, frame, "noise", frame would thus fail
        // at the second frame, which no longer follows its own header.
        if (line->threadId != watchdogThread)
        {
            inBlock = false;
            continue;
        }

        if (parseStackHeader (line->message, headerThread))
        {
            current = headerThread;
            inBlock = true;
            EXPECT_EQ (stacks.count (current), 0u) << "thread " << current << " dumped twice";
            // Creates the entry even if no frame follows, so a thread without a readable stack
            // still counts as reported.
            stacks[current];
            continue;
        }

        ASSERT_TRUE (isFrameLine (line->message)) << line->text;
        ASSERT_TRUE (inBlock) << "a frame line separated from its stack block: " << line->text;
        stacks[current].push_back (line->message);
    }

    EXPECT_EQ (stacks.count (watchdogThread), 0u) << "the watchdog dumped itself";
    // The watchdog reports on all threads but itself, and this one was waiting in eventually at
    // the time.
    EXPECT_EQ (stacks.count (platform::currentThreadId()), 1u) << "the test's own thread is missing";

    for (const auto& [thread, frames] : stacks)
        EXPECT_LE (frames.size(), 40u) << "thread " << thread;

    ASSERT_EQ (stacks.count (parkedThread), 1u);
    const auto& parkedFrames = stacks[parkedThread];
    // The leading space ties the match to the start of the symbol after the module field, and the
    // offset must be in the same line.
    EXPECT_TRUE (std::any_of (parkedFrames.begin(), parkedFrames.end(), [] (const std::string& frame) {
        return frame.find (" qo::test::parkInsideFreeze(") != std::string::npos && frame.find (" +0x") != std::string::npos;
    })) << "no frame names the parked function";
    // A demangled template function carries its return type, hence the "void", which the plain
    // function above does not have.
    EXPECT_TRUE (std::any_of (parkedFrames.begin(), parkedFrames.end(), [] (const std::string& frame) {
        return frame.find (" void qo::test::parkUnderALongName<std::map<") != std::string::npos && frame.find (" +0x") != std::string::npos;
    })) << "no frame names the long-named function with its offset";

    EXPECT_EQ (countOf (messagesOf (lines), "watchdog stopped"), 1);

    // On failure, prints the report as it stands in the log, since the file is deleted with the
    // fixture.
    if (HasFailure())
        for (auto line = freeze; line != std::next (end); ++line)
            std::printf ("%s\n", line->text.c_str());
    EXPECT_TRUE (std::none_of (lines.begin(), lines.end(), [] (const LogLine& l) { return l.message.rfind ("Minidump:", 0) == 0; }))
        << "no dump is written here";

    // The hidden function has no symbol to print, so its frame is the test binary plus an offset,
    // which must name it in the file, the address-space layout of this run long gone.
    const auto binary = fs::read_symlink ("/proc/self/exe").string();
    const auto module = fs::path (binary).filename().string();
    ASSERT_EQ (stacks.count (hiddenThread), 1u);
    std::vector<std::string> offsets;

    // Collects the offsets of those frames that lie in the test binary and have no symbol; frames
    // in libraries are passed over.
    for (const auto& frame : stacks[hiddenThread])
    {
        EXPECT_EQ (frame.find ("parkOutOfSight"), std::string::npos) << "the hidden function has a symbol: " << frame;
        const auto field = frame.find (" " + module + "+0x");

        // Skips the space, the module name and the plus sign. For " tests+0x1f" that is 1 + 5 + 1
        // characters, which leaves "0x1f" for addr2line.
        if (frame.compare (0, 4 + module.size() + 1, "    " + module + " ") == 0 && field != std::string::npos)
            offsets.push_back (frame.substr (field + 1 + module.size() + 1));
    }

    ASSERT_FALSE (offsets.empty()) << "no frame of the hidden function's thread is given as " << module << "+0x<offset>";

    // Everything that needs no external tool has been checked by now, so a machine without
    // addr2line skips just the lookup.
    if (std::system ("command -v addr2line > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "addr2line is missing";

    std::string named;
    auto found = false;

    for (const auto& offset : offsets)
    {
        // One match is enough, because the thread's stack may also hold other frames of the test
        // binary, such as the code that started it.
        const auto function = functionAt (binary, offset);
        // Every answer is gathered, so that a failure shows what addr2line made of each offset.
        named += "\n  " + offset + ": " + function;
        found = found || function.rfind ("qo::test::parkOutOfSight(", 0) == 0;
    }

    EXPECT_TRUE (found) << "addr2line names no frame as the hidden function:" << named;
}

// The parts of a signal's handling that are compared before and after a run: its handler and its
// public flags.
struct SignalAction
{
    int number = 0;
    void* handler = nullptr;
    unsigned flags = 0;

    bool operator== (const SignalAction& other) const
    {
        return number == other.number && handler == other.handler && flags == other.flags;
    }
};

// GoogleTest finds this by its name and argument type and uses it to print the vectors when a
// comparison fails.
void PrintTo (const SignalAction& action, std::ostream* out)
{
    *out << "signal " << action.number << ": handler " << action.handler << ", flags 0x" << std::hex << action.flags << std::dec;
}

// The stacks are read through a real-time signal, whichever one nobody else handles.
std::vector<SignalAction> realTimeSignalActions()
{
    std::vector<SignalAction> actions;

    for (auto number = SIGRTMIN; number <= SIGRTMAX; ++number)
    {
        struct sigaction current {};
        // With no new action given, sigaction only reports the current one and changes nothing.
        sigaction (number, nullptr, &current);
        // The two handler members may share storage, and SA_SIGINFO tells which of them is in use.
        const auto handler = (current.sa_flags & SA_SIGINFO) != 0 ? reinterpret_cast<void*> (current.sa_sigaction)
                                                                   : reinterpret_cast<void*> (current.sa_handler);
        // The C library adds a flag of its own to every handler set through it, SIG_DFL included.
        constexpr auto publicFlags = static_cast<unsigned> (SA_SIGINFO | SA_RESTART | SA_ONSTACK | SA_NODEFER | SA_NOCLDSTOP | SA_NOCLDWAIT)
                                     | static_cast<unsigned> (SA_RESETHAND);
        actions.push_back ({ number, handler, static_cast<unsigned> (current.sa_flags) & publicFlags });
    }

    return actions;
}

TEST_F (DiagnosticsFreeze, ALoadFreezeUnloadCycleLeavesTheSignalHandlersAsTheyWere)
{
    const auto before = realTimeSignalActions();

    // The second round shows that the handlers can be installed and removed again after a first
    // unload.
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        SCOPED_TRACE (cycle);
        auto reports = [&] { return countOf (messages(), "!!! Freeze-Daten geschrieben"); };
        // Both rounds write to the same log, so the report of the first is still there in the
        // second, and only a higher count means a new one.
        const auto reportsBefore = reports();

        // The time is set before the editor opens and moved on after it. The UI beat then lies
        // 1,060,000 - 1,000,000 = 60,000 ms back, far over the limit, without the test having to
        // wait that long.
        fakeNow = 1'000'000;
        Diagnostics diagnostics ({ appData.path.string(), fakeClock });
        diagnostics.processorCreated ("Probe");
        diagnostics.editorOpened();
        // The interface has not beaten for a minute at the watchdog's next look.
        fakeNow = 1'060'000;
        const auto reported = eventually ([&] { return reports() > reportsBefore; }, 20s);
        // Read while the processor still lives, since its going is what must bring the old
        // handlers back.
        const auto during = realTimeSignalActions();
        diagnostics.editorClosed();
        diagnostics.processorDestroyed();

        ASSERT_TRUE (reported);
        // If nothing had changed during the report, the equality below would hold without any
        // handler having been restored.
        EXPECT_NE (during, before) << "the report read no stacks, so it proves nothing";
        EXPECT_EQ (realTimeSignalActions(), before);
    }
}

} // namespace
