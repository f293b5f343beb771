// The processor's own sounds and sound blocks, in-process.

#include "effect/Tarsel2.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (Tarsel2Processor, OneShotSoundsAreDecodedAtConstructionInSlotOrder)
{
    const int frames[Tarsel2::numOneShotSounds] = { 13836, 13836, 13836, 13816, 13836, 13811 };
    Tarsel2 p;

    for (int i = 0; i < Tarsel2::numOneShotSounds; ++i)
    {
        const auto& sound = p.getOneShotSound (i);
        EXPECT_EQ (sound.getNumChannels(), 1) << i;
        EXPECT_EQ (sound.getNumSamples(), frames[i]) << i;
        EXPECT_GT (sound.getMagnitude (0, 0, sound.getNumSamples()), 0.5f) << i;
        // a knock starts almost at once and is over by its end
        EXPECT_GT (sound.getMagnitude (0, 0, 2000), 0.5f) << i;
        EXPECT_LT (sound.getMagnitude (0, sound.getNumSamples() - 50, 50), 1e-3f) << i;
    }

    // the six differ from one another
    for (int i = 1; i < Tarsel2::numOneShotSounds; ++i)
        EXPECT_NE (p.getOneShotSound (i).getSample (0, 500), p.getOneShotSound (0).getSample (0, 500)) << i;
}

TEST (Tarsel2Processor, PreparesItsSoundBlocksAtEveryRateAndAgain)
{
    Tarsel2 p;

    for (double rate : { 8000.0, 22050.0, 44100.0, 96000.0, 384000.0, 44100.0 })
    {
        p.prepareToPlay (rate, 512);
        EXPECT_EQ (p.getMeterLevel(), 0.0f) << rate;
    }
}
