/*
 * Holds the window's help texts as compile-time pairs, the German string first and the English
 * second, plus one table of pointers to them. The texts carry numbers that are set elsewhere, such
 * as ranges, the hysteresis and the end at which a filter is off, and nothing ties the two
 * together. Whoever changes a range in GateParameters has to change both languages here as well.
 */
#pragma once

#include "gui/UiText.h"

#include <array>

namespace qo::plugins::quellor
{

// Every tooltip and help text of the gate's window, German beside English.
// The German is written in ASCII, umlauts spelt out; the English says what
// the gate does where the German is briefer.
namespace GateTexts
{
    using gui::UiText;

    // The 4 dB is LevelThreshold::hysteresisDb: with the threshold at -40 dB, the hold starts only
    // once the level is under -44 dB.
    inline constexpr UiText threshold {
        "Threshold: Gate oeffnet ueber diesem Pegel (-80 bis 0 dB), schliesst 4 dB darunter",
        "Threshold: the gate opens above this level and only starts to close 4 dB below it, -80 to 0 dB",
    };
    inline constexpr UiText attack {
        "Attack: Oeffnungszeit 0.01-50 ms",
        "Attack: how fast the gate opens, 0.01-50 ms",
    };
    // The time counts from the fall below the lower bound, and a level above the threshold during
    // the hold opens the gate again.
    inline constexpr UiText hold {
        "Hold: Mindest-Offenzeit nach dem Oeffnen 0-500 ms",
        "Hold: how long the gate stays open once the level has fallen 4 dB below the threshold, 0-500 ms",
    };
    inline constexpr UiText release {
        "Release: Schliesszeit 5-2000 ms",
        "Release: how fast the gate closes once the hold is over, 5-2000 ms",
    };
    // At 0 the closed gate aims for 0 dB, the same as the open one, so the signal keeps its level.
    inline constexpr UiText range {
        "Range: Absenkung bei geschlossenem Gate, -80 bis 0 dB (0 = keine Absenkung)",
        "Range: how far the closed gate turns the signal down, -80 to 0 dB (0 = not at all)",
    };
    inline constexpr UiText scHpf {
        "SC Filter: Highpass nur im Detektorpfad, 20-2000 Hz, ganz links = Off",
        "SC Filter: high-pass on what the gate listens to, never on what you hear; 20-2000 Hz, fully left = off",
    };
    // Off is at the right here and at the left for the SC Filter, because only scLpf sets
    // offAtTop.
    inline constexpr UiText scLowpass {
        "SC Lowpass: Tiefpass nur im Detektorpfad, 200 Hz-20 kHz, ganz rechts = Off",
        "SC Lowpass: low-pass on what the gate listens to, never on what you hear; 200 Hz-20 kHz, fully right = off",
    };
    // The fallback to the input is decided in Processor::currentParameters.
    inline constexpr UiText key {
        "Key: Detektor hoert den Eingang (input) oder den Key-Eingang des Hosts (external)",
        "Key: the gate listens to its own input (input) or to the host's key (external; without one, the input)",
    };
    inline constexpr UiText listen {
        "Listen: statt des Ausgangs hoeren, was der Detektor hoert (Key oder Eingang nach den SC-Filtern); aus, sobald das Fenster schliesst",
        "Listen: hear what the detector hears (the key or the input after the SC filters) instead of the output; off as soon as the window closes",
    };
    // The German wording also stands in GateActivityView::Texts, as does that of learn, so a
    // change belongs in both places.
    inline constexpr UiText activityView {
        "Gate-Aktivitaet: Flaeche = Gain (hoch = offen), dunkle Kurve = Detektorpegel; thr-Linie ziehen, Shift fein",
        "Gate activity, last 4 seconds: area = gain (high = open), dark curve = detector level; drag the thr line, Shift for fine steps",
    };
    inline constexpr UiText learn {
        "Learn: nur das Rauschen spielen; Threshold = dessen Spitze + 6 dB (Esc oder Klick: Abbruch)",
        "Learn: play only the noise for 3 seconds; the threshold goes 6 dB above its peak (Esc or a click cancels)",
    };
    inline constexpr UiText inputMeter {
        "Eingangspegel (Klick: Clip-Anzeige zuruecksetzen)",
        "Input level (click to clear the clip light and peak hold)",
    };
    inline constexpr UiText outputMeter {
        "Ausgangspegel (Klick: Clip-Anzeige zuruecksetzen)",
        "Output level (click to clear the clip light and peak hold)",
    };
    // Untouched, but still late by the lookahead.
    inline constexpr UiText bypass {
        "bypass: plugin klanglos durchschleifen",
        "bypass: let the signal through untouched",
    };

    // A new text has to be entered here by hand, as the array's size follows from this list.
    inline constexpr std::array all { &threshold, &attack, &hold, &release, &range, &scHpf, &scLowpass,
                                      &key, &listen, &activityView, &learn, &inputMeter, &outputMeter, &bypass };
} // namespace GateTexts

} // namespace qo::plugins::quellor
