/*
 * Drives a whole editor window on a test processor and checks what a user would see or find
 * afterwards: window size, language, painted pixels, mouse behaviour, preset panel, tooltips and
 * log lines. The fixture opens a TestShell, which adds a backdrop and a knob to the plain
 * EditorShell, and keeps pointers to its header, panel and tooltip layer. Tests of how a window
 * opens build a plain shell themselves, since files and stored state must be in place before it is
 * constructed. Effects that may come later are awaited by pumping messages, so a check placed
 * directly after an action demands an immediate effect.
 */
#include "ComponentPixels.h"
#include "FindComponent.h"
#include "FrameProcessor.h"
#include "MouseClicks.h"
#include "OnScreen.h"
#include "SettingsMenu.h"
#include "TestBranding.h"
#include "core/MessagePump.h"
#include "core/ProcessLog.h"
#include "core/TemporaryUserFolder.h"
#include "gui/BottomBar.h"
#include "gui/EditorShell.h"
#include "gui/HeaderBar.h"
#include "gui/Knob.h"
#include "gui/PresetPanel.h"
#include "gui/TooltipLayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

namespace
{

using qo::gui::EditorShell;
using qo::test::findDescendant;

// Alpha 0x8c is 140 of 255, so the scrim covers what lies below it by about 55 %.
const juce::Colour scrimColour (0x8c9ab4d6);
const juce::Colour backdropColour (0xff202830);

// The user's file of this name beside the presets, as a user would find it.
juce::File userFile (const char* name)
{
    // Resolved anew on each call; the tests call it while a TemporaryUserFolder exists.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Zo Radid")
        .getChildFile ("Quellor")
        .getChildFile (name);
}

juce::File userScaleFile()
{
    return userFile ("ui-scale.txt");
}

juce::File userLanguageFile()
{
    return userFile ("ui-language.txt");
}

// These must match the shell's texts exactly, as the tests tell a window's language by them.
const char* const germanBypassTip = "bypass: plugin klanglos durchschleifen";
const char* const englishBypassTip = "bypass: let the signal through untouched";

// The frame's own tooltip, which tells the language it speaks.
juce::String bypassTipOf (EditorShell& shell)
{
    // Reads the property on the bar's first child, the toggle, so neither a hover nor a visible
    // tooltip is needed.
    return findDescendant<qo::gui::BottomBar> (shell)->getChildComponent (0)->getProperties()["qoTooltip"].toString();
}

// The shell with a plug-in's content: a dark backdrop that shows the scrim's
// dimming, and one knob with a tooltip.
class TestShell final : public EditorShell
{
public:
    // The base class is constructed before the knob and before this body, so its theme and content
    // are ready for use here.
    explicit TestShell (qo::core::ProcessorBase& p)
        : EditorShell (p, qo::test::testBranding(), 560, 500),
          knob (p.getStateManager(), "threshold", "threshold", theme, false, "Schwelle des Tests", qo::gui::Knob::Size::Medium)
    {
        // Added before the knob, so it lies behind it. Both are placed once, at base size; at
        // other window sizes they rely on the shell to scale the content as a whole.
        content.addAndMakeVisible (backdrop);
        content.addAndMakeVisible (knob);
        backdrop.setBounds (content.getLocalBounds());
        // In content coordinates. The content starts at window y 56, so the knob sits at 230 + 56
        // = 286 in the window.
        knob.setBounds (20, 230, 84, 140); // clear of the preset panel
    }

    struct Backdrop final : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (backdropColour); }
    };

    Backdrop backdrop;
    qo::gui::Knob knob;
};

class EditorShellTest : public testing::Test
{
protected:
    // The pointers lead into the shell and must not be used after it is gone. A failed assertion
    // here makes gtest skip the test body, so the tests can use them without checking again.
    void SetUp() override
    {
        shell.emplace (processor);
        header = findDescendant<qo::gui::HeaderBar> (*shell);
        panel = findDescendant<qo::gui::PresetPanel> (*shell);
        tooltips = findDescendant<qo::gui::TooltipLayer> (*shell);
        ASSERT_NE (header, nullptr);
        ASSERT_NE (panel, nullptr);
        ASSERT_NE (tooltips, nullptr);
    }

    // Where a part shows in the window.
    juce::Point<float> centreOf (juce::Component& c) { return shell->getLocalArea (&c, c.getLocalBounds()).getCentre().toFloat(); }

