#pragma once

#include "RealtimeChecker.h"
#include "TestedBundles.h"

#include <juce_core/juce_core.h>

#include <dlfcn.h>

// The hosted plug-in as the real-time checker watches it.

// The plug-in's binary as JUCE loaded it, found by its VST3 entry point.
inline const void* pluginEntryPoint()
{
    const auto binary = juce::File (testedVst3Bundle()).getChildFile ("Contents/x86_64-linux/Quellor.so");
    auto* handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return nullptr;

    auto* entry = dlsym (handle, "GetPluginFactory");
    dlclose (handle);
    return entry;
}

// JUCE's VST3 client and parameter classes, compiled into the plug-in, lock on
// the audio thread by design: the processor's callback lock around each block,
// and an automated parameter's listener locks. They are contended only while
// another thread holds them briefly (reconfiguring the processor, or touching
// that parameter's listeners); removing them means replacing JUCE's client. Its
// thread_local flag costs one allocation the first time a thread automates a
// parameter. Whatever runs beneath these calls is still checked.
inline void acceptJuceClientLocks (qo::test::RealtimeChecker& checker)
{
    checker.allow ("pthread_mutex_lock", { "void juce::JuceVST3Component::processAudio<float>(" });
    checker.allow ("pthread_mutex_lock", { "juce::AudioProcessorParameter::sendValueChangedMessageToListeners(" });
    checker.allow ("pthread_mutex_lock", { "juce::AudioProcessorValueTreeState::ParameterAdapter::parameterValueChanged(" });
    checker.allow ("malloc", { "juce::setValueAndNotifyIfChanged(" });
}
