#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class Tarsel2;
class Tarsel2PluginWindow;

/** The processor's editor: a thin frame around the main panel, which is laid
    out at its design size of 1000 x 630 and shown scaled by one transform, so
    that the whole editor resizes between half and double size at a fixed
    aspect ratio. The chosen scale is the processor's, and the per-plug-in
    settings are saved shortly after every size change. Message thread only.
*/
class Tarsel2Editor : public juce::AudioProcessorEditor,
                      private juce::Timer
{
public:
    explicit Tarsel2Editor (Tarsel2& processor);
    ~Tarsel2Editor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    Tarsel2PluginWindow* getWindow() const noexcept { return window.get(); }

    /** The size the editor takes for a scale: (trunc (scale x 1000), trunc (scale x 630)). */
    static juce::Rectangle<int> sizeForScale (double scale) noexcept;
    /** The scale a width gives, clamped to the processor's scale limits. */
    static double scaleForWidth (int width) noexcept;
    // The save follows the first resize of a burst after this long; a reset to
    // 100 % is applied once more and saved after the short delay.
    static constexpr int saveDelayMs = 1500;
    static constexpr int resetDelayMs = 100;

private:
    void timerCallback() override;
    void applyScale();

    Tarsel2& processor;
    std::unique_ptr<Tarsel2PluginWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarsel2Editor)
};
