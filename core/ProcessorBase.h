#pragma once

#include "FactoryPreset.h"
#include "MessageThreadPause.h"
#include "PresetManager.h"
#include "ProcessorInfo.h"
#include "StateManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qo::core
{

// The frame around every plug-in's signal path: buses, parameters and state,
// presets, diagnostics, and the processing frame that calls the three hooks.
class ProcessorBase : public juce::AudioProcessor,
                      private juce::ChangeListener
{
public:
    // The bypass follows the plug-in's own parameters, last in the host's list.
    ProcessorBase (ProcessorInfo info,
                   std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters,
                   std::vector<FactoryPreset> factoryPresets);
    ~ProcessorBase() override;

    virtual void prepareDsp (double sampleRate, int maxBlockSize) = 0;
    virtual void processDsp (juce::AudioBuffer<float>& buffer) = 0;
    // Optional, unlike the two hooks above: signal paths with nothing to release keep this empty
    // body.
    virtual void releaseDsp() {}

    const juce::String getName() const override { return name; }
    const juce::String& getVersion() const noexcept { return version; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    bool hasEditor() const override { return true; }
    // A zero tail tells the host that output ends with the input, so a plug-in that rings on must
    // override this.
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsMPE() const override { return false; }
    // Matches processDsp, which takes float buffers only.
    bool supportsDoublePrecisionProcessing() const override { return false; }

    // The factory presets, so that hosts list them in their own preset
    // menus (the LV2 manifest, the VST3 program list); choosing one loads it
    // as the editor's list does. User presets stay in the editor. A user
    // preset or none counts as the first program: hosts know no "none".
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    StateManager& getStateManager() noexcept { return stateManager; }
    PresetManager& getPresetManager() noexcept { return presetManager; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }

    // The side-chain's channels as the host routes it now: 0 when the plug-in
    // has none or the host left it off.
    int getNumSideChainChannels() const;

protected:
    // Needs bypassParameter to be set, since it starts as null and is dereferenced unchecked.
    bool isBypassed() const noexcept { return bypassParameter->get(); }

    // First thing in the destructor of a plug-in's own processor: a host may
    // destroy us on a thread of its own while the message thread runs the
    // value-tree state's timer or one of our change messages, so from here on
    // that thread is held between two messages. Our own destructor does it
    // otherwise, too late for the plug-in's part and for the virtual calls
    // that the message thread makes into it.
    void holdMessageThreadWhileDestroyed();

private:
    static BusesProperties busesFor (const juce::String& sideChainBus);

    // The current preset changed: the host's program display follows.
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // First, so that it goes last: the members after it go while it holds
    // the message thread.
    std::unique_ptr<MessageThreadPause> pauseWhileDestroyed;
    const juce::String name, version;
    const int stateVersion;
    // Declared before presetManager, so it is built before it and destroyed after it.
    StateManager stateManager;
    PresetManager presetManager;
    juce::AudioParameterBool* bypassParameter = nullptr;
    bool prepared = false;
    int maxBlockSize = 512;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorBase)
};

} // namespace qo::core
