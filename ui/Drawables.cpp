/*
 * Parses the bytes afresh on each call, so every caller owns a separate drawing; only exact black
 * is recoloured.
 */
#include "ui/Drawables.h"

namespace wendle
{

std::unique_ptr<juce::Drawable> inkedDrawable (const void* svgData, std::size_t size, juce::Colour ink)
{
    auto drawable = juce::Drawable::createFromImageData (svgData, size);

    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::black, ink);

    return drawable;
}

} // namespace wendle
