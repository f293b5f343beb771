#pragma once

#include "framework/PluginNotifications.h"
#include "framework/SettingsKeys.h"
#include "framework/WendleProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class Tarsel2;
namespace wendle
{
class SettingsStore;
}

/** What the options menu needs from the panel that shows it. The panel
    implements it and lives as long as getOptionsComponent() does.

    Message thread.
*/
class OptionsMenuHost
{
public:
    virtual ~OptionsMenuHost() = default;

    virtual Tarsel2& getOptionsProcessor() = 0;

    /** The panel's own settings store: the maker-wide switches are loaded,
        set and saved through it at once. */
    virtual wendle::SettingsStore& getOptionsSettings() = 0;

    /** The component the menu belongs to (the panel). Its label text colour
        tints the gear, and an action that runs once it has gone does nothing:
        JUCE calls an item's action asynchronously after the menu closed. */
    virtual juce::Component& getOptionsComponent() = 0;

    /** Asks for a folder of older presets and imports it. */
    virtual void importOlderPresets() = 0;
    /** Brightness or contrast changed: re-render the bitmaps with them and
        rebuild the panel. */
    virtual void rebuildImages() = 0;
    /** Gives the editor this size, keeping its position. */
    virtual void setEditorBounds (int width, int height) = 0;
    /** To every knob and button that follows a parameter. */
    virtual void applyLeftHandedMouse (bool leftHanded) = 0;
    /** Attach the drawing context to the editor's topmost component, or detach it. */
    virtual void applyAcceleratedDrawing (bool accelerated) = 0;
    virtual void showAbout() = 0;
};

/** The options menu: when the echo is cleared, which path is oversampled,
    the case-knock sound, the import of older presets, the clipboard, the
    maker-wide switches, the image adjustment, the window size, the web page
    and the about box. Every item carries its action and no id. The ticks are
    taken from the values when the menu is built, so it is built afresh before
    each showing. Every option that lives in the per-plug-in settings is saved
    as soon as it changes; a maker-wide switch is written into the file as it
    stands then (loaded first, so that other plug-ins' keys survive).
*/
namespace optionsmenu
{
// Texts of the menu.
inline constexpr const char* audioOptions = "Audio Options";
inline constexpr const char* clearBuffer = "Clear Buffer";
inline constexpr const char* clearOff = "Off";
inline constexpr const char* clearOnPlayback = "Host Playback";
inline constexpr const char* clearOnReset = "Host Reset";
inline constexpr const char* oversample = "Oversample";
inline constexpr const char* oversampleEcho = "Echo";
inline constexpr const char* oversamplePreAmp = "PreAmp";
inline constexpr const char* oversampleBoth = "Echo + Preamp";
inline constexpr const char* caseKnockSound = "Case Knock Sound";
inline constexpr const char* importPresets = "Import Older Presets...";
inline constexpr const char* clipboard = "Clipboard";
inline constexpr const char* copyState = "Copy to Clipboard";
inline constexpr const char* pasteState = "Paste from Clipboard";
inline constexpr const char* notifications = "Notifications";
inline constexpr const char* leftHandedMouse = "Left-Handed Mouse";
inline constexpr const char* acceleratedDrawing = "OpenGL Rendering";
inline constexpr const char* image = "Image Adjustments";
inline constexpr const char* brightness = "Brightness";
inline constexpr const char* contrast = "Contrast";
inline constexpr const char* resetImage = "Reset";
inline constexpr const char* windowSize = "Window Size";
inline constexpr const char* size75 = "75%";
inline constexpr const char* size100 = "100%";
inline constexpr const char* size125 = "125%";
inline constexpr const char* webPage = "Visit Website";
inline constexpr const char* about = "About";

// The maker-wide switches, under the keys the processor and the news read.
inline constexpr const char* notificationsKey = wendle::PluginNotifications::switchKey;
inline constexpr const char* leftHandedMouseKey = wendle::settingskeys::leftHandedMouse;
inline constexpr const char* acceleratedDrawingKey = wendle::settingskeys::acceleratedDrawing;

/** One step of brightness or contrast: a tick needs the stored value to be
    exactly this float. */
struct ImageStep
{
    const char* text;
    float value;
};

inline constexpr std::array<ImageStep, 13> imageSteps { {
    { "-30%", -0.3f },
    { "-25%", -0.25f },
    { "-20%", -0.2f },
    { "-15%", -0.15f },
    { "-10%", -0.1f },
    { "-5%", -0.05f },
    { "0%", 0.0f },
    { "+5%", 0.05f },
    { "+10%", 0.1f },
    { "+15%", 0.15f },
    { "+20%", 0.2f },
    { "+25%", 0.25f },
    { "+30%", 0.3f },
} };

/** The window sizes and the scales each one is ticked for (its lower end
    included or not as marked). */
struct WindowSize
{
    const char* text;
    double scale;
    double lowest, highest;
    bool lowestIncluded, highestIncluded;
};

inline constexpr std::array<WindowSize, 3> windowSizes { {
    { size75, 0.75, WendleProcessor::minimumGuiScale, 0.99, true, false },
    { size100, 1.0, 0.99, 1.01, true, true },
    { size125, 1.25, 1.01, WendleProcessor::maximumGuiScale, false, true },
} };

bool isWindowSizeTicked (const WindowSize& size, double scale) noexcept;

/** Stores the destination (0 echo, 1 pre-amplifier, 2 both), then asks the
    audio thread to apply it with its next block: the request is stored last,
    with release order, so the block that sees it sees the destination too. */
void requestOversampleDestination (Tarsel2& processor, int destination) noexcept;

/** The address the web-page item opens. */
juce::String webPageAddress();
} // namespace optionsmenu

/** The whole menu, built from the values as they are now. */
juce::PopupMenu buildOptionsMenu (OptionsMenuHost& host);

/** Builds the menu and shows it under the button, in the button's
    look-and-feel, through the menu port; the items act themselves. */
void showOptionsMenu (OptionsMenuHost& host, juce::Component& optionsButton);
