#define NOMINMAX
#include <windows.h>

#include "FreezeReport.h"
#include "HostedQuellor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qo::test
{
// Seen by name in the freeze report: the test is built with DWARF 4, which Wine's dbghelp reads.
__attribute__ ((noinline)) void blockMessageThreadForSevenSeconds();

void blockMessageThreadForSevenSeconds()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (7);

    while (std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
}
} // namespace qo::test

// The editor in a top-level window under Wine, as a Windows host shows it:
// what it paints, a blocked message thread reported with its stack, and a
// close that returns.
namespace
{
// Places at 100 % that nothing else covers, with the colours the Linux
// build's window shows there (the Linux editor test holds the same).
struct Probe
{
    const char* where;
    int x, y;
    juce::uint32 argb;
};

const Probe probes[] = {
    { "content left of the activity view", 8, 160, 0xff9ab4d6 },
    { "content between the first two knobs", 100, 380, 0xff9ab4d6 },
    { "header above the buttons", 450, 6, 0xffa0b8d9 },
    { "bottom bar, its empty right part", 440, 478, 0xffa0b8d9 },
};

void pumpFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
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

class HostWindow final : public juce::Component
{
public:
    explicit HostWindow (std::unique_ptr<juce::AudioProcessorEditor> e)
        : editor (std::move (e))
    {
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
        setTopLeftPosition (0, 0);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
    }

    ~HostWindow() override
    {
        // The editor goes first, while the window it is embedded in still exists.
        editor = nullptr;
    }

    HWND handle() const
    {
        auto* peer = getPeer();
        return peer != nullptr ? static_cast<HWND> (peer->getNativeHandle()) : nullptr;
    }

    // The window's pixels as the system composed them, plug-in's child window included.
    juce::Image grab() const
    {
        RECT area {};
        if (handle() == nullptr || ! GetClientRect (handle(), &area))
            return {};

        const auto width = static_cast<int> (area.right - area.left);
        const auto height = static_cast<int> (area.bottom - area.top);
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

        const auto screen = GetDC (handle());
        const auto memory = CreateCompatibleDC (screen);
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof (info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        const auto bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const auto previous = SelectObject (memory, bitmap);
        BitBlt (memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour (0xff000000 | static_cast<const juce::uint32*> (bits)[y * width + x]));

        SelectObject (memory, previous);
        DeleteObject (bitmap);
        DeleteDC (memory);
        ReleaseDC (handle(), screen);
        return image;
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

std::string hex (juce::Colour c)
{
    return c.toDisplayString (false).toStdString();
}

// The first probe that does not show its colour, or empty.
std::string mismatches (const juce::Image& image)
{
    std::string result;
    for (const auto& probe : probes)
        if (const auto actual = image.getPixelAt (probe.x, probe.y); actual != juce::Colour (probe.argb))
            result += std::string (probe.where) + ": " + hex (actual) + " instead of " + hex (juce::Colour (probe.argb)) + "\n";

    return result;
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
    ASSERT_TRUE (pumpUntil ([&] { return window->handle() != nullptr && IsWindowVisible (window->handle()); }));

    juce::Image image;
    EXPECT_TRUE (pumpUntil ([&] { image = window->grab(); return image.isValid() && mismatches (image).empty(); }))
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
    qo::test::blockMessageThreadForSevenSeconds();

    FreezeReport report;
    // The report may still be under way when the thread comes back.
    ASSERT_TRUE (pumpUntil ([&] { return report.read (log, logStart); }, 30000)) << "no freeze report in " << log.getFullPathName();
    EXPECT_GT (report.uiAgeMs, 5000u);
    EXPECT_EQ (report.openEditors, 1);
    EXPECT_TRUE (report.stackNames (messageThread, "blockMessageThreadForSevenSeconds")) << report.text();

    // Closing returns (ctest's time-out catches a hang) and the plug-in notes it.
    window = nullptr;
    pumpFor (200);
    juce::StringArray lines;
    log.readLines (lines);
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("editor CLOSE (now 0)"));
    instance->releaseResources();
}
