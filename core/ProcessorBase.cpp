/*
 * Connects a plug-in's own DSP to the host: buses, state, bypass, and factory presets shown as
 * host programs. prepareToPlay fixes the largest block, and processBlock then hands processDsp
 * pieces no longer than that. State calls go to the state manager, whose restore callback makes
 * the preset manager take the restored values as unmodified. Changes in the preset manager come
 * back through changeListenerCallback and are passed to the host as a program change.
 */
#include "ProcessorBase.h"

#include "Diagnostics.h"
#include "ParameterFactory.h"

namespace qo::core
{

namespace
{
    // Appended after the plug-in's own parameters, so those keep their positions, counted from
    // zero, for hosts that go by index.
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> withBypass (std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters)
    {
        parameters.push_back (ParameterFactory::makeBypassParameter());
        return parameters;
    }

    bool isMonoOrStereo (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    }
} // namespace

// Its result feeds the base class constructor, before any member exists, so it may use nothing but
// its argument. The side chain starts disabled until the host turns it on.
juce::AudioProcessor::BusesProperties ProcessorBase::busesFor (const juce::String& sideChainBus)
{
    auto buses = BusesProperties()
                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    // A program of its own has no other track to listen to.
    if (sideChainBus.isNotEmpty() && juce::PluginHostType::getPluginLoadedAs() != juce::AudioProcessor::wrapperType_Standalone)
        buses = buses.withInput (sideChainBus, juce::AudioChannelSet::stereo(), false);

    return buses;
}

// The initialisers build on each other: presetManager needs the finished stateManager and the
// member name, since info.name has been moved from, and the bypass is looked up in the state's
// tree. Members are initialised in the order the class declares them, so that order must match.
ProcessorBase::ProcessorBase (ProcessorInfo info,
                              std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters,
                              std::vector<FactoryPreset> factoryPresets)
    : juce::AudioProcessor (busesFor (info.sideChainBus)),
      name (std::move (info.name)),
      version (std::move (info.version)),
      stateVersion (info.stateVersion),
      stateManager (*this, stateVersion, withBypass (std::move (parameters)), info.routingParameters),
      presetManager (stateManager, name, std::move (factoryPresets)),
      bypassParameter (dynamic_cast<juce::AudioParameterBool*> (stateManager.getValueTreeState().getParameter (ParameterFactory::bypassId)))
{
    jassert (bypassParameter != nullptr);

    // A restored project is the user's own setting, not a change to the preset.
    stateManager.onStateRestored = [this] { presetManager.takeCurrentValuesAsBaseline(); };
    presetManager.addChangeListener (this);

    Diagnostics::get().processorCreated (name.toRawUTF8());
    Diagnostics::get().log ("processor CTOR %s v%s", name.toRawUTF8(), version.toRawUTF8());
}

ProcessorBase::~ProcessorBase()
{
    // Comes first, before the listener is removed and the members go.
    holdMessageThreadWhileDestroyed();
    presetManager.removeChangeListener (this);
    Diagnostics::get().log ("processor DTOR %s", name.toRawUTF8());
    Diagnostics::get().processorDestroyed();
}

void ProcessorBase::holdMessageThreadWhileDestroyed()
{
    // A second call keeps the first one's pause, even one that was not obtained, so the wait is
    // not repeated.
    if (pauseWhileDestroyed != nullptr || ! MessageThreadPause::isNeeded())
        return;

    pauseWhileDestroyed = std::make_unique<MessageThreadPause> (std::chrono::seconds (2));

    if (! pauseWhileDestroyed->isHeld())
        Diagnostics::get().log ("processor DTOR could not pause the message thread");
}

void ProcessorBase::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Diagnostics::get().log ("prepareToPlay sr=%.0f block=%d", sampleRate, samplesPerBlock);
    // At least 1, because processBlock advances by this amount: with 0 its loop would never end.
    maxBlockSize = juce::jmax (1, samplesPerBlock);
    prepareDsp (sampleRate, maxBlockSize);
    // Set after prepareDsp returns, so the first blocks cannot reach DSP that is not set up;
    // releaseResources clears it before releasing for the same reason.
    prepared = true;
}

void ProcessorBase::releaseResources()
{
    prepared = false;
    releaseDsp();
}

void ProcessorBase::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    Diagnostics::get().beatAudio();

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    // An unprepared plug-in leaves the buffer as it came.
    if (! prepared || numChannels == 0 || numSamples == 0)
        return;

    if (numSamples <= maxBlockSize)
    {
        processDsp (buffer);
        return;
    }

    // Hosts may send more than they announced; the hooks never see more than
    // maxBlockSize, and the pieces refer to the host's memory instead of copying.
    auto* const* channels = buffer.getArrayOfWritePointers();
    // With a maximum of 512, a block of 1200 samples goes out as 512, 512 and 176.
    for (int offset = 0; offset < numSamples;)
    {
        const auto length = juce::jmin (maxBlockSize, numSamples - offset);
        juce::AudioBuffer<float> piece (channels, numChannels, offset, length);
        processDsp (piece);
        offset += length;
    }
}

void ProcessorBase::getStateInformation (juce::MemoryBlock& destData)
{
    stateManager.writeState (destData);
}

void ProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    stateManager.readState (data, sizeInBytes);
}

int ProcessorBase::getNumPrograms()
{
    // VST3 validators reject a plug-in without a program.
    return juce::jmax (1, presetManager.getFactoryPresetNames().size());
}

int ProcessorBase::getCurrentProgram()
{
    // A user preset, or none, is not in the list and gives -1, which is reported as program 0
    // because hosts expect a valid index.
    return juce::jmax (0, presetManager.getFactoryPresetNames().indexOf (presetManager.getCurrentPresetName()));
}

void ProcessorBase::setCurrentProgram (int index)
{
    const auto names = presetManager.getFactoryPresetNames();

    // With no factory presets, the one program reported to the host has nothing behind it, and
    // choosing it does nothing.
    if (juce::isPositiveAndBelow (index, names.size()))
        presetManager.loadPreset (names[index]);
}

const juce::String ProcessorBase::getProgramName (int index)
{
    const auto names = presetManager.getFactoryPresetNames();
    // An index outside the list gives an empty name.
    return names.isEmpty() && index == 0 ? juce::String ("Default") : names[index];
}

void ProcessorBase::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

bool ProcessorBase::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    // Starts at 1, as bus 0 is the main input. A side chain may differ from the main bus: mono
    // beside a stereo input passes, while mono in with stereo out is refused below.
    for (int bus = 1; bus < layouts.inputBuses.size(); ++bus)
        if (const auto& sideChain = layouts.inputBuses.getReference (bus); ! sideChain.isDisabled() && ! isMonoOrStereo (sideChain))
            return false;

    return input == output && isMonoOrStereo (input) && layouts.outputBuses.size() == 1;
}

int ProcessorBase::getNumSideChainChannels() const
{
    // A disabled side chain also has 0 channels, so callers need not tell it from a missing one.
    return getBusCount (true) > 1 ? getChannelCountOfBus (true, 1) : 0;
}

} // namespace qo::core
