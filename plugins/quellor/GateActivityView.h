#pragma once

#include "GainTelemetry.h"
#include "core/StateManager.h"
#include "gui/Shadow.h"
#include "gui/Theme.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace qo::plugins::quellor
{

// The gate's gain over the last four seconds as a scrolling filled curve on a
// 0 to -80 dB scale, the level its detector heard behind it, with level
// lines, the threshold line and its value. The threshold line and its badge
// can be dragged; "learn" sets the threshold from a few seconds of noise.
class GateActivityView final : public juce::Component,
                               public juce::Timer
{
public:
    // Everything the view says, in one place.
    struct Texts
    {
        static constexpr const char* tooltip =
            "Gate-Aktivitaet: Flaeche = Gain (hoch = offen), dunkle Kurve = Detektorpegel; thr-Linie ziehen, Shift fein";
        static constexpr const char* learn = "learn";
        static constexpr const char* learnTooltip =
            "Learn: nur das Rauschen spielen; Threshold = dessen Spitze + 6 dB (Esc oder Klick: Abbruch)";
        static constexpr const char* listening = "learning, noise peak";
        static constexpr const char* noSignal = "no signal: threshold unchanged";
    };

    // Milliseconds; replaceable so that time can be stepped by hand.
    using Clock = std::function<double()>;

    GateActivityView (GainTelemetry& gainSource, core::StateManager& stateManager, const gui::Theme& theme,
                      Clock clock = juce::Time::getMillisecondCounterHiRes);
    ~GateActivityView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // The threshold as the badge shows it, e.g. "-40.0 dB".
    juce::String getBadgeText() const;

    // What the view says while it learns or after learning found nothing;
    // empty otherwise.
    juce::String getNoticeText() const;

private:
    static constexpr int historyLength = 200;

    enum class Learning
    {
        idle,
        listening,
        foundNothing
    };

    juce::Rectangle<float> plotArea() const;
    juce::Rectangle<float> badgeArea() const;
    bool grabsThreshold (juce::Point<float> position) const;
    void dragThresholdTo (float db);
    void startLearning();
    void stopLearning();
    void finishLearning();
    void letGoOfTheKeys();
    void updateNotice();

    GainTelemetry& gainSource;
    core::StateManager& stateManager;
    gui::Theme theme;
    gui::DropShadow shadow;
    const std::atomic<float>* thresholdSource;
    juce::RangedAudioParameter* thresholdParameter;
    std::unique_ptr<juce::ParameterAttachment> thresholdAttachment;
    float shownThreshold;
    std::array<float, historyLength> history {};
    std::array<float, historyLength> levelHistory {}; // the detector's peak per step, as history
    int writeIndex = 0;
    int idleSteps = 1000000;
    float gainEnvelopeDb = -80.0f;
    float lastShownValue = 0.0f;
    float lastShownLevel = 0.0f;
    float stepAccumulator = 0.0f;
    Clock clock;
    double lastTickMs;

    // The last gain a block reported, and when: ticks without a block keep it,
    // and only a longer silence (a stopped transport) reads as open.
    float lastReadGainDb = -80.0f;
    double lastBlockMs;

    // The detector's peak: the last one read, and the loudest since the last
    // history step (negative: nothing read since).
    float lastHeard = 0.0f;
    float heardSinceStep = -1.0f;

    // A drag of the threshold, measured from the last change of Shift.
    bool pressedOnThreshold = false, draggingThreshold = false;
    bool dragFine = false;
    float dragAnchorDb = 0.0f, dragAnchorY = 0.0f, lastDragY = 0.0f;

    juce::TextButton learnButton { Texts::learn };
    Learning learning = Learning::idle;
    double learningEndsMs = 0.0;
    float learntPeak = 0.0f;
    juce::String shownNotice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateActivityView)
};

} // namespace qo::plugins::quellor
