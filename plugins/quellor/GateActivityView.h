#pragma once

#include "GainTelemetry.h"
#include "core/StateManager.h"
#include "gui/Shadow.h"
#include "gui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

namespace qo::plugins::quellor
{

// The gate's gain over the last four seconds as a scrolling filled curve on a
// 0 to -80 dB scale, with level lines, the threshold line and its value.
class GateActivityView final : public juce::Component,
                               public juce::Timer
{
public:
    // Milliseconds; replaceable so that time can be stepped by hand.
    using Clock = std::function<double()>;

    GateActivityView (GainTelemetry& gainSource, core::StateManager& stateManager, const gui::Theme& theme,
                      Clock clock = juce::Time::getMillisecondCounterHiRes);
    ~GateActivityView() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // The threshold as the badge shows it, e.g. "-40.0 dB".
    juce::String getBadgeText() const;

private:
    static constexpr int historyLength = 200;

    GainTelemetry& gainSource;
    gui::Theme theme;
    gui::DropShadow shadow;
    const std::atomic<float>* thresholdSource;
    float shownThreshold;
    std::array<float, historyLength> history {};
    int writeIndex = 0;
    int idleSteps = 1000000;
    float gainEnvelopeDb = -80.0f;
    float lastShownValue = 0.0f;
    float stepAccumulator = 0.0f;
    Clock clock;
    double lastTickMs;

    // The last gain a block reported, and when: ticks without a block keep it,
    // and only a longer silence (a stopped transport) reads as open.
    float lastReadGainDb = -80.0f;
    double lastBlockMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateActivityView)
};

} // namespace qo::plugins::quellor
