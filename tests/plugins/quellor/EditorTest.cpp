/*
 * Opens the gate's editor on a real processor and checks what a user meets there: layout, scaling,
 * tooltips in both languages, the key chip, the listen switch, branding and meters. The fixture's
 * open() creates the editor and collects the content's children, leaving out the knobs' shadow
 * parts, so that an index means the same control in ownChildren and in the table of expected
 * values. Tests therefore call open() before they use child(), content or tooltips. An editor has
 * to be gone before the plug-in that made it, which the fixture's member order and some explicit
 * resets see to. The last test does without the fixture and counts typeface builds in the process
 * log.
 */
#include "core/MessagePump.h"
#include "core/ProcessLog.h"
#include "core/TemporaryUserFolder.h"
#include "gui/ComponentPixels.h"
#include "gui/FindComponent.h"
#include "gui/OnScreen.h"
#include "gui/SettingsMenu.h"
#include "gui/TooltipLayer.h"
#include "gui/BottomBar.h"
#include "gui/HeaderBar.h"
#include "gui/Knob.h"
#include "gui/LookAndFeel.h"
#include "gui/RoundToggle.h"
#include "gui/ValueChip.h"
#include "plugins/quellor/GateTexts.h"
#include "plugins/quellor/Plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{

// One expected control. An empty text means the control carries no tooltip, as with the two
// labels.
struct Child
{
    const char* name;
    juce::Rectangle<int> bounds; // in the content area, at base size
    const char* german;
    const char* english;
};

// The content's children in the order the editor adds them, with their
// tooltips: the German as the gate has always had them, the English saying
// what the gate does.
const Child children[] = {
    { "activity view", { 16, 12, 311, 200 },
      "Gate-Aktivitaet: Flaeche = Gain (hoch = offen), dunkle Kurve = Detektorpegel; thr-Linie ziehen, Shift fein",
      "Gate activity, last 4 seconds: area = gain (high = open), dark curve = detector level; drag the thr line, Shift for fine steps" },
    { "input meter", { 347, 12, 44, 215 }, "Eingangspegel (Klick: Clip-Anzeige zuruecksetzen)",
      "Input level (click to clear the clip light and peak hold)" },
    { "output meter", { 399, 12, 44, 215 }, "Ausgangspegel (Klick: Clip-Anzeige zuruecksetzen)",
      "Output level (click to clear the clip light and peak hold)" },
    { "gate label", { 16, 233, 528, 16 }, "", "" },
    { "threshold", { 13, 254, 84, 140 }, "Threshold: Gate oeffnet ueber diesem Pegel (-80 bis 0 dB), schliesst 4 dB darunter",
      "Threshold: the gate opens above this level and only starts to close 4 dB below it, -80 to 0 dB" },
    { "attack", { 103, 254, 84, 140 }, "Attack: Oeffnungszeit 0.01-50 ms", "Attack: how fast the gate opens, 0.01-50 ms" },
    { "hold", { 193, 254, 84, 140 }, "Hold: Mindest-Offenzeit nach dem Oeffnen 0-500 ms",
      "Hold: how long the gate stays open once the level has fallen 4 dB below the threshold, 0-500 ms" },
    { "release", { 283, 254, 84, 140 }, "Release: Schliesszeit 5-2000 ms", "Release: how fast the gate closes once the hold is over, 5-2000 ms" },
    { "range", { 373, 254, 84, 140 }, "Range: Absenkung bei geschlossenem Gate, -80 bis 0 dB (0 = keine Absenkung)",
      "Range: how far the closed gate turns the signal down, -80 to 0 dB (0 = not at all)" },
    { "sc filter", { 463, 254, 84, 140 }, "SC Filter: Highpass nur im Detektorpfad, 20-2000 Hz, ganz links = Off",
      "SC Filter: high-pass on what the gate listens to, never on what you hear; 20-2000 Hz, fully left = off" },
    { "key label", { 463, 12, 84, 16 }, "", "" },
    { "key", { 463, 32, 84, 20 }, "Key: Detektor hoert den Eingang (input) oder den Key-Eingang des Hosts (external)",
      "Key: the gate listens to its own input (input) or to the host's key (external; without one, the input)" },
    { "sc lowpass", { 463, 56, 84, 140 }, "SC Lowpass: Tiefpass nur im Detektorpfad, 200 Hz-20 kHz, ganz rechts = Off",
      "SC Lowpass: low-pass on what the gate listens to, never on what you hear; 200 Hz-20 kHz, fully right = off" },
    { "listen", { 491, 199, 28, 28 },
      "Listen: statt des Ausgangs hoeren, was der Detektor hoert (Key oder Eingang nach den SC-Filtern); aus, sobald das Fenster schliesst",
      "Listen: hear what the detector hears (the key or the input after the SC filters) instead of the output; off as soon as the window closes" },
};

