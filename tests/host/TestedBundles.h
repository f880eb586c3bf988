#pragma once

#include <juce_core/juce_core.h>

// The bundles the host tests load: the ones this build made or, to test what
// a package installed, those that QO_TEST_VST3_BUNDLE and QO_TEST_LV2_BUNDLE name.
inline juce::String testedVst3Bundle()
{
    return juce::SystemStats::getEnvironmentVariable ("QO_TEST_VST3_BUNDLE", QO_VST3_BUNDLE);
}

#ifdef QO_LV2_BUNDLE
inline juce::String testedLv2Bundle()
{
    return juce::SystemStats::getEnvironmentVariable ("QO_TEST_LV2_BUNDLE", QO_LV2_BUNDLE);
}
#endif
