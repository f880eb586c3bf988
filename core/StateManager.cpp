/*
 * Runs work on a plug-in's parameter state under one recursive mutex and keeps a spare copy for
 * hosts that cannot wait. ScopedAccess brackets each piece of work: the outermost one installs a
 * waiting restore on entry and again on exit, then serialises the result into lastFinishedState if
 * anything changed. A save or restore that times out touches only that blob and pendingRestore,
 * both guarded by fallbackLock. Parameter gestures take a similar detour: they are noted under
 * gestureLock and turned into undo actions by the next call that uses the history.
 */
#include "StateManager.h"

#include "BinaryTreeValidator.h"
#include "ParameterFactory.h"

#include <cmath>
#include <limits>
#include <thread>

namespace qo::core
{

namespace
{
    constexpr auto stateType = "PARAMS";

    juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters)
    {
        return { std::make_move_iterator (parameters.begin()), std::make_move_iterator (parameters.end()) };
    }

    // A change is recorded once made, so its first perform has nothing to do.
    class ParameterChange final : public juce::UndoableAction
    {
    public:
        ParameterChange (juce::AudioProcessorParameter& p, float beforeIn, float afterIn)
            : parameter (p), before (beforeIn), after (afterIn) {}

        // The undo manager calls this both when the action is added and on each redo. For a
        // gesture from 0.2 to 0.5 the first call only sets the flag, as the parameter is at 0.5
        // already; a redo after an undo finds the flag set and sends 0.5 again.
        bool perform() override
        {
            if (std::exchange (recorded, true))
                parameter.setValueNotifyingHost (after);
            return true;
        }

        bool undo() override
        {
            parameter.setValueNotifyingHost (before);
            return true;
        }

        // Counted against the undo manager's budget of 30720 units; past it the oldest
        // transactions go, though at least 30 are kept.
        int getSizeInUnits() override { return static_cast<int> (sizeof (*this)); }

    private:
        juce::AudioProcessorParameter& parameter;
        const float before, after;
        bool recorded = false;
    };
} // namespace

StateManager::StateManager (juce::AudioProcessor& processor, int version,
                            std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters,
                            juce::StringArray routingParameters)
    : stateVersion (version),
      sessionParameters ([&routingParameters]
      {
          routingParameters.add (ParameterFactory::bypassId);
          return routingParameters;
      }()),
      valueTreeState (processor, nullptr, stateType, makeLayout (std::move (parameters)))
{
    // Must follow the construction of valueTreeState, which adds the parameters to the processor.
    // A parameter added to the processor later would have neither a slot here nor a listener, and
    // its index would lie past the end.
    valuesAtGestureStart.resize (static_cast<size_t> (processor.getParameters().size()));

    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);

    // A save that gives up waiting before any work finished gets the defaults.
    serialise (lastFinishedState);
}

StateManager::~StateManager()
{
    // The parameters belong to the processor and outlive this object, so they must not keep a
    // pointer to it.
    for (auto* parameter : valueTreeState.processor.getParameters())
        parameter->removeListener (this);
}

void StateManager::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    auto* parameter = valueTreeState.processor.getParameters()[parameterIndex];
    // One slot per parameter, so gestures on different parameters may overlap without losing their
    // start values.
    auto& valueAtStart = valuesAtGestureStart[static_cast<size_t> (parameterIndex)];

    if (gestureIsStarting)
    {
        valueAtStart = parameter->getValue();
        return;
    }

    // A gesture that ends where it began, say 0.2 to 0.7 and back to 0.2, leaves no undo step.
    if (const auto value = parameter->getValue(); ! juce::exactlyEqual (value, valueAtStart))
    {
        const juce::SpinLock::ScopedLockType noted (gestureLock);
        finishedGestures.push_back ({ parameter, valueAtStart, value });
    }
}

// Called first by everything that reads or moves through the history, so
// that a change lands in the transaction that was open when it was made.
void StateManager::recordFinishedGestures()
{
    std::vector<FinishedGesture> finished;
    {
        const juce::SpinLock::ScopedLockType noted (gestureLock);
        // Swapped out so that the spin lock is held only briefly and not while the undo manager
        // allocates and runs actions. The caller must hold the state lock, which guards the undo
        // manager itself.
        finished.swap (finishedGestures);
    }

    for (const auto& gesture : finished)
        undoManager.perform (new ParameterChange (*gesture.parameter, gesture.before, gesture.after));
}

// Both parts have to go: a gesture still waiting in the list would otherwise be recorded later,
// and undoing it would bring back a value from before the state was replaced.
void StateManager::forgetHistory()
{
    {
        const juce::SpinLock::ScopedLockType noted (gestureLock);
        finishedGestures.clear();
    }

    undoManager.clearUndoHistory();
}

