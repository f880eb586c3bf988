/*
 * Checks what a stored state blob restores, what it leaves alone and when it is refused. Blobs
 * come from StateManager::writeState, from an edited ValueTree, from Encoder's hand-written bytes
 * or from random damage, and go into readState of a processor whose live values differ from what
 * the blob holds or from the defaults. A refused blob must leave everything as it was: observe()
 * compares values, editor scale, undo and active snapshot before and after, and PreparedProcessor
 * looks into the stored slots. An accepted one replaces values and scale and clears the undo
 * history.
 */
#include "StandInProcessor.h"
#include "TemporaryUserFolder.h"
#include "UserEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{

using qo::test::StandInProcessor;

// Every parameter's plain value, different from its default, bypass on.
const std::vector<std::pair<juce::String, float>> sourceValues {
    { "threshold", -12.5f }, { "attack", 7.5f }, { "hold", 123.0f }, { "release", 850.0f },
    { "range", -33.0f },     { "scHpf", 440.0f }, { "bypass", 1.0f },
};

// Another set, so that reading the source into it visibly changes every parameter.
const std::vector<std::pair<juce::String, float>> otherValues {
    { "threshold", -60.0f }, { "attack", 20.0f }, { "hold", 10.0f }, { "release", 30.0f },
    { "range", -6.0f },      { "scHpf", 1000.0f }, { "bypass", 0.0f },
};

