/*
 * Renders components and menus into images and measures their pixels, feeds mouse input to
 * widgets, and turns popup menus into plain rows and text that a test can compare. Images come
 * from render, draw or Sheet, and the probes further down read them pixel by pixel. Mouse input
 * takes one of two paths: the free functions call a component's handlers directly, while
 * DesktopWindow sends events through a real peer and keeps its own clock for them. The peer path
 * also sets JUCE's global modifier state, which stays as the last event left it. Menus are walked
 * recursively without a menu window being opened.
 */
#include "support/GuiHarness.h"

#include <vector>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace testsupport
{
namespace
{
/** One notch of a plain mouse wheel. */
juce::MouseWheelDetails wheelDetails (float deltaX, float deltaY)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

// JUCE installs an X error handler only in GUI applications. Without one, the
// first error that a window manager would have smoothed over (a BadAtom from
// a bare Xvfb) ends the whole test program.
int ignoreXError (Display*, XErrorEvent*) { return 0; }

// GoogleTest calls SetUp once before the first test of a run. The X error handler belongs to the
// whole process, so a later XSetErrorHandler call elsewhere would replace this one.
class XErrorEnvironment : public testing::Environment
{
public:
    void SetUp() override { XSetErrorHandler (ignoreXError); }
};

// Registration has to happen before RUN_ALL_TESTS, so it is done while static objects are
// initialised; the variable exists only to make that call run. GoogleTest owns the environment and
// deletes it, so it must not be deleted here.
[[maybe_unused]] testing::Environment* const xErrors = testing::AddGlobalTestEnvironment (new XErrorEnvironment());

juce::String currentTestName()
{
    // GoogleTest gives null when no test is running, for instance in suite-wide set-up, so images
    // kept there share the fallback prefix.
    if (const auto* info = testing::UnitTest::GetInstance()->current_test_info())
        return juce::String (info->test_suite_name()) + "." + info->name();

    return "outside-a-test";
}

juce::String fileSafe (juce::String text)
{
    // Each character of the first string is replaced by the one at the same index in the second,
    // so both must stay equally long (four characters now). "Suite/0.Draws-top level" becomes
    // "Suite_0.Draws-top_level".
    return text.replaceCharacters ("/\\: ", "____");
}
} // namespace

//==============================================================================
juce::Image render (juce::Component& component, float scale)
{
    // The image is in physical pixels: a 100 x 40 component at scale 2 gives 200 x 80. Probe areas
    // for it must be scaled likewise.
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

juce::Image draw (int width, int height, const std::function<void (juce::Graphics&)>& paint, float scale)
{
    // At least one pixel each way, because a JUCE image cannot have a zero side. The final true
    // clears the image, so pixels that paint leaves alone stay transparent.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) width * scale)),
                       juce::jmax (1, juce::roundToInt ((float) height * scale)), true);
    juce::Graphics g (image);
    // From here paint works in logical coordinates: with scale 2, a 10 px wide rectangle covers 20
    // pixels of the image.
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

juce::Image drawMenuLevel (juce::LookAndFeel& laf, const juce::PopupMenu& menu, float scale, int standardItemHeight)
{
    // Works in two passes, since the image size must be known before drawing: the first asks the
    // look-and-feel for every item's size, the second draws with the heights kept from the first.
    // The level is as wide as its widest item, but never under 160.
    const int border = laf.getPopupMenuBorderSize();
    int width = 160, total = 0;
    std::vector<std::pair<const juce::PopupMenu::Item*, int>> items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        int w = 0, h = 0;
        laf.getIdealPopupMenuItemSize (it.getItem().text, it.getItem().isSeparator, standardItemHeight, w, h);
        width = juce::jmax (width, w);
        // Points into the menu's own items, not at copies; this holds because the menu is not
        // changed before the drawing below has finished.
        items.emplace_back (&it.getItem(), h);
        total += h;
    }

    // With a border of 2 and items 24, 24 and 10 high, total is 58 and a level of minimum width
    // comes out as 164 x 62 logical pixels.
    return draw (
        width + 2 * border, total + 2 * border, [&] (juce::Graphics& g) {
            laf.drawPopupMenuBackground (g, width + 2 * border, total + 2 * border);
            int y = border;

            for (const auto& [item, height] : items)
            {
                // Restores origin and clip after each item. Without it the setOrigin calls would
                // add up, and each clip would cut into the next item.
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (border, y);
                g.reduceClipRegion (0, 0, width, height);
                // The constant arguments draw the item without highlight, shortcut text or a text
                // colour of its own.
                laf.drawPopupMenuItem (g, { 0, 0, width, height }, item->isSeparator, item->isEnabled, false, item->isTicked,
                                       item->subMenu != nullptr, item->text, {}, item->image.get(), nullptr);
                y += height;
            }
        },
        scale);
}

juce::File keepImage (const juce::Image& image, const juce::String& name)
{
    const auto folderName = juce::SystemStats::getEnvironmentVariable ("TARSEL2_SCREENSHOT_DIR", {});

    // Without the environment variable nothing is written and the test goes on, so callers must
    // not take an empty File for a failure.
    if (folderName.isEmpty() || ! image.isValid())
        return {};

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (folderName));
    folder.createDirectory();

    // The whole base name is made file-safe, so a slash in name cannot lead into a subfolder. The
    // same name used twice in one test leaves only the later image.
    const auto file = folder.getChildFile (fileSafe (currentTestName() + "-" + name) + ".png");
    // FileOutputStream continues at the end of an existing file, so without this a second run
    // would append its PNG behind the old one.
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (image, out))
    {
        // A non-fatal failure: the test is marked as failed but carries on.
        ADD_FAILURE() << "could not write " << file.getFullPathName();
        return {};
    }

    return file;
}

