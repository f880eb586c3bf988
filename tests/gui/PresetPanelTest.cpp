#include "FileSizeLimit.h"
#include "FrameProcessor.h"
#include "MouseClicks.h"
#include "core/MessagePump.h"
#include "core/TemporaryUserFolder.h"
#include "gui/PresetPanel.h"
#include "gui/qo_Typography.h"

#include <gtest/gtest.h>

namespace
{

// In row order. expectRows() takes the size as the border between tagged and untagged rows, and
// the tests' fixed row numbers (3 for the first user preset) shift if a name is added here.
const juce::StringArray factoryNames { "Default", "Drums - Tight Snare", "Vocals - Cleanup" };

class PresetPanelTest : public testing::Test
{
protected:
    // A JUCE component starts hidden, so setVisible (true) is a real change of visibility, the
    // same one the tests cause later when they reopen the panel.
    PresetPanelTest()
    {
        panel.setBounds (0, 0, 290, 260);
        panel.setVisible (true);
    }

    // The children in the order the panel adds them.
    juce::ListBox& list() { return dynamic_cast<juce::ListBox&> (*panel.getChildComponent (0)); }
    juce::TextEditor& nameField() { return dynamic_cast<juce::TextEditor&> (*panel.getChildComponent (1)); }
    juce::Button& saveButton() { return dynamic_cast<juce::Button&> (*panel.getChildComponent (2)); }
    juce::Button& deleteButton() { return dynamic_cast<juce::Button&> (*panel.getChildComponent (3)); }
    juce::Label& problemLine() { return dynamic_cast<juce::Label&> (*panel.getChildComponent (4)); }

    // triggerClick() only posts a message. Without the pump the button's action would still be
    // pending when the test looks at the result.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        qo::test::pumpMessages();
    }

    // Finds the row's component the way a click finds it: by position.
    void clickRow (int row)
    {
        // The row must be scrolled into view, since a point outside the list finds no component.
        // The ASSERTs leave this helper, not the test that called it.
        auto* rowComponent = list().getComponentAt (list().getRowPosition (row, true).getCentre());
        ASSERT_NE (nullptr, rowComponent);
        // The search starts at the parent, so a hit on the list box itself fails here, as does a
        // component that lies outside it.
        ASSERT_EQ (&list(), rowComponent->findParentComponentOfClass<juce::ListBox>());
        qo::test::clickAt (*rowComponent, rowComponent->getLocalBounds().getCentre().toFloat());
    }

    // Replaces the field's text: select all, delete, then one key press per character. Calling
    // keyPressed() directly needs no keyboard focus. An empty text leaves the field empty, which
    // the empty-name case of the saving test relies on.
    void type (const juce::String& text)
    {
        auto& field = nameField();
        field.selectAll();
        field.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
        for (const auto character : text)
            field.keyPressed (juce::KeyPress (static_cast<int> (character), {}, character));
    }

    // One click on Save. A name that belongs to another preset than the current one is not written
    // by this alone: the button then asks, and the test has to click it again.
    void saveAs (const juce::String& text)
    {
        type (text);
        click (saveButton());
    }

    // Paints through the model straight into a transparent image, always as unselected, so neither
    // scrolling nor the highlight of a picked row disturbs the comparison with expectedRow().
    juce::Image rowImage (int row)
    {
        juce::Image image (juce::Image::ARGB, list().getWidth(), list().getRowHeight(), true);
        juce::Graphics g (image);
        list().getListBoxModel()->paintListBoxItem (row, g, image.getWidth(), image.getHeight(), false);
        return image;
    }

    // A row as the user should see it, 270 by 24: the name from x 10, grey on
    // factory rows and dark on the user's, and on factory rows the tag, paler,
    // ending 10 short of the right edge.
    static juce::Image expectedRow (const juce::String& name, bool factory)
    {
        juce::Image image (juce::Image::ARGB, 270, 24, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (factory ? 0xff44506bu : 0xff2f3542u));
        g.setFont (qo::gui::bodyFont (13.0f));
        g.drawText (name, 10, 0, 250, 24, juce::Justification::centredLeft, true);
        if (factory)
        {
            g.setColour (juce::Colour (0xff6f7d9cu));
            g.setFont (qo::gui::displayFont (9.0f).withExtraKerningFactor (0.02f));
            g.drawText ("FACTORY", 0, 0, 260, 24, juce::Justification::centredRight, true);
        }
        return image;
    }

