#include "editor/Head.h"

#include "effect/Tarsel2Parameters.h"
#include "framework/ParameterGesture.h"
#include "ui/MenuPort.h"

#include <BinaryData.h>

namespace
{
// The text a head shows while its head is switched off: no rate to choose.
const juce::String headOffText ("- - -");
constexpr juce::uint32 noteColour = 0xFFA7D075;
} // namespace

Head::Head()
{
    rebuildSyncMenu();
}

Head::~Head()
{
    knob.removeListener (this);
}

void Head::setup (juce::AudioProcessorParameter* p)
{
    parameter = p;

    // Every pixel of this strip is transparent: the knob draws nothing and is
    // only the area a drag turns.
    const auto strip = juce::ImageCache::getFromMemory (BinaryData::transparent53x22_png, BinaryData::transparent53x22_pngSize);

    addAndMakeVisible (knob);
    // No popup host: a head shows its value as its note text, never in a bubble.
    knob.setPopupStyle (wendle::WendleKnob::popupDisplay, nullptr);
    knob.setup (parameter, strip, 360, 0, 0);
    knob.setLockable (false);
    knob.setEditValueEnabled (false);
    knob.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    knob.removeListener (this);
    knob.addListener (this);
}

void Head::setValue (float value)
{
    knob.setValue (value, juce::dontSendNotification);
    knob.updateValueText();

    if (parameter == nullptr)
        return;

    const auto text = parameter->getText (parameter->getValue(), 10);

    if (! text.equalsIgnoreCase (noteText))
    {
        noteText = text;
        knob.setEnabled (noteText != headOffText);
        repaint();
    }
}

void Head::setFont (const juce::Font& font)
{
    noteFont = font;
    repaint();
}

void Head::setLeftHandedMouse (bool on)
{
    leftHanded = on;
    knob.setLeftHandedMouse (on);
}

void Head::setMenuLookAndFeel (juce::LookAndFeel* menuLookAndFeel)
{
    syncMenu.setLookAndFeel (menuLookAndFeel);
}

void Head::rebuildSyncMenu()
{
    // clear() keeps the menu's look-and-feel.
    syncMenu.clear();

    for (size_t i = 0; i < tarsel2params::tempoDivisions.size(); ++i)
    {
        const juce::String name (tarsel2params::tempoDivisions[i].text);
        syncMenu.addItem ((int) i + 1, name, true, noteText.equalsIgnoreCase (name));
    }
}

void Head::mouseDown (const juce::MouseEvent&)
{
    if (! syncOn || noteText == headOffText)
        return;

    rebuildSyncMenu();

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (getHeight());

    // The port answers only while this head exists.
    wendle::MenuPort::current().show (*this, syncMenu, options, [this] (int id) { chooseDivision (id); });
}

void Head::chooseDivision (int id)
{
    if (id <= 0 || id > (int) tarsel2params::tempoDivisions.size() || parameter == nullptr)
        return;

    wendle::setWithGesture (*parameter, tarsel2params::divisionValue (id - 1));
}

void Head::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (noteColour));
    g.setFont (noteFont);
    g.drawText (noteText, 0, 0, getWidth(), 19, juce::Justification::centred, true);
}

// The knob writes its parameter itself, inside its own drag gesture: hearing
// of it here must not write it a second time, nor open a second gesture.
void Head::sliderValueChanged (juce::Slider*) {}
void Head::sliderDragStarted (juce::Slider*) {}
void Head::sliderDragEnded (juce::Slider*) {}
