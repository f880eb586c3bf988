#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace qo::plugins::quellor
{

// One parameter of the gate: how the host names it, its range and default,
// and how the knob and the renderer present it.
struct GateParameter
{
    enum class Unit { dB, ms, Hz };

    const char* id;
    const char* name;
    Unit unit;
    float min, max, defaultValue;
    float centre;         // ms: the value half way along the knob
    const char* offLabel; // Hz: what the setting at offEnd reads
    const char* label;
    const char* tooltip;
    const char* option;
    bool offAtTop = false; // Hz: off at the highest setting rather than the lowest

    std::unique_ptr<juce::AudioParameterFloat> create() const;
    const char* unitText() const noexcept;

    // Hz: the setting that reads as offLabel, and at which the filter is off.
    float offValue() const noexcept { return offAtTop ? max : min; }
};

// Where the detector listens: to the gate's own input or to the key bus. It
// describes the session's routing, not a sound (see ProcessorInfo).
struct KeyParameter
{
    enum Source { input, external };

    static constexpr const char* id = "key";
    static constexpr const char* name = "Key";
    static constexpr const char* label = "key";
    static constexpr const char* tooltip = "Key: Detektor hoert den Eingang (input) oder den Key-Eingang des Hosts (external)";

    static std::unique_ptr<juce::AudioParameterChoice> create();
};

// The gate's parameters in the host's order: the float ones of 1.0, then the
// bypass, which every plug-in of the family has, the key and the later float
// ones.
namespace GateParameters
{
    using Unit = GateParameter::Unit;

    inline constexpr GateParameter threshold { "threshold", "Threshold", Unit::dB, -80.0f, 0.0f, -40.0f, 0.0f, nullptr, "threshold",
                                               "Threshold: Gate oeffnet ueber diesem Pegel (-80 bis 0 dB), schliesst 4 dB darunter",
                                               "--threshold" };
    inline constexpr GateParameter attack { "attack", "Attack", Unit::ms, 0.01f, 50.0f, 1.0f, 2.0f, nullptr, "attack",
                                            "Attack: Oeffnungszeit 0.01-50 ms", "--attack" };
    inline constexpr GateParameter hold { "hold", "Hold", Unit::ms, 0.0f, 500.0f, 50.0f, 80.0f, nullptr, "hold",
                                          "Hold: Mindest-Offenzeit nach dem Oeffnen 0-500 ms", "--hold" };
    inline constexpr GateParameter release { "release", "Release", Unit::ms, 5.0f, 2000.0f, 200.0f, 200.0f, nullptr, "release",
                                             "Release: Schliesszeit 5-2000 ms", "--release" };
    inline constexpr GateParameter range { "range", "Range", Unit::dB, -80.0f, 0.0f, -80.0f, 0.0f, nullptr, "range",
                                           "Range: Absenkung bei geschlossenem Gate, -80 bis 0 dB (0 = keine Absenkung)", "--range" };
    inline constexpr GateParameter scHpf { "scHpf", "SC Filter", Unit::Hz, 20.0f, 2000.0f, 20.0f, 0.0f, "off", "sc filter",
                                           "SC Filter: Highpass nur im Detektorpfad, 20-2000 Hz, ganz links = Off", "--sc-hpf" };

    inline constexpr GateParameter scLpf { "scLpf", "SC Lowpass", Unit::Hz, 200.0f, 20000.0f, 20000.0f, 0.0f, "off", "sc lowpass",
                                           "SC Lowpass: Tiefpass nur im Detektorpfad, 200 Hz-20 kHz, ganz rechts = Off", "--sc-lpf",
                                           true };

    // The parameters of 1.0, before the bypass.
    inline constexpr std::array<const GateParameter*, 6> all { &threshold, &attack, &hold, &release, &range, &scHpf };

    // Those added since, which follow the bypass (and the key) in the host's
    // list so that the older ones keep their places.
    inline constexpr std::array<const GateParameter*, 1> later { &scLpf };
} // namespace GateParameters

} // namespace qo::plugins::quellor
