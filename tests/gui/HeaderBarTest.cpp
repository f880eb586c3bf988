/*
 * Puts a live header bar on top of a small processor and checks what a user would meet: button
 * text, toggle lights, enabled states, positions and menu items. Tests act either through the
 * buttons or directly on the processor, then compare the header with the processor's own values.
 * Button clicks arrive as messages, and some changes reach the header only through its refresh
 * timer, so the message queue has to be pumped between an action and its check. Where the timer is
 * involved, the check polls until the expected state appears.
 */
#include "FrameProcessor.h"
#include "OnScreen.h"
#include "TestBranding.h"
#include "UserEdit.h"
#include "core/MessagePump.h"
#include "core/TemporaryUserFolder.h"
#include "gui/HeaderBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace
{

using qo::gui::HeaderBar;

// Each test gets a fresh processor and header, so presets, slots and undo history don't carry over
// from one test to the next.
class HeaderBarTest : public testing::Test
{
protected:
    // The pixel positions expected by the layout test hold for this 560 x 56 size.
    HeaderBarTest()
    {
        header->setBounds (0, 0, 560, 56);
        header->setVisible (true);
    }

    // The buttons in the order the header adds them.
    juce::Button& button (int index) { return dynamic_cast<juce::Button&> (*header->getChildComponent (index)); }
    // These indices are the header's child order; adding or reordering children there shifts them,
    // and the cast in button() throws if a child is not a button.
    juce::Button& prev() { return button (0); }
    juce::Button& next() { return button (1); }
    juce::Button& presetName() { return button (2); }
    juce::Button& a() { return button (3); }
    juce::Button& b() { return button (4); }
    juce::Button& undo() { return button (5); }
    juce::Button& redo() { return button (6); }

    // triggerClick() only posts the click, so without the pump the caller would check the state
    // from before it.
    static void click (juce::Button& target)
    {
        target.triggerClick();
        qo::test::pumpMessages();
    }

    std::string shownName() { return presetName().getButtonText().toStdString(); }

    // A knob drag: its own undo transaction, then the value.
    void turnKnob (const juce::String& id, float value)
    {
        processor.getStateManager().beginUndoTransaction();
        qo::test::editAsUser (processor.getStateManager().getParameter (id), value);
    }

    // Members are built in this order and destroyed in reverse: the folder is in place before the
    // processor exists, and the header goes before the processor and theme it was given.
    qo::test::TemporaryUserFolder userFolder;
    qo::test::FrameProcessor processor;
    qo::gui::Theme theme = qo::gui::makeTheme (juce::Colour (0xff5f7a1e));
    // Optional so that a test can destroy the header early while the processor lives on.
    std::optional<HeaderBar> header { std::in_place, processor, theme, qo::test::testBranding() };
};

TEST_F (HeaderBarTest, ShowsTheCurrentPresetInLowerCaseAndMarksChanges)
{
    auto& presets = processor.getPresetManager();
    juce::MemoryBlock restoredState;

    // The steps share one processor and run in sequence, each starting from what the last one
    // left. For example, "next" from "ab" reaches "my kick" although that was saved first, so the
    // presets are not stepped through in saving order.
    const struct
    {
        const char* step;
        std::function<void()> act;
        const char* shown;
    } steps[] {
        { "fresh", [] {}, "default" },
        // Only the refresh timer can show this: a parameter change sends no message.
        { "knob turned", [&] { processor.setPlain ("threshold", -20.0f); }, "default *" },
        // No preset is the first, which the header names: next goes on from there.
        { "next without a preset loads the second", [&] { click (next()); }, "drums - tight snare" },
        { "next", [&] { click (next()); }, "vocals - cleanup" },
        { "previous", [&] { click (prev()); }, "drums - tight snare" },
        { "previous again", [&] { click (prev()); }, "default" },
        { "previous wraps", [&] { click (prev()); }, "vocals - cleanup" },
        { "saved with capitals", [&] { presets.savePreset ("My Kick"); }, "my kick" },
        { "saved with a slash", [&] { presets.savePreset ("A/B"); }, "ab" },
        { "next after the saved one", [&] { click (next()); }, "my kick" },
        { "knob turned again", [&] { processor.setPlain ("range", -30.0f); }, "my kick *" },
        // The restored values are the user's project, not a change to the preset.
        { "host restores a project", [&]
          {
              // A second processor plays the saved project: its state, with threshold at -12 dB,
              // is loaded over "my kick *". The name stays and the mark goes.
              qo::test::FrameProcessor project;
              project.setPlain ("threshold", -12.0f);
              project.getStateInformation (restoredState);
              processor.setStateInformation (restoredState.getData(), static_cast<int> (restoredState.getSize()));
          },
          "my kick" },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.step);
        s.act();
        qo::test::pumpMessages();
        // Polls because a bare parameter change shows up only at the next timer refresh.
        EXPECT_TRUE (qo::test::pumpUntil ([&] { return shownName() == s.shown; })) << "shows " << shownName();
    }
}

