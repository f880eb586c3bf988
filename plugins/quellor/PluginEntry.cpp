/*
 * Gives the host a new gate instance, which the host then owns.
 */
#include "Plugin.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new qo::plugins::quellor::Plugin();
}
