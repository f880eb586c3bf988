#pragma once

#include "GateActivityView.h"
#include "gui/EditorShell.h"
#include "gui/Knob.h"
#include "gui/LevelMeter.h"
#include "gui/SectionLabel.h"

namespace qo::plugins::quellor
{

class Processor;

// The gate's window: activity view, meters and six knobs in the shared shell.
class Editor final : public gui::EditorShell
{
public:
    explicit Editor (Processor& processor);
    ~Editor() override;

private:
    void applyLanguage() override;

    std::unique_ptr<GateActivityView> activityView;
    std::unique_ptr<gui::LevelMeter> inMeter, outMeter;
    std::unique_ptr<gui::SectionLabel> gateLabel;
    std::unique_ptr<gui::Knob> thresholdKnob, attackKnob, holdKnob, releaseKnob, rangeKnob, scFilterKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

} // namespace qo::plugins::quellor