// However long the name, a change still shows: the name gives way, not the mark.
TEST_F (HeaderBarTest, ALongNameKeepsTheModifiedMark)
{
    const juce::String longName ("Vocals - Lead - Verse Two - Warm Room - Take Seven - Final Mix");
    // Stops here on failure, since the rest needs this preset to be the current one.
    ASSERT_TRUE (processor.getPresetManager().savePreset (longName));
    processor.setPlain ("threshold", -20.0f);
    // Refreshes directly, so the text can be checked without waiting for the timer.
    header->refresh();

    const auto shown = presetName().getButtonText();
    // 0x2026 is the ellipsis character: the name is cut at its end, and the mark follows the cut.
    EXPECT_TRUE (shown.endsWith (juce::String::charToString (0x2026) + " *")) << shown;
    EXPECT_TRUE (shown.startsWith ("vocals - lead")) << shown;

    // Measures with the font the look and feel gives this button at its height, so the width
    // compared is that of the text as drawn.
    const auto font = header->getLookAndFeel().getTextButtonFont (dynamic_cast<juce::TextButton&> (presetName()), presetName().getHeight());
    EXPECT_LE (juce::GlyphArrangement::getStringWidth (font, shown), (float) presetName().getWidth()) << shown;

    // Loading brings the saved values back, so nothing differs from the preset any more.
    processor.getPresetManager().loadPreset (longName);
    header->refresh();
    EXPECT_FALSE (presetName().getButtonText().endsWith ("*"));
}

// Help mode and the active slot are visible on their buttons and told to
// screen readers as checked.
TEST_F (HeaderBarTest, HelpModeAndTheActiveSlotShowAsOn)
{
    OnScreen screen (*header); // screen readers see only what is in a window
    auto& help = button (7);
    const auto checked = [] (juce::Button& target)
    {
        auto* handler = target.getAccessibilityHandler();
        return handler != nullptr && handler->getCurrentState().isCheckable() && handler->getCurrentState().isChecked();
    };
    // Samples one pixel 6 in from the button's left edge at mid-height, away from its centre. The
    // snapshot covers the whole header at scale 1, so header coordinates are image pixels: for a
    // button at 489, 14 sized 28 x 28 that is x 495, y 28.
    const auto helpCentreLeft = [&]
    {
        const auto image = header->createComponentSnapshot (header->getLocalBounds(), true, 1.0f);
        return image.getPixelAt (help.getX() + 6, help.getBounds().getCentreY());
    };

    const auto off = helpCentreLeft();
    EXPECT_FALSE (checked (help));
    EXPECT_TRUE (checked (a()));
    EXPECT_FALSE (checked (b()));

    header->setHelpMode (true);
    EXPECT_EQ (helpCentreLeft(), theme.activeFill);
    // Without this, the check above would also pass if the button always had the active colour.
    EXPECT_NE (off, theme.activeFill);
    EXPECT_TRUE (checked (help));

    header->setHelpMode (false);
    EXPECT_EQ (helpCentreLeft(), off);
    EXPECT_FALSE (checked (help));
}