    static bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // The rows, top to bottom: the factory names tagged, then the user's.
    void expectRows (const juce::StringArray& userNames)
    {
        // A copy, so that appending the user's names leaves the shared list alone.
        auto names = factoryNames;
        names.addArray (userNames);
        // A wrong count ends the helper here, before the loop would ask the model for rows it does
        // not have.
        ASSERT_EQ (names.size(), list().getListBoxModel()->getNumRows());

        for (int row = 0; row < names.size(); ++row)
            EXPECT_TRUE (samePixels (expectedRow (names[row], row < factoryNames.size()), rowImage (row)))
                << "row " << row << " is not " << names[row];
    }

    // Names the file without creating it. The name goes in as it is, so pass the stored form: "ab"
    // for a preset typed as "a/b".
    juce::File presetFile (const juce::String& name)
    {
        return processor.getPresetManager().getPresetFolder().getChildFile (name + ".qopreset");
    }

    // The order of these members matters: they are built top to bottom and destroyed in reverse.
    // The folder is there before the processor, and the panel comes last because it is built from
    // the processor's preset manager and the theme.
    qo::test::TemporaryUserFolder userFolder;
    qo::test::FrameProcessor processor;
    qo::gui::Theme theme = qo::gui::makeTheme (juce::Colour (0xff5f7a1e));
    qo::gui::PresetPanel panel { processor.getPresetManager(), theme };
};

TEST_F (PresetPanelTest, LaysOutListFieldAndButtons)
{
    // Worked out from the 290 x 260 panel: margins of 10 leave 270 across, the list ends at 214,
    // and a gap of 6 puts the bottom row at 220 to 250. There 138 + 6 + 60 + 6 + 60 gives 270
    // again.
    EXPECT_EQ (juce::Rectangle<int> (10, 10, 270, 204), list().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (10, 220, 138, 30), nameField().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (154, 220, 60, 30), saveButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (220, 220, 60, 30), deleteButton().getBounds());
    EXPECT_EQ ("Save", saveButton().getButtonText().toStdString());
    EXPECT_EQ ("Delete", deleteButton().getButtonText().toStdString());
    EXPECT_EQ ("Preset-Name...", nameField().getTextToShowWhenEmpty().toStdString());
    EXPECT_EQ (24, list().getRowHeight());
}

TEST_F (PresetPanelTest, OpensWithTheFactoryPresetsTagged)
{
    expectRows ({});
}