juce::Image snapshot (juce::Component& component, const juce::String& name, float scale)
{
    auto image = render (component, scale);
    keepImage (image, name);
    return image;
}

juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour background, int tolerance)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // Starts inside out, so the first differing pixel sets all four edges. If right is still -1 at
    // the end, no pixel differed. Ink in columns 3 to 7 of row 2 gives x 3, y 2, width 5, height
    // 1, as right and bottom are inclusive.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            const bool differs = std::abs (c.getRed() - background.getRed()) > tolerance
                                 || std::abs (c.getGreen() - background.getGreen()) > tolerance
                                 || std::abs (c.getBlue() - background.getBlue()) > tolerance
                                 || std::abs (c.getAlpha() - background.getAlpha()) > tolerance;

            if (differs)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
        }
    }

    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (pixels.getPixelColour (x, y)))
                ++count;

    return count;
}

int maximumAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    // Any empty rectangle means the whole image, including one that a caller computed as empty. An
    // area that lies wholly outside the image is different: it is empty only after the clipping
    // below, and gives 0.
    if (area.isEmpty())
        area = image.getBounds();

    area = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int most = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            most = juce::jmax (most, (int) pixels.getPixelColour (x, y).getAlpha());

    return most;
}

juce::Colour averageColour (const juce::Image& image, juce::Rectangle<int> area)
{
    // Unlike maximumAlpha, an empty area is not widened to the whole image here.
    area = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    double sums[4] {};

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            sums[0] += c.getRed();
            sums[1] += c.getGreen();
            sums[2] += c.getBlue();
            sums[3] += c.getAlpha();
        }

    // At least 1, so an area without pixels gives transparent black instead of a division by zero.
    // Three pixels with red 255, 0 and 0 give a mean red of 85.
    const auto n = juce::jmax (1.0, (double) area.getWidth() * area.getHeight());
    const auto mean = [n] (double sum) { return (juce::uint8) juce::roundToInt (sum / n); };
    return juce::Colour (mean (sums[0]), mean (sums[1]), mean (sums[2]), mean (sums[3]));
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    // The largest single difference, not a sum: (10, 20, 30) against (13, 20, 24) with equal alpha
    // gives 6.
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance)
{
    // Only pixels that lie in both images are compared, so a difference in size does not show in
    // the count.
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (pa.getPixelColour (x, y), pb.getPixelColour (x, y)) > tolerance)
                ++count;

    return count;
}