    // The header's buttons in the order it adds them.
    juce::Component& headerButton (int index) { return *header->getChildComponent (index); }
    // The numbers are child positions, so a button added further forward in the header shifts
    // these and the ones used in the tests below.
    juce::Component& presetNameButton() { return headerButton (2); }
    juce::Component& helpButton() { return headerButton (7); }

    // Mouse positions aim at the slider inside the knob, the part that a drag has to reach.
    juce::Component& knobSlider() { return *findDescendant<qo::gui::Knob::SilentSlider> (shell->knob); }

    void setBypass (bool on)
    {
        // The parameter takes normalised values from 0 to 1. Pumping afterwards gives the shell a
        // chance to react before the caller paints or clicks.
        processor.getBypassParameter()->setValueNotifyingHost (on ? 1.0f : 0.0f);
        qo::test::pumpMessages();
    }

    // The order of these members matters: the folder is in place before the processor is built,
    // and destruction runs backwards, so the shell goes first, while the processor it was built on
    // is still alive.
    qo::test::TemporaryUserFolder userFolder;
    qo::test::FrameProcessor processor;
    std::optional<TestShell> shell;
    qo::gui::HeaderBar* header = nullptr;
    qo::gui::PresetPanel* panel = nullptr;
    qo::gui::TooltipLayer* tooltips = nullptr;
};

TEST (EditorShellSize, OpensAtTheUsersScaleElseTheProjectsElseTheBaseSize)
{
    struct Row
    {
        const char* name;
        const char* file; // nullptr: no scale file
        float stateScale; // 0: the project stored none
        int width, height;
        bool folderInPlace = false;
    };

    const Row rows[] = {
        { "no file, no state", nullptr, 0.0f, 560, 500 },
        { "no file, state 1.25", nullptr, 1.25f, 700, 625 },
        { "file 1.5", "1.5", 0.0f, 840, 750 },
        { "file 1.5 whatever the project stored", "1.5", 1.25f, 840, 750 },
        { "file 2.01, held at the largest size", "2.01", 0.0f, 1120, 1000 },
        { "file 0.74, held at the smallest size", "0.74", 0.0f, 420, 375 },
        { "file 2.02: the project's", "2.02", 1.25f, 700, 625 },
        { "file 0.7: the project's", "0.7", 1.25f, 700, 625 },
        { "text: the project's", "big", 1.25f, 700, 625 },
        { "empty file: the project's", "", 1.25f, 700, 625 },
        { "a folder in the file's place: the project's", nullptr, 1.25f, 700, 625, true },
        { "state 1.25, file 1.0000: the file wins", "1.0000", 1.25f, 560, 500 },
        { "a project scale beyond the largest", nullptr, 3.0f, 1120, 1000 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A new folder for each row keeps one row's file from deciding the next row's size.
        qo::test::TemporaryUserFolder userFolder;
        const auto file = userScaleFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());

        if (row.file != nullptr)
        {
            ASSERT_TRUE (file.replaceWithText (row.file));
        }

        // With a folder under that name the path exists but has no text to read, so the project's
        // scale must decide.
        if (row.folderInPlace)
        {
            ASSERT_TRUE (file.createDirectory());
        }

        qo::test::FrameProcessor processor;

        // Has to come before the shell is built, whose size is checked straight after
        // construction.
        if (row.stateScale > 0.0f)
            processor.getStateManager().setEditorScale (row.stateScale);

        EditorShell shell (processor, qo::test::testBranding(), 560, 500);
        EXPECT_EQ (shell.getScaleFile(), file);
        EXPECT_EQ (shell.getWidth(), row.width);
        EXPECT_EQ (shell.getHeight(), row.height);
    }
}

TEST_F (EditorShellTest, TheSizeMenuResizesAndTheScaleIsRememberedInFileAndState)
{
    ASSERT_TRUE (qo::test::chooseFromSettingsMenu (*header, "size 150 %")) << "no 150 % item";
    EXPECT_EQ (shell->getWidth(), 840);
    EXPECT_EQ (shell->getHeight(), 750);

    const auto file = userScaleFile();
    // The file may be written some time after the choice, so the test pumps messages until it
    // appears.
    ASSERT_TRUE (qo::test::pumpUntil ([&] { return file.existsAsFile(); })) << "the scale file was never written";
    EXPECT_EQ (file.loadFileAsString(), "1.5000");

    // A round trip through a saved project: a fresh processor must read the scale back from the
    // first one's state.
    juce::MemoryBlock project;
    processor.getStateInformation (project);
    qo::test::FrameProcessor reopened;
    reopened.setStateInformation (project.getData(), (int) project.getSize());
    EXPECT_FLOAT_EQ (reopened.getStateManager().getEditorScale(), 1.5f);
}

