// The process-wide cache of the editor's bitmaps: the brightness and contrast
// formula on straight colours, passes on the cache's own thread handed to the
// message thread, merged requests, and a cache that goes in mid-pass.

#include "support/GuiHarness.h"
#include "ui/SharedData.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

using namespace testsupport;

namespace
{
struct CountingListener : SharedData::Listener
{
    void sharedImagesChanged() override { ++notices; }
    int notices = 0;
};

// A few pixels where the pictures have colour, light and shade.
struct Probe
{
    juce::Image SharedData::Images::*image;
    int x, y;
};

// clang-format off
const Probe probes[] = {
    { &SharedData::Images::backgroundImage, 1000, 600 },
    { &SharedData::Images::backgroundImage, 300, 90 },
    { &SharedData::Images::mainKnobImage, 85, 64 * 170 + 85 },
    { &SharedData::Images::mainKnobImage, 30, 30 }, // a soft edge
    { &SharedData::Images::meterImage, 160, 25 * 190 + 120 },
    { &SharedData::Images::selectorImage, 118, 118 },
};
// clang-format on

// The images carry exactly the adjustment of a fresh decode put through the formula.
void expectImagesCarry (const SharedData::Images& images, float brightness, float contrast)
{
    EXPECT_EQ (images.brightness, brightness);
    EXPECT_EQ (images.contrast, contrast);
    const auto fresh = SharedData::loadImages();

    for (const auto& probe : probes)
    {
        const auto expected = SharedData::adjustImage (*fresh.*probe.image, brightness, contrast).getPixelAt (probe.x, probe.y);
        EXPECT_EQ ((images.*probe.image).getPixelAt (probe.x, probe.y).getARGB(), expected.getARGB())
            << "at " << probe.x << ", " << probe.y << " for " << brightness << ", " << contrast;
    }
}

// The formula as written, one straight colour at a time: the oracle for the
// fast pixel loop.
juce::Colour formula (juce::Colour colour, float brightness, float contrast)
{
    const float c = contrast * 100.0f;
    const float f = (c + 255.0f) * 259.0f / ((259.0f - c) * 255.0f);
    const auto channel = [&] (juce::uint8 v) {
        return (juce::uint8) (int) juce::jlimit (0.0f, 255.0f, ((float) v - 128.0f) * f + 128.0f + brightness * 128.0f);
    };

    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), colour.getAlpha());
}

int greyPixelsOutOf (const juce::Image& image, int step, int& total)
{
    int grey = 0;
    total = 0;

    for (int y = 0; y < image.getHeight(); y += step)
        for (int x = 0; x < image.getWidth(); x += step)
        {
            const auto c = image.getPixelAt (x, y);

            if (c.getAlpha() == 0)
                continue;

            ++total;
            grey += isGrey (c, 2) ? 1 : 0;
        }

    return grey;
}
} // namespace

