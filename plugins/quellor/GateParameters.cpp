/*
 * Turns the parameter descriptions from the header into JUCE parameters and unit texts. The unit
 * selects the factory call, and with it which optional fields matter: the centre for ms, the off
 * label and its end for Hz.
 */
#include "GateParameters.h"

#include "core/ParameterFactory.h"

namespace qo::plugins::quellor
{

namespace
{
    constexpr int versionHint = 1;
}

std::unique_ptr<juce::AudioParameterFloat> GateParameter::create() const
{
    using core::ParameterFactory;

    switch (unit)
    {
        case Unit::dB: return ParameterFactory::makeDb (id, versionHint, name, min, max, defaultValue);
        case Unit::ms: return ParameterFactory::makeMs (id, versionHint, name, min, max, defaultValue, centre);
        case Unit::Hz:
            return ParameterFactory::makeHz (id, versionHint, name, min, max, defaultValue, offLabel,
                                             offAtTop ? ParameterFactory::OffEnd::high : ParameterFactory::OffEnd::low);
    }

    // Reached only when unit matches no case above, so a new Unit needs one here and in unitText.
    jassertfalse;
    return nullptr;
}

std::unique_ptr<juce::AudioParameterChoice> KeyParameter::create()
{
    // The order must match Source: external is index 1.
    return core::ParameterFactory::makeChoice (id, versionHint, name, { "input", "external" }, input);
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