// Takes the value in the parameter's own unit, such as dB or ms, and converts it, because
// setValueNotifyingHost expects 0 to 1.
void setPlain (qo::core::StateManager& state, const juce::String& id, float value)
{
    auto& parameter = state.getParameter (id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

// The way back from 0 to 1 into the parameter's unit. Rounding in the two conversions can leave it
// slightly off the value given to setPlain.
float getPlain (qo::core::StateManager& state, const juce::String& id)
{
    auto& parameter = state.getParameter (id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

void setAll (qo::core::StateManager& state, const std::vector<std::pair<juce::String, float>>& values)
{
    for (const auto& [id, value] : values)
        setPlain (state, id, value);
}

// In the host's parameter order, so the lists of two StandInProcessors can be compared entry by
// entry and the last entry is the bypass.
std::vector<float> normalisedValues (juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

juce::MemoryBlock blobOf (qo::core::StateManager& state)
{
    juce::MemoryBlock blob;
    state.writeState (blob);
    return blob;
}

// Compared as text, so that a failed expectation prints the differing bytes.
std::string hex (const juce::MemoryBlock& block)
{
    return juce::String::toHexString (block.getData(), static_cast<int> (block.getSize())).toStdString();
}

// The same binary form that ValueTree::readFromData reads, which lets the tests take a blob apart,
// edit it and put it back together.
juce::MemoryBlock encode (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// Records a parameter change in the undo history, leaving the values as they were.
void makeUndoHistory (qo::core::StateManager& state)
{
    // One edit up by 1 dB and one back, for example -60 to -59 to -60. The threshold's range ends
    // at 0 dB, so the live value needs to lie at least 1 dB below that.
    const auto threshold = getPlain (state, "threshold");
    qo::test::editAsUser (state.getParameter ("threshold"), threshold + 1.0f);
    qo::test::editAsUser (state.getParameter ("threshold"), threshold);
}

// Everything reading a state may change, or must leave alone.
struct Observed
{
    // Stored slots are missing here because looking at them means switching snapshots;
    // expectSnapshotsUntouched does that.
    std::vector<float> values;
    float editorScale;
    bool canUndo;
    int activeSnapshot;

    bool operator== (const Observed& other) const
    {
        // Exact comparison on purpose: a refused blob may not move a value even by a rounding
        // step.
        return values == other.values && juce::exactlyEqual (editorScale, other.editorScale)
            && canUndo == other.canUndo && activeSnapshot == other.activeSnapshot;
    }
};

Observed observe (StandInProcessor& processor)
{
    auto& state = processor.getStateManager();
    return { normalisedValues (processor), state.getEditorScale(), state.canUndo(), state.getActiveSnapshot() };
}

class StateFormat : public testing::Test
{
protected:
    // The test framework builds a new fixture for each test, so the folder is there before the
    // test's processors are created and outlives them.
    qo::test::TemporaryUserFolder userFolder;
};

TEST_F (StateFormat, RoundTripIntoAFreshProcessorRestoresParametersAndScaleOnly)
{
    StandInProcessor source;
    setAll (source.getStateManager(), sourceValues);
    source.getStateManager().setEditorScale (1.5f);
    const auto blob = blobOf (source.getStateManager());

    StandInProcessor target;
    auto& state = target.getStateManager();
    // Other values and an undo step first, so that the restored values and the emptied history are
    // visible changes and not the state of a new processor.
    setAll (state, otherValues);
    makeUndoHistory (state);
    ASSERT_TRUE (state.canUndo());

    state.readState (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_EQ (normalisedValues (source), normalisedValues (target));
    EXPECT_FLOAT_EQ (1.5f, state.getEditorScale());
    EXPECT_FALSE (state.canUndo());
    // At the end of this test the target is on slot 1 while the source was on slot 0, and their
    // blobs still match, so the active slot is not part of the blob.
    EXPECT_EQ (0, state.getActiveSnapshot());

    // Slot B was never stored: switching to it keeps the restored values.
    state.selectSnapshot (1);
    EXPECT_EQ (normalisedValues (source), normalisedValues (target));

    // Reading back what was written changes nothing.
    EXPECT_EQ (blob, blobOf (state));
}

TEST_F (StateFormat, MissingEntriesTakeDefaultsAndUnknownOnesAreKept)
{
    StandInProcessor source;
    setAll (source.getStateManager(), sourceValues);
    const auto written = blobOf (source.getStateManager());
    auto tree = juce::ValueTree::readFromData (written.getData(), written.getSize());
    // Two ways for an entry to be missing: threshold loses its whole child, attack keeps its child
    // but has no value in it.
    tree.removeChild (tree.getChildWithProperty ("id", "threshold"), nullptr);
    tree.getChildWithProperty ("id", "attack").removeProperty ("value", nullptr);
    tree.removeProperty ("editorScale", nullptr);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "future" }, { "value", 3.0 } }), nullptr);
    const auto blob = encode (tree);

    StandInProcessor target;
    auto& state = target.getStateManager();
    // Live values away from the defaults, so that an entry which merely kept its old value would
    // fail: threshold must go from -60 to -40, the scale from 1.75 to 1.
    setAll (state, otherValues);
    state.setEditorScale (1.75f);

    state.readState (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_FLOAT_EQ (-40.0f, getPlain (state, "threshold"));
    EXPECT_FLOAT_EQ (1.0f, getPlain (state, "attack"));
    EXPECT_FLOAT_EQ (1.0f, state.getEditorScale());

    for (const auto& [id, value] : sourceValues)
    {
        if (id != "threshold" && id != "attack")
        {
            // The tolerance covers the rounding of the trip through the 0 to 1 range.
            EXPECT_NEAR (value, getPlain (state, id), 0.01f) << id;
        }
    }

    const auto live = state.getValueTreeState().copyState();
    EXPECT_TRUE (live.getChildWithProperty ("id", "future").isValid());
    // The tree itself must hold the default too, not only the parameter, although the blob had no
    // such child.
    EXPECT_FLOAT_EQ (-40.0f, static_cast<float> (static_cast<double> (live.getChildWithProperty ("id", "threshold").getProperty ("value"))));
}

// No version so far needs converting: a blob reads the same whatever version
// it names, or none, and a version past any int is a number like another.
TEST_F (StateFormat, EveryStoredVersionReadsAlike)
{
    const struct
    {
        const char* name;
        // Empty means that the property is left out, which differs from any stored number.
        std::optional<juce::var> storedVersion;
    } cases[] {
        { "no version", std::nullopt }, { "version 1", 1 }, { "current version", 2 }, { "newer version", 3 },
        { "a version beyond any int", 1.0e300 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree tree ("PARAMS");
        if (c.storedVersion.has_value())
            tree.setProperty ("stateVersion", *c.storedVersion, nullptr);
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", "threshold" }, { "value", -20.0 } }), nullptr);
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", "attack" }, { "value", 5.0 } }), nullptr);
        const auto blob = encode (tree);

        StandInProcessor processor;
        auto& state = processor.getStateManager();
        // Neither the stored -20 nor the default -40, so a blob that was ignored would show.
        setPlain (state, "threshold", -70.0f);

        EXPECT_TRUE (state.readState (blob.getData(), static_cast<int> (blob.getSize())));

        EXPECT_FLOAT_EQ (-20.0f, getPlain (state, "threshold"));
        EXPECT_FLOAT_EQ (5.0f, getPlain (state, "attack"));
    }
}

// Writes blobs byte by byte in the framework's tree encoding.
class Encoder
{
public:
    // Writes the text and its closing zero byte. A tree is a type name, a property count, the
    // properties as name and sized value, a child count and then the children in the same form, so
    // calls must follow that order.
    Encoder& name (const char* text)
    {
        out.writeString (text);
        return *this;
    }

    // Writes how many bytes follow, then the value with its lowest byte first: 2 becomes 1, 2 and
    // 0 is a single zero byte.
    Encoder& count (int value)
    {
        out.writeCompressedInt (value);
        return *this;
    }

    // Raw bytes with no length in front, for encodings the other methods cannot produce. Taking
    // int lets values such as 0xff stand in the list without a cast.
    Encoder& bytes (std::initializer_list<int> values)
    {
        for (auto value : values)
            out.writeByte (static_cast<char> (value));
        return *this;
    }

    Encoder& doubleValue (double value)
    {
        // The size counts the type byte as well: 1 + 8 bytes of double = 9.
        count (9).bytes ({ 4 });
        out.writeDouble (value);
        return *this;
    }

    Encoder& append (const juce::MemoryBlock& block)
    {
        out << block;
        return *this;
    }

    juce::MemoryBlock block() const { return out.getMemoryBlock(); }

private:
    juce::MemoryOutputStream out;
};

// Same parameters as PreparedProcessor's live ones but scale 1.5 against its 1.25, so reading this
// blob there still shows, in the scale and in the cleared undo history.
juce::MemoryBlock validBlob()
{
    StandInProcessor processor;
    setAll (processor.getStateManager(), sourceValues);
    processor.getStateManager().setEditorScale (1.5f);
    return blobOf (processor.getStateManager());
}

juce::MemoryBlock firstBytes (const juce::MemoryBlock& block, size_t size)
{
    // Capped at the block's own size, so asking for more returns the whole block.
    return { block.getData(), juce::jmin (size, block.getSize()) };
}

struct BadBlob
{
    juce::String name;
    juce::MemoryBlock bytes;
    // Passed to readState in place of the real size; when empty, the size of bytes is used.
    std::optional<int> size = {};
    bool nullData = false;
};

juce::ValueTree withProperty (const juce::ValueTree& tree, const juce::String& id, const juce::Identifier& key, double value)
{
    // A ValueTree is a handle to shared data, so without the copy the change would reach the
    // caller's tree and all blobs made from it later.
    auto copy = tree.createCopy();
    copy.getChildWithProperty ("id", id).setProperty (key, value, nullptr);
    return copy;
}

std::vector<BadBlob> badBlobs()
{
    const auto valid = validBlob();
    const auto validChild = encode (juce::ValueTree ("PARAM", { { "id", "threshold" }, { "value", -20.0 } }));

    const auto validTree = juce::ValueTree::readFromData (valid.getData(), valid.getSize());
    // Same contents under another type name, so the type alone must be the reason to refuse it.
    juce::ValueTree otherType ("OTHER");
    otherType.copyPropertiesAndChildrenFrom (validTree, nullptr);
    const auto presetText = validTree.createXml()->toString();

    juce::ValueTree deep ("PARAMS");
    // node is a handle that moves down one level per round, while deep stays at the root and ends
    // up with 100 levels below it.
    auto node = deep;
    for (int depth = 0; depth < 100; ++depth)
    {
        juce::ValueTree child ("PARAM");
        node.appendChild (child, nullptr);
        node = child;
    }

    // Each entry breaks one thing. In the hand-written counts the first byte says how many bytes
    // follow and its top bit is the sign: 4, 0xff, 0xff, 0xff, 0x7f is 0x7fffffff, and 0x81, 1 is
    // -1. A reader that trusted such a count would reserve or loop far beyond the data.
    return {
        { "null data", {}, 16, true },
        { "zero size", valid, 0 },
        { "negative size", valid, -1 },
        { "only a zero byte", Encoder().bytes ({ 0 }).block() },
        { "type without its zero byte", Encoder().bytes ({ 'P', 'A', 'R', 'A', 'M', 'S' }).block() },
        { "another tree type", encode (otherType) },
        { "a preset file's text", { presetText.toRawUTF8(), presetText.getNumBytesAsUTF8() } },
        { "cut inside the children", firstBytes (valid, valid.getSize() / 2) },
        { "last byte missing", firstBytes (valid, valid.getSize() - 1) },
        { "cut after the type", Encoder().name ("PARAMS").block() },
        { "property count far beyond the data", Encoder().name ("PARAMS").bytes ({ 4, 0xff, 0xff, 0xff, 0x7f }).block() },
        { "child count far beyond the data", Encoder().name ("PARAMS").count (0).bytes ({ 4, 0xff, 0xff, 0xff, 0x7f }).append (validChild).block() },
        { "value size far beyond the data", Encoder().name ("PARAMS").count (1).name ("editorScale").bytes ({ 4, 0xff, 0xff, 0xff, 0x7f, 4 }).block() },
        { "negative property count", Encoder().name ("PARAMS").bytes ({ 0x81, 1 }).block() },
        { "count of more than four bytes", Encoder().name ("PARAMS").bytes ({ 5, 1, 0, 0, 0, 0 }).count (0).block() },
        { "child count larger than the children present", Encoder().name ("PARAMS").count (0).count (2).append (validChild).block() },
        { "child with an empty type", Encoder().name ("PARAMS").count (0).count (2).append (validChild).bytes ({ 0, 0, 0 }).block() },
        { "a property named twice", Encoder().name ("PARAMS").count (2).name ("note").count (1).bytes ({ 8 }).name ("note").count (1).bytes ({ 8 }).count (0).block() },
        { "property with an empty name", Encoder().name ("PARAMS").count (1).bytes ({ 0 }).doubleValue (1.0).count (0).block() },
        { "int value of the wrong size", Encoder().name ("PARAMS").count (1).name ("stateVersion").bytes ({ 3, 1, 2, 0 }).count (0).block() },
        { "string value without its zero byte", Encoder().name ("PARAMS").count (1).name ("note").bytes ({ 3, 5, 'a', 'b' }).count (0).block() },
        { "unknown value type", Encoder().name ("PARAMS").count (1).name ("note").bytes ({ 2, 42, 0 }).count (0).block() },
        { "array elements beyond its size", Encoder().name ("PARAMS").count (1).name ("list").bytes ({ 3, 7, 1, 2 }).bytes ({ 0 }).count (0).block() },
        { "child type that is not UTF-8", Encoder().name ("PARAMS").count (0).count (1).bytes ({ 'P', 0x80, 0 }).count (0).count (0).block() },
        { "nesting deeper than any state", encode (deep) },
        { "a parameter value that is not a number", encode (withProperty (validTree, "threshold", "value", std::nan (""))) },
        { "an infinite parameter value", encode (withProperty (validTree, "release", "value", HUGE_VAL)) },
        { "an editor scale that is not a number", encode (validTree.createCopy().setProperty ("editorScale", std::nan (""), nullptr)) },
        // Finite as doubles, infinite once they become the floats the plug-in keeps.
        { "an editor scale beyond the float range", encode (validTree.createCopy().setProperty ("editorScale", 1.0e300, nullptr)) },
        { "a parameter value beyond the float range", encode (withProperty (validTree, "threshold", "value", -1.0e300)) },
        { "an id that is a NaN", encode (withProperty (validTree, "threshold", "id", std::nan (""))) },
        { "an infinite number deep inside", encode ([&]
                                                 {
                                                     // appendChild returns nothing, so it cannot be
                                                     // chained like setProperty and needs this lambda.
                                                     // The infinity sits in a child that is no parameter,
                                                     // so checking only the known entries would miss it.
                                                     auto tree = validTree.createCopy();
                                                     tree.appendChild (juce::ValueTree ("NOTE", { { "at", HUGE_VAL } }), nullptr);
                                                     return tree;
                                                 }()) },
    };
}

// Non-default values, a resized editor, something to undo, and a stored slot A
// whose values differ from the live slot B.
struct PreparedProcessor
{
    PreparedProcessor()
    {
        // Values set before the switch stay in slot 0, those set after it are live in slot 1:
        // threshold is -60 in the one and -12.5 in the other.
        setAll (state, otherValues);
        state.selectSnapshot (1);
        setAll (state, sourceValues);
        state.setEditorScale (1.25f);
        makeUndoHistory (state);
    }

    // Recalls slot 0, compares it with a new processor given the same values, and returns to slot
    // 1. The live values are read first because the recall overwrites them, and the final check
    // shows that the way back restores them.
    void expectSnapshotsUntouched()
    {
        const auto live = normalisedValues (processor);
        state.selectSnapshot (0);
        // A recall keeps the live bypass.
        StandInProcessor expectedA;
        setAll (expectedA.getStateManager(), otherValues);
        setPlain (expectedA.getStateManager(), "bypass", live.back()); // bypass is the last parameter
        EXPECT_EQ (normalisedValues (expectedA), normalisedValues (processor));
        state.selectSnapshot (1);
        EXPECT_EQ (live, normalisedValues (processor));
    }

    StandInProcessor processor;
    // Refers into processor, so it has to be declared after it: members are initialised in this
    // order.
    qo::core::StateManager& state = processor.getStateManager();
};

TEST_F (StateFormat, BadBlobsChangeNothing)
{
    for (const auto& blob : badBlobs())
    {
        SCOPED_TRACE (blob.name);
        // A new one for each blob, so that a blob which did change something cannot affect the
        // next case.
        PreparedProcessor prepared;
        const auto before = observe (prepared.processor);
        // Without something to undo, a history lost by reading would go unnoticed.
        ASSERT_TRUE (before.canUndo);

        prepared.state.readState (blob.nullData ? nullptr : blob.bytes.getData(), blob.size.value_or (static_cast<int> (blob.bytes.getSize())));

        EXPECT_TRUE (observe (prepared.processor) == before);
        prepared.expectSnapshotsUntouched();
    }
}

// Derives damaged blobs from a valid one. Every input that changes anything
// must be a complete "PARAMS" tree: re-encoding what the framework reads from
// it gives back its bytes.
TEST_F (StateFormat, DamagedBlobsNeverCrashAndChangeNothingUnlessComplete)
{
    const auto valid = validBlob();
    PreparedProcessor prepared;
    auto& processor = prepared.processor;
    auto& state = prepared.state;

    const auto baseline = blobOf (state);
    const auto restore = [&]
    {
        // Reading clears the undo history, so it is made again afterwards; otherwise the state
        // would not equal before.
        state.readState (baseline.getData(), static_cast<int> (baseline.getSize()));
        makeUndoHistory (state);
    };
    // Run once before observing, so that before is exactly what later restores produce, including
    // any rounding from the trip through the blob.
    restore();
    const auto before = observe (processor);
    int accepted = 0, refused = 0;

    const auto check = [&] (const juce::MemoryBlock& input, bool mustRefuse)
    {
        state.readState (input.getData(), static_cast<int> (input.getSize()));

        // An accepted blob clears the undo history, so it shows here even if all its values equal
        // the live ones.
        if (observe (processor) == before)
        {
            ++refused;
            return;
        }

        ++accepted;
        EXPECT_FALSE (mustRefuse) << "a cut blob of " << input.getSize() << " bytes was installed";
        const auto tree = juce::ValueTree::readFromData (input.getData(), input.getSize());
        EXPECT_TRUE (tree.hasType ("PARAMS"));
        const auto reencoded = encode (tree);
        // The input may have bytes after the tree, so only as many as the re-encoded tree has are
        // compared. If that is longer than the input, firstBytes returns the whole input and the
        // check fails.
        EXPECT_EQ (hex (reencoded), hex (firstBytes (input, reencoded.getSize()))) << "installed from an incomplete tree";
        restore();
        // Leaves only this lambda, not the test, when it fails; the loops below go on.
        ASSERT_TRUE (observe (processor) == before);
    };

    // Each proper prefix, from 1 byte to all but the last, lacks part of the tree and must be
    // refused.
    for (size_t size = 1; size < valid.getSize(); ++size)
        check (firstBytes (valid, size), true);

    // Flips one bit at a time: bit 13 is bit 5 of byte 1. Some flips only turn one value into
    // another, so acceptance is allowed here.
    for (size_t bit = 0; bit < valid.getSize() * 8; ++bit)
    {
        auto flipped = valid;
        flipped[bit / 8] = static_cast<char> (flipped[bit / 8] ^ (1 << (bit % 8)));
        check (flipped, false);
    }

    // A fixed seed, so a failing input comes back on the next run.
    juce::Random random (0x5eed);

    for (int i = 0; i < 2000; ++i)
    {
        auto damaged = valid;
        // The range's end is excluded, so 2 to 5 bytes are overwritten. Positions can repeat and a
        // new byte can equal the old one, so fewer may really change.
        for (int j = random.nextInt ({ 2, 6 }); --j >= 0;)
            damaged[static_cast<size_t> (random.nextInt (static_cast<int> (damaged.getSize())))] = static_cast<char> (random.nextInt (256));
        check (damaged, false);
    }

    for (int i = 0; i < 2000; ++i)
    {
        // Half of them start like a state, to get past the type check.
        juce::MemoryBlock noise (static_cast<size_t> (random.nextInt (300)));
        // The length is 0 to 299 bytes, so empty input occurs as well.
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        check (i % 2 == 0 ? noise : Encoder().name ("PARAMS").append (noise).block(), false);
    }

    // Both outcomes occurred, so the checks above were not vacuous.
    EXPECT_GT (accepted, 0);
    EXPECT_GT (refused, 0);
    // Slot 0 must also have survived the blobs that were accepted, since restore() brings back
    // only the live state.
    prepared.expectSnapshotsUntouched();
}

} // namespace
