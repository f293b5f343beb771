#pragma once

#include <juce_graphics/juce_graphics.h>

/** The fonts of everything the framework draws, each on an embedded typeface.

    A juce::Font built from a family name is resolved through the process's
    default look-and-feel, which is JUCE's own (a processor's look-and-feel is
    never made the default: it would dangle once that processor is deleted
    while another one lives). So a plain juce::Font comes out in the system's
    sans-serif face. Every text that should be in the product's faces takes its
    font from here; the look-and-feel's own font getters do the same.

    Any thread (the typefaces are made once, thread-safely).
*/
namespace wendle::fonts
{

/** Open Sans Regular at the height in px. */
juce::Font regular (float height);

/** Open Sans Bold at the height in px. */
juce::Font bold (float height);

/** The look-and-feel's rule for an existing font: Open Sans Bold when its
    style is exactly bold (not italic, not underlined), else Open Sans Regular;
    its height, horizontal scale and extra kerning are kept. For code written
    as juce::Font (14.0f, juce::Font::bold). */
juce::Font like (const juce::Font& font);

/** The head panels' note font, from the embedded resource HeadFont_ttf;
    Open Sans Regular until the build embeds that resource. */
juce::Font head (float height = 14.0f);

/** The typeface of a font resource embedded as BinaryData::<resourceName>
    (for example "HeadFont_ttf"), made once per name and kept for the
    process; null when no such resource is embedded. */
juce::Typeface::Ptr embeddedTypeface (const char* resourceName);

} // namespace wendle::fonts