// Positions in the table above, counted from 0. A row inserted or moved there shifts these, and
// also the bare numbers 0, 1, 4, 9 and 12 used in the tests.
enum ChildIndex : size_t { outputMeter = 2, keyChip = 11, listenSwitch = 13 };

// These tips stand apart from the table because their controls are not children of the content:
// bypass sits in the bottom bar, the learn button inside the activity view.
const char* const germanBypassTip = "bypass: plugin klanglos durchschleifen";
const char* const englishBypassTip = "bypass: let the signal through untouched";
const char* const germanLearnTip = "Learn: nur das Rauschen spielen; Threshold = dessen Spitze + 6 dB (Esc oder Klick: Abbruch)";
const char* const englishLearnTip = "Learn: play only the noise for 3 seconds; the threshold goes 6 dB above its peak (Esc or a click cancels)";

// The content starts this far below the window's top edge. Of the window's 500 pixels it takes
// 400, which leaves 44 beneath it.
constexpr int headerHeight = 56;

// Holds one plug-in and at most one open editor, with pointers into that editor. The pointers
// dangle once the editor is reset, until open() fills them again.
class EditorTest : public testing::Test
{
protected:
    void open() { open (processor); }

    // Takes the owner as a parameter so that a test can show the window of a second plug-in.
    void open (qo::plugins::quellor::Plugin& owner)
    {
        // The new editor is created before reset() deletes an old one, so a test that reopens the
        // window resets the editor itself first.
        editor.reset (owner.createEditor());
        ASSERT_NE (editor, nullptr);
        // Found by position: the second child of the editor's first child. Another component added
        // in front of it there would make this the wrong one.
        content = editor->getChildComponent (0)->getChildComponent (1);
        tooltips = qo::test::findDescendant<qo::gui::TooltipLayer> (*editor);
        ASSERT_NE (tooltips, nullptr);

        // Each knob puts the part of its shadow that falls outside its box just behind itself.
        ownChildren.clear();
        for (auto* c : content->getChildren())
            if (dynamic_cast<qo::gui::Knob::ShadowOverhang*> (c) == nullptr)
                ownChildren.push_back (c);

        // With the counts equal, every row of the table has a child at its index, which child()
        // relies on, as it does not check the range.
        ASSERT_EQ (ownChildren.size(), std::size (children));
        // The unfiltered count pins the shadow parts to one per knob: 14 controls and 7 shadows
        // make 21.
        ASSERT_EQ (content->getNumChildComponents(), (int) std::size (children) + 7); // seven knobs
    }

    juce::Component& child (size_t index) { return *ownChildren[index]; }
    // Maps through the parents' positions and transforms, so the result includes the editor's
    // scale, unlike getBounds(), which stays in the content's own units.
    juce::Rectangle<int> inWindow (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds()); }

    // Members are destroyed in reverse order: the editor goes before the processor it belongs to,
    // and the user folder outlives both.
    qo::test::TemporaryUserFolder userFolder; // no scale file: the base size
    qo::plugins::quellor::Plugin processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Component* content = nullptr;
    std::vector<juce::Component*> ownChildren;
    qo::gui::TooltipLayer* tooltips = nullptr;
};

TEST_F (EditorTest, TheControlsSitWhereTheLayoutPutsThem)
{
    open();
    ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 560, 500));

    for (size_t i = 0; i < std::size (children); ++i)
    {
        SCOPED_TRACE (children[i].name);
        EXPECT_EQ (child (i).getBounds(), children[i].bounds);
        // Checked in window coordinates too, as a content area in the wrong place would leave the
        // children's own bounds untouched.
        EXPECT_EQ (inWindow (child (i)), children[i].bounds.translated (0, headerHeight));
    }

    // Two corners written out as plain numbers, independent of headerHeight: 254 + 56 = 310 for
    // the threshold's top, and 463 + 84 = 547 by 254 + 140 + 56 = 450 for the filter's far corner.
    EXPECT_EQ (inWindow (child (4)).getTopLeft(), juce::Point<int> (13, 310)) << "threshold";
    EXPECT_EQ (inWindow (child (9)).getBottomRight(), juce::Point<int> (547, 450)) << "sc filter";

    // The low-pass right above the high-pass; the listen switch beside the
    // output meter, its bottom level with the meter's.
    EXPECT_EQ (child (12).getX(), child (9).getX()) << "sc lowpass";
    // Both end at 227: 199 + 28 for the switch, 12 + 215 for the meter.
    EXPECT_EQ (child (listenSwitch).getBottom(), child (outputMeter).getBottom()) << "listen";
}

