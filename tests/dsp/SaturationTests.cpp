/*
 * Checks the soft clipper as a pure function: known points, odd symmetry, closeness to tanh, and
 * its limit for huge input.
 */
#include "dsp/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (SoftClip, FollowsItsCurveIsOddAndBounded)
{
    // values of the rational curve evaluated independently in double precision
    struct Case
    {
        float x, y;
    };

    for (auto c : { Case { 0.0f, 0.0f }, Case { 0.001f, 0.00100427f }, Case { 0.5f, 0.46173464f },
                    Case { 1.0f, 0.76184347f }, Case { 2.0f, 0.96371748f }, Case { 10.0f, 1.00033008f } })
    {
        EXPECT_NEAR (softClip (c.x), c.y, 1e-6f) << c.x;
        EXPECT_EQ (softClip (-c.x), -softClip (c.x)) << c.x;
    }

    // it stands in for tanh over the range a signal normally uses
    for (float x = -2.0f; x <= 2.0f; x += 0.01f)
        ASSERT_NEAR (softClip (x), std::tanh (x), 0.004f) << x;

    // The limit is the ratio of the curve's leading coefficients, about 1.00808, so the output may
    // slightly exceed 1.
    const float limit = static_cast<float> (0.821226666969744 / 0.814642734961073);
    float previous = 0.0f;

    for (float x = 0.01f; x < 1.0e6f; x *= 1.05f)
    {
        const float y = softClip (x);
        ASSERT_LE (y, limit * 1.0001f) << x;
        ASSERT_GT (y, 0.0f) << x;
        previous = y;
    }

    EXPECT_NEAR (previous, limit, 1e-4f);
    // Infinity needs its own check, since a plain rational formula would give infinity over
    // infinity, a NaN; the largest float overflows as soon as it is squared.
    EXPECT_FLOAT_EQ (softClip (std::numeric_limits<float>::infinity()), limit);
    EXPECT_FLOAT_EQ (softClip (-std::numeric_limits<float>::max()), -limit);
}
