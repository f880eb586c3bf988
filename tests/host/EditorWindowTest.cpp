#include "CheckedQuellor.h"
#include "FreezeReport.h"
#include "HostWindow.h"
#include "TestedBundles.h"
#include "XScreen.h"
#include "core/MessagePump.h"
#include "testkit/GateLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include <unistd.h>

// The plug-in's editor in a real top-level window of a virtual X server,
// loaded through JUCE's VST3 hosting: its size, its pixels as the server
// shows them, real pointer events, and the freeze watchdog.
// QO_SCREENSHOT_DIR names a folder for screenshots (scripts/screenshots.sh).
namespace
{
constexpr int baseWidth = 560;
constexpr int baseHeight = 500;

constexpr juce::uint32 background = 0xff9ab4d6;
constexpr juce::uint32 barBackground = 0xffa0b8d9;
constexpr juce::uint32 raisedPanel = 0xffa9bfdd;
constexpr juce::uint32 panel = 0xffc9d3e8;
constexpr juce::uint32 surface = 0xfff2f5fa;
constexpr juce::uint32 curveFillTop = 0xff8496ca;
constexpr juce::uint32 curveFillBottom = 0xff7b8fc5;
constexpr juce::uint32 textSecondary = 0xff44506b;
constexpr juce::uint32 accent = 0xff5f7a1e;

// The activity view's plot, in window coordinates at 100 %.
constexpr int plotTop = 80;
constexpr int plotHeight = 176;

struct Scale
{
    const char* name;
    const char* scaleFile; // null: none
    int factor;
};

const Scale scales[] = {
    { "100 %", nullptr, 1 },
    { "200 %", "2.0000", 2 },
};

// Points in window coordinates at 100 % that nothing else covers.
struct Probe
{
    const char* where;
    int x, y;
    juce::uint32 argb;
};

const Probe layoutProbes[] = {
    { "content left of the activity view", 8, 160, background },
    { "content between the activity view and the input meter", 337, 150, background },
    { "content between the output meter and the key's column", 453, 150, background },
    { "content between the header and the activity view", 300, 62, background },
    { "content between the first two knobs, above their shadows", 100, 318, background },
    { "content right of the last knob", 553, 380, background },
    { "header right of the settings button", 554, 28, barBackground },
    { "header above the buttons", 450, 6, barBackground },
    { "bottom bar, its empty right part", 440, 478, barBackground },
    { "bottom bar, just below its top line", 350, 462, barBackground },
    { "bottom bar, the window's last pixel", 559, 499, barBackground },
};

// Where the preset panel's body shows, left of its list.
constexpr Probe presetPanelBody { "preset panel body", 140, 200, raisedPanel };
// Inside a tooltip box for the threshold knob, which starts 2 pixels from the window's left edge.
constexpr Probe thresholdTooltip { "tooltip box below the threshold knob", 12, 453, surface };

// Along the top of the threshold knob's disc area, where its focus ring runs.
constexpr Probe thresholdRing { "threshold knob's focus ring", 25, 326, 0 };

juce::Point<int> scaled (juce::Point<int> base, int factor)
{
    // The middle of the pixels one base pixel becomes.
    return base * factor + juce::Point<int> (factor / 2, factor / 2);
}

// The same at a scale that need not be whole.
juce::Point<int> scaled (juce::Point<int> base, float scale)
{
    return ((base.toFloat() + juce::Point<float> (0.5f, 0.5f)) * scale).toInt();
}

bool near (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

std::string hex (juce::Colour c)
{
    return c.toDisplayString (false).toStdString();
}

juce::File userConfigFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}));
}

unsigned long xWindow (const HostWindow& window)
{
    return static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (window.nativeHandle()));
}

// The gestures a host hears of for one parameter.
struct Gestures final : juce::AudioProcessorParameter::Listener
{
    int begun = 0, ended = 0;
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
};

class EditorWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (screen.isOpen()) << "no X display; run under xvfb-run";
        parkPointer();

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, testedVst3Bundle());
        ASSERT_EQ (found.size(), 1) << "no plug-in in " << testedVst3Bundle();

        juce::String error;
        instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
        instance->prepareToPlay (sampleRate, blockSize);
        audio.setSize (instance->getTotalNumInputChannels(), blockSize);
    }

    void TearDown() override
    {
        window = nullptr;

        if (instance != nullptr)
            instance->releaseResources();

        instance = nullptr;
    }

    // Far from where the window opens.
    void parkPointer()
    {
        screen.movePointer (screen.area().getBottomRight() - juce::Point<int> (2, 2));
    }

    static juce::File scaleFile()
    {
        return userConfigFolder().getChildFile ("Zo Radid/Quellor/ui-scale.txt");
    }

    static void setScaleFile (const char* text)
    {
        const auto file = scaleFile();

        if (text == nullptr)
        {
            file.deleteFile();
            return;
        }

        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    }

    bool openEditor()
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());

        if (editor == nullptr)
            return false;

        window = std::make_unique<HostWindow> (std::move (editor));
        return pumpUntil ([this] { return ! windowArea().isEmpty() && screen.deepestWindowAt (windowArea().getCentre()) != xWindow (*window); });
    }

    // The editor at the given scale, laid out and on the screen.
    void openAt (const Scale& scale)
    {
        setScaleFile (scale.scaleFile);
        ASSERT_TRUE (openEditor()) << "the editor's window never showed";
        ASSERT_TRUE (pumpUntil ([&] { return layoutMismatches (scale.factor).empty(); })) << layoutMismatches (scale.factor);
    }

    void openAtBaseSize() { openAt (scales[0]); }

    juce::AudioProcessorParameter* hostedParameter (const juce::String& name) const
    {
        for (auto* parameter : instance->getParameters())
            if (parameter->getName (100) == name)
                return parameter;
        return nullptr;
    }

    void closeEditor()
    {
        window = nullptr;
        pumpFor (100);
    }

    juce::Rectangle<int> windowArea() const
    {
        return window != nullptr ? screen.windowArea (xWindow (*window)) : juce::Rectangle<int>();
    }

    juce::Point<int> onScreen (juce::Point<int> base, int factor) const
    {
        return windowArea().getPosition() + scaled (base, factor);
    }

    juce::Colour pixelAt (const Probe& probe, int factor) const
    {
        const auto image = screen.grab (juce::Rectangle<int> (1, 1).withPosition (onScreen ({ probe.x, probe.y }, factor)));
        return image.isValid() ? image.getPixelAt (0, 0) : juce::Colour();
    }

    bool shows (const Probe& probe, int factor) const
    {
        return near (pixelAt (probe, factor), juce::Colour (probe.argb), 0);
    }

    // Each probe that does not show its colour, with what it shows.
    std::string layoutMismatches (int factor) const
    {
        return layoutMismatches (static_cast<float> (factor));
    }

    std::string layoutMismatches (float scale) const
    {
        const auto image = screen.grab (windowArea());
        std::string result;

        for (const auto& probe : layoutProbes)
        {
            const auto at = scaled ({ probe.x, probe.y }, scale);
            const auto actual = image.isValid() ? image.getPixelAt (at.x, at.y) : juce::Colour();

            if (actual != juce::Colour (probe.argb))
                result += std::string (probe.where) + " at (" + std::to_string (probe.x) + ", " + std::to_string (probe.y)
                          + "): " + hex (actual) + " instead of " + hex (juce::Colour (probe.argb)) + "\n";
        }

        return result;
    }

    // The activity view's newest samples, 120 ms back, half-way between the -20 and -40 dB lines.
    juce::Colour activityAt (int factor) const
    {
        return pixelAt ({ "activity", 304, 145, 0 }, factor);
    }

    static juce::Colour curveFillAt (int y)
    {
        const auto proportion = static_cast<float> (y - plotTop) / static_cast<float> (plotHeight);
        return juce::Colour (curveFillTop).interpolatedWith (juce::Colour (curveFillBottom), proportion);
    }

    // The gain's fill under the soft shade of a detector level above y.
    static juce::Colour shadedCurveFillAt (int y)
    {
        return curveFillAt (y).overlaidWith (juce::Colour (textSecondary).withAlpha (0.16f));
    }

    // Runs the host's message loop, which carries the plug-in's own events and
    // timers too, while audio keeps flowing in real time like a running transport.
    void pumpFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            pumpOnce();
    }

    template <typename Condition>
    bool pumpUntil (Condition&& condition, int timeoutMs = 15000)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return false;

            pumpOnce();
        }

        return true;
    }

    void pumpOnce()
    {
        if (messageThreadPlays)
            playDueBlocks();

        qo::test::pumpFor (5);
    }

    void playDueBlocks()
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (audioStart == 0.0)
            audioStart = now;

        // After a stall the transport skips ahead rather than racing to catch up.
        const auto due = static_cast<juce::int64> ((now - audioStart) * sampleRate / 1000.0);
        samplesPlayed = std::max (samplesPlayed, due - blockSize);

        while (samplesPlayed < due)
        {
            for (int c = 0; c < audio.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    audio.setSample (c, i, (loud ? 0.5f : quiet ? 0.005f : 0.0f) * std::sin (0.13f * static_cast<float> (samplesPlayed + i)));

            instance->processBlock (audio, midi);
            outputPeak = std::max (outputPeak, audio.getMagnitude (0, blockSize));
            samplesPlayed += blockSize;
        }
    }

    // reachBeyond takes in what opens past the window's right edge, as menus do.
    void screenshot (const char* name, int factor, int reachBeyond = 0) const
    {
        screenshot (name, juce::String (factor * 100), reachBeyond);
    }

    void screenshot (const char* name, const juce::String& percent, int reachBeyond = 0) const
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("QO_SCREENSHOT_DIR", {});

        if (folder.isEmpty())
            return;

        const auto file = juce::File (folder).getChildFile ("quellor-" + percent + "-" + name + ".png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (screen.grab (windowArea().withTrimmedRight (-reachBeyond)), out)) << file.getFullPathName();
    }

    // Presses Tab until the threshold knob's ring shows; the number of presses, 20 if it never does.
    int tabToTheThresholdKnob (juce::Colour ringBefore)
    {
        auto tabs = 0;

        while (tabs < 20 && near (pixelAt (thresholdRing, 1), ringBefore, 8))
        {
            screen.typeKeys (onScreen ({ 300, 62 }, 1), { "Tab" });
            pumpFor (150);
            ++tabs;
        }

        return tabs;
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 480;

    XScreen screen;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<HostWindow> window;

    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    double audioStart = 0.0;
    juce::int64 samplesPlayed = 0;
    bool loud = false;
    bool quiet = false; // -46 dBFS: below the default threshold, so the gate stays shut
    float outputPeak = 0.0f;
    bool messageThreadPlays = true; // false while a test plays on an audio thread of its own
};
} // namespace

TEST_F (EditorWindow, SizeAndLayoutAtEachScale)
{
    for (const auto& scale : scales)
    {
        SCOPED_TRACE (scale.name);
        setScaleFile (scale.scaleFile);
        ASSERT_TRUE (openEditor()) << "the editor's window never showed";

        const auto width = baseWidth * scale.factor;
        const auto height = baseHeight * scale.factor;
        EXPECT_EQ (window->editor->getWidth(), width);
        EXPECT_EQ (window->editor->getHeight(), height);
        EXPECT_TRUE (pumpUntil ([&] { return windowArea().getWidth() == width && windowArea().getHeight() == height; }))
            << "the X window is " << windowArea().toString() << ", not " << width << " x " << height;

        // The plug-in paints asynchronously; wait for it rather than for a time.
        EXPECT_TRUE (pumpUntil ([&] { return layoutMismatches (scale.factor).empty(); })) << layoutMismatches (scale.factor);

        closeEditor();
    }
}

// A size the user left, at the window's next opening: the whole interface
// scaled into it, also at the smallest size, which the resize limits alone
// already give the window.
TEST_F (EditorWindow, ReopensAtEveryStoredScale)
{
    for (const auto* stored : { "0.7500", "1.0000", "1.2500", "1.5000", "1.7500", "2.0000" })
    {
        SCOPED_TRACE (stored);
        const auto scale = juce::String (stored).getFloatValue();
        setScaleFile (stored);
        ASSERT_TRUE (openEditor()) << "the editor's window never showed";

        const auto width = juce::roundToInt (static_cast<float> (baseWidth) * scale);
        const auto height = juce::roundToInt (static_cast<float> (baseHeight) * scale);
        EXPECT_TRUE (pumpUntil ([&] { return windowArea().getWidth() == width && windowArea().getHeight() == height; }))
            << "the X window is " << windowArea().toString() << ", not " << width << " x " << height;
        EXPECT_TRUE (pumpUntil ([&] { return layoutMismatches (scale).empty(); })) << layoutMismatches (scale);
        screenshot ("reopened", juce::String (juce::roundToInt (scale * 100.0f)));

        closeEditor();
    }
}

