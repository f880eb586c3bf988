#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qo::test
{

// A change as the editor makes it, inside a gesture, which is what puts it in
// the undo history; a plain setValueNotifyingHost is what host automation does.
inline void editAsUser (juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    parameter.endChangeGesture();
}

} // namespace qo::test
