#pragma once

#include <random>

/** The engine's noise generator and its normal distribution, taken as one value so that
    a test can replay the engine's draws or tell how far the engine has advanced them. */
struct NoiseSource
{
    std::mt19937 generator;
    std::normal_distribution<float> distribution;

    float draw()    { return distribution (generator); }

    bool operator== (const NoiseSource& other) const
    {
        return generator == other.generator && distribution == other.distribution;
    }

    bool operator!= (const NoiseSource& other) const    { return ! (*this == other); }
};

/** How many draws lead from `before` to `after`, or -1 when `after` is not reached within
    `limit` draws. The distribution may hold back half a pair, so both parts are compared. */
inline long countDraws (NoiseSource before, const NoiseSource& after, long limit)
{
    for (long draws = 0; draws <= limit; ++draws)
    {
        if (before == after)
            return draws;

        before.draw();
    }

    return -1;
}
