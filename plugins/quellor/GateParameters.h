#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace qo::plugins::quellor
{

// One parameter of the gate: how the host names it, its range and default,
// and how the knob and the renderer present it; its tooltip is in GateTexts.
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
    const char* option;
    bool offAtTop = false; // Hz: off at the highest setting rather than the lowest

    std::unique_ptr<juce::AudioParameterFloat> create() const;
    const char* unitText() const noexcept;

    // Hz: the setting that reads as offLabel, and at which the filter is off.
    float offValue() const noexcept { return offAtTop ? max : min; }
};

// Where the detector listens: to the gate's own input or to the key bus. It
// describes the session's routing, not a sound (see ProcessorInfo). Its
// tooltip is in GateTexts.
struct KeyParameter
{
    enum Source { input, external };

    static constexpr const char* id = "key";
    static constexpr const char* name = "Key";
    static constexpr const char* label = "key";

    static std::unique_ptr<juce::AudioParameterChoice> create();
};

// The gate's sound parameters in the host's order. The key follows them, and
// the bypass, which every plug-in of the family has, comes last.
namespace GateParameters
{
    using Unit = GateParameter::Unit;

    inline constexpr GateParameter threshold { "threshold", "Threshold", Unit::dB, -80.0f, 0.0f, -40.0f, 0.0f, nullptr, "threshold", "--threshold" };
    inline constexpr GateParameter attack { "attack", "Attack", Unit::ms, 0.01f, 50.0f, 1.0f, 2.0f, nullptr, "attack", "--attack" };
    inline constexpr GateParameter hold { "hold", "Hold", Unit::ms, 0.0f, 500.0f, 50.0f, 80.0f, nullptr, "hold", "--hold" };
    inline constexpr GateParameter release { "release", "Release", Unit::ms, 5.0f, 2000.0f, 200.0f, 200.0f, nullptr, "release", "--release" };
    inline constexpr GateParameter range { "range", "Range", Unit::dB, -80.0f, 0.0f, -80.0f, 0.0f, nullptr, "range", "--range" };
    inline constexpr GateParameter scHpf { "scHpf", "SC Filter", Unit::Hz, 20.0f, 2000.0f, 20.0f, 0.0f, "off", "sc filter", "--sc-hpf" };
    inline constexpr GateParameter scLpf { "scLpf", "SC Lowpass", Unit::Hz, 200.0f, 20000.0f, 20000.0f, 0.0f, "off", "sc lowpass",
                                           "--sc-lpf", true };

    inline constexpr std::array<const GateParameter*, 7> all { &threshold, &attack, &hold, &release, &range, &scHpf, &scLpf };
} // namespace GateParameters

} // namespace qo::plugins::quellor
