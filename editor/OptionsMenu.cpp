/*
 * Builds a JUCE popup menu from the values held by the processor and the settings store, and turns
 * each choice into a change of them. buildOptionsMenu() assembles the submenus and reads the ticks
 * at that moment; the actions run later and fetch the processor or store from the host again. An
 * option is written into the processor and saved, and the host is called where something on screen
 * has to follow. Per-plug-in values are saved with savePluginSettings(), maker-wide switches
 * through storeMakerWideSwitch().
 */
#include "editor/OptionsMenu.h"

#include "editor/Tarsel2Editor.h"
#include "effect/Tarsel2.h"
#include "framework/SettingsStore.h"
#include "platform/ExternalOpener.h"
#include "ui/Drawables.h"
#include "ui/MenuPort.h"

#include "ProductInfo.h"

#include <BinaryData.h>

namespace optionsmenu
{
// The ranges in windowSizes meet without overlapping, so a scale between the minimum and the
// maximum ticks exactly one row. At 0.99 the 75% row fails, as its upper end is excluded, and 100%
// is ticked; 1.01 still belongs to 100%, and 1.02 goes to 125%. A scale outside the limits ticks
// nothing.
bool isWindowSizeTicked (const WindowSize& size, double scale) noexcept
{
    const bool aboveLowest = size.lowestIncluded ? scale >= size.lowest : scale > size.lowest;
    const bool belowHighest = size.highestIncluded ? scale <= size.highest : scale < size.highest;
    return aboveLowest && belowHighest;
}

// Changes only the two atomics; setDestination() adds the saving. The flag is raised even when the
// destination is the one already stored.
void requestOversampleDestination (Tarsel2& processor, int destination) noexcept
{
    processor.oversampleDestination.store (destination, std::memory_order_release);
    processor.oversamplingChanged.store (true, std::memory_order_release);
}

juce::String webPageAddress()
{
    return ProductInfo::productPage;
}
} // namespace optionsmenu

namespace
{
using namespace optionsmenu;

/** The gear of the audio options, black replaced by the panel's text colour. */
std::unique_ptr<juce::Drawable> gearIcon (juce::Colour colour)
{
    return wendle::inkedDrawable (BinaryData::settings_svg, BinaryData::settings_svgSize, colour);
}

/** Builds the items' actions for one host: each runs only while the host's
    component exists, since JUCE calls it after the menu has gone. */
class Actions
{
public:
    explicit Actions (OptionsMenuHost& h) : host (h), component (&h.getOptionsComponent()) {}

