#pragma once

#include "RenderFailure.h"
#include "RenderSettings.h"

#include <variant>

namespace qo::plugins::quellor
{

// Turns quellor-render's command line into settings, checking every value it
// can check without touching a file: overrides against their parameter's range.
class OptionsParser final
{
public:
    static std::variant<RenderSettings, RenderFailure> parse (const juce::StringArray& args);

    static juce::String usage();
};

} // namespace qo::plugins::quellor
