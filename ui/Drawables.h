#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

namespace wendle
{

/** A drawing of the embedded SVG data, its black ink replaced by the colour:
    how the editor tints every icon, the logo and the corner. Null when the
    data do not parse. Message thread. */
std::unique_ptr<juce::Drawable> inkedDrawable (const void* svgData, std::size_t size, juce::Colour ink);

} // namespace wendle
