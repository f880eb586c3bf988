/*
 * Pins the serialised state of a newly constructed processor: its leading bytes, its root
 * properties and one child for each parameter. The blob is parsed with juce::ValueTree directly,
 * so the stored format is checked independently of how StateManager reads it.
 */
#include "core/TemporaryUserFolder.h"

#include "plugins/quellor/Processor.h"

#include <gtest/gtest.h>

#include <cstring>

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
    // As a fixture member it exists before the test body creates its Processor and outlives it.
    qo::test::TemporaryUserFolder userFolder;
};

TEST_F (GateStateFormat, BlobOfAFreshProcessorHoldsDefaultsVersionAndScale)
{
    Processor processor;
    const auto blob = blobOf (processor.getStateManager());

    // Guards the memcmp below, which reads seven bytes: the six letters of the type name and its
    // terminating zero.
    ASSERT_GE (blob.getSize(), 7u);
    EXPECT_EQ (0, std::memcmp (blob.getData(), "PARAMS\0", 7));

    const auto tree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
    EXPECT_TRUE (tree.hasType ("PARAMS"));
    EXPECT_TRUE (tree.getProperty ("stateVersion").isInt());
    EXPECT_EQ (2, static_cast<int> (tree.getProperty ("stateVersion")));
    EXPECT_TRUE (tree.getProperty ("editorScale").isDouble());
    EXPECT_DOUBLE_EQ (1.0, static_cast<double> (tree.getProperty ("editorScale")));

    const auto parameters = processor.getParameters();
    EXPECT_EQ (parameters.size(), tree.getNumChildren());

    for (auto* parameter : parameters)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (nullptr, ranged);
        // An id that is not found yields an invalid tree, which then fails the type check below.
        const auto child = tree.getChildWithProperty ("id", ranged->getParameterID());
        SCOPED_TRACE (ranged->getParameterID());
        EXPECT_TRUE (child.hasType ("PARAM"));
        EXPECT_TRUE (child.getProperty ("value").isDouble());
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), static_cast<float> (static_cast<double> (child.getProperty ("value"))));
    }
}

} // namespace
