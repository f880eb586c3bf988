#pragma once

#include "core/ParameterFactory.h"
#include "core/ProcessorBase.h"
#include "gui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// JUCE's own message loop step, which its plug-in clients call as well; the
// public loop is compiled out without modal loops.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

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

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys leftButtonShift { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

// An event as JUCE delivers it to the component's own handlers.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition,
                                    juce::ModifierKeys mods = leftButton, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             downPosition,
             now,
             clicks,
             position != downPosition };
}

// Runs what JUCE has posted: text-editor key and focus messages, deferred
// deletions, due timers.
inline void dispatchPendingMessages()
{
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Keeps the message loop running for a while, e.g. past a click timeout.
inline void dispatchMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
    {
        dispatchPendingMessages();
        juce::Thread::sleep (5);
    }
}

inline juce::Image paintToImage (juce::Component& component, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

inline bool isCloseTo (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
        && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;
}

} // namespace qo::test
