// The processor's five convolution engines: loaded by preparation, and only
// when the rate or the block size changed.

#include "effect/Tarsel2.h"

#include <gtest/gtest.h>

namespace
{
std::vector<int> preparationsOf (const Tarsel2& p)
{
    std::vector<int> result { p.getPreAmpEngine().getPreparationCount() };
    for (int i = 0; i < 4; ++i)
        result.push_back (p.getReverbEngine (i).getPreparationCount());
    return result;
}
} // namespace

TEST (Tarsel2Processor, PreparationLoadsImpulseResponsesOnlyWhenRateOrBlockChanged)
{
    Tarsel2 p;

    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (p.getReverbEngine (i).isActive());

    p.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (p.getPreAmpEngine().isActive());
    EXPECT_EQ (p.getPreAmpEngine().getHostSampleRate(), 48000.0);

    // Dark responses are 44.1 kHz files, bright ones 48 kHz; all are resampled
    // to the host rate with H from the block size.
    const double fileRates[] = { 44100.0, 44100.0, 48000.0, 48000.0 };
    for (int i = 0; i < 4; ++i)
    {
        const auto& engine = p.getReverbEngine (i);
        ASSERT_TRUE (engine.isActive()) << i;
        EXPECT_EQ (engine.getIrSampleRate(), fileRates[i]);
        EXPECT_EQ (engine.getHeadBlockSize(), 512);
    }

    // Long responses are longer than short ones, of both colours.
    EXPECT_GT (p.getReverbEngine (1).getIrDurationSeconds(), p.getReverbEngine (0).getIrDurationSeconds());
    EXPECT_GT (p.getReverbEngine (3).getIrDurationSeconds(), p.getReverbEngine (2).getIrDurationSeconds());

    EXPECT_EQ (preparationsOf (p), std::vector<int> (5, 1));
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (preparationsOf (p), std::vector<int> (5, 1)) << "same rate and block size must not reload";

    p.prepareToPlay (48000.0, 1024);
    EXPECT_EQ (preparationsOf (p), std::vector<int> (5, 2)) << "a new block size reloads";
    EXPECT_EQ (p.getReverbEngine (3).getHeadBlockSize(), 1024);

    p.prepareToPlay (96000.0, 1024);
    EXPECT_EQ (preparationsOf (p), std::vector<int> (5, 3)) << "a new rate reloads";
    EXPECT_EQ (p.getReverbEngine (0).getHostSampleRate(), 96000.0);
}