// The formula, on single pixels: opaque, half-transparent (where working on
// premultiplied channels would go wrong), and without alpha.
TEST (SharedData, AdjustmentFormulaWorksOnStraightColours)
{
    struct Case
    {
        float brightness, contrast;
        int channel, alpha, expected;
    };

    // clang-format off
    const Case cases[] = {
        // contrast 0.5 and brightness 0.5: 0, 64, 128, 200 give 2, 97, 192, 255
        { 0.5f, 0.5f, 0, 255, 2 },
        { 0.5f, 0.5f, 64, 255, 97 },
        { 0.5f, 0.5f, 128, 255, 192 },
        { 0.5f, 0.5f, 200, 255, 255 },
        { 0.5f, 0.5f, 64, 128, 97 },
        { 0.5f, 0.5f, 128, 128, 192 },
        { 0.5f, 0.5f, 200, 96, 255 },
        // brightness alone adds or takes 64, clamped
        { 0.5f, 0.0f, 100, 255, 164 },
        { 0.5f, 0.0f, 220, 255, 255 },
        { -0.5f, 0.0f, 100, 255, 36 },
        { -0.5f, 0.0f, 40, 255, 0 },
        { -0.5f, 0.0f, 180, 128, 116 },
        // contrast -0.5 pulls towards the middle: F = 0.6738...
        { 0.0f, -0.5f, 0, 255, 41 },
        { 0.0f, -0.5f, 255, 255, 213 },
        { 0.0f, -0.5f, 255, 64, 213 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        {
            if (format == juce::Image::RGB && c.alpha != 255)
                continue;

            juce::Image pixel (format, 1, 1, true);
            // Three channels apart, so that a mix-up of channels shows too.
            const auto other = juce::jlimit (0, 255, 255 - c.channel);
            pixel.setPixelAt (0, 0, juce::Colour ((juce::uint8) c.channel, (juce::uint8) other, (juce::uint8) c.channel, (juce::uint8) c.alpha));
            const auto before = pixel.getPixelAt (0, 0);
            const auto after = SharedData::adjustImage (pixel, c.brightness, c.contrast).getPixelAt (0, 0);
            const auto label = juce::String (c.channel) + " alpha " + juce::String (c.alpha) + " b " + juce::String (c.brightness)
                               + " c " + juce::String (c.contrast) + (format == juce::Image::RGB ? " RGB" : " ARGB");

            // Exactly what the formula gives on the colour as getPixelAt reads
            // it, stored back with setPixelAt.
            juce::Image reference (format, 1, 1, true);
            reference.setPixelAt (0, 0, formula (before, c.brightness, c.contrast));
            EXPECT_EQ (after.getARGB(), reference.getPixelAt (0, 0).getARGB()) << label;

            // And near the table's value: storing a straight colour
            // premultiplied at low alpha rounds by a few steps.
            const int tolerance = c.alpha == 255 ? 0 : 4;
            EXPECT_NEAR (after.getRed(), c.expected, tolerance) << label;
            EXPECT_NEAR (after.getBlue(), c.expected, tolerance) << label;
            EXPECT_EQ (after.getAlpha(), before.getAlpha()) << label;
            EXPECT_EQ (pixel.getPixelAt (0, 0), before) << "the source stays as it was: " << label;
        }
    }

    EXPECT_FALSE (SharedData::adjustImage ({}, 0.3f, 0.3f).isValid());
}

// A pass works on its own fresh decode: (0, 0) after an adjustment gives the
// pictures back as they are embedded, the bypassed meter is grey after every
// pass, and the listeners hear of each set on the message thread.
TEST (SharedDataThreads, PassesStartFromTheEmbeddedImagesAndKeepTheBypassedMeterGrey)
{
    auto cache = std::make_shared<SharedData> ("Test");
    CountingListener listener;
    cache->addListener (&listener);

    const auto first = cache->getImages();
    ASSERT_NE (first, nullptr);
    expectImagesCarry (*first, 0.0f, 0.0f);

    ASSERT_TRUE (cache->setImageAdjustment (0.3f, 0.25f));
    EXPECT_TRUE (cache->isAdjusting());
    // Swapped in on the message thread only: until the loop runs, the old set stands.
    EXPECT_EQ (cache->getImages(), first);
    ASSERT_TRUE (pumpUntil ([&] { return listener.notices == 1; }, 20000));
    EXPECT_FALSE (cache->isAdjusting());

    const auto adjusted = cache->getImages();
    EXPECT_NE (adjusted, first);
    expectImagesCarry (*adjusted, 0.3f, 0.25f);
    // An editor that copied from the old set keeps valid images.
    EXPECT_TRUE (first->mainKnobImage.isValid());

    int total = 0;
    const int grey = greyPixelsOutOf (adjusted->meterBypassedImage, 7, total);
    ASSERT_GT (total, 1000);
    EXPECT_EQ (grey, total);
    int colourTotal = 0;
    const int greyInColour = greyPixelsOutOf (adjusted->meterImage, 7, colourTotal);
    EXPECT_LT (greyInColour, colourTotal * 9 / 10) << "the meter has colour, so grey means something";

    ASSERT_TRUE (cache->setImageAdjustment (0.0f, 0.0f));
    ASSERT_TRUE (pumpUntil ([&] { return listener.notices == 2; }, 20000));
    expectImagesCarry (*cache->getImages(), 0.0f, 0.0f);

    // The values of the last request again: nothing to do, nothing announced.
    EXPECT_FALSE (cache->setImageAdjustment (0.0f, 0.0f));
    pump (50);
    EXPECT_EQ (listener.notices, 2);

    cache->removeListener (&listener);
}

// Two requests in quick succession: the second wins, and the listeners hear
// of the images exactly once, after it.
TEST (SharedDataThreads, LastOfTwoQuickRequestsWinsWithOneNotice)
{
    auto cache = std::make_shared<SharedData> ("Test");
    CountingListener listener;
    cache->addListener (&listener);
    cache->getImages();

    ASSERT_TRUE (cache->setImageAdjustment (0.4f, -0.3f));
    // Let the first pass get going, so that the second comes in during it.
    juce::Thread::sleep (30);
    ASSERT_TRUE (cache->setImageAdjustment (-0.2f, 0.45f));
    EXPECT_FLOAT_EQ (cache->getBrightness(), -0.2f);

    ASSERT_TRUE (pumpUntil ([&] { return listener.notices > 0 && ! cache->isAdjusting(); }, 30000));
    pump (200);
    EXPECT_EQ (listener.notices, 1);
    expectImagesCarry (*cache->getImages(), -0.2f, 0.45f);

    // A third one after the others were through is a pass of its own.
    ASSERT_TRUE (cache->setImageAdjustment (0.1f, 0.1f));
    ASSERT_TRUE (pumpUntil ([&] { return listener.notices == 2; }, 20000));
    expectImagesCarry (*cache->getImages(), 0.1f, 0.1f);

    cache->removeListener (&listener);
}

// Requests from another thread (a processor built on a host's worker thread)
// while the message thread decodes the first set are not lost.
TEST (SharedDataThreads, RequestsFromAnotherThreadDuringTheFirstDecodeAreApplied)
{
    auto cache = std::make_shared<SharedData> ("Test");
    CountingListener listener;
    cache->addListener (&listener);

    std::array<float, 20> values {};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 0.01f * (float) (i + 1);

    std::atomic<bool> go { false };
    std::thread other ([&] {
        while (! go.load())
            std::this_thread::yield();

        for (const auto v : values)
            cache->setImageAdjustment (v, -v);
    });

    go = true;
    cache->getImages();
    other.join();

    ASSERT_TRUE (pumpUntil ([&] { return ! cache->isAdjusting(); }, 30000));
    pump (100);
    expectImagesCarry (*cache->getImages(), values.back(), -values.back());
    EXPECT_LE (listener.notices, 1);
    cache->removeListener (&listener);
}

// The last processor goes while a pass runs: its destructor stops the pass
// within a row of pixels (not at its end) and nothing is announced afterwards.
TEST (SharedDataThreads, DestroyedDuringAPassNeitherWaitsForItNorCallsBack)
{
    // How long one whole pass takes on this machine, as the measure.
    double passMs = 0.0;
    {
        auto cache = std::make_shared<SharedData> ("Test");
        CountingListener listener;
        cache->addListener (&listener);
        cache->getImages();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        cache->setImageAdjustment (0.3f, 0.3f);
        ASSERT_TRUE (pumpUntil ([&] { return listener.notices == 1; }, 30000));
        passMs = juce::Time::getMillisecondCounterHiRes() - start;
        cache->removeListener (&listener);
    }

    CountingListener listener;
    double destroyMs = 0.0;
    {
        auto cache = std::make_shared<SharedData> ("Test");
        cache->addListener (&listener);
        cache->getImages();
        cache->setImageAdjustment (-0.3f, 0.2f);
        juce::Thread::sleep (juce::jlimit (5, 200, (int) (passMs * 0.1)));

        const auto start = juce::Time::getMillisecondCounterHiRes();
        cache.reset();
        destroyMs = juce::Time::getMillisecondCounterHiRes() - start;
    }

    pump ((int) juce::jmin (2000.0, passMs * 2.0));
    EXPECT_EQ (listener.notices, 0);
    EXPECT_LT (destroyMs, passMs * 0.6) << "a whole pass takes " << passMs << " ms";
}