    // Wraps an action so that it can be given to a menu item. The returned function holds its own
    // copies and no pointer to this object, so the Actions in buildOptionsMenu() may end before an
    // item is chosen.
    std::function<void()> operator() (std::function<void (OptionsMenuHost&)> action) const
    {
        return [safeComponent = component, hostPointer = &host, action = std::move (action)] {
            // SafePointer turns null when JUCE deletes the component. The raw host pointer cannot
            // tell by itself, so this test stands for both, which holds as long as the host lives
            // as long as its component.
            if (safeComponent != nullptr)
                action (*hostPointer);
        };
    }

private:
    OptionsMenuHost& host;
    juce::Component::SafePointer<juce::Component> component;
};

// Writes both flags on every call, so that choosing one mode switches the other off. Off is simply
// both false.
void setClearing (OptionsMenuHost& host, bool onStart, bool onReset)
{
    auto& processor = host.getOptionsProcessor();
    processor.clearStart.store (onStart, std::memory_order_release);
    processor.clearReset.store (onReset, std::memory_order_release);
    processor.savePluginSettings();
}

void setDestination (OptionsMenuHost& host, int destination)
{
    auto& processor = host.getOptionsProcessor();
    requestOversampleDestination (processor, destination);
    processor.savePluginSettings();
}

// Takes both values together, so that a reset changes the two with a single rebuild. The rebuild
// stays last because it draws with the stored values; buildPanelLabels(), for one, reads the
// brightness from the processor.
void setImageAdjustment (OptionsMenuHost& host, float brightness, float contrast)
{
    auto& processor = host.getOptionsProcessor();
    processor.setBrightness (brightness);
    processor.setContrast (contrast);
    processor.savePluginSettings();
    host.rebuildImages();
}

/** Writes one maker-wide switch into the file as it is now: other plug-ins
    of the maker may have saved it since this store last read it. */
void storeMakerWideSwitch (wendle::SettingsStore& settings, const char* key, bool on)
{
    settings.loadGlobal();
    // Kept as the integer 1 or 0, which buildOptionsMenu() reads back with getGlobalBool().
    settings.setGlobalInt (key, on ? 1 : 0);
    settings.saveGlobal();
}

juce::PopupMenu buildAudioOptions (Tarsel2& processor, const Actions& act)
{
    // If both flags were stored as true, both rows would be ticked and Off would not. The actions
    // below never set the two together.
    const bool onStart = processor.clearStart.load();
    const bool onReset = processor.clearReset.load();

    juce::PopupMenu clearing;
    clearing.addItem (clearOff, true, ! onStart && ! onReset, act ([] (auto& h) { setClearing (h, false, false); }));
    clearing.addItem (clearOnPlayback, true, onStart, act ([] (auto& h) { setClearing (h, true, false); }));
    clearing.addItem (clearOnReset, true, onReset, act ([] (auto& h) { setClearing (h, false, true); }));

    // Any other stored number ticks none: the processor then oversamples neither path.
    const int destination = processor.oversampleDestination.load();

    // clang-format off
    const std::pair<const char*, Tarsel2::OversampleDestination> destinations[] {
        { oversampleEcho, Tarsel2::oversampleEcho },
        { oversamplePreAmp, Tarsel2::oversamplePreAmp },
        { oversampleBoth, Tarsel2::oversampleBoth },
    };
    // clang-format on

    juce::PopupMenu oversampling;

    for (const auto& [text, value] : destinations)
    {
        // A plain copy for the lambda to keep: C++17 does not let a lambda capture a structured
        // binding, and the local array is gone when the item runs.
        const auto chosen = value;
        oversampling.addItem (text, true, destination == chosen, act ([chosen] (auto& h) { setDestination (h, chosen); }));
    }

    juce::PopupMenu audio;
    audio.addSubMenu (clearBuffer, clearing);
    audio.addSeparator();
    audio.addSubMenu (oversample, oversampling);
    audio.addSeparator();
    // Flips the value found at the moment of the click, not the one the tick was built from.
    audio.addItem (caseKnockSound, true, processor.tolexSound.load(), act ([] (OptionsMenuHost& h) {
                       auto& p = h.getOptionsProcessor();
                       p.tolexSound.store (! p.tolexSound.load());
                       p.savePluginSettings();
                   }));

    return audio;
}

juce::PopupMenu buildImageMenu (Tarsel2& processor, const Actions& act)
{
    const float brightness = processor.getBrightness();
    const float contrast = processor.getContrast();

    juce::PopupMenu brightnessMenu, contrastMenu;

    for (const auto& step : imageSteps)
    {
        // Copied so that the two lambdas own the number. Each sets its own adjustment to it and
        // reads the other from the processor when clicked, which leaves that one unchanged.
        const float value = step.value;
        brightnessMenu.addItem (step.text, true, brightness == value, act ([value] (OptionsMenuHost& h) {
                                    setImageAdjustment (h, value, h.getOptionsProcessor().getContrast());
                                }));
        contrastMenu.addItem (step.text, true, contrast == value, act ([value] (OptionsMenuHost& h) {
                                  setImageAdjustment (h, h.getOptionsProcessor().getBrightness(), value);
                              }));
    }

    juce::PopupMenu imageMenu;
    // The qualifier is needed: the local floats named brightness and contrast hide the menu texts
    // of the same names.
    imageMenu.addSubMenu (optionsmenu::brightness, brightnessMenu);
    imageMenu.addSubMenu (optionsmenu::contrast, contrastMenu);
    imageMenu.addSeparator();
    // Equal to choosing 0% in both submenus, but with one save and one rebuild.
    imageMenu.addItem (resetImage, true, false, act ([] (auto& h) { setImageAdjustment (h, 0.0f, 0.0f); }));
    return imageMenu;
}

juce::PopupMenu buildWindowSizeMenu (Tarsel2& processor, const Actions& act)
{
    const double scale = processor.getGuiScale();
    juce::PopupMenu sizes;

    for (const auto& size : windowSizes)
    {
        const double chosen = size.scale;
        // The tick covers a range while the action sets one exact scale: at 1.1 the 125% row is
        // ticked, and choosing it still changes the scale to 1.25.
        sizes.addItem (size.text, true, isWindowSizeTicked (size, scale), act ([chosen] (OptionsMenuHost& h) {
                           auto& p = h.getOptionsProcessor();
                           p.setGuiScale (chosen);
                           // Worked out from the chosen scale and not from the present bounds, so
                           // repeated choices cannot pile up rounding.
                           const auto bounds = Tarsel2Editor::sizeForScale (chosen);
                           h.setEditorBounds (bounds.getWidth(), bounds.getHeight());
                           p.savePluginSettings();
                       }));
    }

    return sizes;
}
} // namespace