TEST_F (HeaderBarTest, UndoAndRedoAreEnabledOnlyWhenThereIsSomethingToDo)
{
    // Waits for both buttons together, so a moment when just one of them has changed does not
    // count.
    const auto buttonsSettle = [&] (bool canUndo, bool canRedo)
    {
        return qo::test::pumpUntil ([&] { return undo().isEnabled() == canUndo && redo().isEnabled() == canRedo; });
    };

    EXPECT_FALSE (undo().isEnabled());
    EXPECT_FALSE (redo().isEnabled());

    // The turn is a transaction of its own, so one undo goes from -20 dB straight back to the
    // default of -40 dB, and one redo returns to -20 dB.
    turnKnob ("threshold", -20.0f);
    EXPECT_TRUE (buttonsSettle (true, false));

    click (undo());
    EXPECT_FLOAT_EQ (-40.0f, processor.getPlain ("threshold"));
    EXPECT_TRUE (buttonsSettle (false, true));

    click (redo());
    EXPECT_FLOAT_EQ (-20.0f, processor.getPlain ("threshold"));
    EXPECT_TRUE (buttonsSettle (true, false));

    // A switch that recalls a stored slot installs a state, which clears the history.
    click (b());
    // B was empty, so the switch to it recalled nothing; the switch back to A below does recall a
    // stored slot.
    turnKnob ("threshold", -10.0f);
    EXPECT_TRUE (buttonsSettle (true, false));
    click (a());
    EXPECT_FALSE (undo().isEnabled());
    EXPECT_FALSE (redo().isEnabled());
}

// Threshold by slot: A starts at -40 dB, B takes that over and is set to -20, A comes back at -40
// and is set to -30, then B comes back at -20. The bypass, switched on while B is active, stays on
// through both recalls.
TEST_F (HeaderBarTest, ABLightsFollowTheActiveSlotAndRecallsKeepTheBypass)
{
    const auto lit = [&] { return std::make_pair (a().getToggleState(), b().getToggleState()); };
    auto& bypass = processor.getStateManager().getParameter ("bypass");

    EXPECT_EQ (std::make_pair (true, false), lit());

    click (b());
    EXPECT_EQ (std::make_pair (false, true), lit());
    EXPECT_FLOAT_EQ (-40.0f, processor.getPlain ("threshold")); // B was empty: the settings stay

    processor.setPlain ("threshold", -20.0f);
    bypass.setValueNotifyingHost (1.0f);

    click (a());
    EXPECT_EQ (std::make_pair (true, false), lit());
    EXPECT_FLOAT_EQ (-40.0f, processor.getPlain ("threshold"));
    EXPECT_FLOAT_EQ (1.0f, bypass.getValue());

    // Clicking the lit slot switches nothing, but shows the change at once.
    processor.setPlain ("threshold", -30.0f);
    a().triggerClick();
    qo::test::pumpMessages();
    EXPECT_EQ ("default *", shownName());
    EXPECT_EQ (std::make_pair (true, false), lit());
    EXPECT_FLOAT_EQ (-30.0f, processor.getPlain ("threshold"));

    click (b());
    EXPECT_EQ (std::make_pair (false, true), lit());
    EXPECT_FLOAT_EQ (-20.0f, processor.getPlain ("threshold"));
    EXPECT_FLOAT_EQ (1.0f, bypass.getValue());
}

