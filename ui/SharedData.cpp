#include "ui/SharedData.h"

#include <BinaryData.h>

#include <algorithm>

std::atomic<int> SharedData::decodeCount { 0 };

namespace
{
juce::Image decode (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
}

// The formula's result for every channel value: one table per pass, so the
// pixel loop only looks up.
using ChannelTable = std::array<juce::uint8, 256>;

ChannelTable makeChannelTable (float brightness, float contrast)
{
    const float c = contrast * 100.0f;
    const float factor = (c + 255.0f) * 259.0f / ((259.0f - c) * 255.0f);
    const float offset = brightness * 128.0f;

    ChannelTable table {};

    for (int v = 0; v < 256; ++v)
    {
        const float adjusted = ((float) v - 128.0f) * factor + 128.0f + offset;
        table[(size_t) v] = (juce::uint8) (int) juce::jlimit (0.0f, 255.0f, adjusted);
    }

    return table;
}

// In place, on the straight (un-premultiplied) colour of every pixel, as
// getPixelAt and setPixelAt would see it, at a fraction of their cost.
bool adjustPixels (juce::Image& image, const ChannelTable& table, const std::function<bool()>& shouldStop)
{
    if (! image.isValid())
        return true;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto map = [&table] (juce::uint8 v) { return table[v]; };

    for (int y = 0; y < data.height; ++y)
    {
        if (shouldStop != nullptr && shouldStop())
            return false;

        auto* pixel = data.getLinePointer (y);

        if (data.pixelFormat == juce::Image::ARGB)
        {
            for (int x = 0; x < data.width; ++x, pixel += data.pixelStride)
            {
                auto& p = *reinterpret_cast<juce::PixelARGB*> (pixel);
                const auto alpha = p.getAlpha();

                if (alpha == 0)
                    continue; // nothing to see, and nothing changes

                if (alpha == 255)
                {
                    p.setARGB (255, map (p.getRed()), map (p.getGreen()), map (p.getBlue()));
                    continue;
                }

                auto straight = p;
                straight.unpremultiply();
                straight.setARGB (alpha, map (straight.getRed()), map (straight.getGreen()), map (straight.getBlue()));
                straight.premultiply();
                p = straight;
            }
        }
        else if (data.pixelFormat == juce::Image::RGB)
        {
            for (int x = 0; x < data.width; ++x, pixel += data.pixelStride)
            {
                auto& p = *reinterpret_cast<juce::PixelRGB*> (pixel);
                p.setARGB (255, map (p.getRed()), map (p.getGreen()), map (p.getBlue()));
            }
        }
        else
        {
            return true; // a single-channel image holds no colour to adjust
        }
    }

    return true;
}
} // namespace

//==============================================================================
juce::int64 SharedData::Images::getPixelBytes() const
{
    juce::int64 bytes = 0;

    const_cast<Images&> (*this).forEachImage ([&bytes] (const juce::Image& image) {
        if (image.isValid())
        {
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
            bytes += (juce::int64) data.lineStride * data.height;
        }
    });

    return bytes;
}

//==============================================================================
SharedData::SharedData (const juce::String& productName)
    : juce::Thread (productName + "GraphicUpdate")
{
}

SharedData::~SharedData()
{
    // The pixel loop looks at this once a row, so the wait is short; the
    // set it was making is dropped, and nobody is told.
    stopThread (-1);
}

std::shared_ptr<const SharedData::Images> SharedData::getImages()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (current != nullptr)
        return current;

    Adjustment adjustment;
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        adjustment = wanted;
    }

    auto images = loadImages();

    if (! (adjustment == Adjustment {}))
        adjustImages (*images, adjustment.brightness, adjustment.contrast);

    current = images;

    // A request that came in meanwhile (from another thread) has not been
    // applied yet: it gets a pass of its own.
    Adjustment latest;
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        decoded = true;
        latest = wanted;
        wanted = adjustment;
    }

    if (! (latest == adjustment))
        setImageAdjustment (latest.brightness, latest.contrast);

    return current;
}

bool SharedData::setImageAdjustment (float brightness, float contrast)
{
    const Adjustment request { brightness, contrast };
    bool launch = false;
    {
        const std::lock_guard<std::mutex> lock (requestLock);

        if (! decoded)
        {
            wanted = request; // applied when the first editor decodes the set
            return false;
        }

        if (request == wanted)
            return installedGeneration != requestGeneration;

        wanted = request;
        passPending = true;
        ++requestGeneration;

        if (! workerActive)
            workerActive = launch = true;
    }

    if (launch)
    {
        // Only a cache owned by a shared_ptr can hand its set back.
        jassert (! weak_from_this().expired());

        // A worker that has just finished its last pass may still be on its
        // way out; it is gone within moments.
        if (! startThread())
        {
            waitForThreadToExit (-1);
            startThread();
        }
    }

    return true;
}

float SharedData::getBrightness() const
{
    const std::lock_guard<std::mutex> lock (requestLock);
    return wanted.brightness;
}

float SharedData::getContrast() const
{
    const std::lock_guard<std::mutex> lock (requestLock);
    return wanted.contrast;
}

bool SharedData::isAdjusting() const
{
    const std::lock_guard<std::mutex> lock (requestLock);
    return installedGeneration != requestGeneration;
}