bool isGrey (juce::Colour c, int tolerance)
{
    // All three pairs are needed: with tolerance 3, the colour (100, 103, 106) passes the first
    // two but fails on red against blue, which differ by 6. Alpha plays no part.
    return std::abs (c.getRed() - c.getGreen()) <= tolerance && std::abs (c.getGreen() - c.getBlue()) <= tolerance
           && std::abs (c.getRed() - c.getBlue()) <= tolerance;
}

//==============================================================================
Sheet::Sheet (juce::Colour backgroundColour) : background (backgroundColour) {}

Sheet& Sheet::add (const juce::String& caption, const juce::Image& tile)
{
    // back() is valid from the start because rows begins with one empty row. A juce::Image shares
    // its pixels when copied, so drawing on the tile's image later would change the sheet too.
    rows.back().push_back ({ caption, tile });
    return *this;
}

Sheet& Sheet::newRow()
{
    // Repeated calls do not stack up empty rows; an empty last row takes no height in render.
    if (! rows.back().empty())
        rows.emplace_back();

    return *this;
}

juce::Image Sheet::render() const
{
    // Measures all rows first, then draws them. Both passes must use the same slot width and row
    // height sums, or tiles would run off the sheet. Tiles 100 and 50 wide and 40 high, with
    // narrower captions, need 16 + 116 + 66 = 198 by 16 + 40 + 18 + 16 = 90 pixels.
    constexpr int gap = 16, captionHeight = 18;
    const juce::Font captionFont (12.0f);

    // A slot is as wide as its tile, or as its caption (up to 360 px).
    const auto slotWidth = [&captionFont] (const Tile& tile) {
        return juce::jmax (tile.image.getWidth(), juce::jmin (360, captionFont.getStringWidth (tile.caption) + 4));
    };

    int width = gap, height = gap;

    for (const auto& row : rows)
    {
        int rowWidth = gap, rowHeight = 0;

        for (const auto& tile : row)
        {
            rowWidth += slotWidth (tile) + gap;
            rowHeight = juce::jmax (rowHeight, tile.image.getHeight());
        }

        width = juce::jmax (width, rowWidth);
        height += row.empty() ? 0 : rowHeight + captionHeight + gap;
    }

    juce::Image sheet (juce::Image::ARGB, width, height, true);
    juce::Graphics g (sheet);
    g.fillAll (background);
    g.setFont (captionFont);

    int y = gap;

    for (const auto& row : rows)
    {
        int x = gap, rowHeight = 0;

        for (const auto& tile : row)
        {
            g.drawImageAt (tile.image, x, y);
            g.setColour (background.contrasting (0.12f));
            // The frame lies one pixel outside the tile, in the gap, so it covers none of the
            // tile's own pixels.
            g.drawRect (x - 1, y - 1, tile.image.getWidth() + 2, tile.image.getHeight() + 2);
            g.setColour (background.contrasting (0.6f));
            g.drawText (tile.caption, x, y + tile.image.getHeight() + 2, slotWidth (tile), captionHeight - 4,
                        juce::Justification::centredLeft, true);
            x += slotWidth (tile) + gap;
            rowHeight = juce::jmax (rowHeight, tile.image.getHeight());
        }

        y += row.empty() ? 0 : rowHeight + captionHeight + gap;
    }

    return sheet;
}

//==============================================================================
void pump (int milliseconds)
{
    // Blocks the caller while messages are dispatched, and must be called on the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    // The condition is tested before any pumping, so one that already holds returns at once. It
    // can be called many times, and once more after the deadline, so it should have no side
    // effects. Pumping in 5 ms slices keeps the wait close to the moment it comes true.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();

        pump (5);
    }

    return true;
}