// Whatever else the file holds, or none at all, the window speaks German.
TEST (EditorShellLanguage, OpensInTheUsersLanguageElseGerman)
{
    using qo::gui::Language;

    struct Row
    {
        const char* name;
        // Raw bytes rather than a string, so that a row can also hold zero bytes.
        std::optional<juce::MemoryBlock> file; // none: no language file
        Language language;
        bool folderInPlace = false;
    };

    // strlen leaves out the terminating zero, so the block holds just the visible characters.
    const auto text = [] (const char* t) { return juce::MemoryBlock (t, std::strlen (t)); };
    const unsigned char garbage[] { 0xff, 0xfe, 0x00, 0x65, 0x6e, 0x00, 0x9c };

    const Row rows[] = {
        { "no file", {}, Language::german },
        { "en", text ("en"), Language::english },
        { "de", text ("de"), Language::german },
        { "en with a line end, as a text editor saves it", text ("en\n"), Language::english },
        { "another language's code", text ("fr"), Language::german },
        { "en cut short", text ("e"), Language::german },
        { "empty", text (""), Language::german },
        { "damaged bytes", juce::MemoryBlock (garbage, sizeof (garbage)), Language::german },
        { "a folder in the file's place", {}, Language::german, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        qo::test::TemporaryUserFolder userFolder;
        const auto file = userLanguageFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());

        if (row.file.has_value())
        {
            ASSERT_TRUE (file.replaceWithData (row.file->getData(), row.file->getSize()));
        }

        if (row.folderInPlace)
        {
            ASSERT_TRUE (file.createDirectory());
        }

        qo::test::FrameProcessor processor;
        EditorShell shell (processor, qo::test::testBranding(), 560, 500);
        EXPECT_EQ (shell.getLanguageFile(), file);
        EXPECT_EQ (shell.getLanguage(), row.language);
        // Comparing the tooltip as well shows that the language reaches the frame's texts and not
        // just the getter.
        EXPECT_EQ (bypassTipOf (shell), row.language == Language::english ? englishBypassTip : germanBypassTip);
    }
}

// The menu's choice shows in the open window at once, is in the user's file
// before the window closes, and holds for every window opened after it.
TEST_F (EditorShellTest, ChoosingALanguageSwitchesAtOnceAndIsRemembered)
{
    using qo::gui::Language;

    // English is chosen twice in a row to show that picking the current language again keeps it,
    // its file and its tick.
    const struct
    {
        const char* item;
        Language language;
        const char* file;
        const char* bypassTip;
    } choices[] {
        { "english", Language::english, "en", englishBypassTip },
        { "english", Language::english, "en", englishBypassTip },
        { "deutsch", Language::german, "de", germanBypassTip },
    };

    EXPECT_EQ (shell->getLanguage(), Language::german) << "before any choice";

    for (const auto& choice : choices)
    {
        SCOPED_TRACE (choice.item);
        ASSERT_TRUE (qo::test::chooseFromSettingsMenu (*header, choice.item));
        EXPECT_EQ (shell->getLanguage(), choice.language);
        EXPECT_EQ (bypassTipOf (*shell), choice.bypassTip);
        // Read without waiting here, unlike the scale file: the choice must be on disk by now.
        EXPECT_EQ (userLanguageFile().loadFileAsString(), choice.file);

        // The menu is built anew after each choice, since its items carry the ticks they were made
        // with. Joining the ticked names lets one comparison catch both a missing tick and an
        // extra one. The iterator does not enter submenus by default, so this covers the top
        // level.
        const auto menu = header->createSettingsMenu();
        juce::StringArray ticked;
        for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
            if (item.getItem().isTicked)
                ticked.add (item.getItem().text);
        EXPECT_EQ (ticked.joinIntoString (", "), juce::String (choice.item)) << "the menu ticks the language shown, and nothing else";

        // Opened on the same processor while the first window is still there, and closed at the
        // end of each pass.
        EditorShell later (processor, qo::test::testBranding(), 560, 500);
        EXPECT_EQ (later.getLanguage(), choice.language) << "a window opened after the choice";
    }
}

