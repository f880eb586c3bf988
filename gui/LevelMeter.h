#pragma once

#include "Theme.h"
#include "core/MeterTelemetry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace qo::gui
{

// A vertical one- or two-channel meter of one measuring point: RMS bars in
// three zones, peak and held-peak lines, a clip strip on top and a caption
// below. A click clears the clip strip and the held peaks.
class LevelMeter final : public juce::Component, public juce::Timer
{
public:
    // Milliseconds; a test passes its own clock to step time by hand.
    using Clock = std::function<double()>;

    LevelMeter (core::MeterTelemetry& source, const Theme& theme, int numChannels, const juce::String& label,
                Clock clock = juce::Time::getMillisecondCounterHiRes);
    ~LevelMeter() override;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    // Another caption for a while, in the accent when marked: the meter tells
    // that it measures something else than usual.
    void setCaption (const juce::String& text, bool marked);

private:
    struct ChannelState
    {
        float peakDb = -60.0f;
        float rmsDb = -60.0f;
        float holdDb = -60.0f;
        double holdSinceMs = 0.0;
    };

    struct ScaleLabel
    {
        juce::String text;
        juce::Rectangle<int> area;
    };

    float levelToY (float db) const noexcept;

    core::MeterTelemetry& source;
    const Theme theme;
    const int numChannels;
    juce::String label;
    bool labelMarked = false;
    const Clock clock;

    std::array<ChannelState, 2> channels;
    double lastTickMs = 0.0;

    const juce::Font captionFont, scaleFont;
    juce::Rectangle<float> clipStrip, captionArea;
    float top = 0.0f, barsHeight = 0.0f, barWidth = 0.0f;
    std::vector<ScaleLabel> scaleLabels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};

} // namespace qo::gui
