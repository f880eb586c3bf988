#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

namespace qo::core
{

// The one place a plug-in's parameter state lives: parameters, undo history,
// A/B snapshots, editor scale and the host state blob.
//
// Hosts save and restore from threads of their own while the message thread
// undoes, switches A/B or loads presets, so all of that work runs one piece
// at a time under one lock (ScopedAccess). The audio thread never takes it:
// it reads the parameters' atomics only.
//
// The undo history holds the user's changes only: those made in a gesture,
// which the editor and preset loads announce and host automation does not.
class StateManager : private juce::AudioProcessorParameter::Listener
{
public:
    StateManager (juce::AudioProcessor& processor, int stateVersion,
                  std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters,
                  juce::StringArray routingParameters = {});
    ~StateManager() override;

    // Holds the state for one piece of work; nests on one thread. Work that
    // changes the state leaves it, once finished, as what a host's save gets
    // should the state be busy past the limit.
    class ScopedAccess
    {
    public:
        enum class Purpose { read, change };

        explicit ScopedAccess (StateManager& owner, Purpose purpose = Purpose::change);
        ScopedAccess (StateManager& owner, Purpose purpose, std::adopt_lock_t);
        ~ScopedAccess();

    private:
        StateManager& owner;
        std::unique_lock<std::recursive_mutex> hold;

        JUCE_DECLARE_NON_COPYABLE (ScopedAccess)
    };

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return valueTreeState; }

    // Changes made so far stay in the transaction that was open; the next
    // gesture's change starts a new one.
    void beginUndoTransaction();
    bool undo();
    bool redo();
    bool canUndo();
    bool canRedo();

    // The bypass and the routing parameters: they belong to the host's session,
    // not to a sound, so presets and A/B leave them as they are.
    bool isSessionParameter (const juce::String& id) const;

    // Never fails: unknown IDs get one shared fallback that affects nothing.
    juce::RangedAudioParameter& getParameter (const juce::String& id);

    float getEditorScale() const noexcept { return editorScale.load(); }
    void setEditorScale (float scale) noexcept { editorScale.store (scale); }

    // The host's save and restore, from any thread. Neither waits for the
    // state longer than hostWaitLimit: a host that holds a lock of its own
    // while the message thread is inside the host on a parameter change
    // would otherwise deadlock with it. Past the limit a save gets the state
    // as the last finished piece of work left it, and a restore is installed
    // as soon as the work under way finishes.
    void writeState (juce::MemoryBlock& destination);

    // False when the blob was refused and nothing changed.
    bool readState (const void* data, int size);

    // Called under the lock whenever a restored state has been installed.
    std::function<void()> onStateRestored;

    void storeSnapshot (int slot);

    // Recalls the other slot's settings but keeps the live session parameters.
    void selectSnapshot (int slot);
    int getActiveSnapshot();

    static constexpr std::chrono::milliseconds hostWaitLimit { 250 };

private:
    struct FinishedGesture
    {
        juce::AudioProcessorParameter* parameter;
        float before, after;
    };

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void recordFinishedGestures();
    void forgetHistory();

    juce::ValueTree parseState (const void* data, int size);
    void install (juce::ValueTree state);
    void serialise (juce::MemoryBlock& destination);
    void enterAccess (ScopedAccess::Purpose purpose);
    bool finishAccess();
    bool tryLockWithinHostWaitLimit();
    void installRestoreThatGaveUp();
    void takeOverRestoreThatGaveUp();

    const int stateVersion;
    const juce::StringArray sessionParameters;
    juce::UndoManager undoManager { 30720, 30 };
    juce::AudioProcessorValueTreeState valueTreeState;
    std::atomic<float> editorScale { 1.0f };
    std::unique_ptr<juce::AudioParameterFloat> missingParameter;
    std::array<juce::ValueTree, 2> snapshots;

    // Gestures end on the message thread while a parameter holds its listener
    // lock, which a host thread restoring under the state lock may be waiting
    // for: so they are only noted there, and recorded under the state lock.
    std::vector<float> valuesAtGestureStart;
    juce::SpinLock gestureLock;
    std::vector<FinishedGesture> finishedGestures;
    int activeSnapshot = 0;

    std::recursive_mutex mutex;
    int accessDepth = 0;
    bool changedInAccess = false;

    // What a host's save gets when the state is busy past the limit.
    juce::SpinLock fallbackLock;
    juce::MemoryBlock lastFinishedState;
    juce::ValueTree pendingRestore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateManager)
};

} // namespace qo::core