TEST_F (EditorShellTest, TheCornerKeepsTheLimitsAndTheAspectRatio)
{
    juce::ResizableCornerComponent* corner = nullptr;

    for (auto* child : shell->getChildren())
        if (auto* c = dynamic_cast<juce::ResizableCornerComponent*> (child))
            corner = c;

    ASSERT_NE (corner, nullptr);

    struct Row
    {
        const char* name;
        float dx, dy;
        int width, height; // 0: anywhere within the limits
    };

    // The limits are 0.75 and 2 times the base size of 560 by 500. The uneven drags leave the
    // exact size open, but the checks after the drag still hold them to the limits and the ratio.
    const Row rows[] = {
        { "far below the smallest size", -400.0f, -400.0f, 420, 375 },
        { "far beyond the largest size", 1000.0f, 1000.0f, 1120, 1000 },
        { "wider only", 200.0f, 0.0f, 0, 0 },
        { "taller only", 0.0f, 150.0f, 0, 0 },
        { "wider and shorter", 250.0f, -100.0f, 0, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Back to base size, so that no row builds on the drag before it.
        shell->setSize (560, 500);
        // The middle of the 16 by 16 handle. It stays the press position for all three events, so
        // the distance dragged is dx by dy.
        const juce::Point<float> grip { 8.0f, 8.0f };
        // The handlers are public in juce::Component, so calling through a base reference works
        // and still reaches the corner's own overrides.
        juce::Component& handle = *corner;
        handle.mouseDown (qo::test::mouseEvent (handle, grip, grip));
        handle.mouseDrag (qo::test::mouseEvent (handle, grip.translated (row.dx, row.dy), grip));
        handle.mouseUp (qo::test::mouseEvent (handle, grip.translated (row.dx, row.dy), grip, {}));

        const auto w = shell->getWidth();
        const auto h = shell->getHeight();

        if (row.width > 0)
        {
            EXPECT_EQ (w, row.width);
            EXPECT_EQ (h, row.height);
        }

        EXPECT_TRUE (w >= 420 && w <= 1120 && h >= 375 && h <= 1000) << w << " x " << h;
        // 560 / 500 is 1.12; one pixel of slack allows for rounding to whole sizes.
        EXPECT_NEAR ((double) w / 1.12, (double) h, 1.0) << w << " x " << h;
        // 16 pixels of handle and a margin of 2 make the 18.
        EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (w - 18, h - 18, 16, 16));
    }
}

