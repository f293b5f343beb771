/*
 * Builds juce::Font values on a few shared typefaces, adding only the size and, in like, the scale
 * and kerning. The regular and bold faces come from the look-and-feel; other embedded faces go
 * through a mutex-guarded cache keyed by resource name. head tries that cache first and falls back
 * to regular.
 */
#include "ui/WendleFonts.h"

#include "ui/WendleLookAndFeel.h"

#include <BinaryData.h>

#include <map>
#include <mutex>
#include <string>

namespace wendle::fonts
{

juce::Font regular (float height)
{
    return juce::Font (WendleLookAndFeel::getRegularTypeface()).withHeight (height);
}

juce::Font bold (float height)
{
    return juce::Font (WendleLookAndFeel::getBoldTypeface()).withHeight (height);
}

juce::Font like (const juce::Font& font)
{
    const auto face = font.getStyleFlags() == juce::Font::bold ? WendleLookAndFeel::getBoldTypeface()
                                                               : WendleLookAndFeel::getRegularTypeface();
    return juce::Font (face)
        .withHeight (font.getHeight())
        .withHorizontalScale (font.getHorizontalScale())
        .withExtraKerningFactor (font.getExtraKerningFactor());
}

juce::Typeface::Ptr embeddedTypeface (const char* resourceName)
{
    static std::mutex lock;
    static std::map<std::string, juce::Typeface::Ptr> faces;

    const std::lock_guard<std::mutex> guard (lock);

    const auto found = faces.find (resourceName);

    if (found != faces.end())
        return found->second;

    int size = 0;
    juce::Typeface::Ptr face;

    if (const auto* data = BinaryData::getNamedResource (resourceName, size); data != nullptr && size > 0)
        face = juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));

    // A failed lookup is stored as null too, so a missing resource is searched for once and later
    // calls get the null from the map.
    faces[resourceName] = face;
    return face;
}

juce::Font head (float height)
{
    if (auto face = embeddedTypeface ("HeadFont_ttf"))
        return juce::Font (face).withHeight (height);

    return regular (height);
}

} // namespace wendle::fonts
