// Paints every widget of the interface in its states into labelled PNG sheets
// at pixel scales 1 and 2, so the interface can be looked at without a host.
// States come from real mouse events and parameter values, never from the
// widgets' insides.

#include "Sheet.h"
#include "tests/gui/TestBranding.h"
#include "gui/BottomBar.h"
#include "gui/HeaderBar.h"
#include "gui/Knob.h"
#include "gui/LevelMeter.h"
#include "gui/LookAndFeel.h"
#include "gui/PresetPanel.h"
#include "gui/RoundToggle.h"
#include "gui/SectionLabel.h"
#include "gui/ValueChip.h"
#include "gui/qo_Typography.h"
#include "plugins/quellor/Editor.h"
#include "plugins/quellor/GateActivityView.h"
#include "plugins/quellor/Processor.h"
#include "tests/core/MessagePump.h"
#include "tests/gui/MouseClicks.h"
#include "tests/gui/OnScreen.h"
#include "tests/gui/SettingsMenu.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace qo::gallery
{

namespace
{
    using plugins::quellor::Processor;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480; // 10 ms
    // Step of the simulated clocks in both benches below. A bench runs while t is under the wanted
    // time, so 1.0 s takes 31 ticks (t = 0 to 0.99) and moves its clock by 1023 ms.
    constexpr double tickMs = 33.0;

    // What every sheet draws with, as an editor holds it.
    struct Kit
    {
        // One cache is shared by all such pointers and lives as long as the last of them. The kit
        // spans the whole run, so widgets that come and go do not take the typefaces with them.
        juce::SharedResourcePointer<gui::TypefaceCache> typefaces;
        const gui::Theme theme = gui::makeTheme (juce::Colour (0xff5f7a1e));
        // Built from the theme, so it has to stay declared after it: members are initialised in
        // the order of their declaration.
        gui::LookAndFeel lookAndFeel { theme };
    };

    // A patch of the editor's background around one widget, with the
    // interface's look and feel, as the widget sits in the window.
    class Stage final : public juce::Component
    {
    public:
        // The widget needs its final size before it gets here, since the stage takes its own size
        // from it: a knob of 84 x 140 with padding 12 gives a stage of 108 x 164. The stage does
        // not own the widget, so callers declare the widget first and it outlives the stage.
        Stage (Kit& kit, juce::Component& widget, int padding = 12)
            : background (kit.theme.background)
        {
            setLookAndFeel (&kit.lookAndFeel);
            addAndMakeVisible (widget);
            widget.setTopLeftPosition (padding, padding);
            setSize (widget.getRight() + padding, widget.getBottom() + padding);
            // Components start out invisible, and a stage has no parent that would show it.
            setVisible (true);
        }

        // A component does not own its look and feel, and JUCE wants no component to point at one
        // that is being destroyed, so the stage lets go first.
        ~Stage() override { setLookAndFeel (nullptr); }

        void paint (juce::Graphics& g) override { g.fillAll (background); }

    private:
        juce::Colour background;
    };

    using test::mouseEvent;

    // Press position and current position are the same point, so the event reads as a still mouse,
    // not a drag. Without modifiers it carries no button, which suits enter, leave and release.
    juce::MouseEvent atCentre (juce::Component& c, juce::ModifierKeys mods = {})
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        return mouseEvent (c, centre, centre, mods);
    }

    // Through the component's public face, as its peer calls it.
    void enter (juce::Component& c) { c.mouseEnter (atCentre (c)); }
    void leave (juce::Component& c) { c.mouseExit (atCentre (c)); }
    // The component stays pressed until a mouseUp or a leave follows, which lets a sheet picture
    // the pressed state.
    void press (juce::Component& c) { c.mouseDown (atCentre (c, juce::ModifierKeys::leftButtonModifier)); }

    // The handlers are called directly and in turn, so whatever the component does on release has
    // run, or has been posted, by the time this returns.
    void click (juce::Component& c)
    {
        press (c);
        c.mouseUp (atCentre (c));
    }

    // Takes the value in the parameter's own unit and normalises it, as the host call expects 0 to
    // 1. There is no gesture around it, so it counts as automation and leaves no undo step. An
    // unknown id reaches the state's shared fallback parameter, so a mistyped one fails silently.
    void setPlain (core::StateManager& state, const juce::String& id, float value)
    {
        auto& parameter = state.getParameter (id);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }

    // From -60 dB down the result is exactly zero rather than 0.001, so the silence sheet feeds
    // real silence. Above that, -6 dB gives about 0.501 and -20 dB gives 0.1.
    float linear (float db) { return db <= -60.0f ? 0.0f : std::pow (10.0f, db / 20.0f); }

    // The components of one type under a root, in the order they were added.
    template <typename Type>
    std::vector<Type*> findAll (juce::Component& root)
    {
        std::vector<Type*> found;

        // Depth first: a match comes before the matches inside it, and those before its next
        // sibling. The root itself is not tested. Callers pick widgets by front(), back() or
        // index, so adding a widget to the editor can shift which one they get.
        for (auto* child : root.getChildren())
        {
            if (auto* c = dynamic_cast<Type*> (child))
                found.push_back (c);

            const auto below = findAll<Type> (*child);
            found.insert (found.end(), below.begin(), below.end());
        }

        // Empty when nothing matches. Callers take front() or an index without asking, so they may
        // only look for types the window really holds.
        return found;
    }

    // Hands the component back so that a bench can size it inside its initialiser list, before the
    // stage measures it.
    juce::Component& sized (juce::Component& c, int width, int height)
    {
        c.setSize (width, height);
        return c;
    }

    // Relies on the slider being the knob's first child; the cast throws if another kind of
    // component sits there.
    juce::Slider& sliderOf (gui::Knob& knob) { return dynamic_cast<juce::Slider&> (*knob.getChildComponent (0)); }

    // A meter on a clock of its own, fed as the audio thread would feed it.
    struct MeterBench
    {
        MeterBench (Kit& kit, int channels, int height, const juce::String& label = "in")
            : meter (telemetry, kit.theme, channels, label, [this] { return now; }),
              stage (kit, sized (meter, 44, height)) // as wide as in the gate editor
        {
            // From here on only run() ticks the meter, so its pictures depend on the bench's clock
            // and not on how fast the machine paints.
            meter.stopTimer();
        }

        // Holds one steady level for the given time. Calls can be chained: the clock and the meter
        // carry on from the last one, which is how a short hit followed by its decay is built.
        void run (float peakDb, float rmsDb, double seconds, float rightOffsetDb = 0.0f)
        {
            for (double t = 0.0; t < seconds; t += tickMs * 0.001)
            {
                // Both channels are fed even when the meter shows one; the mono bench simply
                // leaves the second undrawn.
                for (auto c : { 0, 1 })
                {
                    const auto offsetDb = c == 1 ? rightOffsetDb : 0.0f;
                    // The rms goes in squared with a count of 1: -12 dB is 0.251 as a level and
                    // 0.063 as its square.
                    const auto rms = linear (rmsDb + offsetDb);
                    telemetry.raise (c, linear (peakDb + offsetDb), rms * rms, 1);
                }
                // Moved on before the callback, so the meter finds 33 ms gone since its previous
                // tick.
                now += tickMs;
                meter.timerCallback();
            }
        }

        // The order of these members matters. The meter is constructed with the telemetry and a
        // clock that reads now, so both come before it; the stage comes last, so it goes first and
        // never outlives the meter it shows.
        core::MeterTelemetry telemetry;
        double now = 0.0;
        gui::LevelMeter meter;
        Stage stage;
    };

    // The view on a clock of its own, fed a gain curve as the audio thread
    // would report it, one tick per 33 ms.
    struct ViewBench
    {
        ViewBench (Kit& kit, core::StateManager& stateManager)
            : view (gain, stateManager, kit.theme, [this] { return now; }),
              stage (kit, sized (view, 412, 200)) // as in the gate editor
        {
            // As with the meter, run() makes the ticks by hand so that the history drawn follows
            // simulated time.
            view.stopTimer();
        }

        // The detector's level in dBFS over time; silence by default.
        template <typename GainAt, typename LevelAt = float (*) (double)>
        void run (double seconds, GainAt gainAt, LevelAt levelAt = [] (double) { return -200.0f; })
        {
            // Both curves get the time since this call began, not since the bench was made, so a
            // second run() starts its pattern afresh while the view's history goes on.
            for (double t = 0.0; t < seconds; t += tickMs * 0.001)
            {
                const auto gainDb = gainAt (t);
                // The detector level goes in as linear amplitude: -20 dBFS becomes 0.1, and the
                // default of -200 dBFS becomes 1e-10, tiny but not zero.
                gain.publish (gainDb, gainDb, std::pow (10.0f, levelAt (t) / 20.0f));
                elapsed += tickMs * 0.001;
                now += tickMs;
                view.timerCallback();
            }
        }

        double elapsed = 0.0;

        // Gain and clock are declared before the view that is constructed with them, and the stage
        // after it, for the same reasons as in the meter's bench.
        plugins::quellor::GainTelemetry gain;
        double now = 0.0;
        plugins::quellor::GateActivityView view;
        Stage stage;
    };

    //==============================================================================
    void writeKnobsAndChips (Kit& kit, const juce::File& folder)
    {
        // One processor serves the whole sheet, so a value set for one picture is still there for
        // the next. Blocks that need a certain value set it themselves or count on the one left
        // behind.
        Processor processor;
        auto& state = processor.getStateManager();
        // Since a picture is taken as it is added, the same stage can be added again after each
        // change of state.
        Sheet sheet ("knobs-and-chips", 5);

        const auto makeKnob = [&] (const char* id, const char* label, gui::Knob::Size size)
        {
            auto knob = std::make_unique<gui::Knob> (state, id, label, kit.theme, false, "tip", size);
            knob->setSize (84, 140); // as the gate editor places them
            return knob;
        };

        {
            auto knob = makeKnob ("threshold", "threshold", gui::Knob::Size::Large);
            Stage stage (kit, *knob);
            sheet.add ("threshold, idle at -40 dB", stage);

            knob->mouseEnter (atCentre (*knob));
            sheet.add ("threshold, hovered", stage);

            auto& slider = sliderOf (*knob);
            const auto centre = slider.getLocalBounds().getCentre().toFloat();
            // The press position stays at the centre while the drag moves 40 px up from it. The
            // picture is taken before the release, so it shows the knob while it is held.
            slider.mouseDown (mouseEvent (slider, centre, centre));
            slider.mouseDrag (mouseEvent (slider, centre.translated (0.0f, -40.0f), centre));
            sheet.add ("threshold, dragging 40 px up", stage);
            slider.mouseUp (mouseEvent (slider, centre.translated (0.0f, -40.0f), centre, {}));
            knob->mouseExit (atCentre (*knob));

            // A fixed value also wipes out whatever the drag above left behind, so the remaining
            // pictures do not depend on the drag's sensitivity.
            setPlain (state, "threshold", 0.0f);
            sheet.add ("threshold at 0 dB (the top)", stage);

            setPlain (state, "threshold", -80.0f);
            sheet.add ("threshold at -80 dB (the bottom)", stage);
        }

        {
            auto attack = makeKnob ("attack", "attack", gui::Knob::Size::Medium);
            Stage stage (kit, *attack);
            sheet.add ("attack, medium, default", stage);
        }

        {
            // Stays at 20 for the rest of the sheet; the chip captioned "sc filter off" further
            // down counts on it.
            setPlain (state, "scHpf", 20.0f);
            auto filter = makeKnob ("scHpf", "sc filter", gui::Knob::Size::Medium);
            Stage stage (kit, *filter);
            sheet.add ("sc filter at its lowest: off", stage);
        }

        {
            setPlain (state, "release", 2000.0f);
            auto release = makeKnob ("release", "release", gui::Knob::Size::Medium);
            Stage stage (kit, *release);
            release->mouseEnter (atCentre (*release));
            sheet.add ("release at 2000 ms, hovered", stage);
        }

        {
            auto hold = makeKnob ("hold", "hold", gui::Knob::Size::Small);
            Stage stage (kit, *hold);
            sheet.add ("hold, small size", stage);
        }

        {
            // No parameter has this id, so the state hands out its fallback, and the knob is
            // expected to show itself disabled.
            auto missing = makeKnob ("missing", "missing", gui::Knob::Size::Large);
            Stage stage (kit, *missing);
            sheet.add ("disabled: no such parameter", stage);
        }

        // The knob pictures left the threshold at -80 dB. The chips start from -40 again, so the
        // upward drag has room.
        setPlain (state, "threshold", -40.0f);

        const auto makeChip = [&] (const char* id)
        {
            auto chip = std::make_unique<gui::ValueChip> (state, id, kit.theme, "tip");
            chip->setSize (64, 20);
            return chip;
        };

        {
            auto chip = makeChip ("threshold");
            Stage stage (kit, *chip);
            sheet.add ("chip, idle", stage);

            const auto centre = chip->getLocalBounds().getCentre().toFloat();
            chip->mouseDown (mouseEvent (*chip, centre, centre));
            chip->mouseDrag (mouseEvent (*chip, centre.translated (0.0f, -22.0f), centre));
            sheet.add ("chip, dragged 22 px up", stage);
            chip->mouseUp (mouseEvent (*chip, centre.translated (0.0f, -22.0f), centre, {}));
        }

        {
            auto chip = makeChip ("threshold");
            Stage stage (kit, *chip);
            OnScreen screen (stage);
            screen.click (chip->getBounds().getCentre().toFloat());
            // Waits 100 ms longer than the double-click time, with messages running, so the
            // picture is taken once no second click can belong to the first.
            test::pumpFor (juce::MouseEvent::getDoubleClickTimeout() + 100);
            sheet.add ("chip, editing after a click", stage);
        }

        {
            auto chip = makeChip ("scHpf");
            Stage stage (kit, *chip);
            sheet.add ("chip, sc filter off", stage);
        }

        {
            auto chip = makeChip ("missing");
            Stage stage (kit, *chip);
            sheet.add ("chip, disabled", stage);
        }

        sheet.write (folder);
    }

    //==============================================================================
    void writeButtons (Kit& kit, const juce::File& folder)
    {
        Processor processor;
        auto& state = processor.getStateManager();
        Sheet sheet ("toggles-and-buttons", 6);

        const auto makeToggle = [&] (const char* id)
        {
            auto toggle = std::make_unique<gui::RoundToggle> (state, id, gui::RoundToggle::Icon::Power, kit.theme, "tip");
            toggle->setSize (28, 28); // as in the bottom bar
            return toggle;
        };

        {
            auto toggle = makeToggle ("bypass");
            Stage stage (kit, *toggle);
            sheet.add ("round toggle, off", stage);

            // The toggle is not clicked here: it has to follow its parameter, as it would when the
            // host switches the bypass.
            setPlain (state, "bypass", 1.0f);
            sheet.add ("round toggle, on", stage);
            setPlain (state, "bypass", 0.0f);
        }

        for (const auto on : { false, true })
        {
            // Set before the toggle is made, so it starts out in the state to be pictured, and a
            // fresh toggle per round carries no hover over from the last.
            setPlain (state, "bypass", on ? 1.0f : 0.0f);
            auto toggle = makeToggle ("bypass");
            Stage stage (kit, *toggle);
            OnScreen screen (stage);
            screen.move (toggle->getBounds().getCentre().toFloat());
            sheet.add (on ? "round toggle, on, hovered" : "round toggle, off, hovered", stage);
        }
        setPlain (state, "bypass", 0.0f);

        {
            auto toggle = makeToggle ("missing");
            Stage stage (kit, *toggle);
            sheet.add ("round toggle, disabled", stage);
        }

        {
            // This kind of toggle gets no state and no parameter id; its state is set by setOn()
            // alone.
            gui::RoundToggle listen ("Listen", gui::RoundToggle::Icon::Headphones, kit.theme, "tip");
            listen.setSize (28, 28); // as in the key's column
            Stage stage (kit, listen);
            sheet.add ("switch, headphones, off", stage);
            listen.setOn (true);
            sheet.add ("switch, headphones, on", stage);
        }

        {
            auto toggle = makeToggle ("bypass");
            toggle->setSize (44, 44);
            Stage stage (kit, *toggle);
            sheet.add ("round toggle, 44 x 44", stage);
        }

        {
            juce::TextButton button ("Save");
            button.setSize (60, 30);
            Stage stage (kit, button);
            sheet.add ("text button, idle", stage);

            enter (button);
            sheet.add ("text button, hovered", stage);

            press (button);
            sheet.add ("text button, pressed", stage);
            // Leaving without a mouseUp brings the button back to its idle look without triggering
            // a click. Had it stayed pressed, the next picture would show toggled and pressed at
            // once.
            leave (button);

            button.setToggleState (true, juce::dontSendNotification);
            sheet.add ("text button, toggled", stage);

            enter (button);
            press (button);
            sheet.add ("toggled and pressed", stage);
            leave (button);
            // Switched off again so that the last picture shows the disabled look alone.
            button.setToggleState (false, juce::dontSendNotification);

            button.setEnabled (false);
            sheet.add ("text button, disabled", stage);
        }

        {
            juce::TextButton a ("a"), b ("b");
            juce::Component pair;
            // A stage holds one widget, so a plain component carries the two buttons. They are 22
            // px wide, the second starting at 24, which leaves a gap of 2 px and a total of 46.
            pair.setSize (46, 26);
            a.setBounds (0, 0, 22, 26);
            b.setBounds (24, 0, 22, 26);
            pair.addAndMakeVisible (a);
            pair.addAndMakeVisible (b);
            a.setToggleState (true, juce::dontSendNotification);
            Stage stage (kit, pair);
            sheet.add ("header's a (lit) and b", stage);
        }

        {
            juce::ToggleButton toggle ("on / off");
            toggle.setSize (84, 24);
            Stage stage (kit, toggle);
            sheet.add ("toggle button, off", stage);

            enter (toggle);
            sheet.add ("toggle button, off, hovered", stage);
            // Without this the "on" picture below would still be hovered.
            leave (toggle);

            toggle.setToggleState (true, juce::dontSendNotification);
            sheet.add ("toggle button, on", stage);
        }

        sheet.write (folder);
    }

    //==============================================================================
    void writeMeters (Kit& kit, const juce::File& folder)
    {
        Sheet sheet ("level-meters", 6);


        {
            MeterBench bench (kit, 2, 215);
            bench.run (-60.0f, -60.0f, 1.0);
            sheet.add ("silence", bench.stage);
        }

        // Peak comes before rms in the struct, although the captions name rms first. Swapping the
        // two numbers would still compile and draw a peak below its own rms.
        const struct
        {
            const char* caption;
            float peak, rms;
        } levels[] = {
            { "rms -30, peak -24", -24.0f, -30.0f },
            { "rms -12, peak -6", -6.0f, -12.0f },
            { "rms -3, peak -1", -1.0f, -3.0f },
        };

        for (const auto& level : levels)
        {
            // A fresh bench for each level, so no held peak from the level before shows up in the
            // next picture.
            MeterBench bench (kit, 2, 215);
            bench.run (level.peak, level.rms, 2.0);
            sheet.add (level.caption, bench.stage);
        }

        {
            MeterBench bench (kit, 2, 215);
            bench.run (0.0f, -2.0f, 2.0);
            // Twice full scale, about +6 dB, on the left channel only. No run() follows, so no
            // timer tick falls between this block and the picture.
            bench.telemetry.raise (0, 2.0f, 0.0, 1); // a block over full scale, already read
            bench.telemetry.read (0);
            sheet.add ("0 dBFS, clipped", bench.stage);

            // Only the press is sent, so the clip has to clear on mouse down, without waiting for
            // the release.
            press (bench.meter);
            sheet.add ("clip cleared by a click", bench.stage);
        }

        {
            MeterBench bench (kit, 2, 215);
            bench.run (-40.0f, -46.0f, 1.0);
            // 0.033 s is exactly one tick: a single hit at -3 dB. The next run takes 25 ticks, or
            // 0.825 s, and the one after the picture brings the total to about 2.4 s.
            bench.run (-3.0f, -10.0f, 0.033);
            bench.run (-40.0f, -46.0f, 0.8);
            sheet.add ("0.8 s after a -3 dB hit", bench.stage);

            bench.run (-40.0f, -46.0f, 1.6);
            sheet.add ("2.4 s after: hold falling", bench.stage);
        }

        {
            MeterBench bench (kit, 2, 215);
            // The offset applies to the peak as well, so the right channel gets a peak of -30 dB
            // with its rms of -36 dB.
            bench.run (-6.0f, -12.0f, 2.0, -24.0f);
            sheet.add ("left -12, right -36 rms", bench.stage);
        }

        {
            MeterBench bench (kit, 1, 215, "mono");
            bench.run (-12.0f, -18.0f, 2.0);
            sheet.add ("one channel, rms -18", bench.stage);
        }

        {
            MeterBench bench (kit, 2, 60, "out");
            bench.run (-6.0f, -12.0f, 2.0);
            sheet.add ("60 px high, rms -12", bench.stage);
        }

        sheet.write (folder);
    }

    //==============================================================================
    void writeActivityView (Kit& kit, const juce::File& folder)
    {
        Processor processor;
        auto& state = processor.getStateManager();
        Sheet sheet ("gate-activity", 2);


        // Makes a curve that ignores time. The level is captured by copy, so the returned function
        // stays valid after the call ends.
        const auto constant = [] (float db) { return [db] (double) { return db; }; };
        const auto bursts = [] (double t)
        {
            // Open 100 ms of every 500 ms, closed down to the range between.
            return std::fmod (t, 0.5) < 0.1 ? 0.0f : -80.0f;
        };

        {
            ViewBench bench (kit, state);
            bench.run (4.5, constant (0.0f));
            sheet.add ("open for 4 s", bench.stage);
        }

        {
            ViewBench bench (kit, state);
            bench.run (4.5, constant (-80.0f));
            sheet.add ("closed, range -80 dB", bench.stage);
        }

        {
            ViewBench bench (kit, state);
            bench.run (4.5, constant (-20.0f));
            sheet.add ("closed, range -20 dB: a quarter down", bench.stage);
        }

        {
            ViewBench bench (kit, state);
            bench.run (4.5, bursts);
            sheet.add ("drum bursts: open 100 ms every 500 ms", bench.stage);
        }

        {
            // The threshold belongs to the processor all benches share, so from here on each block
            // sets the one its caption names.
            setPlain (state, "threshold", -20.0f);
            ViewBench bench (kit, state);
            bench.run (4.5, bursts);
            sheet.add ("threshold -20 dB: \"thr\" replaces \"-20\"", bench.stage);
        }

        {
            setPlain (state, "threshold", 0.0f);
            ViewBench bench (kit, state);
            bench.run (4.0, constant (-80.0f));
            // Five ticks of open gate at the right end of four closed seconds, so the picture
            // catches the opening while it is still fresh.
            bench.run (0.15, constant (0.0f));
            sheet.add ("threshold 0 dB; opening for 0.15 s", bench.stage);
        }

        // Hits over a noise floor at about -55 dBFS, as the detector hears
        // them, and the gate's gain that follows them.
        const auto hitLevel = [] (double t)
        {
            // The noise swings between -58 and -52 dBFS. A hit starts at -8 and falls by 60 dB per
            // second, so after 60 ms it is at -11.6 and at its end, after 120 ms, at about -15.
            // The louder of the two wins.
            const auto inHit = std::fmod (t, 0.5);
            const auto noise = -55.0f + 3.0f * (float) std::sin (t * 37.0);
            return inHit < 0.12 ? juce::jmax (noise, -8.0f - 60.0f * (float) inHit) : noise;
        };
        // Open for 200 ms against a hit of 120 ms, so the gate is seen to stay open a little after
        // the level has dropped.
        const auto hitGain = [] (double t) { return std::fmod (t, 0.5) < 0.2 ? 0.0f : -80.0f; };

        {
            setPlain (state, "threshold", -40.0f);
            ViewBench bench (kit, state);
            bench.run (4.5, hitGain, hitLevel);
            sheet.add ("detector level: hits over -55 dBFS noise, threshold -40", bench.stage);
        }

        {
            setPlain (state, "threshold", -40.0f);
            ViewBench bench (kit, state);
            bench.run (4.5, constant (-80.0f), [] (double) { return -20.0f; });
            sheet.add ("a steady -20 dBFS tone, gate closed", bench.stage);
        }

        {
            setPlain (state, "threshold", -40.0f);
            ViewBench bench (kit, state);
            bench.run (4.5, hitGain, hitLevel);
            // Pressed on the threshold line, dragged 40 px up.
            const juce::Point<float> onTheLine (200.0f, 12.0f + 174.0f * 0.5f);
            // The point lies at y = 99, halfway down a plot of 174 px, where -40 dB sits on a
            // scale from 0 to -80. The drag ends at y = 59, about 18 dB higher on that scale. The
            // picture comes before the release, so the line is still held.
            bench.view.mouseMove (mouseEvent (bench.view, onTheLine, onTheLine, {}));
            bench.view.mouseDown (mouseEvent (bench.view, onTheLine, onTheLine));
            bench.view.mouseDrag (mouseEvent (bench.view, onTheLine.translated (0.0f, -40.0f), onTheLine));
            sheet.add ("threshold dragged from -40 dB 40 px up", bench.stage);
            bench.view.mouseUp (mouseEvent (bench.view, onTheLine.translated (0.0f, -40.0f), onTheLine, {}));
        }

        {
            setPlain (state, "threshold", -40.0f);
            ViewBench bench (kit, state);
            // Noise between -62 and -54 dBFS. A learnt threshold 6 dB over its peak therefore ends
            // up near -48 dB.
            bench.run (3.0, constant (-80.0f), [] (double t) { return -58.0f + 4.0f * (float) std::sin (t * 23.0); });
            click (*bench.view.getChildComponent (0));
            // The captions rest on how long learning takes: it must still be going 1.5 s after the
            // click and be over after 3.2 s, the time the silent case below allows. If that length
            // changes, these times have to follow.
            bench.run (1.5, constant (-80.0f), [] (double t) { return -58.0f + 4.0f * (float) std::sin (t * 23.0); });
            sheet.add ("learning: listening to the noise", bench.stage);
            bench.run (2.0, constant (-80.0f), [] (double t) { return -58.0f + 4.0f * (float) std::sin (t * 23.0); });
            sheet.add ("learnt: threshold 6 dB over the noise's peak", bench.stage);
        }

        {
            // Learning has just moved the threshold, so it is put back before the case that is to
            // learn nothing.
            setPlain (state, "threshold", -40.0f);
            ViewBench bench (kit, state);
            bench.run (1.0, constant (-80.0f));
            click (*bench.view.getChildComponent (0));
            // With no level curve given, the detector hears -200 dBFS throughout, so there is
            // nothing to learn from.
            bench.run (3.2, constant (-80.0f));
            sheet.add ("learning heard no signal", bench.stage);
        }

        sheet.write (folder);
    }

    //==============================================================================
    void writeFrame (Kit& kit, const juce::File& folder)
    {
        Processor processor;
        auto& state = processor.getStateManager();
        auto& presets = processor.getPresetManager();
        Sheet sheet ("frame", 2);

        {
            gui::HeaderBar header (processor, kit.theme, test::testBranding());
            header.setSize (560, 56);
            Stage stage (kit, header, 0);
            sheet.add ("header, fresh", stage);

            // Needs at least four factory presets. The threshold is changed after loading, not
            // before, as a load would overwrite it and the preset would not count as changed.
            presets.loadPreset (presets.getFactoryPresetNames()[3]);
            setPlain (state, "threshold", -33.0f);
            // Children are picked by position, so adding one ahead of them in the header makes
            // these clicks land elsewhere. A first switch to the other slot keeps the current
            // settings, so the preset and its change stay on show.
            click (*header.getChildComponent (4)); // b
            enter (*header.getChildComponent (7)); // help
            test::pumpFor (700); // the header's own refresh
            sheet.add ("header: a preset, changed, b active, help hovered", stage);

            // Saving makes the long name the current preset, and the threshold change after it
            // marks that preset as changed.
            presets.savePreset ("Vocals - Lead - Verse Two - Warm Room - Take Seven");
            setPlain (state, "threshold", -30.0f);
            header.setHelpMode (true);
            // Called directly, which spares the wait for the header's own refresh.
            header.refresh();
            sheet.add ("header: a long name, changed, help mode on", stage);
            header.setHelpMode (false);
        }

        {
            gui::PresetPanel panel (presets, kit.theme);
            panel.setSize (290, 260);
            Stage stage (kit, panel);
            sheet.add ("preset panel, opened", stage);

            auto& nameEditor = dynamic_cast<juce::TextEditor&> (*panel.getChildComponent (1));
            // The blanks around the name are part of the case: the preset is loaded as "My Snare"
            // further down, which works only if saving trims them.
            nameEditor.insertTextAtCaret ("  My Snare  ");
            click (*panel.getChildComponent (2)); // Save

            auto& list = dynamic_cast<juce::ListBox&> (*panel.getChildComponent (0));
            // With n factory presets in rows 0 to n - 1, row n is the first user preset. "My
            // Snare" has to sort ahead of the "Vocals" preset saved by the header block for this
            // to be its row.
            const auto row = presets.getFactoryPresetNames().size();
            // A list box keeps components only for the rows in view, so without scrolling the
            // lookup below could return null.
            list.scrollToEnsureRowIsOnscreen (row);
            if (auto* rowComponent = list.getComponentForRowNumber (row))
                click (*rowComponent);
            list.selectRow (row); // the click above carries no button, which the list needs to pick a row

            sheet.add ("saved \"My Snare\" and clicked its row", stage);

            click (*panel.getChildComponent (3)); // Delete, once
            sheet.add ("Delete clicked once: it asks", stage);

            nameEditor.setText ("My Kick"); // typing calls the question off
            // A text editor posts its change message instead of calling its listeners at once.
            // Messages have to run here, or the Save click would reach the panel before the new
            // name does.
            test::pumpMessages();
            click (*panel.getChildComponent (2)); // Save
            // Makes "My Snare" current while the name field still says "My Kick". Saving would now
            // overwrite a preset other than the current one, the case in which the panel asks.
            presets.loadPreset ("My Snare");
            click (*panel.getChildComponent (2)); // Save over "My Kick", not the current preset
            sheet.add ("Save over another preset: it asks", stage);

            nameEditor.setText ("...");
            test::pumpMessages();
            click (*panel.getChildComponent (2)); // Save under a name no file can have
            sheet.add ("a failed save says why", stage);
        }

        {
            gui::BottomBar bar (processor, kit.theme, test::testBranding());
            bar.setSize (560, 44);
            Stage stage (kit, bar, 0);
            sheet.add ("bottom bar", stage);

            setPlain (state, "bypass", 1.0f);
            sheet.add ("bottom bar, bypassed", stage);
            setPlain (state, "bypass", 0.0f);
        }

        {
            gui::SectionLabel label ("gate", kit.theme);
            label.setSize (528, 16);
            Stage stage (kit, label);
            sheet.add ("section label, as in the gate editor", stage);
        }

        {
            gui::SectionLabel label ("a caption far too long", kit.theme);
            label.setSize (100, 16);
            Stage stage (kit, label);
            sheet.add ("section label, caption wider than its room", stage);
        }

        sheet.write (folder);
    }

    //==============================================================================
    // A gate on drum-like bursts in real time, with the message loop running,
    // as a host would drive it.
    class LiveGate
    {
    public:
        LiveGate()
        {
            processor.prepareToPlay (sampleRate, blockSize);
        }

        void run (int milliseconds)
        {
            // The counter is unsigned and 32 bits wide, so the difference below stays right even
            // if it wraps around during the run.
            const auto start = juce::Time::getMillisecondCounter();
            juce::MidiBuffer midi;

            while (juce::Time::getMillisecondCounter() - start < (juce::uint32) milliseconds)
            {
                for (int c = 0; c < block.getNumChannels(); ++c)
                {
                    auto* samples = block.getWritePointer (c);

                    for (int i = 0; i < blockSize; ++i)
                    {
                        // The period is 24000 samples and the hit its first 3840, or 80 ms. The
                        // hit fades from 0.5 to about 0.07 by its end; the rest is noise at 0.003,
                        // around -50 dBFS.
                        const auto inPeriod = (position + i) % (int) (0.5 * sampleRate);
                        const auto amplitude = inPeriod < (int) (0.08 * sampleRate)
                                                   ? 0.5f * std::exp (-(float) inPeriod / 2000.0f)
                                                   : 0.003f;
                        // Spreads the random number over -1 to 1. The channels share the envelope
                        // but draw their own noise, so left and right are not identical.
                        samples[i] = amplitude * (2.0f * random.nextFloat() - 1.0f);
                    }
                }

                // Moved on once per block, after both channels, so they stay in step. The block is
                // refilled each time round, as processing overwrites it.
                position += blockSize;
                processor.processBlock (block, midi);
                // One block holds 10 ms of sound, so pumping 10 ms of messages per block keeps
                // close to real time and lets the editor's timers run as in a host.
                test::pumpFor (10);
            }
        }

        Processor processor;

    private:
        juce::AudioBuffer<float> block { 2, blockSize };
        // The fixed seed gives the same noise on every run, so sheets from two runs can be
        // compared.
        juce::Random random { 42 };
        int position = 0;
    };

    void writeEditor (Kit&, const juce::File& folder)
    {
        LiveGate gate;
        auto& state = gate.processor.getStateManager();
        // Declared after the gate, so the editor is gone before the processor it shows. It is
        // painted without a stage, which is why the kit is not used here.
        plugins::quellor::Editor editor (gate.processor);
        Sheet sheet ("editor", 2);

        gate.run (4500);
        sheet.add ("gate at work on drum bursts", editor);

        auto& header = *findAll<gui::HeaderBar> (editor).front();
        click (*header.getChildComponent (2)); // the preset name
        gate.run (100);
        sheet.add ("preset panel opened from the header", editor);

        auto& view = *findAll<plugins::quellor::GateActivityView> (editor).front();
        // Tells the editor of a press on the activity view, outside the preset panel that was
        // opened for the picture before.
        editor.mouseDown (mouseEvent (view, {}, {}));
        setPlain (state, "bypass", 1.0f);
        gate.run (1000);
        sheet.add ("bypassed: content dimmed, bottom bar not", editor);
        setPlain (state, "bypass", 0.0f);

        setPlain (state, "key", 1.0f);
        click (*findAll<gui::RoundToggle> (editor).front()); // listen; the bypass is the last
        gate.run (1000);
        sheet.add ("listening; key external, but no key routed", editor);

        // 420 x 375 is 75 % of 560 x 500 both ways. Listening is still on from the click above.
        editor.setSize (420, 375);
        gate.run (300);
        sheet.add ("listening, at 75 %", editor);
        editor.setSize (560, 500); // the size the window remembers for the next sheets

        sheet.write (folder);
    }

    // One sheet per language, switched in the settings menu of the open window.
    void writeTooltips (Kit&, const juce::File& folder)
    {
        LiveGate gate;
        plugins::quellor::Editor editor (gate.processor);
        auto& header = *findAll<gui::HeaderBar> (editor).front();
        gate.run (500);

        const struct
        {
            const char* menuItem;
            const char* sheetName;
        } languages[] { { "deutsch", "tooltips" }, { "english", "tooltips-english" } };

        for (const auto& language : languages)
        {
            // The window stays open across both languages, so the tooltips have to follow the
            // switch while it runs.
            test::chooseFromSettingsMenu (header, language.menuItem);
            Sheet sheet (language.sheetName, 2);

            const auto hover = [&] (juce::Component& target, const juce::String& caption)
            {
                // The editor receives the event while the target is the event's component, so the
                // target itself is not hovered.
                editor.mouseEnter (atCentre (target));
                gate.run (450); // past the show delay
                sheet.add (caption, editor);
                editor.mouseExit (atCentre (target));
                // Lets the old tooltip go before the next hover, so two captions never share one
                // tip.
                gate.run (200);
            };

            // The indexes used here follow the order in which the editor adds its knobs, and at
            // least six are needed. A new knob ahead of them moves the captions off their widgets.
            const auto knobs = findAll<gui::Knob> (editor);
            hover (*knobs.front(), "left edge: threshold knob");
            hover (*knobs[2], "hold knob");
            hover (*knobs[5], "sc filter knob");
            hover (*knobs.back(), "key's column: sc lowpass knob");
            hover (*findAll<juce::TextButton> (*findAll<plugins::quellor::GateActivityView> (editor).front()).front(), "learn button");
            hover (*findAll<gui::LevelMeter> (editor).back(), "right edge: output meter");
            hover (*findAll<gui::RoundToggle> (editor).back(), "bottom edge: bypass toggle");
            hover (*findAll<gui::RoundToggle> (editor).front(), "key's column: listen switch");

            click (*header.getChildComponent (7)); // help: tooltips at once
            // No time passes between this and the picture, so a tooltip shows only if help mode
            // really drops the delay.
            editor.mouseEnter (atCentre (*findAll<plugins::quellor::GateActivityView> (editor).front()));
            sheet.add ("help mode: activity view, at once", editor);
            // Switches help mode off again, so the second language starts with the normal delay as
            // well.
            click (*header.getChildComponent (7));

            sheet.write (folder);
        }
    }

    // Nothing the gallery writes (log, presets, window size) may reach the
    // user's own folders.
    juce::File useTemporaryHome()
    {
        // Picks a name not yet taken, so galleries run one after another do not find each other's
        // presets.
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("qo-gallery-home", "", false);
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        return home;
    }
} // namespace

} // namespace qo::gallery

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: qo_gallery <output folder>\n";
        return 2;
    }

    // Has to come before the first processor, since the log and the presets find their folder
    // through these variables.
    const auto home = qo::gallery::useTemporaryHome();
    // A relative argument is taken from the current directory, while an absolute path is used as
    // it stands.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    {
        // The braces end the kit, then JUCE, before the temporary home is deleted, so nothing
        // still holds a file there.
        juce::ScopedJuceInitialiser_GUI juce;
        qo::gallery::Kit kit;

        qo::gallery::writeKnobsAndChips (kit, folder);
        qo::gallery::writeButtons (kit, folder);
        qo::gallery::writeMeters (kit, folder);
        qo::gallery::writeActivityView (kit, folder);
        // The user presets saved here are still in the temporary home when the editor's sheet
        // opens its preset panel.
        qo::gallery::writeFrame (kit, folder);
        qo::gallery::writeEditor (kit, folder);
        qo::gallery::writeTooltips (kit, folder);
    }

    home.deleteRecursively();
    return 0;
}