TEST_F (PresetPanelTest, SavesTheTrimmedNameAndListsItInNaturalOrder)
{
    // The cases build on each other: userRows is the whole list after that step, including earlier
    // saves, so their order cannot change. "Take 2" before "Take 10" shows numbers compared as
    // numbers, and "ab" before "Take 2" shows that case is ignored, as plain character order puts
    // "T" first.
    const struct
    {
        const char* typed;
        juce::StringArray userRows;
    } cases[] {
        { "  Take 10  ", { "Take 10" } },
        { "Take 2", { "Take 2", "Take 10" } },
        { "", { "Take 2", "Take 10" } },
        { "    ", { "Take 2", "Take 10" } },
        { "Default", { "Take 2", "Take 10" } }, // a factory name is refused
        { "a/b", { "ab", "Take 2", "Take 10" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        saveAs (c.typed);
        expectRows (c.userRows);
        EXPECT_EQ (c.typed, nameField().getText().toStdString()); // the field keeps its text
        EXPECT_TRUE (panel.isVisible());
    }

    // The last case was saved without its slash, and saving makes a preset the current one.
    EXPECT_EQ ("ab", processor.getPresetManager().getCurrentPresetName().toStdString());
}

TEST_F (PresetPanelTest, ReturnInTheNameFieldDoesNotSave)
{
    type ("Mine");
    nameField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // TextEditor passes the return key on by a posted message. Unpumped, a save triggered by it
    // would go unnoticed and the checks below would prove nothing.
    qo::test::pumpMessages();

    EXPECT_FALSE (presetFile ("Mine").exists());
    expectRows ({});
}

TEST_F (PresetPanelTest, AClickedRowIsLoadedAndPicked)
{
    // No pumping is needed afterwards: the preset is loaded by the time the mouse handlers return.
    clickRow (1);

    EXPECT_FLOAT_EQ (-35.0f, processor.getPlain ("threshold"));
    EXPECT_EQ ("Drums - Tight Snare", processor.getPresetManager().getCurrentPresetName().toStdString());
    EXPECT_EQ (1, list().getSelectedRow());
    EXPECT_TRUE (panel.isVisible());
}

// A user file carrying a factory name is listed, tagged like the factory row,
// and a click on either row means the factory preset.
TEST_F (PresetPanelTest, UserFilesWithAFactoryNameAreListedButMeanTheFactoryPreset)
{
    // Nothing has been saved in this test yet, so the folder is created before the file is written
    // into it.
    presetFile ("Default").getParentDirectory().createDirectory();
    ASSERT_TRUE (presetFile ("Default").replaceWithText ("<PARAMS><PARAM id=\"threshold\" value=\"-10\"/></PARAMS>"));
    // The file was written behind the panel's back. Closing and opening makes it read the folder
    // again.
    panel.setVisible (false);
    panel.setVisible (true);

    // Three factory rows and the file. expectRows() does not fit here, as it expects row 3 to be
    // untagged.
    ASSERT_EQ (4, list().getListBoxModel()->getNumRows());
    EXPECT_TRUE (samePixels (expectedRow ("Default", true), rowImage (3)));

    // Three different values tell the outcomes apart: -20 means nothing was loaded, -10 the user's
    // file, -40 the factory preset.
    processor.setPlain ("threshold", -20.0f);
    clickRow (3);
    EXPECT_FLOAT_EQ (-40.0f, processor.getPlain ("threshold"));
}

TEST_F (PresetPanelTest, DeleteRemovesOnlyTheChosenUserRowOnASecondClick)
{
    // Sorted by name, "One" is row 3, "Three" row 4 and "Two" row 5.
    for (const auto* name : { "One", "Two", "Three" })
        saveAs (name);
    expectRows ({ "One", "Three", "Two" });

    // Nothing chosen, then a factory row chosen: nothing to delete or ask.
    click (deleteButton());
    // The second click matters: had the first one silently asked, this one would delete.
    click (deleteButton());
    expectRows ({ "One", "Three", "Two" });
    clickRow (0);
    click (deleteButton());
    EXPECT_EQ ("Delete", deleteButton().getButtonText().toStdString());
    click (deleteButton());
    expectRows ({ "One", "Three", "Two" });

    // The first click asks, naming the preset, over the whole bottom row.
    clickRow (3);
    click (deleteButton());
    EXPECT_EQ ("Delete One?", deleteButton().getButtonText().toStdString());
    EXPECT_EQ (juce::Rectangle<int> (10, 220, 270, 30), deleteButton().getBounds());
    expectRows ({ "One", "Three", "Two" });

    click (deleteButton());
    expectRows ({ "Three", "Two" });
    EXPECT_FALSE (presetFile ("One").exists());
    EXPECT_EQ ("Delete", deleteButton().getButtonText().toStdString());
    EXPECT_EQ (juce::Rectangle<int> (220, 220, 60, 30), deleteButton().getBounds());

    // The row that moved up into the deleted one's place was never chosen.
    click (deleteButton());
    // "Three" now sits in row 3. If the panel had kept the row number as its choice, these two
    // clicks would ask for it and delete it.
    click (deleteButton());
    expectRows ({ "Three", "Two" });
    EXPECT_TRUE (presetFile ("Three").existsAsFile());
}

// Whatever else the user does between the two clicks calls the question off.
TEST_F (PresetPanelTest, AnyOtherActionCallsADeleteOff)
{
    for (const auto* name : { "Kick", "Snare" })
        saveAs (name);

    // Each entry runs between the question and the next look at the button. "Kick" has to stay in
    // row 3 throughout; a preset "x" saved on the way would sort behind "Snare" and not move it.
    // Reopening drops the picked row, so that entry picks it again.
    const struct
    {
        const char* name;
        std::function<void()> between;
    } rows[] {
        { "a click on another row", [&] { clickRow (4); } },
        { "typing a name", [&] { type ("x"); qo::test::pumpMessages(); } },
        { "a click on Save", [&] { click (saveButton()); } },
        { "closing and opening the panel", [&] { panel.setVisible (false); panel.setVisible (true); clickRow (3); } },
        { "three seconds", [&] { ASSERT_TRUE (qo::test::pumpUntil ([&] { return deleteButton().getButtonText() == "Delete"; })); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        clickRow (3);
        click (deleteButton());
        ASSERT_EQ ("Delete Kick?", deleteButton().getButtonText().toStdString());

        row.between();
        EXPECT_EQ ("Delete", deleteButton().getButtonText().toStdString());
        // Skipped when the step picked another row, whose preset this click would ask about
        // instead.
        if (list().getSelectedRow() == 3)
            click (deleteButton()); // asks again, does not delete
        EXPECT_TRUE (presetFile ("Kick").existsAsFile());
        // Calls off a question the last click may have raised, so the next entry starts from a
        // fresh panel.
        panel.setVisible (false);
        panel.setVisible (true);
    }
}

// A row picked before the panel last closed is not picked any more: header
// stepping may have loaded another preset meanwhile.
TEST_F (PresetPanelTest, ReopeningForgetsThePickedRow)
{
    for (const auto* name : { "MyKick", "MySnare" })
        saveAs (name);
    clickRow (3);
    panel.setVisible (false);
    // Changes the current preset while the panel is hidden, so the old pick no longer matches what
    // is loaded.
    processor.getPresetManager().stepPreset (+1);
    panel.setVisible (true);

    // -1 is how ListBox reports that no row is selected.
    EXPECT_EQ (-1, list().getSelectedRow());
    click (deleteButton());
    click (deleteButton());
    EXPECT_TRUE (presetFile ("MyKick").existsAsFile());
}

TEST_F (PresetPanelTest, SavingOverAnotherPresetAsksFirst)
{
    saveAs ("Kick");
    processor.setPlain ("threshold", -20.0f);
    saveAs ("Snare");
    // Kept to prove that the first click on Save leaves the file untouched while the question
    // stands.
    const auto kickBefore = presetFile ("Kick").loadFileAsString();

    // Re-saving the current preset asks nothing.
    processor.setPlain ("threshold", -25.0f);
    saveAs ("Snare");
    EXPECT_EQ ("Save", saveButton().getButtonText().toStdString());
    EXPECT_TRUE (presetFile ("Snare").loadFileAsString().contains ("-25"));

    // Another preset's name: the first click asks, the second replaces.
    saveAs ("Kick");
    EXPECT_EQ ("Replace?", saveButton().getButtonText().toStdString());
    EXPECT_EQ (kickBefore, presetFile ("Kick").loadFileAsString());
    EXPECT_EQ ("Snare", processor.getPresetManager().getCurrentPresetName().toStdString());

    // Confirms. "Kick" is overwritten with the current settings, threshold -25, and becomes the
    // current preset.
    click (saveButton());
    EXPECT_EQ ("Save", saveButton().getButtonText().toStdString());
    EXPECT_TRUE (presetFile ("Kick").loadFileAsString().contains ("-25"));
    EXPECT_EQ ("Kick", processor.getPresetManager().getCurrentPresetName().toStdString());
}

// The row a second click would delete stands out from a merely picked one.
TEST_F (PresetPanelTest, TheRowToBeDeletedIsOutlined)
{
    saveAs ("Kick");
    clickRow (3);

    const auto rowPixel = [&]
    {
        juce::Image row (juce::Image::ARGB, list().getWidth(), list().getRowHeight(), true);
        juce::Graphics g (row);
        list().getListBoxModel()->paintListBoxItem (3, g, row.getWidth(), row.getHeight(), true);
        return row.getPixelAt (row.getWidth() / 2, 1);
    };

    const auto picked = rowPixel();
    click (deleteButton());
    const auto asked = rowPixel();

    const juce::Colour accent (0xff5f7a1e);
    EXPECT_NE (picked, asked);
    EXPECT_NEAR (accent.getRed(), asked.getRed(), 3);
    EXPECT_NEAR (accent.getGreen(), asked.getGreen(), 3);
    EXPECT_NEAR (accent.getBlue(), asked.getBlue(), 3);
}

TEST_F (PresetPanelTest, SavingForgetsTheChosenRow)
{
    for (const auto* name : { "B", "C" })
        saveAs (name);
    clickRow (3);
    saveAs ("A"); // moves "B" down, "A" into row 3

    // "A" now holds row 3, the number picked earlier. A choice remembered by number would delete
    // it.
    click (deleteButton());
    click (deleteButton());
    expectRows ({ "A", "B", "C" });
}

TEST_F (PresetPanelTest, APresetRemovedMeanwhileKeepsThePanelOpenAndLeavesTheList)
{
    for (const auto* name : { "Gone", "Kept" })
        saveAs (name);
    ASSERT_TRUE (presetFile ("Gone").deleteFile());
    // Serves as a marker: if the click loaded anything after all, the threshold would most likely
    // move away from -20.
    processor.setPlain ("threshold", -20.0f);

    // The list still shows "Gone" in row 3, since it has not been refreshed after the file was
    // deleted. The click finds the preset missing and the row disappears.
    clickRow (3);

    EXPECT_FLOAT_EQ (-20.0f, processor.getPlain ("threshold"));
    expectRows ({ "Kept" });

    // Nothing stays chosen: Delete must not hit the row that moved up.
    click (deleteButton());
    click (deleteButton());
    expectRows ({ "Kept" });
}

// A load, save or delete that fails says why in one line, until the next
// action, and changes nothing else: files, parameters and rows stay.
TEST_F (PresetPanelTest, AFailureSaysWhyInOneLineUntilTheNextAction)
{
    const juce::String valid = "<PARAMS><PARAM id=\"threshold\" value=\"-20\"/></PARAMS>";
    const auto folder = processor.getPresetManager().getPresetFolder();
    const auto write = [&] (const juce::String& name, const juce::String& text)
    {
        folder.createDirectory();
        ASSERT_TRUE (presetFile (name).replaceWithText (text));
        panel.setVisible (false);
        panel.setVisible (true);
    };
    const auto deleteTwice = [&] { click (deleteButton()); click (deleteButton()); };

    const struct
    {
        const char* name;
        std::function<void()> prepare, act;
        const char* line;
        juce::StringArray rowsAfter; // the user rows
    } cases[] {
        // A folder no one can write into, root included: a file stands in its way.
        { "save into a folder that cannot be written",
          [&] { folder.getParentDirectory().createDirectory(); folder.replaceWithText ("in the way"); },
          [&] { saveAs ("Mine"); }, "could not save: the folder is read-only", {} },
        { "save under a name of dots", [] {}, [&] { saveAs ("..."); }, "could not save: the name cannot be a file name", {} },
        { "save over the current preset on a full disk",
          [&] { write ("Full", valid); clickRow (3); },
          [&]
          {
              type ("Full");
              const qo::test::FileSizeLimit full (64);
              click (saveButton());
          },
          "could not save: disk full", { "Full" } },
        { "load a damaged file", [&] { write ("Broken", "<PARAMS><PARAM id=\"threshold\" value=\"-20\""); },
          [&] { clickRow (3); }, "could not load: damaged file", { "Broken" } },
        { "load a file gone since the panel opened", [&] { write ("Gone", valid); presetFile ("Gone").deleteFile(); },
          [&] { clickRow (3); }, "could not load: the file is gone", {} },
        { "delete a file gone since the panel opened",
          [&] { write ("Gone", valid); clickRow (3); presetFile ("Gone").deleteFile(); },
          deleteTwice, "could not delete: the file is gone", {} },
        // Root may delete any file, but not a folder with a file in it.
        { "delete a file that cannot be removed",
          [&]
          {
              write ("Stuck", valid);
              clickRow (3);
              presetFile ("Stuck").deleteFile();
              presetFile ("Stuck").getChildFile ("inside").create();
          },
          deleteTwice, "could not delete: the file is locked", { "Stuck" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.prepare();
        const auto filesBefore = [&]
        {
            juce::StringArray files;
            for (const auto& file : folder.getParentDirectory().findChildFiles (juce::File::findFiles, true))
                files.add (file.getFullPathName() + "=" + file.loadFileAsString());
            return files;
        };
        const auto before = filesBefore();
        const auto valuesBefore = processor.getPlain ("threshold");

        c.act();

        EXPECT_TRUE (problemLine().isVisible());
        EXPECT_EQ (c.line, problemLine().getText().toStdString());
        EXPECT_EQ (juce::Rectangle<int> (10, 196, 270, 18), problemLine().getBounds());
        EXPECT_EQ (juce::Rectangle<int> (10, 10, 270, 182), list().getBounds());
        EXPECT_EQ (before, filesBefore());
        EXPECT_FLOAT_EQ (valuesBefore, processor.getPlain ("threshold"));
        expectRows (c.rowsAfter);

        // The next action, typing here, takes the line away.
        type ("x");
        qo::test::pumpMessages();
        EXPECT_FALSE (problemLine().isVisible());
        EXPECT_EQ (juce::Rectangle<int> (10, 10, 270, 204), list().getBounds());

        folder.getParentDirectory().deleteRecursively();
        panel.setVisible (false);
        panel.setVisible (true);
    }

    // A row clicked after a failure, and closing the panel, take it away too.
    saveAs ("...");
    ASSERT_TRUE (problemLine().isVisible());
    clickRow (1);
    EXPECT_FALSE (problemLine().isVisible());
    saveAs ("...");
    panel.setVisible (false);
    panel.setVisible (true);
    EXPECT_FALSE (problemLine().isVisible());
}

TEST_F (PresetPanelTest, PaintsARaisedBodyAndHighlightsTheSelectedRow)
{
    const juce::Colour raisedPanel (0xffa9bfdd), stroke (0xff7e97bc), accentSoft (0x4c5f7a1e);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (raisedPanel, image.getPixelAt (5, 130)); // the margin left of the list
    EXPECT_EQ (stroke, image.getPixelAt (0, 130));       // the outline, half a pixel in
    EXPECT_EQ (stroke, image.getPixelAt (145, 259));

    // The highlight spans the row, 1 pixel in from top and bottom.
    juce::Image row (juce::Image::ARGB, list().getWidth(), list().getRowHeight(), true);
    {
        juce::Graphics g (row);
        list().getListBoxModel()->paintListBoxItem (0, g, row.getWidth(), row.getHeight(), true);
    }
    // Translucent pixels come back from premultiplied storage, off by a step or two.
    const auto highlight = row.getPixelAt (row.getWidth() / 2, 1);
    EXPECT_EQ (accentSoft.getAlpha(), highlight.getAlpha());
    EXPECT_NEAR (accentSoft.getRed(), highlight.getRed(), 3);
    EXPECT_NEAR (accentSoft.getGreen(), highlight.getGreen(), 3);
    EXPECT_NEAR (accentSoft.getBlue(), highlight.getBlue(), 3);
    EXPECT_EQ (0, row.getPixelAt (row.getWidth() / 2, 0).getAlpha());
}

} // namespace