TEST_F (EditorTest, NothingOverlapsAndEverythingIsInsideTheContent)
{
    open();
    const auto area = content->getLocalBounds();
    ASSERT_EQ (area, juce::Rectangle<int> (0, 0, 560, 400));

    for (size_t i = 0; i < std::size (children); ++i)
    {
        SCOPED_TRACE (children[i].name);
        EXPECT_TRUE (area.contains (child (i).getBounds())) << child (i).getBounds().toString();

        // Starting after i compares each pair once and no control with itself. Controls that
        // merely share an edge do not count as overlapping.
        for (size_t j = i + 1; j < std::size (children); ++j)
            EXPECT_FALSE (child (i).getBounds().intersects (child (j).getBounds())) << "overlaps " << children[j].name;
    }
}

// The chip says what the detector hears: "external" falls back to the input
// while the host routes nothing to the key bus, and the chip tells so as the
// host changes the routing under an open window.
TEST_F (EditorTest, TheKeyChipTellsWhenThereIsNoKey)
{
    open();
    auto* const chip = dynamic_cast<qo::gui::ValueChip*> (&child (keyChip));
    ASSERT_NE (chip, nullptr);
    auto& key = processor.getStateManager().getParameter ("key");

    // Input bus 1 is the key bus; the rest of the layout is kept as it is.
    const auto routeKey = [&] (juce::AudioChannelSet channels)
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (1) = channels;
        ASSERT_TRUE (processor.setBusesLayout (layout));
    };

    // The rows run in order against the same open window, so each starts from the state the one
    // before left. The fourth only means something after the third: it takes away a key that was
    // there.
    const struct
    {
        const char* name;
        float key;
        juce::AudioChannelSet bus;
        const char* shown;
    } rows[] {
        { "input, no key bus", 0.0f, juce::AudioChannelSet::disabled(), "input" },
        { "external, no key bus", 1.0f, juce::AudioChannelSet::disabled(), "external: none" },
        { "external, a stereo key", 1.0f, juce::AudioChannelSet::stereo(), "external" },
        { "external, the key taken away again", 1.0f, juce::AudioChannelSet::disabled(), "external: none" },
        { "input, a mono key", 0.0f, juce::AudioChannelSet::mono(), "input" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        key.setValueNotifyingHost (row.key);
        routeKey (row.bus);
        // The chip gets time to catch up while messages are pumped, as the change reaches it
        // through the processor and not through the chip itself.
        EXPECT_TRUE (qo::test::pumpUntil ([&] { return chip->getValueText() == row.shown; })) << chip->getValueText();
    }
}

// Listening is for the open window only: the window starts it off, follows
// it when something else switches it (another window of the plug-in), and
// ends it when it closes.
TEST_F (EditorTest, ListeningIsOffWhenTheWindowOpensAndWhenItCloses)
{
    // Switched on beforehand, so that the check after opening shows the window turning it off and
    // not just a default.
    processor.setListening (true);
    open();
    EXPECT_FALSE (processor.isListening()) << "a window opened listening";

    auto* const listen = dynamic_cast<qo::gui::RoundToggle*> (&child (listenSwitch));
    ASSERT_NE (listen, nullptr);
    EXPECT_FALSE (listen->getOn());

    // The output meter's caption, its bottom 13 pixels, turns to the olive
    // accent: ink greener than blue, which nothing else there is.
    const auto captionMarked = [&]
    {
        // Green has to lead blue by more than 20, so neutral greys, where the two are equal, do
        // not count. The accent 0xff5f7a1e passes clearly, with 122 against 30.
        const auto image = paintAt (child (outputMeter));
        for (int y = image.getHeight() - 13; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getGreen() > c.getBlue() + 20)
                    return true;
        return false;
    };
    // Without this check, a caption that is always olive would pass the later one.
    EXPECT_FALSE (captionMarked());

    // Set on the processor, not by a click on the switch, so that the switch has to follow a
    // change from outside.
    processor.setListening (true);
    EXPECT_TRUE (qo::test::pumpUntil ([&] { return listen->getOn(); })) << "the switch did not follow the processor";
    EXPECT_TRUE (captionMarked()) << "nothing at the output meter tells of listening";

    // Only the editor goes; the processor lives on and can still be asked.
    editor.reset();
    EXPECT_FALSE (processor.isListening()) << "listening outlived the window";
}

