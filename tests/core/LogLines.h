/*
 * Turns a diagnostic log file into records that tests can compare, and polls for conditions with a
 * time limit. readLog hands the file's lines to parseLine, and messagesOf reduces the records to
 * their texts. A line that does not fit the format is kept with its whole text as the message, so
 * it shows up as an unexpected entry instead of vanishing.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Reading the diagnostic log as the tests of both systems do.
namespace qo::test
{

inline int millisecondOfDay (int hours, int minutes, int seconds, int milliseconds)
{
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
}

// One line as written: "hh:mm:ss.mmm [t%5lu] message".
struct LogLine
{
    std::string text;
    bool wellFormed = false;
    int millisecondOfDay = -1;
    std::string threadField; // as written, padding included
    unsigned long threadId = 0;
    std::string message;
};

inline bool isDigits (const std::string& text)
{
    return ! text.empty() && std::all_of (text.begin(), text.end(), [] (char c) { return c >= '0' && c <= '9'; });
}

// "01:02:03.004 [t    7] hi" gives millisecondOfDay 3723004, threadId 7 and message "hi".
inline LogLine parseLine (const std::string& text)
{
    LogLine line { text, false, -1, {}, 0, text };

    // The length is tested first, which keeps the fixed positions read here and below inside the
    // text.
    if (text.size() < 17 || text[2] != ':' || text[5] != ':' || text[8] != '.' || text.compare (12, 3, " [t") != 0)
        return line;

    const auto hours = text.substr (0, 2), minutes = text.substr (3, 2), seconds = text.substr (6, 2), milliseconds = text.substr (9, 3);
    const auto close = text.find ("] ", 15);

    if (! isDigits (hours) || ! isDigits (minutes) || ! isDigits (seconds) || ! isDigits (milliseconds) || close == std::string::npos)
        return line;

    const auto field = text.substr (15, close - 15);
    const auto firstDigit = field.find_first_not_of (' ');

    // %5lu pads to five characters but never cuts, so longer fields are accepted and shorter ones
    // are not.
    if (field.size() < 5 || firstDigit == std::string::npos || ! isDigits (field.substr (firstDigit)))
        return line;

    line.threadField = field;
    line.threadId = std::stoul (field.substr (firstDigit));
    line.message = text.substr (close + 2);
    line.millisecondOfDay = millisecondOfDay (std::stoi (hours), std::stoi (minutes), std::stoi (seconds), std::stoi (milliseconds));
    // "25:00:00.000" passes the digit tests, so its fields are filled in, yet it is not well
    // formed.
    line.wellFormed = std::stoi (hours) < 24 && std::stoi (minutes) < 60 && std::stoi (seconds) < 60;
    return line;
}

inline std::vector<LogLine> readLog (const std::filesystem::path& file)
{
    std::vector<LogLine> lines;
    std::ifstream stream (file);

    for (std::string text; std::getline (stream, text);)
        lines.push_back (parseLine (text));

    return lines;
}

inline std::vector<std::string> messagesOf (const std::vector<LogLine>& lines)
{
    std::vector<std::string> messages;

    for (const auto& line : lines)
        messages.push_back (line.message);

    return messages;
}

// The condition is tested before the clock, so one that already holds succeeds even with a zero
// timeout.
inline bool eventually (const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return true;
}

} // namespace qo::test
