#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** Helpers of the GUI tests: components rendered headless into images (kept as
    PNG files to look at), pixel probes, mouse events built and delivered,
    the message loop pumped, and menus read as data.

    Never open a real menu, alert or file dialog in a test: build menus in a
    function and read them with the menu helpers below; dialogs and the
    system opener go through wendle::ScriptedDialogPort and
    wendle::RecordingExternalOpener (platform/). The GUI test program runs
    under virtual X servers (tests/support/with-xvfb.sh), so incidental display
    calls work.
*/
namespace testsupport
{

//==============================================================================
// Images

/** The component and its children as the screen would show them, at the scale. */
juce::Image render (juce::Component& component, float scale = 1.0f);

/** A transparent ARGB image of width x height (logical px) drawn by paint at the scale. */
juce::Image draw (int width, int height, const std::function<void (juce::Graphics&)>& paint, float scale = 1.0f);

/** One level of a menu as JUCE's menu window lays it out, drawn through the
    look-and-feel with the items' own texts, ticks and icons.
    standardItemHeight as the menu's options give it (-1: the look-and-feel's). */
juce::Image drawMenuLevel (juce::LookAndFeel& laf, const juce::PopupMenu& menu, float scale,
                           int standardItemHeight = -1);

/** Keeps the image when TARSEL2_SCREENSHOT_DIR names a folder,
    as <folder>/<Suite>.<Test>-<name>.png; gives that file, or juce::File()
    when images are not kept. */
juce::File keepImage (const juce::Image& image, const juce::String& name);

/** render, then keepImage. */
juce::Image snapshot (juce::Component& component, const juce::String& name, float scale = 1.0f);

/** The bounds of the pixels that differ from the background by more than
    the tolerance in any channel (alpha included); empty when none does. */
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour background = juce::Colours::transparentBlack,
                                int tolerance = 24);

/** The number of pixels for which the test holds. */
int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& test);

/** The largest alpha of any pixel in the area (the whole image by default). */
int maximumAlpha (const juce::Image& image, juce::Rectangle<int> area = {});

/** The mean colour (each channel, alpha included) of the pixels in the area. */
juce::Colour averageColour (const juce::Image& image, juce::Rectangle<int> area);

/** The largest difference of any channel between two colours. */
int colourDistance (juce::Colour a, juce::Colour b);

/** The number of pixels of the area at which two images of the same size
    differ by more than the tolerance in any channel. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance = 8);

/** True when red, green and blue are within the tolerance of each other. */
bool isGrey (juce::Colour colour, int tolerance = 3);

/** Tiles with captions, laid out in rows on one image: a sheet that shows
    many drawings at a glance. */
class Sheet
{
public:
    explicit Sheet (juce::Colour background = juce::Colour (0xFF2C2C2D));

    /** Adds a tile to the current row; the caption is drawn under it. */
    Sheet& add (const juce::String& caption, const juce::Image& tile);
    Sheet& newRow();

    /** The whole sheet (captions in the system face, which is fine for a caption). */
    juce::Image render() const;

private:
    struct Tile
    {
        juce::String caption;
        juce::Image image;
    };

    juce::Colour background;
    std::vector<std::vector<Tile>> rows { 1 };
};

//==============================================================================
// The message loop

/** Runs the message loop for the time: timers, callAsync, animations. */
void pump (int milliseconds);

/** Runs the message loop until the condition holds or the time-out has
    passed; true when it held. Waits for a condition, never for a fixed time. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 2000);

//==============================================================================
// The mouse

/** Mouse buttons and keys as an event carries them. */
inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

/** An event on the component at the position (its own coordinates) with the
    modifiers (buttons and keys), as JUCE would build it. Widgets that read
    e.mods, not juce::ModifierKeys::currentModifiers, can be driven with any
    keys held. */
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                             juce::ModifierKeys mods = leftButton, int numberOfClicks = 1,
                             juce::Point<float> mouseDownPosition = { -1.0f, -1.0f }, bool dragged = false);

// Straight to the component's own handlers: no window needed, but neither hit
// testing nor other components' mouse listeners take part (DesktopWindow does
// both).
void click (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods = leftButton, int numberOfClicks = 1);
void drag (juce::Component& component, juce::Point<float> from, juce::Point<float> to,
           juce::ModifierKeys mods = leftButton, int steps = 4);
void wheel (juce::Component& component, juce::Point<float> position, float deltaY,
            juce::ModifierKeys mods = {}, float deltaX = 0.0f);

/** A real window on the virtual display that holds the component at its size.
    Events go through the window's peer like the system's: hit testing, mouse
    listeners, enter and exit, capture while a button is held, and double
    clicks (from the times given). Positions are in the component's own
    coordinates. Each event advances a private clock by 50 ms unless told
    otherwise, so separate clicks are never taken for a double click. */
class DesktopWindow
{
public:
    explicit DesktopWindow (juce::Component& content);
    ~DesktopWindow();

    void move (juce::Point<float> position, juce::ModifierKeys mods = {});
    void press (juce::Point<float> position, juce::ModifierKeys mods = leftButton);
    void release (juce::Point<float> position, juce::ModifierKeys keys = {});
    void click (juce::Point<float> position, juce::ModifierKeys mods = leftButton);
    void doubleClick (juce::Point<float> position, juce::ModifierKeys mods = leftButton);
    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = leftButton, int steps = 4);
    void wheel (juce::Point<float> position, float deltaY, float deltaX = 0.0f);

    juce::ComponentPeer& getPeer() const;

private:
    void send (juce::Point<float> position, juce::ModifierKeys mods, int advanceMs = 50);

    juce::Component& content;
    juce::int64 clock;
};

//==============================================================================
// Menus as data

/** One entry of a menu, flattened: depth 0 for the top level. */
struct MenuRow
{
    int depth;
    juce::String text;
    int itemId;
    bool isSeparator, isSectionHeader, isTicked, isEnabled, hasSubMenu, hasAction, hasIcon;
};

/** Every entry of the menu and its sub-menus, depth first, in menu order. */
std::vector<MenuRow> menuRows (const juce::PopupMenu& menu);

/** The menu as text, one entry a line, two blanks of indent per level:
    "Text", then " >" for a sub-menu, " [x]" when ticked, " (disabled)",
    " #id" when ids are asked for (items made with
    an action only have none); "-----" for a separator and "== Text =="
    for a section header. Compare it with an expected text in one assertion. */
juce::String describeMenu (const juce::PopupMenu& menu, bool withIds = false);

/** The item at the path of texts joined by "/" ("Clear Buffer/Host Reset");
    null when there is none. */
const juce::PopupMenu::Item* findMenuItem (const juce::PopupMenu& menu, const juce::String& path);

/** Calls the action of the item at the path; false when there is no such item
    or it has no action. (Items without an action answer through the menu's
    result callback: call that with the item's id.) */
bool invokeMenuItem (const juce::PopupMenu& menu, const juce::String& path);

} // namespace testsupport