TEST_F (EditorTest, AtTwiceTheSizeOnlyTheScaleChanges)
{
    open();
    // Exactly twice the base of 560 by 500, so the proportions stay and each expected value is a
    // whole number.
    editor->setSize (1120, 1000);

    for (size_t i = 0; i < std::size (children); ++i)
    {
        SCOPED_TRACE (children[i].name);
        const auto atBase = children[i].bounds.translated (0, headerHeight);
        // The content keeps its base coordinates at any size; the scale shows only once the bounds
        // are mapped to the window.
        EXPECT_EQ (child (i).getBounds(), children[i].bounds);
        // The threshold, for example, at 13, 310 and 84 by 140 in the base window, comes to 26,
        // 620 and 168 by 280.
        EXPECT_EQ (inWindow (child (i)), juce::Rectangle<int> (atBase.getX() * 2, atBase.getY() * 2, atBase.getWidth() * 2, atBase.getHeight() * 2));
    }

    EXPECT_EQ (inWindow (child (4)).getTopLeft(), juce::Point<int> (26, 620)) << "threshold";
}

// German until the user chooses English in the settings menu, and back:
// what the pointer finds over each control, and what screen readers hear.
TEST_F (EditorTest, HoveringAControlShowsItsTooltipInTheChosenLanguage)
{
    open();
    OnScreen screen (*editor);
    auto* header = qo::test::findDescendant<qo::gui::HeaderBar> (*editor);
    auto* bottom = qo::test::findDescendant<qo::gui::BottomBar> (*editor);
    ASSERT_NE (header, nullptr);
    ASSERT_NE (bottom, nullptr);

    // The last round goes back to German in the same window, which shows that the switch works
    // both ways and that German there is more than the starting state.
    const struct
    {
        const char* menuItem; // nullptr: as the window opens
        bool english;
    } rounds[] { { nullptr, false }, { "english", true }, { "deutsch", false } };

    for (const auto& round : rounds)
    {
        SCOPED_TRACE (round.menuItem != nullptr ? round.menuItem : "as opened");

        if (round.menuItem != nullptr)
        {
            ASSERT_TRUE (qo::test::chooseFromSettingsMenu (*header, round.menuItem));
        }

        for (size_t i = 0; i < std::size (children); ++i)
        {
            SCOPED_TRACE (children[i].name);
            const juce::String expected (round.english ? children[i].english : children[i].german);
            // The tag is read before the pointer moves, so a wrong text can be told apart from a
            // tooltip that fails to appear.
            EXPECT_EQ (child (i).getProperties()["qoTooltip"].toString(), expected);

            screen.move (inWindow (child (i)).getCentre().toFloat());

            if (expected.isEmpty())
            {
                // The pointer comes from the control before, whose tooltip may still be up, so the
                // label has to make it go away.
                EXPECT_TRUE (qo::test::pumpUntil ([&] { return ! tooltips->isVisible(); })) << "a tooltip stays over an untagged control";
            }
            else
            {
                EXPECT_TRUE (qo::test::pumpUntil ([&] { return tooltips->isVisible(); })) << "no tooltip";
                EXPECT_EQ (tooltips->getText(), expected);
                // The help text is what JUCE hands to screen readers; it has to change with the
                // language just as the visible tooltip does.
                EXPECT_EQ (child (i).getHelpText(), expected);
            }
        }

        const auto& bypass = *bottom->getChildComponent (0);
        EXPECT_EQ (bypass.getProperties()["qoTooltip"].toString(), round.english ? englishBypassTip : germanBypassTip);

        // Searched for inside the activity view alone, so a text button elsewhere in the window
        // cannot be taken for it.
        auto* learn = qo::test::findDescendant<juce::TextButton> (child (0));
        ASSERT_NE (learn, nullptr) << "no learn button in the activity view";
        EXPECT_EQ (learn->getProperties()["qoTooltip"].toString(), round.english ? englishLearnTip : germanLearnTip);
    }
}

