#pragma once

#include <cmath>
#include <initializer_list>

// Whether values are ordinary numbers: neither NaN nor infinite. A stage that holds a value that
// is not would feed it back into every later sample.
inline bool allFinite (std::initializer_list<float> values) noexcept
{
    bool finite = true;
    for (const float value : values)
        finite = finite & std::isfinite (value);
    return finite;
}

inline bool allFinite (const float* samples, int numSamples) noexcept
{
    bool finite = true;
    for (int i = 0; i < numSamples; ++i)
        finite = finite & std::isfinite (samples[i]);
    return finite;
}
