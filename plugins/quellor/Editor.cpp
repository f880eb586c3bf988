/*
 * Builds the gate's window and keeps it in step with the processor. The constructor creates the
 * controls on the processor's state and meters, places them at fixed coordinates, sets the Tab
 * order and starts a timer last. Each tick then reads the two things that can change outside the
 * window, the key input and the listen state, and a click on the listen switch runs the same read
 * at once. Listening is held by the processor, so opening or closing one window ends it for
 * another too.
 */
#include "Editor.h"

#include "GateParameters.h"
#include "GateTexts.h"
#include "Processor.h"

namespace qo::plugins::quellor
{

namespace
{
    const gui::Branding branding {
        juce::Colour (0xff5f7a1e),
        "noise gate",
        GateTexts::bypass,
        "qomoon1024_png",
        "qologo_png",
        "rudoruv",
    };
    constexpr int editorWidth = 560;
    constexpr int editorHeight = 500;
    constexpr int displayPeriodMs = 33;

    // The window's own words, the same in both languages; tooltips are in GateTexts.
    namespace texts
    {
        const char* const listenTitle = "Listen";
        const char* const keyMissing = "external: none";
        const char* const outputCaption = "out";
        const char* const listeningCaption = "listen";
    } // namespace texts
} // namespace

Editor::Editor (Processor& p)
    : gui::EditorShell (p, branding, editorWidth, editorHeight),
      gate (p)
{
    // Listening is for the moment at hand: a window never opens with the
    // output replaced by what the detector hears.
    gate.setListening (false);

    auto& state = p.getStateManager();
    const auto meterChannels = p.getNumMeterChannels();

    activityView = std::make_unique<GateActivityView> (p.gateGain, state, theme);
    inMeter = std::make_unique<gui::LevelMeter> (p.inputMeter, theme, meterChannels, "in");
    outMeter = std::make_unique<gui::LevelMeter> (p.outputMeter, theme, meterChannels, texts::outputCaption);
    gateLabel = std::make_unique<gui::SectionLabel> ("gate", theme);

    // Their tooltips follow from applyLanguage.
    const auto makeKnob = [&] (const GateParameter& parameter, gui::Knob::Size size)
    {
        return std::make_unique<gui::Knob> (state, parameter.id, parameter.label, theme, false, juce::String(), size);
    };

    using Size = gui::Knob::Size;
    thresholdKnob = makeKnob (GateParameters::threshold, Size::Large);
    attackKnob = makeKnob (GateParameters::attack, Size::Medium);
    holdKnob = makeKnob (GateParameters::hold, Size::Medium);
    releaseKnob = makeKnob (GateParameters::release, Size::Medium);
    rangeKnob = makeKnob (GateParameters::range, Size::Medium);
    scFilterKnob = makeKnob (GateParameters::scHpf, Size::Medium);

    keyLabel = std::make_unique<gui::SectionLabel> (KeyParameter::label, theme);
    keyChip = std::make_unique<gui::ValueChip> (state, KeyParameter::id, theme, juce::String());
    // No knob takes the keys for this chip, so it needs the focus itself for Space, Return and the
    // arrows to reach it.
    keyChip->setWantsKeyboardFocus (true);
    // Read before the first paint, so the chip opens with the right text and a tick repaints it
    // only after a change.
    shownKeyInput = gate.hasKeyInput();
    // The lambda refers to this window and to the state's own parameter, so both must outlive the
    // chip.
    keyChip->shownText = [this, &key = state.getParameter (KeyParameter::id)] (const juce::String& text)
    {
        // getValue runs from 0 to 1; the conversion gives the choice's number as a float, rounded
        // so that it compares as an integer.
        const auto external = juce::roundToInt (key.convertFrom0to1 (key.getValue())) == KeyParameter::external;
        return external && ! shownKeyInput ? juce::String (texts::keyMissing) : text;
    };
    scLowpassKnob = makeKnob (GateParameters::scLpf, Size::Medium);
    listenToggle = std::make_unique<gui::RoundToggle> (texts::listenTitle, gui::RoundToggle::Icon::Headphones, theme, juce::String());
    listenToggle->onSwitched = [this] (bool on)
    {
        gate.setListening (on);
        // Switch and caption follow now instead of up to 33 ms later, and show what the processor
        // reports, not what was clicked.
        timerCallback();
    };
    // Must come after the last control is made, as it dereferences them.
    applyLanguage();

    for (auto* child : std::initializer_list<juce::Component*> { activityView.get(), inMeter.get(), outMeter.get(), gateLabel.get(),
                                                                 thresholdKnob.get(), attackKnob.get(), holdKnob.get(),
                                                                 releaseKnob.get(), rangeKnob.get(), scFilterKnob.get(),
                                                                 keyLabel.get(), keyChip.get(), scLowpassKnob.get(), listenToggle.get() })
        content.addAndMakeVisible (child);

    // The key's column stands at the right, its low-pass right above the
    // high-pass and its listen switch beside the output meter it changes.
    activityView->setBounds (16, 12, 311, 200);
    inMeter->setBounds (347, 12, 44, 215);
    outMeter->setBounds (399, 12, 44, 215);
    gateLabel->setBounds (16, 233, 528, 16);

    // Six columns, 90 apart and 84 wide: the last starts at 13 + 90 * 5 = 463, the x of the key's
    // column above, so the two must move together.
    int i = 0;
    for (auto* knob : { thresholdKnob.get(), attackKnob.get(), holdKnob.get(), releaseKnob.get(), rangeKnob.get(), scFilterKnob.get() })
        knob->setBounds (13 + 90 * i++, 254, 84, 140);

    keyLabel->setBounds (463, 12, 84, 16);
    keyChip->setBounds (463, 32, 84, 20);
    scLowpassKnob->setBounds (463, 56, 84, 140);
    // Centred in the 84 wide column, 463 + (84 - 28) / 2 = 491, and ending at 227, level with the
    // meters (12 + 215).
    listenToggle->setBounds (491, 199, 28, 28);

    // Tab takes the knobs' row first, the key's column, which belongs to the
    // row's side-chain filter, after it; above it on the screen, it would
    // otherwise come first.
    int order = 1;
    // Counts from 1, as JUCE takes 0 to mean no explicit order.
    for (auto* control : std::initializer_list<juce::Component*> { thresholdKnob.get(), attackKnob.get(), holdKnob.get(), releaseKnob.get(),
                                                                   rangeKnob.get(), scFilterKnob.get(), keyChip.get(), scLowpassKnob.get(),
                                                                   listenToggle.get() })
        control->setExplicitFocusOrder (order++);

    startTimer (displayPeriodMs);
}

void Editor::applyLanguage()
{
    const auto language = getLanguage();

    activityView->setTooltips (GateTexts::activityView.in (language), GateTexts::learn.in (language));
    gui::setTooltip (*inMeter, GateTexts::inputMeter.in (language));
    gui::setTooltip (*outMeter, GateTexts::outputMeter.in (language));
    gui::setTooltip (*keyChip, GateTexts::key.in (language));
    gui::setTooltip (*listenToggle, GateTexts::listen.in (language));

    // The first entry names the pair's type and the others convert to it; its reference member
    // spares a copy of each text.
    for (const auto& [knob, text] : { std::pair<gui::Knob*, const gui::UiText&> { thresholdKnob.get(), GateTexts::threshold },
                                      { attackKnob.get(), GateTexts::attack },
                                      { holdKnob.get(), GateTexts::hold },
                                      { releaseKnob.get(), GateTexts::release },
                                      { rangeKnob.get(), GateTexts::range },
                                      { scFilterKnob.get(), GateTexts::scHpf },
                                      { scLowpassKnob.get(), GateTexts::scLowpass } })
        knob->setTooltip (text.in (language));
}

Editor::~Editor()
{
    stopTimer();
    // Otherwise the output would stay replaced after the window, and the switch that ends it, are
    // gone.
    gate.setListening (false);
}

void Editor::timerCallback()
{
    if (const auto keyInput = gate.hasKeyInput(); keyInput != shownKeyInput)
    {
        // shownText reads this flag: with the key set to external, losing the input turns the
        // chip's text into "external: none".
        shownKeyInput = keyInput;
        keyChip->repaint();
    }

    const auto listening = gate.isListening();
    listenToggle->setOn (listening);
    outMeter->setCaption (listening ? texts::listeningCaption : texts::outputCaption, listening);
}

} // namespace qo::plugins::quellor
