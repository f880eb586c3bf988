/*
 * Turns an entry of the parameter table into a host parameter and a unit text, both chosen by its
 * unit. Neither switch has a default, so a new unit needs a case in each.
 */
#include "GateParameters.h"

#include "core/ParameterFactory.h"

namespace qo::plugins::quellor
{

std::unique_ptr<juce::AudioParameterFloat> GateParameter::create() const
{
    using core::ParameterFactory;
    constexpr int versionHint = 1;

    switch (unit)
    {
        case Unit::dB: return ParameterFactory::makeDb (id, versionHint, name, min, max, defaultValue);
        case Unit::ms: return ParameterFactory::makeMs (id, versionHint, name, min, max, defaultValue, centre);
        case Unit::Hz: return ParameterFactory::makeHz (id, versionHint, name, min, max, defaultValue, offLabel);
    }

    // Reached only if unit holds none of the enum's values.
    jassertfalse;
    return nullptr;
}

const char* GateParameter::unitText() const noexcept
{
    switch (unit)
    {
        case Unit::dB: return "dB";
        case Unit::ms: return "ms";
        case Unit::Hz: return "Hz";
    }

    return "";
}

} // namespace qo::plugins::quellor