// Every tip and help text in the window, of every part, comes from the
// gate's table in the language shown.
TEST_F (EditorTest, EveryTextShownIsFromTheTextTable)
{
    using qo::gui::Language;
    namespace GateTexts = qo::plugins::quellor::GateTexts;

    open();
    auto* header = qo::test::findDescendant<qo::gui::HeaderBar> (*editor);
    ASSERT_NE (header, nullptr);

    for (const auto& [item, language] : { std::pair { "deutsch", Language::german }, std::pair { "english", Language::english } })
    {
        SCOPED_TRACE (item);
        ASSERT_TRUE (qo::test::chooseFromSettingsMenu (*header, item));

        // Rebuilt for each language: a text left in the other one is then missing from the table
        // and fails, unless both languages word it alike.
        juce::StringArray inTable;
        for (const auto* text : GateTexts::all)
            inTable.add (text->in (language));

        juce::StringArray shown;
        // A std::function, since the lambda has to call itself by name to walk down the tree.
        std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
        {
            // Tooltip tag and help text are gathered alike, and a text found twice is kept once,
            // so the size below counts distinct texts.
            for (const auto& text : { c.getProperties()[qo::gui::tooltipProperty].toString(), c.getHelpText() })
                if (text.isNotEmpty())
                    shown.addIfNotAlreadyThere (text);

            for (auto* grandChild : c.getChildren())
                collect (*grandChild);
        };
        collect (*editor);

        // Guards the loop below, which would pass without checking anything if the walk found no
        // texts.
        EXPECT_GE (shown.size(), 10) << "the tagged controls";

        for (const auto& text : shown)
            EXPECT_TRUE (inTable.contains (text)) << "not from the table: " << text;
    }
}

// The choice is the user's: a window of another instance, opened later,
// speaks it from the start.
TEST_F (EditorTest, AWindowOpenedLaterSpeaksTheChosenLanguage)
{
    open();
    auto* header = qo::test::findDescendant<qo::gui::HeaderBar> (*editor);
    ASSERT_NE (header, nullptr);
    ASSERT_TRUE (qo::test::chooseFromSettingsMenu (*header, "english"));
    // The first window is closed before the second plug-in exists, so the language cannot come
    // from a window still open.
    editor.reset();

    qo::plugins::quellor::Plugin another;
    // The fixture's editor would outlive this local plug-in. Declared after it, the guard runs
    // before the plug-in is destroyed, also when an assertion leaves the test early.
    const juce::ScopeGuard closeBeforeItsPlugin { [this] { editor.reset(); } };
    open (another);

    for (size_t i = 0; i < std::size (children); ++i)
    {
        SCOPED_TRACE (children[i].name);
        EXPECT_EQ (child (i).getProperties()["qoTooltip"].toString(), juce::String (children[i].english));
    }
}

// The frame shows what the gate hands it: its accent, caption, bypass tooltip,
// moon and the maker's logo. Its bars paint exactly as bars branded so by hand.
TEST_F (EditorTest, TheBarsCarryTheGatesBranding)
{
    open();
    // Written out by hand and not taken from the plug-in, so that a change to the gate's branding
    // shows up here as a difference.
    const qo::gui::Branding gate { juce::Colour (0xff5f7a1e), "noise gate", { germanBypassTip, englishBypassTip },
                                   "qomoon1024_png", "qologo_png", "rudoruv" };
    const auto theme = qo::gui::makeTheme (gate.accent);

    auto* shownHeader = qo::test::findDescendant<qo::gui::HeaderBar> (*editor);
    auto* shownBottom = qo::test::findDescendant<qo::gui::BottomBar> (*editor);
    ASSERT_NE (shownHeader, nullptr);
    ASSERT_NE (shownBottom, nullptr);
    EXPECT_EQ (shownBottom->getChildComponent (0)->getProperties()["qoTooltip"].toString(), gate.bypassTooltip.german);

    // Declared before the bars, so it is destroyed after them.
    qo::gui::LookAndFeel lookAndFeel (theme);
    qo::gui::HeaderBar header (processor, theme, gate);
    qo::gui::BottomBar bottom (processor, theme, gate);
    header.setLookAndFeel (&lookAndFeel);
    bottom.setLookAndFeel (&lookAndFeel);
    // Same size as the shown bars but placed at the origin: the comparison below goes pixel by
    // pixel and needs images of equal size.
    header.setBounds (shownHeader->getLocalBounds());
    bottom.setBounds (shownBottom->getLocalBounds());

    // Stops at the first pixel that differs and reports where. The loops run over the first
    // image's size only.
    const auto samePixels = [] (juce::Component& shown, juce::Component& expected)
    {
        const auto a = paintAt (shown);
        const auto b = paintAt (expected);
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return testing::AssertionFailure() << "differs at " << x << ", " << y;
        return testing::AssertionSuccess();
    };

    EXPECT_TRUE (samePixels (*shownHeader, header)) << "header";
    EXPECT_TRUE (samePixels (*shownBottom, bottom)) << "bottom bar";
    // JUCE wants a look-and-feel to be out of use by the time it is deleted, so the bars let go of
    // it here.
    header.setLookAndFeel (nullptr);
    bottom.setLookAndFeel (nullptr);
}

