#pragma once

#include "ComponentPixels.h"
#include "FrameProcessor.h"
#include "MouseClicks.h"
#include "core/MessagePump.h"
#include "gui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace qo::test
{

class ToolkitTest : public testing::Test
{
protected:
    core::StateManager& state() { return processor.getStateManager(); }
    juce::RangedAudioParameter& parameter (const juce::String& id) { return state().getParameter (id); }

    float value (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    // Sets a value as the host would, which leaves no undo history behind.
    void setValue (const juce::String& id, float plain)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    // As a host restoring a project does, the one thing that clears it.
    void clearUndoHistory()
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    }

    FrameProcessor processor;
    const gui::Theme theme = gui::makeTheme (juce::Colour (0xff5f7a1e));
};

} // namespace qo::test
