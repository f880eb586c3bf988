#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace qo::core
{

// The one place a plug-in's parameter state lives: parameters, undo history,
// A/B snapshots, editor scale and the host state blob.
class StateManager
{
public:
    StateManager (juce::AudioProcessor& processor, int stateVersion,
                  std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters);
    virtual ~StateManager() = default;

    // Rewrites a tree read from an older blob before it is installed.
    virtual void upgradeState (juce::ValueTree& state, int storedVersion);

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return valueTreeState; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    // Changes made so far stay in the transaction that was open; the next
    // recorded change starts a new one.
    void beginUndoTransaction();

    // Never fails: unknown IDs get one shared fallback that affects nothing.
    juce::RangedAudioParameter& getParameter (const juce::String& id);

    float getEditorScale() const noexcept { return editorScale.load(); }
    void setEditorScale (float scale) noexcept { editorScale.store (scale); }

    void writeState (juce::MemoryBlock& destination);

    // False when the blob was refused and nothing changed.
    bool readState (const void* data, int size);

    void storeSnapshot (int slot);

    // Recalls the other slot's settings but keeps the live bypass, which
    // belongs to the host.
    void selectSnapshot (int slot);
    int getActiveSnapshot() const noexcept { return activeSnapshot; }

private:
    const int stateVersion;
    juce::UndoManager undoManager { 30720, 30 };
    juce::AudioProcessorValueTreeState valueTreeState;
    std::atomic<float> editorScale { 1.0f };
    std::unique_ptr<juce::AudioParameterFloat> missingParameter;
    std::array<juce::ValueTree, 2> snapshots;
    int activeSnapshot = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateManager)
};

} // namespace qo::core