//==============================================================================
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                             int numberOfClicks, juce::Point<float> mouseDownPosition, bool dragged)
{
    // A negative x stands for "pressed where the event is", so a press left of the component's
    // edge cannot be expressed here.
    if (mouseDownPosition.x < 0.0f)
        mouseDownPosition = position;

    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, mouseDownPosition, now,
                             numberOfClicks, dragged);
}

void click (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods, int numberOfClicks)
{
    component.mouseDown (mouseEvent (component, position, mods, numberOfClicks));
    // JUCE's mouse-up event still names the button that was released.
    component.mouseUp (mouseEvent (component, position, mods, numberOfClicks));

    // A count of 2 sends one press and release, both marked as the second click, and then the
    // double click. A widget that also reacts to the first click needs a separate call before this
    // one.
    if (numberOfClicks == 2)
        component.mouseDoubleClick (mouseEvent (component, position, mods, 2));
}

void drag (juce::Component& component, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods, int steps)
{
    component.mouseDown (mouseEvent (component, from, mods));

    for (int i = 1; i <= steps; ++i)
    {
        // From (0, 0) to (40, 20) in 4 steps this gives (10, 5), (20, 10), (30, 15) and (40, 20),
        // so the last drag lands exactly on the target. Each event carries from as the press
        // position, which handlers use to work out the drag distance.
        const auto at = from + (to - from) * ((float) i / (float) steps);
        component.mouseDrag (mouseEvent (component, at, mods, 1, from, true));
    }

    component.mouseUp (mouseEvent (component, to, mods, 1, from, true));
}

void wheel (juce::Component& component, juce::Point<float> position, float deltaY, juce::ModifierKeys mods, float deltaX)
{
    const auto details = wheelDetails (deltaX, deltaY);
    component.mouseWheelMove (mouseEvent (component, position, mods.withoutMouseButtons(), 0), details);
}

//==============================================================================
DesktopWindow::DesktopWindow (juce::Component& c)
    : content (c), clock (juce::Time::currentTimeMillis())
{
    // The component itself becomes the window, with no frame around it, which is why its own
    // coordinates can go to the peer unchanged. Only a reference is kept: the component must
    // outlive this object.
    content.addToDesktop (0);
    content.setVisible (true);
    pumpUntil ([this] { return content.getPeer() != nullptr; });
}

DesktopWindow::~DesktopWindow()
{
    // Takes the window away but neither deletes nor hides the component, which belongs to the
    // caller.
    content.removeFromDesktop();
}

juce::ComponentPeer& DesktopWindow::getPeer() const
{
    auto* peer = content.getPeer();
    jassert (peer != nullptr);
    return *peer;
}

void DesktopWindow::send (juce::Point<float> position, juce::ModifierKeys mods, int advanceMs)
{
    // The clock starts at the real time but then moves only with the events sent, so click timing
    // does not depend on how fast the test runs.
    clock += advanceMs;
    // As the system's peer does: keys are read from the global state, buttons
    // from the event.
    juce::ModifierKeys::currentModifiers = mods;
    getPeer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, clock);
}

void DesktopWindow::move (juce::Point<float> position, juce::ModifierKeys mods) { send (position, mods.withoutMouseButtons()); }

// A press sent while the same button is already down, at another position, acts as a drag; drag
// below relies on that.
void DesktopWindow::press (juce::Point<float> position, juce::ModifierKeys mods) { send (position, mods); }

// An event without buttons is what tells JUCE that the held one was released; the keys stay in
// force.
void DesktopWindow::release (juce::Point<float> position, juce::ModifierKeys keys) { send (position, keys.withoutMouseButtons()); }

void DesktopWindow::click (juce::Point<float> position, juce::ModifierKeys mods)
{
    // Far enough from any earlier click not to count as its second.
    send (position, mods, 1000);
    release (position, mods);
}