// The threshold knob's disc comes within 7 pixels of its box's sides, and its
// shadow reaches further: it fades on past the box, the same on both sides,
// with no straight edge where the box ends.
TEST_F (EditorWindow, TheThresholdKnobsShadowReachesPastItsBox)
{
    for (const auto& scale : scales)
    {
        SCOPED_TRACE (scale.name);
        ASSERT_NO_FATAL_FAILURE (openAt (scale));

        // Just outside the box (13 to 97) at the disc's centre height.
        const auto left = pixelAt ({ "left of the box", 12, 375, 0 }, scale.factor);
        const auto right = pixelAt ({ "right of the box", 97, 375, 0 }, scale.factor);
        const auto shaded = [] (juce::Colour c) { return c.getGreen() + 4 <= juce::Colour (background).getGreen(); };

        EXPECT_TRUE (shaded (left)) << "left of the box: " << hex (left) << ", the background is " << hex (juce::Colour (background));
        EXPECT_TRUE (shaded (right)) << "right of the box: " << hex (right) << ", the background is " << hex (juce::Colour (background));
        EXPECT_TRUE (near (left, right, 2)) << hex (left) << " left, " << hex (right) << " right";

        closeEditor();
    }
}

TEST_F (EditorWindow, FollowsTheAudioAndThePointer)
{
    for (const auto& scale : scales)
    {
        SCOPED_TRACE (scale.name);
        const auto factor = scale.factor;
        ASSERT_NO_FATAL_FAILURE (openAt (scale));

        // Silence, then a burst far above the threshold: the newest part of the
        // curve fills the plot, and the detector's level, near the top, shades it.
        loud = false;
        pumpFor (1500);
        loud = true;
        pumpFor (1500);
        EXPECT_TRUE (near (activityAt (factor), shadedCurveFillAt (145), 4))
            << "open gate shows " << hex (activityAt (factor)) << ", shaded curve fill is " << hex (shadedCurveFillAt (145));
        screenshot ("gate-open", factor);

        loud = false;
        pumpFor (1500);
        EXPECT_TRUE (near (activityAt (factor), juce::Colour (panel), 2))
            << "closed gate shows " << hex (activityAt (factor)) << " above its line, the panel is " << hex (juce::Colour (panel));
        screenshot ("gate-closed", factor);

        screen.click (onScreen ({ 280, 28 }, factor)); // the preset name in the header
        EXPECT_TRUE (pumpUntil ([&] { return shows (presetPanelBody, factor); }, 5000))
            << "no preset panel after a click on the preset name: " << hex (pixelAt (presetPanelBody, factor));
        pumpFor (300);
        screenshot ("presets", factor);

        screen.click (onScreen ({ 8, 160 }, factor)); // outside the panel and the header
        EXPECT_TRUE (pumpUntil ([&] { return ! shows (presetPanelBody, factor); }, 5000)) << "the preset panel stayed open";

        screen.movePointer (onScreen ({ 55, 375 }, factor)); // the threshold knob's disc
        EXPECT_TRUE (pumpUntil ([&] { return shows (thresholdTooltip, factor); }, 5000))
            << "no tooltip while hovering the threshold knob: " << hex (pixelAt (thresholdTooltip, factor));
        pumpFor (200);
        screenshot ("tooltip", factor);

        parkPointer();
        closeEditor();
    }
}

