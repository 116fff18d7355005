#pragma once

#include <algorithm>
#include <cmath>

// The VU needles: how a meter level turns into an angle, and how a needle moves toward it.
// Angles are in radians, 0 upright, positive clockwise. The meter faces of the artwork are
// printed from the same mapping.
namespace VuNeedle
{
// The needle's travel: at rest (silence, -26 dBFS and below) and at full scale (-3 dBFS and above).
inline constexpr float kRestAngle = -0.9f;
inline constexpr float kFullScaleAngle = 1.05f;

// The scale runs over 23 dB, from -26 to -3 dBFS, on a curve (exponent 0.7) that spreads its
// upper part; levels below -80 dB count as -80 dB.
inline constexpr float kFloorDb = -80.0f;
inline constexpr float kOffsetDb = 3.0f;
inline constexpr float kRangeDb = 23.0f;
inline constexpr float kExponent = 0.7f;

// Per timer tick a needle covers this share of the way to its target: fast up, slow down.
inline constexpr float kRiseFactor = 0.35f;
inline constexpr float kFallFactor = 0.07f;

inline float dbToAngle (float dB) noexcept
{
    const float span = kFullScaleAngle - kRestAngle;
    const float n = std::clamp (((dB + kOffsetDb) + kRangeDb) / kRangeDb, 0.0f, 1.0f);
    return kRestAngle + std::pow (n, kExponent) * span;
}

// A linear meter level to the needle's angle; silence, negative levels and NaN read as -80 dB.
inline float levelToAngle (float level) noexcept
{
    const float dB = level > 0.0f ? std::max (20.0f * std::log10 (level), kFloorDb) : kFloorDb;
    return dbToAngle (dB);
}

// One tick of the ballistics.
inline float moveToward (float current, float target) noexcept
{
    const float factor = target > current ? kRiseFactor : kFallFactor;
    return (target - current) * factor + current;
}
} // namespace VuNeedle
