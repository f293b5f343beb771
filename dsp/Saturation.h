#pragma once

#include <cmath>

/** The effect's saturation curve: a rational approximation of tanh for one
    sample. Odd-symmetric, slope about 1.004 at 0, and it tends to about 1.008
    in magnitude for large inputs, so it never exceeds that bound however hot
    the input. Computed in double precision; cheap enough to run per sample.
*/
inline float softClip (float input) noexcept
{
    const double x = input;
    const double a = std::abs (x);

    // inf / inf would give NaN; the curve's own limit is the honest answer
    if (std::isinf (x))
        return static_cast<float> (std::copysign (0.821226666969744 / 0.814642734961073, x));

    const double x2 = x * x;

    const double numerator = x * (2.45550750702956 * (1.0 + a) + x2 * (0.893229853513558 + 0.821226666969744 * a));
    const double denominator = 2.44506634652299 + (x2 + 2.44506634652299) * std::abs (x * (1.0 + 0.814642734961073 * a));

    return static_cast<float> (numerator / denominator);
}