// The attack chip's value field, as a user meets it: typing and Return set the
// value; a click elsewhere in the editor applies what was typed, and a click
// elsewhere right after opening closes the field, so the next keys go nowhere.
TEST_F (EditorWindow, AClickOutsideTheValueFieldEndsTheEdit)
{
    ASSERT_NO_FATAL_FAILURE (openAtBaseSize());

    auto* const attack = hostedParameter ("Attack");
    ASSERT_NE (attack, nullptr);
    const auto attackText = [attack] { return attack->getText (attack->getValue(), 100); };

    const auto chip = onScreen ({ 145, 438 }, 1);
    const auto activityView = onScreen ({ 200, 160 }, 1);
    const auto openField = [&]
    {
        screen.click (chip);
        pumpFor (juce::MouseEvent::getDoubleClickTimeout() + 300);
    };

    const struct
    {
        const char* name;
        juce::StringArray keysBeforeClick, keysAfterClick;
        const char* expected;
    } rows[] {
        { "typed, then Return", { "9", "Return" }, {}, "9.0" },
        { "typed, then a click on the activity view", { "5" }, {}, "5.0" },
        { "a click on the activity view, then typed", {}, { "7", "Return" }, "5.0" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        openField();
        screen.typeKeys (chip, row.keysBeforeClick);
        pumpFor (200);
        screen.click (activityView);
        pumpFor (200);
        screen.typeKeys (chip, row.keysAfterClick);
        pumpFor (300);
        EXPECT_TRUE (attackText().startsWith (row.expected)) << "attack reads " << attackText();
    }

    parkPointer();
    closeEditor();
}

// Two user presets, and the preset panel as a musician uses it: a preset
// picked and loaded in one opening is not what Delete takes in the next,
// after the header stepped to another; Delete takes only a row picked since
// the panel opened, and only on a second click.
TEST_F (EditorWindow, DeleteTakesOnlyAPresetPickedSinceThePanelOpened)
{
    const auto presets = userConfigFolder().getChildFile ("Zo Radid/Quellor/Presets");
    ASSERT_TRUE (presets.createDirectory());
    const auto kick = presets.getChildFile ("MyKick.qopreset");
    const auto snare = presets.getChildFile ("MySnare.qopreset");
    ASSERT_TRUE (kick.replaceWithText ("<PARAMS><PARAM id=\"threshold\" value=\"-31\"/></PARAMS>"));
    ASSERT_TRUE (snare.replaceWithText ("<PARAMS><PARAM id=\"threshold\" value=\"-33\"/></PARAMS>"));

    ASSERT_NO_FATAL_FAILURE (openAtBaseSize());

    auto* const threshold = hostedParameter ("Threshold");
    ASSERT_NE (threshold, nullptr);
    const auto thresholdText = [threshold] { return threshold->getText (threshold->getValue(), 100); };

    // Sixteen factory rows, then the two of the user: scrolled to the end,
    // the last two rows of the list's 204 pixels.
    const auto openPanelAtItsEnd = [&]
    {
        screen.click (onScreen ({ 280, 28 }, 1));
        ASSERT_TRUE (pumpUntil ([&] { return shows (presetPanelBody, 1); }, 5000)) << "the preset panel did not open";
        screen.scrollDown (onScreen ({ 280, 180 }, 1), 12);
        pumpFor (300);
    };
    const auto myKickRow = onScreen ({ 280, 240 }, 1);
    const auto mySnareRow = onScreen ({ 280, 264 }, 1);
    const auto deleteButton = onScreen ({ 385, 297 }, 1);

    openPanelAtItsEnd();
    screen.click (myKickRow);
    pumpFor (300);
    EXPECT_TRUE (thresholdText().startsWith ("-31")) << "MyKick did not load: threshold reads " << thresholdText();

    screen.click (onScreen ({ 8, 160 }, 1)); // outside: closes the panel
    pumpFor (300);
    screen.click (onScreen ({ 362, 28 }, 1)); // the header's next button
    pumpFor (300);
    EXPECT_TRUE (thresholdText().startsWith ("-33")) << "the header did not step to MySnare: threshold reads " << thresholdText();

    openPanelAtItsEnd();
    screen.click (deleteButton);
    pumpFor (300);
    screen.click (deleteButton);
    pumpFor (300);
    EXPECT_TRUE (kick.existsAsFile()) << "Delete took the row picked in the panel's last opening";
    EXPECT_TRUE (snare.existsAsFile());

    screen.click (mySnareRow);
    pumpFor (300);
    screen.click (deleteButton);
    pumpFor (300);
    EXPECT_TRUE (snare.existsAsFile()) << "one click on Delete deleted";
    screenshot ("preset-delete", 1);

    screen.click (deleteButton);
    pumpFor (300);
    EXPECT_FALSE (snare.existsAsFile()) << "the second click on Delete did not delete";
    EXPECT_TRUE (kick.existsAsFile());

    parkPointer();
    closeEditor();
}

// The keyboard path: after a click on the editor's background, Tab moves
// through the header's controls to the threshold knob, whose focus ring then shows;
// the up arrow raises threshold by a hundredth of its 80 dB, and the host
// sees that as one gesture.
TEST_F (EditorWindow, TabReachesTheThresholdKnobAndAnArrowStepsIt)
{
    ASSERT_NO_FATAL_FAILURE (openAtBaseSize());

    auto* const threshold = hostedParameter ("Threshold");
    ASSERT_NE (threshold, nullptr);

    Gestures gestures;
    threshold->addListener (&gestures);

    const auto ringBefore = pixelAt (thresholdRing, 1);
    const auto somewhereInTheWindow = onScreen ({ 300, 62 }, 1);
    screen.click (somewhereInTheWindow); // the editor's background: the keys are the editor's now
    pumpFor (150);
    const auto startText = threshold->getText (threshold->getValue(), 100);
    screen.typeKeys (somewhereInTheWindow, { "Up" });
    pumpFor (150);
    EXPECT_EQ (threshold->getText (threshold->getValue(), 100), startText) << "an arrow after a click on no control moved a knob";

    const auto tabs = tabToTheThresholdKnob (ringBefore);
    ASSERT_LT (tabs, 20) << "Tab never reached the threshold knob";
    EXPECT_GE (tabs, 2) << "the header's controls come first";
    screenshot ("keyboard-focus", 1);

    screen.typeKeys (somewhereInTheWindow, { "Up" });
    pumpFor (300);
    threshold->removeListener (&gestures);

    EXPECT_TRUE (startText.startsWith ("-40.0")) << startText;
    EXPECT_TRUE (threshold->getText (threshold->getValue(), 100).startsWith ("-39.2")) << threshold->getText (threshold->getValue(), 100);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);

    parkPointer();
    closeEditor();
}

// The language, switched as a user does it: a click on the gear opens the
// settings menu in a window of its own, the up arrow picks its last item,
// "english", and Return chooses it. The tooltip changes in the open window
// and the choice is in the user's file.
TEST_F (EditorWindow, TheSettingsMenuSwitchesTheTooltipsToEnglish)
{
    const auto languageFile = userConfigFolder().getChildFile ("Zo Radid/Quellor/ui-language.txt");
    languageFile.deleteFile();
    ASSERT_NO_FATAL_FAILURE (openAtBaseSize());

    // Around the threshold knob's tooltip, clear of the live displays above it.
    const juce::Rectangle<int> tooltipBand (2, thresholdTooltip.y - 20, 250, 40);
    const auto tooltipShown = [&]
    {
        screen.movePointer (onScreen ({ 55, 375 }, 1)); // the threshold knob's disc
        EXPECT_TRUE (pumpUntil ([&] { return shows (thresholdTooltip, 1); }, 5000)) << "no tooltip over the threshold knob";
        pumpFor (200);
        auto image = screen.grab (tooltipBand + windowArea().getPosition());
        parkPointer();
        EXPECT_TRUE (pumpUntil ([&] { return ! shows (thresholdTooltip, 1); }, 5000)) << "the tooltip stayed";
        return image;
    };

    const auto german = tooltipShown();

    const auto belowTheGear = onScreen ({ 534, 70 }, 1);
    const auto editorThere = screen.deepestWindowAt (belowTheGear);
    screen.click (onScreen ({ 534, 28 }, 1));
    ASSERT_TRUE (pumpUntil ([&] { return screen.deepestWindowAt (belowTheGear) != editorThere; }, 5000)) << "no settings menu";
    pumpFor (200);
    screenshot ("settings-menu", 1, 200);
    screen.typeKeys (belowTheGear, { "Up", "Return" });
    EXPECT_TRUE (pumpUntil ([&] { return languageFile.loadFileAsString() == "en"; }, 5000))
        << "the user's language file reads \"" << languageFile.loadFileAsString() << "\"";
    EXPECT_TRUE (pumpUntil ([&] { return screen.deepestWindowAt (belowTheGear) == editorThere; }, 5000)) << "the menu stayed open";

    screen.movePointer (onScreen ({ 55, 375 }, 1));
    ASSERT_TRUE (pumpUntil ([&] { return shows (thresholdTooltip, 1); }, 5000)) << "no tooltip over the threshold knob";
    pumpFor (200);
    screenshot ("tooltip-english", 1);
    const auto english = screen.grab (tooltipBand + windowArea().getPosition());

    auto differing = 0;
    for (int y = 0; y < german.getHeight(); ++y)
        for (int x = 0; x < german.getWidth(); ++x)
            if (! near (german.getPixelAt (x, y), english.getPixelAt (x, y), 40))
                ++differing;
    EXPECT_GT (differing, 100) << "the tooltip reads as before";

    parkPointer();
    closeEditor();
    languageFile.deleteFile();
}

