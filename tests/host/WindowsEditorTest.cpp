#include <windows.h>

#include "FreezeReport.h"
#include "HostWindow.h"
#include "HostedQuellor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstring>

// The editor in a top-level window under Wine, as a Windows host shows it:
// what it paints, a blocked message thread reported with its stack, and a
// close that returns.
namespace
{
// Places at 100 % with the colours the Linux build's window shows there.
struct Probe
{
    const char* where;
    int x, y;
    juce::uint32 argb;
};

const Probe probes[] = {
    { "content left of the activity view", 8, 160, 0xff9ab4d6 },
    { "content between the first two knobs, above their shadows", 100, 318, 0xff9ab4d6 },
    { "content in the threshold knob's corner, clear of its shadow", 16, 330, 0xff9ab4d6 },
    { "the threshold knob's disc", 55, 375, 0xff42424c },
    { "header above the buttons", 450, 6, 0xffa0b8d9 },
    { "bottom bar, its empty right part", 440, 478, 0xffa0b8d9 },
};

// The host's own Win32 message loop, which also carries JUCE's messages.
void pumpFor (int ms)
{
    const auto end = GetTickCount64() + static_cast<ULONGLONG> (ms);

    while (GetTickCount64() < end)
    {
        MSG message;
        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }

        Sleep (5);
    }
}

template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMs = 10000)
{
    for (int waited = 0; waited < timeoutMs; waited += 50)
    {
        if (condition())
            return true;

        pumpFor (50);
    }

    return condition();
}

// The window's pixels as the system composed them, the plug-in's own child window included.
juce::Image grab (const HostWindow& window)
{
    const auto handle = static_cast<HWND> (window.nativeHandle());
    RECT area {};
    if (handle == nullptr || ! GetClientRect (handle, &area))
        return {};

    const auto width = static_cast<int> (area.right - area.left);
    const auto height = static_cast<int> (area.bottom - area.top);
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    const auto screen = GetDC (handle);
    const auto memory = CreateCompatibleDC (screen);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const auto bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const auto previous = SelectObject (memory, bitmap);
    BitBlt (memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);

    // Both are BGRA in memory; GDI leaves alpha at zero.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        std::memcpy (pixels.getLinePointer (y), static_cast<const char*> (bits) + y * width * 4, static_cast<size_t> (width) * 4);
        for (int x = 0; x < width; ++x)
            pixels.getLinePointer (y)[x * 4 + 3] = 0xff;
    }

    SelectObject (memory, previous);
    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (handle, screen);
    return image;
}

std::string hex (juce::Colour c)
{
    return c.toDisplayString (false).toStdString();
}

// Each probe that does not show its colour, with what it shows; empty when all do.
std::string mismatches (const juce::Image& image)
{
    std::string result;
    for (const auto& probe : probes)
        if (const auto actual = image.getPixelAt (probe.x, probe.y); actual != juce::Colour (probe.argb))
            result += std::string (probe.where) + ": " + hex (actual) + " instead of " + hex (juce::Colour (probe.argb)) + "\n";

    return result;
}

// Each file below a folder with its size and time; empty when there is no folder.
juce::StringArray filesBelow (const juce::File& folder)
{
    juce::StringArray files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true))
        files.add (entry.getFile().getRelativePathFrom (folder) + " " + juce::String (entry.getFileSize()) + " "
                   + entry.getModificationTime().toISO8601 (true));
    files.sort (false);
    return files;
}
} // namespace

TEST_F (HostedQuellor, EditorOpensPaintsReportsAFreezeAndCloses)
{
    instance->prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 560);
    EXPECT_EQ (editor->getHeight(), 500);

    auto window = std::make_unique<HostWindow> (std::move (editor));
    ASSERT_TRUE (pumpUntil ([&] { return window->nativeHandle() != nullptr && IsWindowVisible (static_cast<HWND> (window->nativeHandle())); }));

    juce::Image image;
    EXPECT_TRUE (pumpUntil ([&] { image = grab (*window); return image.isValid() && mismatches (image).empty(); }))
        << (image.isValid() ? mismatches (image) : "no image of the window");

    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("QO_SCREENSHOT_DIR", {}); folder.isNotEmpty() && image.isValid())
    {
        juce::FileOutputStream out (juce::File (folder).getChildFile ("quellor-windows-100.png"));
        if (out.openedOk())
        {
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }

    const auto log = processLog();
    ASSERT_TRUE (log.existsAsFile()) << log.getFullPathName();
    const auto logStart = log.getSize();
    pumpFor (1200); // a few heartbeats first, as in any host
    const auto messageThread = static_cast<unsigned long> (GetCurrentThreadId());
    // Longer than on Linux: Wine's dbghelp takes seconds to read the unstripped
    // bundle's DWARF before the first report can walk a stack.
    qo::test::blockMessageThreadFor (std::chrono::seconds (20));

    FreezeReport report;
    // The report may still be under way when the thread comes back.
    ASSERT_TRUE (pumpUntil ([&] { return report.read (log, logStart); }, 30000)) << "no freeze report in " << log.getFullPathName();
    EXPECT_GT (report.uiAgeMs, 5000u);
    EXPECT_EQ (report.openEditors, 1);
    EXPECT_TRUE (report.stackNames (messageThread, "blockMessageThreadFor")) << report.text();

    // Closing returns (ctest's time-out catches a hang) and the plug-in notes it.
    window = nullptr;
    pumpFor (200);
    juce::StringArray lines;
    log.readLines (lines);
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("editor CLOSE (now 0)"));
    instance->releaseResources();
}

// A test run on a developer's machine leaves the user's window size, presets
// and log alone: what the plug-in writes goes to the APPDATA that the test
// process was given (TestMain), not to the shell's folder of the user (under
// Wine, the throw-away prefix's).
TEST_F (HostedQuellor, KeepsOutOfTheUsersFolderWhenGivenAnAppData)
{
    const auto users = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Zo Radid");
    const auto given = juce::File (juce::SystemStats::getEnvironmentVariable ("APPDATA", {})).getChildFile ("Zo Radid");
    ASSERT_NE (users, given);
    const auto before = filesBelow (users);

    juce::String error;
    auto another = format.createInstanceFromDescription (description, 48000.0, 512, error);
    ASSERT_NE (another, nullptr) << error;
    another->prepareToPlay (48000.0, 512);
    // An editor that closes writes the window size.
    std::unique_ptr<juce::AudioProcessorEditor> (another->createEditorIfNeeded()).reset();
    another = nullptr;

    EXPECT_EQ (given.getChildFile ("Quellor/ui-scale.txt").loadFileAsString(), "1.0000");
    EXPECT_EQ (filesBelow (users).joinIntoString ("\n"), before.joinIntoString ("\n"));
}
