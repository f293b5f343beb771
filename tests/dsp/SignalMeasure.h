#pragma once

#include <cmath>
#include <functional>
#include <vector>

namespace dsptest
{

constexpr double twoPi = 6.283185307179586;

/** Steady-state gain in dB of a per-sample process for a sine of frequency hz:
    the transient of the first half second is dropped, then the output is
    correlated with sine and cosine at hz (so harmonics and noise do not count). */
inline double sineGainDb (const std::function<float (float)>& process, double hz, double sampleRate,
                          double amplitude = 0.5)
{
    const int settle = static_cast<int> (0.5 * sampleRate);
    // a whole number of cycles keeps the correlation exact
    const int cycles = std::max (20, static_cast<int> (std::ceil (0.2 * hz)));
    const int length = static_cast<int> (std::round (cycles * sampleRate / hz));
    double re = 0.0, im = 0.0;

    for (int n = 0; n < settle + length; ++n)
    {
        const double phase = twoPi * hz * n / sampleRate;
        const float y = process (static_cast<float> (amplitude * std::sin (phase)));

        if (n >= settle)
        {
            re += y * std::sin (phase);
            im += y * std::cos (phase);
        }
    }

    const double measured = 2.0 * std::sqrt (re * re + im * im) / length;
    return 20.0 * std::log10 (measured / amplitude);
}

/** Frequency from the rising zero crossings of a signal, each located by linear
    interpolation between the samples around it. */
inline double zeroCrossingFrequency (const std::vector<float>& x, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (size_t n = 1; n < x.size(); ++n)
    {
        if (x[n - 1] < 0.0f && x[n] >= 0.0f)
        {
            const double t = static_cast<double> (n - 1) + x[n - 1] / (x[n - 1] - x[n]);

            if (first < 0.0)
                first = t;
            else
                ++crossings;

            last = t;
        }
    }

    return crossings > 0 ? crossings * sampleRate / (last - first) : 0.0;
}

} // namespace dsptest