// Building is not free of side effects: it reloads the maker-wide settings and sets the
// processor's accelerated-drawing flag from them.
juce::PopupMenu buildOptionsMenu (OptionsMenuHost& host)
{
    auto& processor = host.getOptionsProcessor();
    auto& settings = host.getOptionsSettings();
    const Actions act (host);

    juce::PopupMenu menu;

    menu.addSubMenu (audioOptions, buildAudioOptions (processor, act), true,
                     gearIcon (host.getOptionsComponent().findColour (juce::Label::textColourId)));
    menu.addSeparator();
    menu.addItem (importPresets, true, false, act ([] (auto& h) { h.importOlderPresets(); }));

    juce::PopupMenu clipboardMenu;
    clipboardMenu.addItem (copyState, true, false, act ([] (auto& h) { h.getOptionsProcessor().copyStateToClipboard(); }));
    clipboardMenu.addItem (pasteState, true, false, act ([] (auto& h) { h.getOptionsProcessor().pasteStateFromClipboard(); }));
    menu.addSubMenu (clipboard, clipboardMenu);
    menu.addSeparator();

    // The switch as the file has it now; the action writes the opposite of
    // what was shown, so a stale menu cannot toggle it back unseen.
    settings.loadGlobal();
    // A file without this key counts as notifications switched on.
    const bool notificationsShown = settings.getGlobalBool (notificationsKey, true);
    menu.addItem (notifications, true, notificationsShown, act ([notificationsShown] (OptionsMenuHost& h) {
                      storeMakerWideSwitch (h.getOptionsSettings(), notificationsKey, ! notificationsShown);
                  }));

    // The tick and the new value come from the processor, not from the file. The new value is then
    // written to the file and passed to the controls.
    menu.addItem (leftHandedMouse, true, processor.isLeftHandedMouse(), act ([] (OptionsMenuHost& h) {
                      auto& p = h.getOptionsProcessor();
                      const bool on = ! p.isLeftHandedMouse();
                      p.setLeftHandedMouse (on);
                      storeMakerWideSwitch (h.getOptionsSettings(), leftHandedMouseKey, on);
                      h.applyLeftHandedMouse (on);
                  }));
    menu.addSeparator();

    // Takes over the stored switch before the tick is read, so a change saved by another plug-in
    // shows here. It relies on the loadGlobal() above; without a stored key the switch is off.
    processor.setGuiAccelerated (settings.getGlobalBool (acceleratedDrawingKey, false));
    menu.addItem (acceleratedDrawing, true, processor.isGuiAccelerated(), act ([] (OptionsMenuHost& h) {
                      auto& p = h.getOptionsProcessor();
                      const bool on = ! p.isGuiAccelerated();
                      p.setGuiAccelerated (on);
                      storeMakerWideSwitch (h.getOptionsSettings(), acceleratedDrawingKey, on);
                      h.applyAcceleratedDrawing (on);
                  }));

    menu.addSubMenu (image, buildImageMenu (processor, act));
    menu.addSubMenu (windowSize, buildWindowSizeMenu (processor, act));
    menu.addSeparator();
    // The host is not used, but the item still goes through act, so it too does nothing once the
    // panel has gone.
    menu.addItem (webPage, true, false, act ([] (auto&) { wendle::ExternalOpener::current().openWebLink (webPageAddress()); }));
    menu.addItem (about, true, false, act ([] (auto& h) { h.showAbout(); }));

    return menu;
}

void showOptionsMenu (OptionsMenuHost& host, juce::Component& optionsButton)
{
    wendle::MenuPort::current().show (optionsButton, buildOptionsMenu (host),
                                      juce::PopupMenu::Options().withTargetComponent (&optionsButton), {});
}