TEST_F (EditorShellTest, BypassDimsTheContentOnly)
{
    // Three paintings, so that the last one also proves that the scrim goes away again.
    const auto bright = paintAt (*shell);
    setBypass (true);
    const auto dimmed = paintAt (*shell);
    setBypass (false);
    const auto brightAgain = paintAt (*shell);

    // The pairs 55 and 56, 455 and 456 lie on either side of the content's edges and catch a scrim
    // that is one pixel off. The content samples at x 520 keep clear of the knob, which ends at
    // 104.
    struct Row
    {
        const char* name;
        int x, y;
        bool dimmed;
    };

    // The content spans y 56 to 455 of the window.
    const Row rows[] = {
        { "content, top row", 520, 56, true },
        { "content, middle", 520, 250, true },
        { "content, bottom row", 520, 455, true },
        { "header, bottom row", 520, 55, false },
        { "header", 20, 10, false },
        { "bottom bar, top row", 520, 456, false },
        { "bottom bar", 500, 480, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto before = bright.getPixelAt (row.x, row.y);
        // The expected dimmed colour is worked out from the bright pixel itself. The assertion
        // then rules out spots where dimming would make no visible difference, as such a row would
        // pass with or without a scrim.
        const auto seenDimmed = before.overlaidWith (scrimColour);
        ASSERT_FALSE (near (seenDimmed, before)) << "a scrim would not show here";

        EXPECT_TRUE (near (dimmed.getPixelAt (row.x, row.y), row.dimmed ? seenDimmed : before));
        EXPECT_TRUE (near (brightAgain.getPixelAt (row.x, row.y), before));
    }

    // Makes sure that the content samples really saw the test shell's backdrop.
    EXPECT_TRUE (near (bright.getPixelAt (520, 250), backdropColour));
}

TEST_F (EditorShellTest, ControlsUnderTheScrimStillWork)
{
    // The mouse is given positions in the window rather than a component, so a scrim that caught
    // the mouse would keep the drag from the knob.
    OnScreen screen (*shell);
    setBypass (true);
    // Read after the bypass is on, so that switching it cannot count as part of the change.
    const auto before = processor.getPlain ("threshold");

    const auto start = centreOf (knobSlider());
    screen.move (start);
    screen.press (start);

    // Offsets are measured from the start, not added up: 10, 20 and so on to 60 pixels upwards,
    // where the button is then released.
    for (int step = 1; step <= 6; ++step)
        screen.drag (start.translated (0.0f, -10.0f * (float) step));

    screen.release (start.translated (0.0f, -60.0f));

    EXPECT_GT (processor.getPlain ("threshold"), before + 1.0f) << "the drag did not reach the knob";
}

// A host that sizes the window against its aspect ratio gets the content at
// the smaller of the two scales, centred: knobs stay round.
TEST_F (EditorShellTest, AWindowOfAnotherShapeScalesTheContentUniformlyAndCentresIt)
{
    // The scale is the smaller of width / 560 and height / 500, and half the spare room goes
    // before the content. At 1120 by 500 the scale is 1 and 560 are spare, so x is 280 + 20 = 300.
    // At 840 by 1000 it is 1.5, the smaller of 1.5 and 2, leaving 1000 - 750 = 250 spare, so y is
    // 125 + 286 * 1.5 = 554.
    const struct
    {
        int width, height;
        float scale;
        juce::Point<float> knobTopLeft; // the knob at (20, 286) in the window at base size
    } rows[] {
        { 1120, 500, 1.0f, { 300.0f, 286.0f } },
        { 560, 1000, 1.0f, { 20.0f, 536.0f } },
        { 840, 1000, 1.5f, { 30.0f, 554.0f } },
    };

    // The expected positions below are worked out from this corner, so a knob placed elsewhere
    // stops the test here with a clear message.
    const auto knobTopLeftAtBase = shell->getLocalArea (&shell->knob, shell->knob.getLocalBounds().toFloat()).getTopLeft();
    ASSERT_EQ (knobTopLeftAtBase, juce::Point<float> (20.0f, 286.0f)) << "the knob moved in the test shell";

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.width) + " x " + juce::String (row.height));
        // Set directly, as a host would, because a drag on the corner would keep the aspect ratio.
        shell->setSize (row.width, row.height);
        const auto knob = shell->getLocalArea (&shell->knob, shell->knob.getLocalBounds().toFloat());

        EXPECT_NEAR (knob.getWidth(), 84.0f * row.scale, 0.01f);
        EXPECT_NEAR (knob.getHeight(), 140.0f * row.scale, 0.01f);
        EXPECT_NEAR (knob.getX(), row.knobTopLeft.x, 0.01f);
        EXPECT_NEAR (knob.getY(), row.knobTopLeft.y, 0.01f);
        // The project stores the scale in use, which is the smaller one, even for a size of
        // another shape.
        EXPECT_FLOAT_EQ (processor.getStateManager().getEditorScale(), row.scale);
    }
}

