#pragma once

#include "ComponentPixels.h"
#include "MouseClicks.h"
#include "core/MessagePump.h"
#include "core/ParameterFactory.h"
#include "core/ProcessorBase.h"
#include "gui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace qo::test
{

// A plug-in with a linear decibel parameter and a skewed hertz parameter with
// an off label, built by the same makers as the real ones.
class ToolkitProcessor final : public core::ProcessorBase
{
public:
    ToolkitProcessor() : core::ProcessorBase ({ "Toolkit", "1.0.0", 1 }, makeParameters(), {}) {}

    void prepareDsp (double, int) override {}
    void processDsp (juce::AudioBuffer<float>&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

private:
    static std::vector<std::unique_ptr<juce::RangedAudioParameter>> makeParameters()
    {
        std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
        parameters.push_back (core::ParameterFactory::makeDb ("threshold", 1, "Threshold", -80.0f, 0.0f, -40.0f));
        parameters.push_back (core::ParameterFactory::makeHz ("scHpf", 1, "SC Filter", 20.0f, 2000.0f, 20.0f, "off"));
        return parameters;
    }
};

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

    // Sets a value as the host would, leaving no undo history behind.
    void setValue (const juce::String& id, float plain)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
        flush();
        state().getUndoManager().clearUndoHistory();
    }

    // The value-tree state records parameter changes (and so their undo
    // steps) when it copies them into its tree.
    void flush() { state().getValueTreeState().copyState(); }

    ToolkitProcessor processor;
    const gui::Theme theme = gui::makeTheme (juce::Colour (0xff5f7a1e));
};

} // namespace qo::test
