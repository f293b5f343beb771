#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/** The editor's decoded bitmaps, once per process: the background, the knob
    and selector filmstrips, the meters, the switches and buttons, the
    shadows and readouts, all with the user's brightness and contrast applied.

    Every processor holds the one instance through a std::shared_ptr (it must
    always be owned by one: the background pass finds its way back through
    it). Nothing is decoded until an editor asks for the images: a host's
    plug-in scan or a headless render builds processors by the dozen and
    never looks at a picture.

    Threads. The published set (getImages) and the listener list belong to the
    message thread, or a thread that holds the message manager's lock (JUCE's
    Linux VST3 wrapper opens and closes editors from the host's thread so). A change of brightness or contrast is worked out on the
    cache's own thread into a private set, which is handed to the message
    thread, swapped in there and announced to the listeners; editors that
    copied images from the old set keep valid handles. Requests that arrive
    while a pass runs are merged: the last one wins, and the listeners hear of
    the images once, after it. setImageAdjustment may be called from any
    thread (a processor may be built on a host's worker thread).
*/
class SharedData : private juce::Thread,
                   public std::enable_shared_from_this<SharedData>
{
public:
    /** One full set of the editor's images, in the order a pass walks them. */
    struct Images
    {
        juce::Image backgroundImage;
        juce::Image mainKnobImage;
        juce::Image smallKnobDarkImage;
        juce::Image smallKnobLightImage;
        juce::Image selectorImage;
        juce::Image meterImage;
        juce::Image meterBypassedImage; // the meter, desaturated: shown while bypassed
        juce::Image ledImage;
        juce::Image buttonOnImage;
        juce::Image buttonOffImage;
        juce::Image squareButtonOffImage;
        juce::Image squareButtonOnImage;
        std::array<juce::Image, 5> oversampleImages;
        juce::Image tapeSwitchImage;
        juce::Image slideSwitchOnImage;
        juce::Image slideSwitchOffImage;
        juce::Image leverSwitchOnImage;
        juce::Image leverSwitchOffImage;
        juce::Image mainKnobShadowImage;
        juce::Image smallKnobShadowImage;
        juce::Image selectorShadowImage;
        juce::Image readoutImage;
        juce::Image readoutSmallImage;

        /** The adjustment these images carry. */
        float brightness = 0.0f;
        float contrast = 0.0f;

        static constexpr int numImages = 27;

        /** Calls f (juce::Image&) on each of the 27 images in member order. */
        template <typename Function>
        void forEachImage (Function&& f)
        {
            for (auto* image : { &backgroundImage, &mainKnobImage, &smallKnobDarkImage, &smallKnobLightImage,
                                 &selectorImage, &meterImage, &meterBypassedImage, &ledImage, &buttonOnImage,
                                 &buttonOffImage, &squareButtonOffImage, &squareButtonOnImage })
                f (*image);

            for (auto& image : oversampleImages)
                f (image);

            for (auto* image : { &tapeSwitchImage, &slideSwitchOnImage, &slideSwitchOffImage, &leverSwitchOnImage,
                                 &leverSwitchOffImage, &mainKnobShadowImage, &smallKnobShadowImage,
                                 &selectorShadowImage, &readoutImage, &readoutSmallImage })
                f (*image);
        }

        /** Bytes of pixel memory the images hold. */
        juce::int64 getPixelBytes() const;
    };

    /** Told on the message thread when a new set has been swapped in. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void sharedImagesChanged() = 0;
    };

    /** The re-render thread is named after the product ("<product>GraphicUpdate"). */
    explicit SharedData (const juce::String& productName);
    /** Stops a running pass (within one row of pixels); its result is dropped
        and no listener hears of it. */
    ~SharedData() override;

    /** The current images. The first call decodes the set and applies the
        adjustment asked for so far, on the calling thread. The handle stays
        valid after a later swap. Message thread. */
    std::shared_ptr<const Images> getImages();

    /** True once getImages has decoded a set. Any thread. */
    bool hasDecodedImages() const noexcept { return decoded.load(); }

    /** The images are to carry this brightness and contrast (each -0.5..0.5,
        clamped by the settings that feed them). Before the first decode it is
        only remembered. After it, a pass starts on the cache's thread unless
        these are the values of the last request already; its set is swapped
        in on the message thread and announced to the listeners. Gives true
        when a new set is on its way (the listeners will be told). Any thread. */
    bool setImageAdjustment (float brightness, float contrast);

    /** The adjustment of the last request (what the images carry, or will). */
    float getBrightness() const;
    float getContrast() const;

    /** A pass has been asked for and its set is not swapped in yet. */
    bool isAdjusting() const;

    /** Message thread; a listener removes itself before it goes. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    /** Decodes every image from the embedded PNGs (slots whose data do not
        decode stay null). Any thread; returns null when asked to stop first. */
    static std::shared_ptr<Images> loadImages (const std::function<bool()>& shouldStop = {});

    /** The pixel operation on a copy of the image: with F = (C + 255) x 259 /
        ((259 - C) x 255), C = contrast x 100 and B = brightness x 128, each of
        red, green and blue becomes (v - 128) x F + 128 + B, clamped to 0..255
        and truncated; alpha is kept. Works on un-premultiplied channels, so
        half-transparent pixels keep their colour. A null image gives a null
        image. */
    static juce::Image adjustImage (const juce::Image& source, float brightness, float contrast);

    /** Adjusts every image of the set in place (the bypassed meter is
        desaturated again afterwards). False when shouldStop said so, checked
        once per row. */
    static bool adjustImages (Images& images, float brightness, float contrast,
                              const std::function<bool()>& shouldStop = {});

    /** How many full sets this process has decoded. */
    static int getDecodeCount() noexcept { return decodeCount.load(); }

private:
    struct Adjustment
    {
        float brightness = 0.0f, contrast = 0.0f;
        bool operator== (const Adjustment& o) const noexcept { return brightness == o.brightness && contrast == o.contrast; }
    };

    void run() override;
    void install (std::shared_ptr<Images> images, juce::uint64 generation);

    static std::atomic<int> decodeCount;

    // Message thread only.
    std::shared_ptr<const Images> current;
    std::vector<Listener*> listeners;

    // Guards every field below; held only for a few instructions, never
    // around decoding or pixel work.
    mutable std::mutex requestLock;
    Adjustment wanted;                  // the last request
    bool passPending = false;           // a request the worker has not taken yet
    bool workerActive = false;          // the worker runs, or is about to
    juce::uint64 requestGeneration = 0; // counts requests made after the first decode
    juce::uint64 installedGeneration = 0;

    std::atomic<bool> decoded { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};
