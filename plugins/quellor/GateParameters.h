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
    const char* offLabel; // Hz: what the lowest setting reads
    const char* label;
    const char* option;

    std::unique_ptr<juce::AudioParameterFloat> create() const;
    const char* unitText() const noexcept;
};

// The gate's parameters in the host's order; bypass, which every plug-in of
// the family has, follows them.
namespace GateParameters
{
    using Unit = GateParameter::Unit;

    inline constexpr GateParameter threshold { "threshold", "Threshold", Unit::dB, -80.0f, 0.0f, -40.0f, 0.0f, nullptr, "threshold", "--threshold" };
    inline constexpr GateParameter attack { "attack", "Attack", Unit::ms, 0.01f, 50.0f, 1.0f, 2.0f, nullptr, "attack", "--attack" };
    inline constexpr GateParameter hold { "hold", "Hold", Unit::ms, 0.0f, 500.0f, 50.0f, 80.0f, nullptr, "hold", "--hold" };
    inline constexpr GateParameter release { "release", "Release", Unit::ms, 5.0f, 2000.0f, 200.0f, 200.0f, nullptr, "release", "--release" };
    inline constexpr GateParameter range { "range", "Range", Unit::dB, -80.0f, 0.0f, -80.0f, 0.0f, nullptr, "range", "--range" };
    inline constexpr GateParameter scHpf { "scHpf", "SC Filter", Unit::Hz, 20.0f, 2000.0f, 20.0f, 0.0f, "off", "sc filter", "--sc-hpf" };

    inline constexpr std::array<const GateParameter*, 6> all { &threshold, &attack, &hold, &release, &range, &scHpf };
} // namespace GateParameters

} // namespace qo::plugins::quellor