TEST_F (EditorShellTest, ThePresetPanelClosesOnClicksOutsideItAndTheHeader)
{
    OnScreen screen (*shell);

    auto* nameField = findDescendant<juce::TextEditor> (*panel);
    auto* list = findDescendant<juce::ListBox> (*panel);
    ASSERT_NE (nameField, nullptr);
    ASSERT_NE (list, nullptr);

    // The same button opens and closes the panel, which the loop below has to allow for.
    screen.click (centreOf (presetNameButton()));
    EXPECT_TRUE (panel->isVisible()) << "the name button opens the panel";
    screen.click (centreOf (presetNameButton()));
    EXPECT_FALSE (panel->isVisible()) << "the name button closes it again";

    struct Row
    {
        const char* name;
        // A function rather than a point, so that the position is worked out at the moment of the
        // click, when the panel is open.
        std::function<juce::Point<float>()> where;
        bool staysOpen;
    };

    const Row rows[] = {
        { "the content", [] { return juce::Point<float> { 520.0f, 400.0f }; }, false },
        { "a knob", [&] { return centreOf (knobSlider()); }, false },
        { "the bottom bar", [] { return juce::Point<float> { 500.0f, 478.0f }; }, false },
        { "the panel's name field", [&] { return centreOf (*nameField); }, true },
        { "the panel's frame", [&] { return centreOf (*panel).withY ((float) panel->getY() + 3.0f); }, true },
        { "the header's a button", [&] { return centreOf (headerButton (3)); }, true },
        { "the header's undo button", [&] { return centreOf (headerButton (5)); }, true },
        { "the header's logo", [] { return juce::Point<float> { 20.0f, 28.0f }; }, true },
        { "a preset in the list, which loads it", [&]
          { return shell->getLocalArea (list, list->getRowPosition (1, true)).getCentre().toFloat(); },
          true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);

        // Clicked just when the last row closed the panel; on an open panel the name button would
        // close it.
        if (! panel->isVisible())
            screen.click (centreOf (presetNameButton()));

        ASSERT_TRUE (panel->isVisible());
        screen.click (row.where());
        qo::test::pumpMessages();
        EXPECT_EQ (panel->isVisible(), row.staysOpen);
    }

    // The list row comes last in the table, so no later click can replace the preset it loaded.
    // Row numbers start at 0, so row 1 is the second one shown.
    EXPECT_EQ (processor.getPresetManager().getCurrentPresetName(), "Drums - Tight Snare") << "the list's click did not load";
}

TEST_F (EditorShellTest, TooltipsShowAfterHoverAtOnceInHelpModeAndHideOnPress)
{
    OnScreen screen (*shell);
    const auto onKnob = centreOf (knobSlider());
    const juce::Point<float> onBackdrop { 520.0f, 400.0f };

    // Starting on the backdrop, which has no tooltip of its own, makes the next move a fresh entry
    // onto the knob.
    screen.move (onBackdrop);
    screen.move (onKnob);
    // Checked before any messages are pumped here, so a tooltip that ignored the delay would be
    // caught.
    EXPECT_FALSE (tooltips->isVisible()) << "shown without the hover delay";
    ASSERT_TRUE (qo::test::pumpUntil ([&] { return tooltips->isVisible(); })) << "never shown";
    EXPECT_EQ (tooltips->getText(), "Schwelle des Tests");

    screen.press (onKnob);
    EXPECT_TRUE (qo::test::pumpUntil ([&] { return ! tooltips->isVisible(); })) << "a press did not hide it";
    screen.release (onKnob);

    screen.click (centreOf (helpButton()));
    // Leaves the help button and waits until no tooltip shows; otherwise one left over from before
    // could satisfy the check after the next move.
    screen.move (onBackdrop);
    ASSERT_TRUE (qo::test::pumpUntil ([&] { return ! tooltips->isVisible(); }));
    screen.move (onKnob);
    // No pumping in between, in contrast to the first hover: in help mode the move itself has to
    // bring up the tooltip.
    EXPECT_TRUE (tooltips->isVisible()) << "help mode shows tooltips at once";

    screen.click (centreOf (helpButton()));
    EXPECT_FALSE (tooltips->isVisible()) << "leaving help mode hides the tooltip";
}

TEST (EditorShellLife, TheLogCountsOpenEditors)
{
    qo::test::TemporaryUserFolder userFolder;
    qo::test::FrameProcessor processor;
    // The log as it stands before any editor of this test opens. Its length marks where the new
    // messages begin, so earlier lines are not counted.
    const auto logged = qo::test::processLog();
    ASSERT_TRUE (logged.isNotEmpty()) << "no log file";

    // Two windows on one processor. The first stays open until the test ends, after the log has
    // been read, so just one CLOSE line is expected.
    std::optional<EditorShell> first, second;
    first.emplace (processor, qo::test::testBranding(), 560, 500);
    second.emplace (processor, qo::test::testBranding(), 560, 500);
    second.reset();

    juce::StringArray editorLines;

    // Other parts may log in the meantime, so the lines are filtered by their prefix before order
    // and counts are compared.
    for (const auto& message : qo::test::processLogMessagesSince (logged.length()))
        if (message.startsWith ("editor "))
            editorLines.add (message);

    EXPECT_EQ (editorLines, juce::StringArray ("editor OPEN  (now 1)", "editor OPEN  (now 2)", "editor CLOSE (now 1)"));
}

} // namespace
