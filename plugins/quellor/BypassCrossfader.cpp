/*
 * Sets the fade's length, rounded down to whole samples, and starts fully processed.
 */
#include "BypassCrossfader.h"

#include <cmath>

namespace qo::plugins::quellor
{

void BypassCrossfader::prepare (double sampleRate)
{
    wet.reset (static_cast<int> (std::floor (fadeSeconds * sampleRate)));
    wet.setCurrentAndTargetValue (1.0f);
}

} // namespace qo::plugins::quellor