// The key's column, in window coordinates at 100 %.
const juce::Point<int> keyChip { 505, 98 };
const juce::Point<int> listenSwitch { 505, 269 };
const juce::Point<int> undoButton { 448, 28 };
// Inside the listen switch's circle, clear of its icon: the accent while on.
constexpr Probe listenLit { "listen switch lit", 497, 269, 0xff5f7a1e };

// What the output carries over the next 300 ms of a quiet input: nearly
// nothing from the shut gate, the input itself while listening.
constexpr float shutGatePeak = 1.0e-4f;
constexpr float listenedPeak = 0.003f;

// Listening replaces the output by what the detector hears, here the quiet
// input the shut gate holds back; the switch shows it lit. Closing the
// window ends it, and the next window opens with it off.
TEST_F (EditorWindow, ListenIsAClickAndEndsWithTheWindow)
{
    ASSERT_NO_FATAL_FAILURE (openAtBaseSize());
    quiet = true;
    const auto heard = [this]
    {
        outputPeak = 0.0f;
        pumpFor (300);
        return outputPeak;
    };

    pumpFor (300);
    EXPECT_LT (heard(), shutGatePeak) << "the shut gate let the quiet input through";
    EXPECT_FALSE (shows (listenLit, 1));

    screen.click (onScreen (listenSwitch, 1));
    EXPECT_TRUE (pumpUntil ([&] { return shows (listenLit, 1); }, 5000)) << "the switch shows " << hex (pixelAt (listenLit, 1));
    EXPECT_GT (heard(), listenedPeak) << "listening, the output is not what the detector hears";
    screenshot ("listen", 1);

    parkPointer();
    closeEditor();
    EXPECT_LT (heard(), shutGatePeak) << "listening outlived the window";

    ASSERT_NO_FATAL_FAILURE (openAtBaseSize());
    EXPECT_FALSE (shows (listenLit, 1)) << "the new window shows listening on";
    EXPECT_LT (heard(), shutGatePeak);
    closeEditor();
}

