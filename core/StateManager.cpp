#include "StateManager.h"

#include "BinaryTreeValidator.h"

#include <cmath>
#include <limits>

namespace qo::core
{

namespace
{
    constexpr auto stateType = "PARAMS";
    constexpr auto bypassId = "bypass";

    juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters)
    {
        return { std::make_move_iterator (parameters.begin()), std::make_move_iterator (parameters.end()) };
    }
} // namespace

StateManager::StateManager (juce::AudioProcessor& processor, int version,
                            std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters)
    : stateVersion (version),
      valueTreeState (processor, &undoManager, stateType, makeLayout (std::move (parameters)))
{
}

void StateManager::upgradeState (juce::ValueTree&, int) {}

void StateManager::beginUndoTransaction()
{
    // The value-tree state records parameter changes only when it flushes
    // them into its tree; flushing first keeps earlier changes out of the
    // new transaction.
    valueTreeState.copyState();
    undoManager.beginNewTransaction();
}

juce::RangedAudioParameter& StateManager::getParameter (const juce::String& id)
{
    if (auto* parameter = valueTreeState.getParameter (id))
        return *parameter;

    if (missingParameter == nullptr)
        missingParameter = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "__missing__", 1 }, "Missing",
                                                                         juce::NormalisableRange<float> { 0.0f, 1.0f }, 0.0f);
    return *missingParameter;
}

namespace
{
    // A damaged number can still parse. NaN or infinity would reach the signal
    // path and the editor, and the framework turns a NaN into text through an
    // undefined cast wherever it reads a property as text (an "id", say); so
    // a blob holding one anywhere counts as corrupted.
    bool holdsOnlyFiniteDoubles (const juce::ValueTree& tree)
    {
        for (int i = 0; i < tree.getNumProperties(); ++i)
            if (const auto& value = tree.getProperty (tree.getPropertyName (i));
                value.isDouble() && ! std::isfinite (static_cast<double> (value)))
                return false;

        for (const auto& child : tree)
            if (! holdsOnlyFiniteDoubles (child))
                return false;

        return true;
    }

    // The values live on as floats, where a huge double becomes infinite too.
    bool holdsOnlyFloatNumbers (const juce::ValueTree& state)
    {
        const auto fits = [] (const juce::ValueTree& tree, const juce::Identifier& key)
        {
            return ! tree.hasProperty (key)
                || std::abs (static_cast<double> (tree.getProperty (key))) <= std::numeric_limits<float>::max();
        };

        if (! fits (state, "editorScale"))
            return false;

        for (const auto& child : state)
            if (! fits (child, "value"))
                return false;

        return true;
    }
} // namespace

void StateManager::writeState (juce::MemoryBlock& destination)
{
    auto state = valueTreeState.copyState();
    state.setProperty ("stateVersion", stateVersion, nullptr);
    state.setProperty ("editorScale", static_cast<double> (editorScale.load()), nullptr);

    juce::MemoryOutputStream stream (destination, false);
    state.writeToStream (stream);
}

bool StateManager::readState (const void* data, int size)
{
    if (data == nullptr || size <= 0 || ! BinaryTreeValidator::isComplete (data, static_cast<size_t> (size)))
        return false;

    juce::MemoryInputStream stream (data, static_cast<size_t> (size), false);
    auto state = juce::ValueTree::readFromStream (stream);

    if (! state.hasType (stateType) || ! holdsOnlyFiniteDoubles (state) || ! holdsOnlyFloatNumbers (state))
        return false;

    // As a double: a damaged version would overflow an int.
    const auto storedVersion = static_cast<double> (state.getProperty ("stateVersion", 1));

    if (storedVersion < stateVersion)
        upgradeState (state, static_cast<int> (juce::jmax (static_cast<double> (std::numeric_limits<int>::min()), storedVersion)));

    editorScale.store (static_cast<float> (static_cast<double> (state.getProperty ("editorScale", 1.0))));

    valueTreeState.replaceState (state);
    return true;
}

void StateManager::storeSnapshot (int slot)
{
    snapshots[static_cast<size_t> (juce::jlimit (0, 1, slot))] = valueTreeState.copyState().createCopy();
}

void StateManager::selectSnapshot (int slot)
{
    if (slot == activeSnapshot)
        return;

    // Without a recall the history stays, and the next change must not join
    // the transaction of the change made before the switch.
    beginUndoTransaction();
    storeSnapshot (activeSnapshot);

    if (const auto& other = snapshots[static_cast<size_t> (1 - activeSnapshot)]; other.isValid())
    {
        auto recalled = other.createCopy();
        const auto live = snapshots[static_cast<size_t> (activeSnapshot)].getChildWithProperty ("id", bypassId);
        recalled.getChildWithProperty ("id", bypassId).setProperty ("value", live.getProperty ("value"), nullptr);
        valueTreeState.replaceState (recalled);
    }

    activeSnapshot = 1 - activeSnapshot;
}

} // namespace qo::core
