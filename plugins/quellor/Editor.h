#pragma once

#include "GateActivityView.h"
#include "gui/EditorShell.h"
#include "gui/Knob.h"
#include "gui/LevelMeter.h"
#include "gui/RoundToggle.h"
#include "gui/SectionLabel.h"
#include "gui/ValueChip.h"

namespace qo::plugins::quellor
{

class Processor;

// The gate's window: activity view, meters, six knobs and the key's column
// (source, low-pass, listen) in the shared shell.
class Editor final : public gui::EditorShell,
                     private juce::Timer
{
public:
    explicit Editor (Processor& processor);
    ~Editor() override;

private:
    void applyLanguage() override;

    // The key bus comes and goes with the host's routing, and another window
    // of the same plug-in may switch listening: both are read here.
    void timerCallback() override;

    Processor& gate;

    std::unique_ptr<GateActivityView> activityView;
    std::unique_ptr<gui::LevelMeter> inMeter, outMeter;
    std::unique_ptr<gui::SectionLabel> gateLabel;
    std::unique_ptr<gui::Knob> thresholdKnob, attackKnob, holdKnob, releaseKnob, rangeKnob, scFilterKnob;
    std::unique_ptr<gui::SectionLabel> keyLabel;
    std::unique_ptr<gui::ValueChip> keyChip;
    std::unique_ptr<gui::Knob> scLowpassKnob;
    std::unique_ptr<gui::RoundToggle> listenToggle;

    bool shownKeyInput = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

} // namespace qo::plugins::quellor