void SharedData::run()
{
    const auto shouldStop = [this] { return threadShouldExit(); };

    for (;;)
    {
        Adjustment adjustment;
        juce::uint64 generation = 0;
        {
            const std::lock_guard<std::mutex> lock (requestLock);

            if (! passPending || threadShouldExit())
            {
                workerActive = false;
                return;
            }

            adjustment = wanted;
            generation = requestGeneration;
            passPending = false;
        }

        // A fresh decode each pass, so that one adjustment never builds on
        // another; the set stays private to this thread until it is handed over.
        auto images = loadImages (shouldStop);

        if (images == nullptr || ! adjustImages (*images, adjustment.brightness, adjustment.contrast, shouldStop))
        {
            const std::lock_guard<std::mutex> lock (requestLock);
            workerActive = false;
            return;
        }

        {
            const std::lock_guard<std::mutex> lock (requestLock);

            if (passPending)
                continue; // a newer request came in: only its set is handed over
        }

        juce::MessageManager::callAsync ([weak = weak_from_this(), images = std::move (images), generation]() mutable {
            if (auto self = weak.lock())
                self->install (std::move (images), generation);
        });
    }
}

void SharedData::install (std::shared_ptr<Images> images, juce::uint64 generation)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    {
        const std::lock_guard<std::mutex> lock (requestLock);

        if (generation != requestGeneration)
            return; // a newer request's set follows

        installedGeneration = generation;
    }

    current = std::move (images);

    // A listener may remove itself, or another one, while it is told.
    const auto toTell = listeners;

    for (auto* listener : toTell)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->sharedImagesChanged();
}

void SharedData::addListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void SharedData::removeListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

//==============================================================================
std::shared_ptr<SharedData::Images> SharedData::loadImages (const std::function<bool()>& shouldStop)
{
    using namespace BinaryData;
    auto images = std::make_shared<Images>();
    auto& s = *images;

    struct Slot
    {
        juce::Image* image;
        const char* data;
        int size;
    };

    // clang-format off
    const Slot slots[] = {
        { &s.backgroundImage, bg_2_png, bg_2_pngSize },
        { &s.mainKnobImage, main_knob_png, main_knob_pngSize },
        { &s.smallKnobDarkImage, small_knob_dark_png, small_knob_dark_pngSize },
        { &s.smallKnobLightImage, small_knob_light_png, small_knob_light_pngSize },
        { &s.selectorImage, selector1_png, selector1_pngSize },
        { &s.meterImage, meter1_png, meter1_pngSize },
        { &s.ledImage, led_png, led_pngSize },
        { &s.buttonOnImage, button_on_png, button_on_pngSize },
        { &s.buttonOffImage, button_off_png, button_off_pngSize },
        { &s.squareButtonOffImage, oversample_off_png, oversample_off_pngSize },
        { &s.squareButtonOnImage, oversample_on_png, oversample_on_pngSize },
        { &s.oversampleImages[0], oversample_1_png, oversample_1_pngSize },
        { &s.oversampleImages[1], oversample_2_png, oversample_2_pngSize },
        { &s.oversampleImages[2], oversample_3_png, oversample_3_pngSize },
        { &s.oversampleImages[3], oversample_4_png, oversample_4_pngSize },
        { &s.oversampleImages[4], oversample_5_png, oversample_5_pngSize },
        { &s.tapeSwitchImage, tape_switch_png, tape_switch_pngSize },
        { &s.slideSwitchOnImage, switch1_on_png, switch1_on_pngSize },
        { &s.slideSwitchOffImage, switch1_off_png, switch1_off_pngSize },
        { &s.leverSwitchOnImage, switch2_on_png, switch2_on_pngSize },
        { &s.leverSwitchOffImage, switch2_off_png, switch2_off_pngSize },
        { &s.mainKnobShadowImage, main_knob_shadow_png, main_knob_shadow_pngSize },
        { &s.smallKnobShadowImage, small_knob_shadow_png, small_knob_shadow_pngSize },
        { &s.selectorShadowImage, selector_shadow_png, selector_shadow_pngSize },
        { &s.readoutImage, readout_png, readout_pngSize },
        { &s.readoutSmallImage, readout_small_png, readout_small_pngSize },
    };
    // clang-format on

    for (const auto& slot : slots)
    {
        if (shouldStop != nullptr && shouldStop())
            return nullptr;

        *slot.image = decode (slot.data, slot.size);
    }

    // The bypassed meter: the same pixels, grey.
    if (s.meterImage.isValid())
    {
        s.meterBypassedImage = s.meterImage.createCopy();
        s.meterBypassedImage.desaturate();
    }

    ++decodeCount;
    return images;
}

juce::Image SharedData::adjustImage (const juce::Image& source, float brightness, float contrast)
{
    if (! source.isValid())
        return {};

    auto copy = source.createCopy();
    adjustPixels (copy, makeChannelTable (brightness, contrast), {});
    return copy;
}

bool SharedData::adjustImages (Images& images, float brightness, float contrast, const std::function<bool()>& shouldStop)
{
    images.brightness = brightness;
    images.contrast = contrast;

    if (brightness == 0.0f && contrast == 0.0f)
        return true; // freshly decoded images are the unadjusted ones

    const auto table = makeChannelTable (brightness, contrast);
    bool finished = true;

    images.forEachImage ([&] (juce::Image& image) {
        if (! finished)
            return;

        // The set is private to the caller: its images are adjusted where they are.
        finished = adjustPixels (image, table, shouldStop);

        if (finished && &image == &images.meterBypassedImage && image.isValid())
            image.desaturate();
    });

    return finished;
}