TEST_F (HeaderBarTest, RightGroupSitsWhereTheLayoutPutsIt)
{
    const struct
    {
        int index;
        const char* name;
        juce::Rectangle<int> bounds;
    } cases[] {
        { 3, "a", { 383, 15, 22, 26 } },
        { 4, "b", { 407, 15, 22, 26 } },
        { 5, "undo", { 437, 14, 22, 28 } },
        { 6, "redo", { 459, 14, 22, 28 } },
        { 7, "help", { 489, 14, 28, 28 } },
        { 8, "settings", { 520, 14, 28, 28 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.bounds, button (c.index).getBounds());
        // Asks which component a click at the centre would reach, so a button covered by another
        // one fails even with the right bounds.
        EXPECT_EQ (&button (c.index), header->getComponentAt (c.bounds.getCentre()));
    }

    // The selector: "<", the name, ">" side by side, centred in the header's height.
    EXPECT_EQ (juce::Rectangle<int> (prev().getRight() + 3, 14, presetName().getWidth(), 28), presetName().getBounds());
    EXPECT_EQ (presetName().getRight() + 3, next().getX());
    EXPECT_EQ (22, prev().getWidth());
    EXPECT_EQ (22, next().getWidth());
    // The selector has to fit between the left part of the header and the "a" button, which starts
    // at x 383.
    EXPECT_GE (prev().getX(), header->leftWidth());
    EXPECT_LE (next().getRight(), 383);
}

TEST_F (HeaderBarTest, SettingsMenuShowsIdentityLatencyAndSizes)
{
    // Sets the latency the menu shows: 48000 * 0.0015 = 72 samples. It has to happen before the
    // menu is built.
    processor.prepareToPlay (48000.0, 512);
    std::vector<float> chosen;
    header->onScaleChosen = [&] (float scale) { chosen.push_back (scale); };

    enum Kind
    {
        title,
        disabled,
        separator,
        enabled
    };

    const struct
    {
        const char* text;
        Kind kind;
        // The scale the item must report when run; empty for rows that must report none.
        std::optional<float> scale;
    } expected[] {
        { "Quellor  v1.0.0", title, {} },
        { "latency: 72 smp", disabled, {} },
        { "", separator, {} },
        { "size 100 %", enabled, 1.0f },
        { "size 125 %", enabled, 1.25f },
        { "size 150 %", enabled, 1.5f },
        { "size 200 %", enabled, 2.0f },
    };

    const auto menu = header->createSettingsMenu();
    juce::PopupMenu::MenuItemIterator items (menu);

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.text);
        // The iterator starts before the first item, so next() must succeed before getItem() may
        // be used.
        ASSERT_TRUE (items.next());
        const auto& item = items.getItem();
        EXPECT_EQ (e.text, item.text.toStdString());
        EXPECT_EQ (e.kind == title, item.isSectionHeader);
        EXPECT_EQ (e.kind == separator, item.isSeparator);
        // Titles and separators can't be chosen, so their enabled flag is not compared.
        if (e.kind == disabled || e.kind == enabled)
        {
            EXPECT_EQ (e.kind == enabled, item.isEnabled);
        }
        EXPECT_FALSE (item.isTicked);

        // Cleared for each row, so a scale reported by an earlier item can't count for this one.
        chosen.clear();
        if (item.action)
            item.action();
        EXPECT_EQ (e.scale.has_value() ? std::vector<float> { *e.scale } : std::vector<float> {}, chosen);
    }
    EXPECT_FALSE (items.next());
}

// The menu runs its items after it has closed; the header may be gone by then.
// The same actions that choose each size while it lives then do nothing.
TEST_F (HeaderBarTest, MenuChoicesAfterTheHeaderIsGoneDoNothing)
{
    std::vector<float> chosen;
    header->onScaleChosen = [&chosen] (float scale) { chosen.push_back (scale); };
    const auto menu = header->createSettingsMenu();

    // Copies of the actions, kept so they can be run again after the header is destroyed.
    std::vector<std::function<void()>> actions;
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        if (items.getItem().action)
            actions.push_back (items.getItem().action);

    for (const auto& action : actions)
        action();
    // Shows that the actions work while the header lives; otherwise the empty result below would
    // prove nothing.
    EXPECT_EQ ((std::vector<float> { 1.0f, 1.25f, 1.5f, 2.0f }), chosen);

    header.reset();
    chosen.clear();
    for (const auto& action : actions)
        action();
    EXPECT_EQ (std::vector<float> {}, chosen);
}

} // namespace