void StateManager::beginUndoTransaction()
{
    const ScopedAccess access (*this);
    recordFinishedGestures();
    undoManager.beginNewTransaction();
}

bool StateManager::undo()
{
    const ScopedAccess access (*this);
    // A gesture still waiting is the user's latest change, so it has to be in the history before
    // the newest transaction is undone.
    recordFinishedGestures();
    return undoManager.undo();
}

bool StateManager::redo()
{
    const ScopedAccess access (*this);
    // A newly recorded change discards the steps that could be redone, so after a fresh gesture
    // there is nothing left to redo.
    recordFinishedGestures();
    return undoManager.redo();
}

bool StateManager::canUndo()
{
    // Read is enough although recording alters the history: the history is not part of the saved
    // blob, so nothing needs serialising again.
    const ScopedAccess access (*this, ScopedAccess::Purpose::read);
    recordFinishedGestures();
    return undoManager.canUndo();
}

bool StateManager::canRedo()
{
    const ScopedAccess access (*this, ScopedAccess::Purpose::read);
    recordFinishedGestures();
    return undoManager.canRedo();
}

bool StateManager::isSessionParameter (const juce::String& id) const
{
    return sessionParameters.contains (id);
}

juce::RangedAudioParameter& StateManager::getParameter (const juce::String& id)
{
    if (auto* parameter = valueTreeState.getParameter (id))
        return *parameter;

    // Made on first use and owned here, not added to the processor, so the host does not see it
    // and it is not saved.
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
        // A missing key passes. A value stored as text is converted first, so this also catches
        // numbers that the isDouble test passes over. 1e39 is a finite double but exceeds the
        // largest float, about 3.4e38, and is refused.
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
    if (tryLockWithinHostWaitLimit())
    {
        const ScopedAccess access (*this, ScopedAccess::Purpose::read, std::adopt_lock);
        serialise (destination);

        // Declared after access, so it is released first; the end of the access takes this
        // non-recursive lock again and would otherwise wait for itself. If a restore arrived
        // meanwhile, lastFinishedState already holds its blob, which is newer than what was just
        // serialised.
        const juce::SpinLock::ScopedLockType fallback (fallbackLock);
        if (! pendingRestore.isValid())
            lastFinishedState = destination;
        return;
    }

    const juce::SpinLock::ScopedLockType fallback (fallbackLock);
    destination = lastFinishedState;
}

bool StateManager::readState (const void* data, int size)
{
    // Parsed before any lock is taken, so a refused blob changes nothing and a slow parse holds
    // nobody up.
    auto state = parseState (data, size);

    if (! state.isValid())
        return false;

    if (tryLockWithinHostWaitLimit())
    {
        const ScopedAccess access (*this, ScopedAccess::Purpose::read, std::adopt_lock);
        install (std::move (state));
        return true;
    }

    {
        const juce::SpinLock::ScopedLockType fallback (fallbackLock);
        // Set together with the blob under one lock, so a save that times out right after this
        // restore gets the restored state and not the older one. A second restore simply replaces
        // one still waiting.
        pendingRestore = std::move (state);
        lastFinishedState.replaceAll (data, static_cast<size_t> (size));
    }

    takeOverRestoreThatGaveUp();
    return true;
}

juce::ValueTree StateManager::parseState (const void* data, int size)
{
    if (data == nullptr || size <= 0 || ! BinaryTreeValidator::isComplete (data, static_cast<size_t> (size)))
        return {};

    juce::MemoryInputStream stream (data, static_cast<size_t> (size), false);
    auto state = juce::ValueTree::readFromStream (stream);

    if (! state.hasType (stateType) || ! holdsOnlyFiniteDoubles (state) || ! holdsOnlyFloatNumbers (state))
        return {};

    // Blobs of every version so far read alike, so the stored one is not looked at.
    return state;
}

void StateManager::install (juce::ValueTree state)
{
    editorScale.store (static_cast<float> (static_cast<double> (state.getProperty ("editorScale", 1.0))));
    // The tree state was given no undo manager, so replacing it clears no history; forgetHistory
    // has to do that.
    valueTreeState.replaceState (state);
    forgetHistory();
    // Set here because readState opens its access as a read; without it the end of the access
    // would not refresh the fallback blob.
    changedInAccess = true;

    if (onStateRestored != nullptr)
        onStateRestored();
}

void StateManager::serialise (juce::MemoryBlock& destination)
{
    // A copy with the current parameter values written in, so the two extra properties below do
    // not end up in the live tree.
    auto state = valueTreeState.copyState();
    state.setProperty ("stateVersion", stateVersion, nullptr);
    state.setProperty ("editorScale", static_cast<double> (editorScale.load()), nullptr);

    juce::MemoryOutputStream stream (destination, false);
    state.writeToStream (stream);
}

