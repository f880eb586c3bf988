/*
 * Checks the gate's saved state in both directions: what a fresh processor writes, and what
 * loading an older blob does to a processor whose values were all changed first. Blobs are parsed
 * back into a ValueTree, so the checks see stored types as well as values. Loading has to replace
 * the whole state: parameters the blob lacks return to their defaults, and the editor scale and
 * undo history are reset too.
 */
#include "core/TemporaryUserFolder.h"

#include "plugins/quellor/Processor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace
{

using qo::plugins::quellor::Processor;

juce::MemoryBlock blobOf (qo::core::StateManager& state)
{
    juce::MemoryBlock blob;
    state.writeState (blob);
    return blob;
}

class GateStateFormat : public testing::Test
{
protected:
    // Constructed before each test body and destroyed after it, so it outlives the processors
    // created there.
    qo::test::TemporaryUserFolder userFolder;
};

TEST_F (GateStateFormat, BlobOfAFreshProcessorHoldsDefaultsVersionAndScale)
{
    Processor processor;
    const auto blob = blobOf (processor.getStateManager());

    ASSERT_GE (blob.getSize(), 7u);
    // A serialised ValueTree starts with its type name and a terminating zero, hence seven bytes;
    // the size check above keeps memcmp inside the blob.
    EXPECT_EQ (0, std::memcmp (blob.getData(), "PARAMS\0", 7));

    const auto tree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
    EXPECT_TRUE (tree.hasType ("PARAMS"));
    EXPECT_TRUE (tree.getProperty ("stateVersion").isInt());
    EXPECT_EQ (2, static_cast<int> (tree.getProperty ("stateVersion")));
    EXPECT_TRUE (tree.getProperty ("editorScale").isDouble());
    EXPECT_DOUBLE_EQ (1.0, static_cast<double> (tree.getProperty ("editorScale")));

    const auto parameters = processor.getParameters();
    // Equal counts, together with the lookup of each id below, mean one child per parameter and no
    // extra ones.
    EXPECT_EQ (parameters.size(), tree.getNumChildren());

    for (auto* parameter : parameters)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (nullptr, ranged);
        const auto child = tree.getChildWithProperty ("id", ranged->getParameterID());
        SCOPED_TRACE (ranged->getParameterID());
        // A missing id yields an invalid tree, which has no type and fails here.
        EXPECT_TRUE (child.hasType ("PARAM"));
        EXPECT_TRUE (child.getProperty ("value").isDouble());
        // The blob stores real units, not normalised values: threshold is saved as -40, not 0.5.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), static_cast<float> (static_cast<double> (child.getProperty ("value"))));
    }
}

// Blobs of version 1 carry no "stateVersion" and may lack parameters; the
// gate reads them like its own. The corpus blob holds three values.
TEST_F (GateStateFormat, AVersionOneBlobRestoresIntoTheGate)
{
    juce::MemoryBlock versionLess;
    ASSERT_TRUE (juce::File (QO_STATE_CORPUS).getChildFile ("version1.bin").loadFileAsData (versionLess));

    auto marked = juce::ValueTree::readFromData (versionLess.getData(), versionLess.getSize());
    ASSERT_TRUE (marked.hasType ("PARAMS"));
    ASSERT_FALSE (marked.hasProperty ("stateVersion"));
    marked.setProperty ("stateVersion", 1, nullptr);
    juce::MemoryBlock versionOne;
    {
        // The stream trims the block to the written size when it is destroyed, so the scope must
        // end before versionOne is used.
        juce::MemoryOutputStream out (versionOne, false);
        marked.writeToStream (out);
    }

    // The blob's three values; every other parameter its default.
    const std::map<std::string, float> expected {
        { "threshold", -55.5f }, { "attack", 1.0f }, { "hold", 50.0f }, { "release", 1200.0f },
        { "range", -80.0f },     { "scHpf", 150.0f }, { "bypass", 0.0f },
    };

    const struct
    {
        const char* name;
        const juce::MemoryBlock& blob;
    } rows[] { { "without a version", versionLess }, { "version 1", versionOne } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Processor processor;
        auto& state = processor.getStateManager();
        // Each value differs from the one expected after loading, so a parameter the load left
        // alone would show up.
        for (const auto& [id, value] : std::map<std::string, float> {
                 { "threshold", -20.0f }, { "attack", 5.0f }, { "hold", 100.0f }, { "release", 300.0f },
                 { "range", -40.0f }, { "scHpf", 400.0f }, { "bypass", 1.0f } })
        {
            auto& parameter = state.getParameter (id);
            parameter.beginChangeGesture();
            // The host-facing setter takes normalised values: a threshold of -20 dB in -80 to 0
            // goes in as 0.75.
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
            parameter.endChangeGesture();
        }
        state.setEditorScale (1.5f);
        // Without an undo step here, the canUndo check after loading would prove nothing.
        ASSERT_TRUE (state.canUndo());

        processor.setStateInformation (row.blob.getData(), static_cast<int> (row.blob.getSize()));

        for (const auto& [id, value] : expected)
        {
            SCOPED_TRACE (id);
            EXPECT_FLOAT_EQ (value, state.getValueTreeState().getRawParameterValue (id)->load());
        }
        EXPECT_FLOAT_EQ (1.0f, state.getEditorScale());
        EXPECT_FALSE (state.canUndo());

        // Saved again, it is a blob of this version with the restored values.
        const auto saved = blobOf (state);
        const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
        EXPECT_EQ (2, static_cast<int> (tree.getProperty ("stateVersion")));
        EXPECT_FLOAT_EQ (-55.5f, static_cast<float> (static_cast<double> (tree.getChildWithProperty ("id", "threshold").getProperty ("value"))));
    }
}

} // namespace