// Listening switched on and off with the mouse while a host's audio thread
// plays, on a stereo input keyed by a stereo key bus or with the key bus off:
// the plug-in never allocates, locks, waits or touches a file on the audio
// thread, and the output carries what the detector hears, the quiet input or
// key the shut gate holds back, exactly while the switch is on.
TEST_F (EditorWindow, ListeningKeepsTheAudioThreadRealtimeSafe)
{
    const auto* entry = pluginEntryPoint();
    ASSERT_NE (entry, nullptr);
    auto* const keyChoice = hostedParameter ("Key");
    ASSERT_NE (keyChoice, nullptr);
    messageThreadPlays = false;

    using Set = juce::AudioChannelSet;
    for (const auto& key : { Set::stereo(), Set::disabled() })
    {
        SCOPED_TRACE (key.isDisabled() ? "key off" : "key stereo");
        instance->releaseResources();
        ASSERT_TRUE (instance->setBusesLayout (gateLayout (Set::stereo(), key)));
        keyChoice->setValueNotifyingHost (keyChoice->getValueForText (key.isDisabled() ? "input" : "external"));
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
        ASSERT_NO_FATAL_FAILURE (openAtBaseSize());

        qo::test::RealtimeChecker checker (entry);
        acceptJuceClientLocks (checker);
        std::atomic<bool> playing { true };
        std::atomic<float> peak { 0.0f }; // of the main output since the last reset

        // In real time, as a transport plays; the waits fall outside the scope.
        std::thread audioThread ([&]
        {
            const auto channels = 2 + key.size();
            juce::AudioBuffer<float> buffer (channels, blockSize);
            juce::MidiBuffer blockMidi;
            const auto start = juce::Time::getMillisecondCounterHiRes();

            for (juce::int64 played = 0; playing; played += blockSize)
            {
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, 0.005f * std::sin (0.13f * static_cast<float> (played + i)));

                {
                    const qo::test::RealtimeChecker::Scope scope (checker);
                    instance->processBlock (buffer, blockMidi);
                }

                const auto blockPeak = std::max (buffer.getMagnitude (0, 0, blockSize), buffer.getMagnitude (1, 0, blockSize));
                for (auto seen = peak.load(); blockPeak > seen && ! peak.compare_exchange_weak (seen, blockPeak);)
                    ;

                const auto due = start + static_cast<double> (played + blockSize) * 1000.0 / sampleRate;
                while (playing && juce::Time::getMillisecondCounterHiRes() < due)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

        const auto heard = [&]
        {
            peak = 0.0f;
            pumpFor (300);
            return peak.load();
        };

        pumpFor (300);
        EXPECT_LT (heard(), shutGatePeak) << "the shut gate let the quiet signal through";

        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE ("round " + std::to_string (round));
            screen.click (onScreen (listenSwitch, 1));
            EXPECT_TRUE (pumpUntil ([&] { return shows (listenLit, 1); }, 5000)) << "the switch shows " << hex (pixelAt (listenLit, 1));
            EXPECT_GT (heard(), listenedPeak) << "listening, the output is not what the detector hears";

            screen.click (onScreen (listenSwitch, 1));
            EXPECT_TRUE (pumpUntil ([&] { return ! shows (listenLit, 1); }, 5000)) << "the switch stays lit";
            pumpFor (100); // the fade out, and the audio played before the click took
            EXPECT_LT (heard(), shutGatePeak) << "listening outlived the switch";
        }

        playing = false;
        audioThread.join();
        parkPointer();
        closeEditor();
        EXPECT_TRUE (checker.getViolations().empty()) << checker.describe();
    }
}

// A click on the key's chip switches the key to the key bus, as one gesture
// for the host and one undo step of its own: undo takes back the key and
// leaves the edit before it.
TEST_F (EditorWindow, AClickOnTheKeyIsOneUndoStep)
{
    ASSERT_NO_FATAL_FAILURE (openAtBaseSize());

    auto* const key = hostedParameter ("Key");
    auto* const attack = hostedParameter ("Attack");
    ASSERT_NE (key, nullptr);
    ASSERT_NE (attack, nullptr);
    const auto text = [] (juce::AudioProcessorParameter* p) { return p->getText (p->getValue(), 100); };

    const auto attackChip = onScreen ({ 145, 438 }, 1);
    screen.click (attackChip);
    pumpFor (juce::MouseEvent::getDoubleClickTimeout() + 300);
    screen.typeKeys (attackChip, { "9", "Return" });
    pumpFor (300);
    ASSERT_TRUE (text (attack).startsWith ("9.0")) << "attack reads " << text (attack);

    Gestures gestures;
    key->addListener (&gestures);

    EXPECT_EQ (text (key), "input");
    screen.click (onScreen (keyChip, 1));
    pumpFor (300);
    key->removeListener (&gestures);
    EXPECT_EQ (text (key), "external");
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    screenshot ("key-external", 1);

    pumpFor (700); // the header's refresh enables its undo button
    screen.click (onScreen (undoButton, 1));
    pumpFor (300);
    EXPECT_EQ (text (key), "input") << "undo left the key";
    EXPECT_TRUE (text (attack).startsWith ("9.0")) << "one undo took the attack too: " << text (attack);

    screen.click (onScreen (undoButton, 1));
    pumpFor (300);
    EXPECT_TRUE (text (attack).startsWith ("1.0")) << "the second undo left attack at " << text (attack);

    parkPointer();
    closeEditor();
}

// From a knob of the row, Tab walks on to the sc filter and then down the
// key's column: key, sc lowpass, listen. Each control shows it has the keys
// by doing what its key does.
TEST_F (EditorWindow, TabGoesFromTheKnobsToTheKeysColumn)
{
    ASSERT_NO_FATAL_FAILURE (openAtBaseSize());
    quiet = true;

    auto* const scFilter = hostedParameter ("SC Filter");
    auto* const key = hostedParameter ("Key");
    auto* const scLowpass = hostedParameter ("SC Lowpass");
    ASSERT_NE (scFilter, nullptr);
    ASSERT_NE (key, nullptr);
    ASSERT_NE (scLowpass, nullptr);
    const auto text = [] (juce::AudioProcessorParameter* p) { return p->getText (p->getValue(), 100); };

    const auto thresholdDisc = onScreen ({ 55, 375 }, 1);
    screen.click (thresholdDisc); // the keys are the threshold knob's now
    pumpFor (300);

    const auto press = [&] (const juce::StringArray& keys)
    {
        screen.typeKeys (thresholdDisc, keys);
        pumpFor (200);
    };

    // A tenth of the way: the first hundredths of the skewed range stay within 0.05 Hz of off.
    press ({ "Tab", "Tab", "Tab", "Tab", "Tab", "Page_Up" });
    EXPECT_NE (text (scFilter), "off") << "five Tabs on, the sc filter did not take the arrow";

    EXPECT_EQ (text (key), "input");
    press ({ "Tab", "space" });
    EXPECT_EQ (text (key), "external") << "the key did not follow the sc filter";

    EXPECT_EQ (text (scLowpass), "off");
    press ({ "Tab", "Down" });
    EXPECT_NE (text (scLowpass), "off") << "the sc lowpass did not follow the key";

    press ({ "Tab", "space" });
    EXPECT_TRUE (pumpUntil ([&] { return shows (listenLit, 1); }, 5000)) << "the listen switch did not follow the sc lowpass";
    screenshot ("keyboard-listen", 1);

    parkPointer();
    closeEditor();
}

// The threshold set in the activity view, as a user drags it: a press on the
// line at -40 dB and 40 pixels up (at 100 %) moves it by the view's scale of
// 80 dB over 174 pixels, to about -21.6 dB, in one gesture the host sees and
// one undo step; with Shift the same drag moves it a tenth as far; a
// double-click on the line puts back the default.
TEST_F (EditorWindow, TheThresholdLineIsDraggedInTheActivityView)
{
    for (const auto& scale : scales)
    {
        SCOPED_TRACE (scale.name);
        const auto factor = scale.factor;
        ASSERT_NO_FATAL_FAILURE (openAt (scale));

        auto* const threshold = hostedParameter ("Threshold");
        ASSERT_NE (threshold, nullptr);
        const auto thresholdDb = [threshold] { return -80.0f + 80.0f * threshold->getValue(); };
        threshold->setValueNotifyingHost (0.5f); // the default, whatever the last scale's round left
        pumpFor (100);
        ASSERT_NEAR (thresholdDb(), -40.0f, 0.005f);

        Gestures gestures;
        threshold->addListener (&gestures);

        // The view's plot starts at window y 80 and spans 174 pixels for 80 dB.
        const auto lineAt = [] (float db) { return juce::roundToInt (80.0f + 174.0f * db / -80.0f); };
        const auto onTheLine = onScreen ({ 200, lineAt (-40.0f) }, factor);
        const auto fortyUp = onTheLine - juce::Point<int> (0, 40 * factor);

        screen.drag (onTheLine, fortyUp);
        pumpFor (300);
        EXPECT_NEAR (thresholdDb(), -21.6f, 0.05f);
        EXPECT_EQ (gestures.begun, 1);
        EXPECT_EQ (gestures.ended, 1);
        screenshot ("threshold-dragged", factor);

        pumpFor (700); // the header enables its undo button on its next refresh
        screen.click (onScreen ({ 448, 28 }, factor)); // the header's undo button
        pumpFor (300);
        EXPECT_NEAR (thresholdDb(), -40.0f, 0.005f) << "one undo step";

        screen.drag (onTheLine, fortyUp, true);
        pumpFor (300);
        EXPECT_NEAR (thresholdDb(), -40.0f + 18.4f / 10.0f, 0.05f) << "Shift: a tenth";

        const auto onTheMovedLine = onScreen ({ 200, lineAt (thresholdDb()) }, factor);
        screen.click (onTheMovedLine);
        screen.click (onTheMovedLine);
        pumpFor (300);
        EXPECT_NEAR (thresholdDb(), -40.0f, 0.005f) << "a double-click puts back the default";

        // Learn on the burst (peak -6 dBFS): Escape stops it and changes
        // nothing; left alone it sets the peak + 6 dB, up to 0 dB.
        const auto learn = onScreen ({ 151, 242 }, factor); // left of the badge, which keeps to the view's right edge
        loud = true;
        screen.click (learn);
        pumpFor (1000);
        screenshot ("learning", factor);
        screen.typeKeys (learn, { "Escape" });
        pumpFor (3000);
        EXPECT_NEAR (thresholdDb(), -40.0f, 0.005f) << "Escape while learning changed the threshold";

        screen.click (learn);
        pumpFor (3500);
        EXPECT_NEAR (thresholdDb(), 0.0f, 0.05f) << "learnt from a -6 dBFS burst";
        loud = false;

        threshold->removeListener (&gestures);
        parkPointer();
        closeEditor();
    }
}

// The header says "default" when no preset is current, and the editor takes
// it at its word: > goes on from Default, and with the loaded user preset
// deleted, its values are a change to Default.
TEST_F (EditorWindow, NoPresetIsDefault)
{
    const auto presets = userConfigFolder().getChildFile ("Zo Radid/Quellor/Presets");
    presets.deleteRecursively();
    ASSERT_TRUE (presets.createDirectory());
    const auto mine = presets.getChildFile ("MyGate.qopreset");
    ASSERT_TRUE (mine.replaceWithText ("<PARAMS><PARAM id=\"threshold\" value=\"-31\"/></PARAMS>"));

    ASSERT_NO_FATAL_FAILURE (openAtBaseSize());

    auto* const threshold = hostedParameter ("Threshold");
    ASSERT_NE (threshold, nullptr);
    const auto thresholdText = [threshold] { return threshold->getText (threshold->getValue(), 100); };

    const auto shownName = [this] { return screen.grab (juce::Rectangle<int> (137, 14, 212, 28) + windowArea().getPosition()); };
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return a.getBounds() == b.getBounds();
    };

    // "default" as a fresh window shows it, and "default *" after a change.
    pumpFor (300);
    const auto unmarked = shownName();
    threshold->setValueNotifyingHost (0.25f);
    ASSERT_TRUE (pumpUntil ([&] { return ! same (shownName(), unmarked); }, 2000)) << "no modified mark after a change";
    pumpFor (100);
    const auto marked = shownName();
    threshold->setValueNotifyingHost (0.5f);
    ASSERT_TRUE (pumpUntil ([&] { return same (shownName(), unmarked); }, 2000)) << "the mark stayed with the values back at Default's";

    screen.click (onScreen ({ 362, 28 }, 1)); // >
    EXPECT_TRUE (pumpUntil ([&] { return thresholdText().startsWith ("-45.0"); }, 2000))
        << "the first > did not load Drums - Toms: threshold reads " << thresholdText();

    // MyGate, the only user preset, is the last row.
    screen.click (onScreen ({ 280, 28 }, 1));
    ASSERT_TRUE (pumpUntil ([&] { return shows (presetPanelBody, 1); }, 5000)) << "the preset panel did not open";
    screen.scrollDown (onScreen ({ 280, 180 }, 1), 12);
    pumpFor (300);
    screen.click (onScreen ({ 280, 264 }, 1));
    ASSERT_TRUE (pumpUntil ([&] { return thresholdText().startsWith ("-31.0"); }, 2000)) << "MyGate did not load: " << thresholdText();
    for (int i = 0; i < 2; ++i)
    {
        screen.click (onScreen ({ 385, 297 }, 1)); // Delete, and once more to confirm
        pumpFor (300);
    }
    ASSERT_FALSE (mine.existsAsFile()) << "MyGate was not deleted";
    screen.click (onScreen ({ 8, 160 }, 1)); // outside: closes the panel

    EXPECT_TRUE (pumpUntil ([&] { return same (shownName(), marked); }, 2000)) << "the header does not show \"default *\"";
    screenshot ("deleted-preset", 1);

    parkPointer();
    closeEditor();
}

