#pragma once

namespace qo::plugins::quellor
{

enum class GateState
{
    closed,
    attack,
    open,
    hold,
    release
};

// Decides, sample by sample, whether the gate opens, holds or closes, and
// which gain it aims for: 0 dB while open, the range while closed.
class GateStateMachine final
{
public:
    static constexpr float openAboveDb = -0.1f;
    static constexpr float closedWithinDb = 0.5f;

    void reset() noexcept
    {
        state = GateState::closed;
        holdCounter = 0;
    }

    // above and below are the detector level against the threshold and against
    // the threshold minus the hysteresis; gainDb is the gain before this sample.
    float step (bool above, bool below, float gainDb, float rangeDb, int holdSamples) noexcept
    {
        switch (state)
        {
            case GateState::closed:
                if (! above)
                    return rangeDb;

                state = GateState::attack;
                return 0.0f;

            case GateState::attack:
                if (gainDb > openAboveDb)
                    state = GateState::open;
                else if (below)
                    startHold (holdSamples);

                return 0.0f;

            case GateState::open:
                if (below)
                    startHold (holdSamples);

                return 0.0f;

            case GateState::hold:
                if (above)
                {
                    state = GateState::open;
                    return 0.0f;
                }

                if (--holdCounter > 0)
                    return 0.0f;

                state = GateState::release;
                return rangeDb;

            case GateState::release:
                if (above)
                {
                    state = GateState::attack;
                    return 0.0f;
                }

                if (gainDb <= rangeDb + closedWithinDb)
                    state = GateState::closed;

                return rangeDb;
        }

        return rangeDb;
    }

    GateState getState() const noexcept { return state; }

private:
    void startHold (int holdSamples) noexcept
    {
        state = GateState::hold;
        holdCounter = holdSamples;
    }

    GateState state = GateState::closed;
    int holdCounter = 0;
};

} // namespace qo::plugins::quellor
