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
    // The meter's follower has times in milliseconds: prepared for each rate in
    // turn, a quarter second of a steady tone shows the same level at every rate.
    Tarsel2 p;
    std::vector<float> levels;

    for (double rate : { 8000.0, 22050.0, 44100.0, 96000.0, 384000.0, 44100.0 })
    {
        p.prepareToPlay (rate, 512);
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        const int blocks = (int) (0.25 * rate) / 512;

        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    block.setSample (ch, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (b * 512 + i) / rate));

            p.processBlock (block, midi);
        }

        levels.push_back (p.getMeterLevel());
        EXPECT_GT (levels.back(), 0.05f) << rate;
    }

    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_NEAR (levels[i], levels[2], 0.1f * levels[2]) << "rate " << i;
}