void StateManager::storeSnapshot (int slot)
{
    const ScopedAccess access (*this);
    // Slots outside the range are clamped: -1 stores into 0, and 5 into 1.
    snapshots[static_cast<size_t> (juce::jlimit (0, 1, slot))] = valueTreeState.copyState().createCopy();
}

void StateManager::selectSnapshot (int slot)
{
    const ScopedAccess access (*this);

    if (slot == activeSnapshot)
        return;

    // Without a recall the history stays, and the next change must not join
    // the transaction of the change made before the switch.
    beginUndoTransaction();
    storeSnapshot (activeSnapshot);

    // Before the other slot was ever stored there is nothing to recall: the live settings stay,
    // and both slots start out alike.
    if (const auto& other = snapshots[static_cast<size_t> (1 - activeSnapshot)]; other.isValid())
    {
        // Copied because the recalled tree becomes the live one; later edits would otherwise write
        // into the stored slot.
        auto recalled = other.createCopy();
        const auto& left = snapshots[static_cast<size_t> (activeSnapshot)];

        for (const auto& id : sessionParameters)
            if (const auto live = left.getChildWithProperty ("id", id); live.isValid())
                recalled.getChildWithProperty ("id", id).setProperty ("value", live.getProperty ("value"), nullptr);

        valueTreeState.replaceState (recalled);
        forgetHistory();
    }

    activeSnapshot = 1 - activeSnapshot;
}

int StateManager::getActiveSnapshot()
{
    const ScopedAccess access (*this, ScopedAccess::Purpose::read);
    return activeSnapshot;
}

StateManager::ScopedAccess::ScopedAccess (StateManager& ownerIn, Purpose purpose)
    : owner (ownerIn), hold (ownerIn.mutex)
{
    owner.enterAccess (purpose);
}

StateManager::ScopedAccess::ScopedAccess (StateManager& ownerIn, Purpose purpose, std::adopt_lock_t)
    : owner (ownerIn), hold (ownerIn.mutex, std::adopt_lock)
{
    owner.enterAccess (purpose);
}

StateManager::ScopedAccess::~ScopedAccess()
{
    const auto outermost = owner.finishAccess();
    // Unlocked by hand so that the check below runs without the lock. A restore may have timed out
    // between the last look in finishAccess and this point, and its own try_lock may have failed.
    hold.unlock();

    if (outermost)
        owner.takeOverRestoreThatGaveUp();
}

void StateManager::enterAccess (ScopedAccess::Purpose purpose)
{
    if (++accessDepth == 1)
        installRestoreThatGaveUp();

    // Stays set until the outermost access ends, so a change nested inside a read still gets
    // serialised.
    changedInAccess = changedInAccess || purpose == ScopedAccess::Purpose::change;
}

bool StateManager::finishAccess()
{
    if (--accessDepth > 0)
        return false;

    installRestoreThatGaveUp();

    if (! std::exchange (changedInAccess, false))
        return true;

    // Serialised before the spin lock is taken, so a host thread needing the fallback waits only
    // for the move.
    juce::MemoryBlock finished;
    serialise (finished);

    const juce::SpinLock::ScopedLockType fallback (fallbackLock);
    if (! pendingRestore.isValid())
        lastFinishedState = std::move (finished);
    return true;
}

// Polled: the standard timed mutex waits through a call that the thread
// sanitizer cannot see, and a host's save rarely finds the lock taken.
bool StateManager::tryLockWithinHostWaitLimit()
{
    // At 200 microseconds a sleep, 250 ms allow at most about 1250 tries. On true the mutex is
    // left locked, and the caller must adopt it.
    const auto giveUp = std::chrono::steady_clock::now() + hostWaitLimit;

    while (! mutex.try_lock())
    {
        if (std::chrono::steady_clock::now() >= giveUp)
            return false;

        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    return true;
}

void StateManager::installRestoreThatGaveUp()
{
    juce::ValueTree pending;
    {
        const juce::SpinLock::ScopedLockType fallback (fallbackLock);
        // Taken out under the spin lock, so it is installed once, but installed after the release:
        // install runs onStateRestored, and an access opened there needs fallbackLock too.
        pending = std::exchange (pendingRestore, {});
    }

    if (pending.isValid())
        install (std::move (pending));
}

// The access opened at the end has no body: entering it installs the restore. Its destructor calls
// this method again, which ends once nothing is pending or another thread holds the mutex.
void StateManager::takeOverRestoreThatGaveUp()
{
    const auto isPending = [this]
    {
        const juce::SpinLock::ScopedLockType fallback (fallbackLock);
        return pendingRestore.isValid();
    };

    // Whoever holds the lock when such a restore arrives installs it; this
    // covers one that arrived while the last holder was letting go.
    if (isPending() && mutex.try_lock())
        const ScopedAccess access (*this, ScopedAccess::Purpose::read, std::adopt_lock);
}

} // namespace qo::core