// Escape closes the preset panel, as it cancels a value field: right after
// the click that opened it, and from its name field with some typing in it.
TEST_F (EditorWindow, EscapeClosesThePresetPanel)
{
    ASSERT_NO_FATAL_FAILURE (openAtBaseSize());

    const auto presetName = onScreen ({ 280, 28 }, 1);
    const auto nameField = onScreen ({ 200, 297 }, 1);

    const struct
    {
        const char* name;
        bool inTheNameField;
    } rows[] {
        { "right after opening", false },
        { "from the name field", true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        screen.click (presetName);
        ASSERT_TRUE (pumpUntil ([&] { return shows (presetPanelBody, 1); }, 5000)) << "the preset panel did not open";

        if (row.inTheNameField)
        {
            screen.click (nameField);
            pumpFor (150);
            screen.typeKeys (nameField, { "x" });
            pumpFor (150);
            ASSERT_TRUE (shows (presetPanelBody, 1)) << "the panel closed before Escape";
        }

        screen.typeKeys (presetName, { "Escape" });
        EXPECT_TRUE (pumpUntil ([&] { return ! shows (presetPanelBody, 1); }, 2000)) << "Escape left the preset panel open";
        pumpFor (150);
    }

    parkPointer();
    closeEditor();
}

// The threshold knob's value field opened from the keyboard: after Return or
// Escape the keys are the knob's again, ring and all, and Up steps it by 0.8 dB.
TEST_F (EditorWindow, TheKnobHasTheKeysAgainAfterItsField)
{
    ASSERT_NO_FATAL_FAILURE (openAtBaseSize());

    auto* const threshold = hostedParameter ("Threshold");
    ASSERT_NE (threshold, nullptr);
    const auto thresholdText = [threshold] { return threshold->getText (threshold->getValue(), 100); };
    const auto ringBefore = pixelAt (thresholdRing, 1);
    const auto keysAt = onScreen ({ 300, 62 }, 1);

    const struct
    {
        const char* name;
        const char* closingKey;
        const char* expected;
    } rows[] {
        { "Return", "Return", "-19.2" },
        { "Escape", "Escape", "-39.2" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        threshold->setValueNotifyingHost (0.5f); // -40 dB, half-way along its linear range
        screen.click (keysAt); // the editor's background
        pumpFor (150);
        ASSERT_LT (tabToTheThresholdKnob (ringBefore), 20) << "Tab never reached the threshold knob";

        screen.typeKeys (keysAt, { "Return" });
        pumpFor (300);
        screen.typeKeys (keysAt, { "minus", "2", "0", row.closingKey });
        pumpFor (300);
        EXPECT_FALSE (near (pixelAt (thresholdRing, 1), ringBefore, 8)) << "no ring on the threshold knob after " << row.name;
        screen.typeKeys (keysAt, { "Up" });
        pumpFor (300);
        EXPECT_TRUE (thresholdText().startsWith (row.expected)) << "threshold reads " << thresholdText();
    }

    parkPointer();
    closeEditor();
}

// The keyboard's way through the editor: Tab reads the header from left to
// right, then the knobs, the key's column, then the bypass, and each control it reaches shows
// the accent ring; Space presses what has the keys.
TEST_F (EditorWindow, TabReadsTheEditorInOrderAndSpacePresses)
{
    ASSERT_NO_FATAL_FAILURE (openAtBaseSize());

    auto* const threshold = hostedParameter ("Threshold");
    auto* const bypass = hostedParameter ("Bypass");
    ASSERT_NE (threshold, nullptr);
    ASSERT_NE (bypass, nullptr);
    const auto thresholdText = [threshold] { return threshold->getText (threshold->getValue(), 100); };

    const struct
    {
        const char* name;
        juce::Rectangle<int> area; // at 100 %
    } controls[] {
        { "<", { 112, 14, 22, 28 } },
        { "preset name", { 137, 14, 212, 28 } },
        { ">", { 352, 14, 22, 28 } },
        { "a", { 383, 15, 22, 26 } },
        { "b", { 407, 15, 22, 26 } },
        { "undo", { 437, 14, 22, 28 } },
        { "redo", { 459, 14, 22, 28 } },
        { "?", { 489, 14, 28, 28 } },
        { "settings", { 520, 14, 28, 28 } },
        { "threshold", { 13, 325, 84, 100 } },
        { "attack", { 103, 325, 84, 100 } },
        { "hold", { 193, 325, 84, 100 } },
        { "release", { 283, 325, 84, 100 } },
        { "range", { 373, 325, 84, 100 } },
        { "sc filter", { 463, 325, 84, 100 } },
        { "key", { 463, 88, 84, 20 } },
        { "sc lowpass", { 463, 127, 84, 100 } },
        { "listen", { 491, 255, 28, 28 } },
        { "bypass", { 14, 464, 28, 28 } },
    };

    // The controls that show the ring: those with a stroke of accent pixels.
    const auto ringed = [&]
    {
        const auto image = screen.grab (windowArea());
        juce::StringArray names;

        for (const auto& control : controls)
        {
            auto accentPixels = 0;
            for (int y = control.area.getY(); y < control.area.getBottom(); ++y)
                for (int x = control.area.getX(); x < control.area.getRight(); ++x)
                    accentPixels += near (image.getPixelAt (x, y), juce::Colour (accent), 30) ? 1 : 0;

            if (accentPixels >= 12)
                names.add (control.name);
        }

        return names.joinIntoString (", ");
    };

    // Undo and redo take the keys only while they can act: two steps, one undone.
    const auto keysAt = onScreen ({ 300, 62 }, 1);
    screen.click (keysAt);
    pumpFor (150);
    ASSERT_LT (tabToTheThresholdKnob (pixelAt (thresholdRing, 1)), 20) << "Tab never reached the threshold knob";
    screen.typeKeys (keysAt, { "Up", "Up" });
    pumpFor (800); // the header shows what undo and redo can do
    screen.click (onScreen ({ 448, 28 }, 1)); // undo
    pumpFor (800);
    ASSERT_TRUE (thresholdText().startsWith ("-39.2")) << "threshold reads " << thresholdText();

    // A fresh window, where a click on the background gives the keys to the editor.
    closeEditor();
    ASSERT_NO_FATAL_FAILURE (openAtBaseSize());
    screen.click (keysAt);
    pumpFor (150);
    EXPECT_EQ (ringed(), "") << "a ring after a click";

    for (const auto& control : controls)
    {
        screen.typeKeys (keysAt, { "Tab" });
        EXPECT_TRUE (pumpUntil ([&] { return ringed() == control.name; }, 2000)) << "after Tab, rings on: " << ringed() << ", not on " << control.name;

        if (juce::String (control.name) == "b")
            screenshot ("header-focus", 1);
    }

    screen.typeKeys (keysAt, { "space" });
    EXPECT_TRUE (pumpUntil ([&] { return bypass->getValue() > 0.5f; }, 2000)) << "Space did not switch the bypass on";

    // Round to the start, and on to the next-preset button.
    screen.typeKeys (keysAt, { "Tab", "Tab", "Tab" });
    EXPECT_TRUE (pumpUntil ([&] { return ringed() == ">"; }, 2000)) << "rings on: " << ringed();
    screen.typeKeys (keysAt, { "space" });
    EXPECT_TRUE (pumpUntil ([&] { return ! thresholdText().startsWith ("-39.2"); }, 2000)) << "Space on > loaded no preset";

    parkPointer();
    closeEditor();
}

TEST_F (EditorWindow, BlockedMessageThreadIsReportedWithItsStack)
{
    setScaleFile (nullptr);
    ASSERT_TRUE (openEditor()) << "the editor's window never showed";
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    const auto log = userConfigFolder().getChildFile ("Zo Radid/diag/Quellor-" + juce::String (getpid()) + ".log");
    ASSERT_TRUE (log.existsAsFile()) << log.getFullPathName();
    const auto logStart = log.getSize();

    // A few heartbeats first, as in any host.
    pumpFor (1200);
    const auto messageThread = static_cast<unsigned long> (gettid());
    qo::test::blockMessageThreadFor (std::chrono::seconds (7));

    FreezeReport report;
    // The report may still be under way when the thread comes back.
    ASSERT_TRUE (pumpUntil ([&] { return report.read (log, logStart); }, 30000)) << "no freeze report in " << log.getFullPathName();
    EXPECT_GT (report.uiAgeMs, 5000u);
    EXPECT_EQ (report.openEditors, 1);
    EXPECT_TRUE (report.stackNames (messageThread, "blockMessageThreadFor"))
        << "no stack of the message thread " << messageThread << " naming the blocking function:\n" << report.text();
}
