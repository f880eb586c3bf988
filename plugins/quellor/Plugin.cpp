/*
 * Creates the gate's window on request, with the typefaces loaded before the first.
 */
#include "Plugin.h"

#include "Editor.h"

namespace qo::plugins::quellor
{

juce::AudioProcessorEditor* Plugin::createEditor()
{
    if (! typefaces.has_value())
        typefaces.emplace();

    return new Editor (*this);
}

} // namespace qo::plugins::quellor
