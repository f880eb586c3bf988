#include "StandInProcessor.h"
#include "UserEdit.h"

#include <gtest/gtest.h>

namespace
{
class StateManagerTest : public testing::Test
{
protected:
    float value (const juce::String& id)
    {
        auto& p = state().getParameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    // As a knob or a preset load would.
    void set (const juce::String& id, float plain) { qo::test::editAsUser (state().getParameter (id), plain); }

    qo::core::StateManager& state() { return processor.getStateManager(); }

    qo::test::StandInProcessor processor;
};
} // namespace

TEST_F (StateManagerTest, UnknownIdsShareOneFallbackTheHostNeverSees)
{
    auto& first = state().getParameter ("nope");
    auto& second = state().getParameter ("also-nope");

    EXPECT_EQ (&first, &second);
    EXPECT_EQ (first.getParameterID(), "__missing__");
    EXPECT_EQ (first.getName (100), "Missing");
    EXPECT_EQ (processor.getParameters().size(), 7);

    first.setValueNotifyingHost (0.75f);
    EXPECT_FLOAT_EQ (value ("threshold"), -40.0f);

    EXPECT_EQ (state().getParameter ("hold").getParameterID(), "hold");
}

// The bypass belongs to the host: a recall never switches it.
TEST_F (StateManagerTest, FirstSwitchKeepsSettingsThenEachSwitchRecallsTheOtherSlotButNotTheBypass)
{
    state().selectSnapshot (1);
    EXPECT_EQ (state().getActiveSnapshot(), 1);
    EXPECT_FLOAT_EQ (value ("threshold"), -40.0f);

    set ("threshold", -20.0f);
    set ("bypass", 1.0f);

    state().selectSnapshot (0);
    EXPECT_EQ (state().getActiveSnapshot(), 0);
    EXPECT_FLOAT_EQ (value ("threshold"), -40.0f);
    EXPECT_FLOAT_EQ (value ("bypass"), 1.0f);
    EXPECT_FALSE (state().canUndo());

    set ("bypass", 0.0f);
    state().selectSnapshot (1);
    EXPECT_FLOAT_EQ (value ("threshold"), -20.0f);
    EXPECT_FLOAT_EQ (value ("bypass"), 0.0f);
}

TEST_F (StateManagerTest, SelectingTheActiveSlotChangesNothing)
{
    set ("release", 500.0f);
    state().selectSnapshot (0);

    EXPECT_EQ (state().getActiveSnapshot(), 0);
    EXPECT_FLOAT_EQ (value ("release"), 500.0f);
    EXPECT_TRUE (state().canUndo()); // nothing was installed
}

TEST_F (StateManagerTest, StoreSnapshotClampsTheSlot)
{
    set ("hold", 100.0f);
    state().storeSnapshot (7); // lands in B
    set ("hold", 200.0f);

    state().selectSnapshot (1);
    EXPECT_FLOAT_EQ (value ("hold"), 100.0f);
}

TEST_F (StateManagerTest, OneTransactionPerGestureAndTogglesJoinTheOpenOne)
{
    state().beginUndoTransaction(); // a knob drag
    set ("threshold", -30.0f);
    set ("threshold", -25.0f);
    set ("threshold", -20.0f);
    set ("bypass", 1.0f); // a toggle click opens no transaction of its own

    state().beginUndoTransaction(); // the next drag
    set ("attack", 10.0f);
    set ("attack", 20.0f);

    auto& undo = state();
    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (value ("attack"), 1.0f);
    EXPECT_FLOAT_EQ (value ("threshold"), -20.0f);

    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (value ("threshold"), -40.0f);
    EXPECT_FLOAT_EQ (value ("bypass"), 0.0f);
    EXPECT_FALSE (undo.canUndo());

    ASSERT_TRUE (undo.redo());
    EXPECT_FLOAT_EQ (value ("threshold"), -20.0f);
    EXPECT_FLOAT_EQ (value ("bypass"), 1.0f);
}

// Automation playback is the host's, not an edit: it makes no undo step, joins
// none of the user's, and an undo does not fight it.
TEST_F (StateManagerTest, HostAutomationStaysOutOfTheUndoHistory)
{
    const auto automate = [this] (const juce::String& id, float plain)
    {
        auto& p = state().getParameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    };

    automate ("threshold", -30.0f);
    automate ("release", 300.0f);
    juce::MemoryBlock saved; // a save brings every change into the tree
    processor.getStateInformation (saved);
    EXPECT_FALSE (state().canUndo());

    state().beginUndoTransaction(); // a knob drag
    set ("attack", 10.0f);
    automate ("release", 400.0f);
    automate ("attack", 20.0f); // automation of the very knob, after the drag

    state().beginUndoTransaction(); // a click on a knob that moves nothing
    set ("hold", 50.0f);

    ASSERT_TRUE (state().undo());
    EXPECT_FLOAT_EQ (value ("attack"), 1.0f);
    EXPECT_FLOAT_EQ (value ("release"), 400.0f);
    EXPECT_FLOAT_EQ (value ("threshold"), -30.0f);
    EXPECT_FALSE (state().canUndo());

    ASSERT_TRUE (state().redo());
    EXPECT_FLOAT_EQ (value ("attack"), 10.0f);
    EXPECT_FLOAT_EQ (value ("release"), 400.0f);
}

TEST_F (StateManagerTest, EditorScaleIsStoredUnclamped)
{
    EXPECT_FLOAT_EQ (state().getEditorScale(), 1.0f);
    state().setEditorScale (3.5f);
    EXPECT_FLOAT_EQ (state().getEditorScale(), 3.5f);
}