// A mono instance draws one wide bar per meter; a stereo one two bars with a
// gap between them.
TEST_F (EditorTest, MetersShowTheInstancesChannels)
{
    struct Row
    {
        const char* name;
        juce::AudioChannelSet channels;
        bool oneBar;
    };

    const Row rows[] = {
        { "mono", juce::AudioChannelSet::mono(), true },
        { "stereo", juce::AudioChannelSet::stereo(), false },
    };

    const juce::Colour background (0xff9ab4d6);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The layout changes while no editor is open; each row then opens a window of its own on
        // the new channels.
        auto layout = processor.getBusesLayout(); // the key bus as it is: off
        layout.inputBuses.getReference (0) = row.channels;
        layout.outputBuses.getReference (0) = row.channels;
        ASSERT_TRUE (processor.setBusesLayout (layout));
        open();

        const auto image = paintAt (*editor);

        // Rows 1 and 2 of the table: the input and the output meter.
        for (size_t meter : { 1u, 2u })
        {
            // A bar's inside, and the middle of a 44-pixel meter, between
            // two 20.5-pixel bars; both at mid-height, clear of the scale.
            const auto area = inWindow (child (meter));
            const auto bar = image.getPixelAt (area.getX() + 10, area.getY() + 80);
            // Two bars of 20.5 leave 3 of the 44 pixels as a gap, from 20.5 to 23.5, so 22 falls
            // inside it. In a mono meter the same spot lies within the one wide bar.
            const auto middle = image.getPixelAt (area.getX() + 22, area.getY() + 80);

            // Comes first because in the mono case the next check compares two points with each
            // other, and a meter that drew nothing at all would pass it.
            EXPECT_FALSE (near (bar, background)) << "no bar drawn";
            EXPECT_TRUE (near (middle, row.oneBar ? bar : background)) << children[meter].name;
        }

        // Closed here so that the next row changes the layout without a window and opens a fresh
        // one.
        editor.reset();
    }
}

// The plug-in keeps the typefaces from its first editor on, so reopening the
// window parses no fonts; they go with the plug-in.
TEST (EditorLife, TheTypefacesAreBuiltOncePerPlugin)
{
    // Compared with whole log messages for equality, so it has to match the logged text to the
    // letter.
    const juce::String build = "typeface cache BUILD (must stay rare - see qo_Typography.h)";
    const auto builds = [&build] (int from)
    {
        const auto messages = qo::test::processLogMessagesSince (from);
        return std::count (messages.begin(), messages.end(), build);
    };

    qo::test::TemporaryUserFolder userFolder;
    auto plugin = std::make_unique<qo::plugins::quellor::Plugin>();
    // Marks the end of the log so far; builds caused by earlier tests in the same process are not
    // counted.
    const auto from = qo::test::processLog().length();

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditor());
    // Closed explicitly before the next one is created. Passing the new editor straight to reset()
    // would have both open for a moment and would not test a real reopening.
    editor.reset();
    editor.reset (plugin->createEditor());
    editor.reset();
    EXPECT_EQ (builds (from), 1) << "open, close, reopen";

    // The assignment builds the new plug-in first and then destroys the old one. The next editor
    // is created only after that, when the old plug-in's typefaces have gone, so it has to build
    // them again.
    plugin = std::make_unique<qo::plugins::quellor::Plugin>();
    editor.reset (plugin->createEditor());
    editor.reset();
    // Still counted from the same mark: one build for the first plug-in's two windows and one for
    // the second plug-in's.
    EXPECT_EQ (builds (from), 2) << "a new plug-in after the last one had gone";
}

} // namespace