void DesktopWindow::doubleClick (juce::Point<float> position, juce::ModifierKeys mods)
{
    // Relative to the last event, the four events fall at 1000, 1050, 1100 and 1150 ms. The long
    // first step separates the pair from earlier clicks, and the second press, 100 ms after the
    // first, is close enough to count as a double click.
    send (position, mods, 1000);
    release (position, mods);
    press (position, mods);
    release (position, mods);
}

void DesktopWindow::drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods, int steps)
{
    send (from, mods, 1000);

    for (int i = 1; i <= steps; ++i)
        send (from + (to - from) * ((float) i / (float) steps), mods);

    release (to, mods);
}

void DesktopWindow::wheel (juce::Point<float> position, float deltaY, float deltaX)
{
    const auto details = wheelDetails (deltaX, deltaY);
    // Does not pass through send, so it advances the clock and sets the global modifiers itself.
    // They are cleared, so the wheel turns with no keys held.
    clock += 50;
    juce::ModifierKeys::currentModifiers = {};
    getPeer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, clock, details);
}

//==============================================================================
namespace
{
void collectRows (const juce::PopupMenu& menu, int depth, std::vector<MenuRow>& rows)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // The values must follow the order of MenuRow's fields; two swapped flags would still
        // compile.
        rows.push_back ({ depth, item.text, item.itemID, item.isSeparator, item.isSectionHeader, item.isTicked,
                          item.isEnabled, item.subMenu != nullptr, item.action != nullptr, item.image != nullptr });

        // The iterator stays on one level, so this call does the descending. It comes after the
        // push_back, which puts a parent row directly before its children.
        if (item.subMenu != nullptr)
            collectRows (*item.subMenu, depth + 1, rows);
    }
}
} // namespace

std::vector<MenuRow> menuRows (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    collectRows (menu, 0, rows);
    return rows;
}

juce::String describeMenu (const juce::PopupMenu& menu, bool withIds)
{
    juce::StringArray lines;

    for (const auto& row : menuRows (menu))
    {
        // Separators and headers are indented too. A ticked entry with id 12, one level down,
        // reads "  Host Reset [x] #12" when ids are asked for.
        juce::String line = juce::String::repeatedString ("  ", row.depth);

        if (row.isSeparator)
            line << "-----";
        else if (row.isSectionHeader)
            line << "== " << row.text << " ==";
        else
        {
            line << row.text;

            if (row.hasSubMenu) line << " >";
            if (row.isTicked) line << " [x]";
            if (! row.isEnabled) line << " (disabled)";
            if (withIds && row.itemId > 0) line << " #" << row.itemId;
        }

        lines.add (line);
    }

    return lines.joinIntoString ("\n");
}

const juce::PopupMenu::Item* findMenuItem (const juce::PopupMenu& menu, const juce::String& path)
{
    // Splits off one level per call: "Clear Buffer/Host Reset" gives "Clear Buffer" and "Host
    // Reset". Without a slash, first is the whole path and rest is empty. An item whose own text
    // contains a slash therefore cannot be found.
    const auto first = path.upToFirstOccurrenceOf ("/", false, false);
    const auto rest = path.fromFirstOccurrenceOf ("/", false, false);

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator || item.text != first)
            continue;

        if (rest.isEmpty())
            return &item;

        // If the rest is not found here, the loop goes on, so a later item with the same text is
        // searched as well. The pointer returned leads into the menu and is valid only as long as
        // the menu is unchanged.
        if (item.subMenu != nullptr)
            if (const auto* found = findMenuItem (*item.subMenu, rest))
                return found;
    }

    return nullptr;
}

bool invokeMenuItem (const juce::PopupMenu& menu, const juce::String& path)
{
    const auto* item = findMenuItem (menu, path);

    // The enabled state is not looked at: a disabled item with an action still runs, so check
    // isEnabled through menuRows where it matters.
    if (item == nullptr || item->action == nullptr)
        return false;

    item->action();
    return true;
}

} // namespace testsupport
