#include "Editor.h"

#include "GateParameters.h"
#include "Processor.h"

namespace qo::plugins::quellor
{

namespace
{
    const gui::Branding branding {
        juce::Colour (0xff5f7a1e),
        "noise gate",
        "bypass: plugin klanglos durchschleifen",
        "qomoon1024_png",
        "qologo_png",
        "rudoruv",
    };
    constexpr int editorWidth = 560;
    constexpr int editorHeight = 500;
} // namespace

Editor::Editor (Processor& p)
    : gui::EditorShell (p, branding, editorWidth, editorHeight)
{
    auto& state = p.getStateManager();
    const auto meterChannels = p.getNumMeterChannels();

    activityView = std::make_unique<GateActivityView> (p.gateGain, state, theme);
    inMeter = std::make_unique<gui::LevelMeter> (p.inputMeter, theme, meterChannels, "in");
    outMeter = std::make_unique<gui::LevelMeter> (p.outputMeter, theme, meterChannels, "out");

    activityView->getProperties().set (gui::tooltipProperty, GateActivityView::Texts::tooltip);
    inMeter->getProperties().set (gui::tooltipProperty, "Eingangspegel (Klick: Clip-Anzeige zuruecksetzen)");
    outMeter->getProperties().set (gui::tooltipProperty, "Ausgangspegel (Klick: Clip-Anzeige zuruecksetzen)");

    gateLabel = std::make_unique<gui::SectionLabel> ("gate", theme);

    const auto makeKnob = [&] (const GateParameter& parameter, gui::Knob::Size size)
    {
        return std::make_unique<gui::Knob> (state, parameter.id, parameter.label, theme, false, parameter.tooltip, size);
    };

    using Size = gui::Knob::Size;
    thresholdKnob = makeKnob (GateParameters::threshold, Size::Large);
    attackKnob = makeKnob (GateParameters::attack, Size::Medium);
    holdKnob = makeKnob (GateParameters::hold, Size::Medium);
    releaseKnob = makeKnob (GateParameters::release, Size::Medium);
    rangeKnob = makeKnob (GateParameters::range, Size::Medium);
    scFilterKnob = makeKnob (GateParameters::scHpf, Size::Medium);

    for (auto* child : std::initializer_list<juce::Component*> { activityView.get(), inMeter.get(), outMeter.get(), gateLabel.get(),
                                                                 thresholdKnob.get(), attackKnob.get(), holdKnob.get(),
                                                                 releaseKnob.get(), rangeKnob.get(), scFilterKnob.get() })
        content.addAndMakeVisible (child);

    activityView->setBounds (16, 12, 412, 200);
    inMeter->setBounds (448, 12, 44, 215);
    outMeter->setBounds (500, 12, 44, 215);
    gateLabel->setBounds (16, 233, 528, 16);

    int i = 0;
    for (auto* knob : { thresholdKnob.get(), attackKnob.get(), holdKnob.get(), releaseKnob.get(), rangeKnob.get(), scFilterKnob.get() })
        knob->setBounds (13 + 90 * i++, 254, 84, 140);
}

Editor::~Editor() = default;

} // namespace qo::plugins::quellor
