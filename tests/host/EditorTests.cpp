// Each deliverable's editor, opened in a host window through the format's own
// GUI path, resized by the host and closed again, under a real (virtual) X
// server. What the plug-in's editor really took is read from the X server: its
// window is the innermost window under the host's that another X client (the
// plug-in's own copy of JUCE) made.

#include "support/DocumentsRoot.h"
#include "support/Plugins.h"
#include "support/StateHelpers.h"
#include "tools/host/ClapPluginInstance.h"

#include <juce_gui_extra/juce_gui_extra.h>

// The client's resource mask (which windows are whose) is in the display's full record.
#include <X11/Xlibint.h>
#include <X11/Xutil.h>

#include <cmath>
#include <sys/stat.h>

using testsupport::Format;

namespace juce
{
inline std::ostream& operator<< (std::ostream& s, Point<int> p) { return s << p.x << " x " << p.y; }
} // namespace juce

namespace
{
// JUCE installs no X error handler in a program that is not a JUCE application;
// without one, the first harmless error (a BadAtom while the plug-in's window
// is embedded) would end the test program.
int ignoreXError (Display*, XErrorEvent*) { return 0; }

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Pumps until the condition holds or the time is up; true when it held. */
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pump (10);
    }

    return true;
}

void letEmbeddedClientsGo (juce::Component& component)
{
    if (auto* embed = dynamic_cast<juce::XEmbedComponent*> (&component))
        embed->removeClient();

    for (auto* child : component.getChildren())
        letEmbeddedClientsGo (*child);
}

/** Closes a hosted editor as a careful host does. JUCE's host windows embed the
    plug-in's window in an XEmbedComponent, which answers a ConfigureNotify of
    its client with a message that holds its raw this: one queued just before
    the editor is deleted (the plug-in resized its window) would run on a
    deleted component. So the embedded clients go first (no new messages then),
    the messages queued before are let run (up to a message of our own), and
    the editor is deleted after them, outside any message callback. */
struct HostedEditorCloser
{
    void operator() (juce::AudioProcessorEditor* editor) const
    {
        letEmbeddedClientsGo (*editor);
        auto drained = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([drained] { *drained = true; });

        while (! *drained)
            pump (1);

        delete editor;
    }
};

using HostedEditor = std::unique_ptr<juce::AudioProcessorEditor, HostedEditorCloser>;

/** The pixels of the area that are the yellow of a padlock. */
int countYellow (const juce::Image& picture, juce::Rectangle<int> area)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = picture.getPixelAt (x, y); c.getRed() > 170 && c.getGreen() > 120 && c.getBlue() < 110)
                ++n;

    return n;
}

/** The editor's size rule: (trunc (scale x 1000), trunc (scale x 630)). */
juce::Point<int> sizeForScale (double scale)
{
    return { (int) (scale * 1000.0), (int) (scale * 630.0) };
}


/** The X server as a separate client sees it. */
class XServer
{
public:
    XServer() : display (XOpenDisplay (nullptr)) {}
    ~XServer()
    {
        if (display != nullptr) XCloseDisplay (display);
    }

    bool isOpen() const noexcept { return display != nullptr; }

    /** The windows of clients other than the one that made root, below root, in tree order. */
    std::vector<Window> foreignDescendants (Window root) const
    {
        std::vector<Window> found;
        collect (root, clientOf (root), found);
        return found;
    }

    /** Every window of every client but the host's, anywhere on the screen. */
    int countWindowsNotOf (Window hostWindow) const
    {
        std::vector<Window> found;
        collect (DefaultRootWindow (display), clientOf (hostWindow), found);
        return (int) found.size();
    }

    juce::Point<int> sizeOf (Window w) const
    {
        XWindowAttributes a {};
        if (XGetWindowAttributes (display, w, &a) == 0)
            return {};

        return { a.width, a.height };
    }

    /** A double-click of the first button at a point of a window, as the server would send it. */
    void doubleClick (Window w, int x, int y) const { clicks (w, x, y, 2); }
    void click (Window w, int x, int y) const { clicks (w, x, y, 1); }

    void clicks (Window w, int x, int y, int count) const
    {
        for (int i = 0; i < count; ++i)
        {
            for (const int type : { ButtonPress, ButtonRelease })
            {
                XEvent e {};
                e.xbutton.type = type;
                e.xbutton.display = display;
                e.xbutton.window = w;
                e.xbutton.root = DefaultRootWindow (display);
                e.xbutton.x = x;
                e.xbutton.y = y;
                e.xbutton.button = Button1;
                e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
                e.xbutton.time = CurrentTime;
                e.xbutton.same_screen = True;
                XSendEvent (display, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
            }
        }

        XFlush (display);
    }

    /** What a window shows, its children included, as the server has it. */
    juce::Image grab (Window w) const
    {
        const auto size = sizeOf (w);

        if (size.x <= 0 || size.y <= 0)
            return {};

        auto* xImage = XGetImage (display, w, 0, 0, (unsigned int) size.x, (unsigned int) size.y, AllPlanes, ZPixmap);

        if (xImage == nullptr)
            return {};

        juce::Image image (juce::Image::RGB, size.x, size.y, false);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint32) (0xff000000u | (XGetPixel (xImage, x, y) & 0xffffffu))));

        XDestroyImage (xImage);
        return image;
    }

private:
    XID clientOf (Window w) const { return w & ~display->resource_mask; }

    void collect (Window w, XID client, std::vector<Window>& found) const
    {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, w, &rootReturn, &parent, &children, &count) == 0)
            return;

        for (unsigned int i = 0; i < count; ++i)
        {
            // Windows of the X server itself (id base 0) are nobody's.
            if (const auto c = clientOf (children[i]); c != client && c != 0)
                found.push_back (children[i]);

            collect (children[i], client, found);
        }

        if (children != nullptr)
            XFree (children);
    }

    Display* display = nullptr;
};

/** The host's window with the plug-in's editor in it. */
struct HostWindow
{
    explicit HostWindow (juce::AudioProcessorEditor& e) : editor (e)
    {
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (&editor, true);
        window.setVisible (true);
        window.toFront (false);
    }

    ~HostWindow()
    {
        window.setVisible (false);
        window.clearContentComponent();
    }

    Window nativeWindow() const
    {
        return window.getPeer() != nullptr ? (Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle() : 0;
    }

    juce::Point<int> hostSize() const { return { editor.getWidth(), editor.getHeight() }; }

    juce::AudioProcessorEditor& editor;
    juce::DocumentWindow window { "Host", juce::Colours::black, 0, true };
};

class FormatEditor : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display; the suite runs this in a virtual X server (EditorsUnderXvfb)";

        XSetErrorHandler (ignoreXError);
        ASSERT_TRUE (x.isOpen());
    }

    juce::File settingsFile() const { return documents.settingsFolder().getChildFile ("Tarsel2.mvs"); }

    void storeScale (double scale)
    {
        ASSERT_TRUE (documents.settingsFolder().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithText ("<?xml version=\"1.0\"?>\r\n<Tarsel2_GLOBAL_SETTINGS WindowSize=\""
                                                     + juce::String (scale) + "\"/>"));
    }

    /** "WindowSize" of the saved settings, -1 when there are none. */
    double savedScale() const
    {
        const auto xml = juce::parseXML (settingsFile());
        return xml != nullptr ? xml->getDoubleAttribute ("WindowSize", -1.0) : -1.0;
    }

    /** When the settings file was last written, in nanoseconds; 0 when there is none. */
    std::int64_t settingsWritten() const
    {
        struct stat s = {};
        if (stat (settingsFile().getFullPathName().toRawUTF8(), &s) != 0)
            return 0;

        return (std::int64_t) s.st_mtim.tv_sec * 1000000000 + s.st_mtim.tv_nsec;
    }

    /** The plug-in's own editor window in the host's window: the innermost of the plug-in's
        windows there (the plug-in's editor, or the format wrapper's frame of the same size). */
    Window pluginWindow (const HostWindow& host) const
    {
        const auto windows = x.foreignDescendants (host.nativeWindow());
        return windows.empty() ? 0 : windows.back();
    }

    juce::Point<int> pluginSize (const HostWindow& host) const
    {
        const auto w = pluginWindow (host);
        return w != 0 ? x.sizeOf (w) : juce::Point<int>();
    }

    /** Waits until the plug-in's window and the host's agree on a size; that size. */
    juce::Point<int> settledSize (const HostWindow& host)
    {
        pumpUntil ([&] { return pluginSize (host) == host.hostSize(); }, 2000);
        pump (30);
        return pluginSize (host);
    }

    /** The host resizes its editor window as a user dragging its frame would. */
    static void hostResize (HostWindow& host, juce::Point<int> size)
    {
        host.editor.setSize (size.x, size.y);
    }

    /** TARSEL2_SCREENSHOT_DIR=folder keeps a picture of the host's window, the
        plug-in's native window in it, for a person to look at. */
    void keepPicture (const HostWindow& host, const juce::String& what) const
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("TARSEL2_SCREENSHOT_DIR", {});

        if (folder.isEmpty())
            return;

        const auto picture = x.grab (host.nativeWindow());

        if (! picture.isValid()) // a window partly off the screen has no picture
            return;

        const auto file = juce::File (folder).getChildFile ("HostedEditor-" + juce::String (testsupport::nameOf (GetParam())) + "-" + what + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    testsupport::ScopedDocumentsRoot documents;
    XServer x;
};
} // namespace

// VST3 and CLAP let the host propose a size, which the plug-in adjusts to its
// limits and aspect before it takes it. VST 2.4 has no such question: the host
// reads the editor's size (effEditGetRect), and when it resizes the window it
// gave the plug-in, the editor takes what it gets.
TEST_P (FormatEditor, OpensAtTheStoredScaleAndTakesTheHostsSizesAtItsAspect)
{
    storeScale (1.25);
    auto hosted = testsupport::load (GetParam());
    ASSERT_NE (hosted, nullptr);

    HostedEditor editor (hosted->instance().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    {
        HostWindow host (*editor);
        pump (300);
        ASSERT_NE (pluginWindow (host), 0u) << "the plug-in's editor is not in the host's window";

        EXPECT_EQ (host.hostSize(), sizeForScale (1.25));
        EXPECT_EQ (settledSize (host), sizeForScale (1.25));

        keepPicture (host, "1.25");

        struct Case
        {
            juce::Point<int> asked, taken;
        };
        // clang-format off
        const Case cases[] {
            { sizeForScale (0.5),  sizeForScale (0.5) },
            { sizeForScale (2.0),  sizeForScale (2.0) },
            { sizeForScale (1.25), sizeForScale (1.25) },
            { sizeForScale (0.75), sizeForScale (0.75) },
            { { 100, 100 },        sizeForScale (0.5) },   // too small: the minimum
            { { 4000, 3000 },      sizeForScale (2.0) },   // too large: the maximum
            { { 1250, 700 },       { -1, -1 } },           // off the aspect: adjusted to it
            { { 3000, 100 },       { -1, -1 } },           // too wide and too low at once
            { sizeForScale (1.6),  sizeForScale (1.6) },
        };
        // clang-format on

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "host asks " << c.asked);
            hostResize (host, c.asked);
            const auto taken = settledSize (host);

            // the host's frame and the plug-in's window agree
            EXPECT_EQ (host.hostSize(), taken);

            if (c.asked == sizeForScale (0.5) || c.asked == sizeForScale (2.0) || c.asked == juce::Point<int> (3000, 100))
                keepPicture (host, juce::String (c.asked.x) + "x" + juce::String (c.asked.y));

            if (GetParam() == Format::vst2)
            {
                // The host's window rules; the editor scales by the width
                // within its range, the rest of it is background.
                EXPECT_EQ (taken, c.asked);
                continue;
            }

            // adjusted into range, at the editor's size rule
            EXPECT_GE (taken.x, 500);
            EXPECT_LE (taken.x, 2000);
            EXPECT_LE (taken.y, juce::jmax (c.asked.y, 315));
            EXPECT_EQ (taken, sizeForScale (taken.x / 1000.0));

            if (c.taken.x > 0)
            {
                EXPECT_EQ (taken, c.taken);
            }
        }
    }

    // the last size is the scale the plug-in keeps: saved as the editor closes
    editor.reset();
    EXPECT_DOUBLE_EQ (savedScale(), 1.6);

    // the next editor of the same instance opens at it
    editor.reset (hosted->instance().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        HostWindow host (*editor);
        pump (200);
        EXPECT_EQ (host.hostSize(), sizeForScale (1.6));
        EXPECT_EQ (settledSize (host), sizeForScale (1.6));
    }

    // audio kept running while the editor was open and goes on after it
    auto audio = juce::AudioBuffer<float> (2, 2048);
    audio.clear();
    hosted->process (audio);
    editor.reset();
}

// The plug-in resizes itself (a double-click on its corner returns it to 100 %):
// the host's window follows through the format's request.
TEST_P (FormatEditor, TheHostFollowsTheEditorsOwnSizeChange)
{
    storeScale (1.5);
    auto hosted = testsupport::load (GetParam());
    ASSERT_NE (hosted, nullptr);

    HostedEditor editor (hosted->instance().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    HostWindow host (*editor);
    pump (300);
    ASSERT_EQ (settledSize (host), sizeForScale (1.5));

    const auto plugin = pluginWindow (host);
    x.doubleClick (plugin, 1500 - 6, 945 - 6);

    EXPECT_TRUE (pumpUntil ([&] { return host.hostSize() == sizeForScale (1.0); }))
        << "the host kept " << host.hostSize();
    EXPECT_EQ (settledSize (host), sizeForScale (1.0));

    if (auto* clap = dynamic_cast<tarsel2host::ClapPluginInstance*> (&hosted->instance()))
    {
        uint32_t w = 0, h = 0;
        ASSERT_TRUE (clap->getGuiExtension()->get_size (&clap->getClapPlugin(), &w, &h));
        EXPECT_EQ (juce::Point<int> ((int) w, (int) h), sizeForScale (1.0));
        EXPECT_GE (clap->getResizeRequestCount(), 1);
    }

    // the reset is saved a moment later
    EXPECT_TRUE (pumpUntil ([&] { return savedScale() == 1.0; }));
}

// Twenty editors opened and closed, each closed right after a resize, while its
// save is still pending: the save happens as it closes, and once the last one
// is gone none of their windows or timers is left (an editor that lived on
// would save again, and keep its windows; under AddressSanitizer, a timer or
// message of a deleted one that ran would stop the program).
TEST_P (FormatEditor, OpensAndClosesTwentyTimesLeavingNothingRunning)
{
    auto hosted = testsupport::load (GetParam());
    ASSERT_NE (hosted, nullptr);

    // The host's own windows are those of this program's X client (the test's
    // own connection makes none); the plug-in's JUCE keeps a window of its own
    // while it is loaded, so what is counted is what the rounds leave beyond
    // the first round's.
    juce::DocumentWindow probe ("Probe", juce::Colours::black, 0, true);
    probe.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return probe.getPeer() != nullptr; }));
    const auto ours = (Window) (juce::pointer_sized_uint) probe.getPeer()->getNativeHandle();
    int windowsAfterFirstRound = -1;

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (testing::Message() << "round " << round);
        HostedEditor editor (hosted->instance().createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        {
            HostWindow host (*editor);
            ASSERT_TRUE (pumpUntil ([&] { return pluginWindow (host) != 0; }));
            // A VST 2.4 editor lays its window out once more on its first idle
            // calls (about every 20 ms): a host size given before then is undone.
            if (GetParam() == Format::vst2)
                pump (300);

            // closed by the host with its frame still up, the save still pending
            const double scale = round % 2 == 0 ? 0.75 : 1.5;
            hostResize (host, sizeForScale (scale));
            ASSERT_EQ (settledSize (host), sizeForScale (scale));
            const auto before = settingsWritten();
            editor.reset();
            EXPECT_NE (settingsWritten(), before) << "the pending save was lost";
            EXPECT_DOUBLE_EQ (savedScale(), scale);
        }

        pump (20);

        if (round == 0)
            windowsAfterFirstRound = x.countWindowsNotOf (ours);
    }

    const auto written = settingsWritten();
    ASSERT_NE (written, 0);

    // longer than any delay of the editor's (its save follows 1.5 s after a change)
    pump (2000);

    EXPECT_EQ (settingsWritten(), written) << "an editor saved its settings after it was closed";

    EXPECT_EQ (x.countWindowsNotOf (ours), windowsAfterFirstRound) << "windows of the plug-in's editors are left after they closed";

    auto audio = juce::AudioBuffer<float> (2, 2048);
    audio.clear();
    hosted->process (audio);
}

// What a CLAP host asks before it offers a size: can it resize, how, and what
// would a size become.
TEST (ClapEditor, TellsTheHostItsResizeRulesAndAdjustsSizesAsItWillTakeThem)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display; the suite runs this in a virtual X server (EditorsUnderXvfb)";

    XSetErrorHandler (ignoreXError);
    testsupport::ScopedDocumentsRoot documents;
    auto hosted = testsupport::load (Format::clap);
    ASSERT_NE (hosted, nullptr);
    auto& clap = dynamic_cast<tarsel2host::ClapPluginInstance&> (hosted->instance());
    const auto* gui = clap.getGuiExtension();
    const auto* plugin = &clap.getClapPlugin();
    ASSERT_NE (gui, nullptr);

    HostedEditor editor (clap.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    EXPECT_TRUE (gui->can_resize (plugin));

    clap_gui_resize_hints_t hints {};
    ASSERT_TRUE (gui->get_resize_hints (plugin, &hints));
    EXPECT_TRUE (hints.can_resize_horizontally);
    EXPECT_TRUE (hints.can_resize_vertically);
    EXPECT_TRUE (hints.preserve_aspect_ratio);
    ASSERT_GT (hints.aspect_ratio_height, 0u);
    // a host that computes a height from these hints gets the editor's own
    EXPECT_EQ (1000u * hints.aspect_ratio_height, 630u * hints.aspect_ratio_width);

    struct Case
    {
        uint32_t w, h;
        juce::Point<int> adjusted;
    };
    // clang-format off
    const Case cases[] {
        { 1250, 787, sizeForScale (1.25) }, { 1250, 788, sizeForScale (1.25) },
        { 500, 315, sizeForScale (0.5) },   { 2000, 1260, sizeForScale (2.0) },
        { 100, 100, sizeForScale (0.5) },   { 1, 1, sizeForScale (0.5) },
        { 4000, 3000, sizeForScale (2.0) }, { 1000, 5000, { -1, -1 } }, { 3000, 100, { -1, -1 } },
        { 0xffffffffu, 0xffffffffu, sizeForScale (2.0) },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "asked " << c.w << " x " << c.h);
        uint32_t w = c.w, h = c.h;
        ASSERT_TRUE (gui->adjust_size (plugin, &w, &h));
        const juce::Point<int> adjusted ((int) w, (int) h);
        EXPECT_GE (adjusted.x, 500);
        EXPECT_LE (adjusted.x, 2000);
        EXPECT_EQ (adjusted, sizeForScale (adjusted.x / 1000.0));

        if (c.adjusted.x > 0)
        {
            EXPECT_EQ (adjusted, c.adjusted);
        }

        // set_size takes exactly what adjust_size said, whatever it is given
        ASSERT_TRUE (gui->set_size (plugin, c.w, c.h));
        uint32_t gw = 0, gh = 0;
        ASSERT_TRUE (gui->get_size (plugin, &gw, &gh));
        EXPECT_EQ (juce::Point<int> ((int) gw, (int) gh), adjusted);

        // and an adjusted size is a fixed point
        uint32_t again_w = w, again_h = h;
        ASSERT_TRUE (gui->adjust_size (plugin, &again_w, &again_h));
        EXPECT_EQ (juce::Point<int> ((int) again_w, (int) again_h), adjusted);
    }

    editor.reset();
}

// A host restores a snapshot while the editor is open (an undo, a project
// snapshot): the editor follows the locks it brings, so the randomizer, clicked
// in the plug-in's own window, keeps off the locked knob, and the list the host
// saves next is still the snapshot's; a snapshot without the lock frees it.
class Vst3FormatEditor : public FormatEditor
{
};

TEST_P (Vst3FormatEditor, LocksRestoredWhileTheEditorIsOpenHoldThroughTheRandomizer)
{
    auto hosted = testsupport::load (GetParam());
    ASSERT_NE (hosted, nullptr);
    HostedEditor editor (hosted->instance().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    HostWindow host (*editor);
    ASSERT_TRUE (pumpUntil ([&] { return pluginWindow (host) != 0; }));
    ASSERT_EQ (settledSize (host), sizeForScale (1.0));
    pump (1300); // the editor's first lock pass is long over

    auto& plugin = hosted->instance();
    juce::AudioProcessorParameter* intensity = nullptr;
    for (auto* p : plugin.getParameters())
        if (p->getName (50) == "Intensity")
            intensity = p;
    ASSERT_NE (intensity, nullptr);

    const auto element = [&] {
        const auto component = testsupport::componentStateOf (hosted->getState());
        return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    };

    const auto restoreWithLocks = [&] (const juce::String& locks) {
        auto state = element();
        ASSERT_NE (state, nullptr);
        state->setAttribute ("ParameterLock", locks);
        juce::MemoryBlock component;
        juce::AudioProcessor::copyXmlToBinary (*state, component);
        hosted->setState (testsupport::withComponentState (hosted->getState(), component));
    };

    const auto values = [&] {
        std::vector<float> v;
        for (auto* p : plugin.getParameters())
            v.push_back (p->getValue());
        return v;
    };

    // the die in the top bar and Intensity's padlock, at the editor's design size
    const auto die = [&] { x.click (pluginWindow (host), 634, 59); };
    const auto padlockPixels = [&] {
        const auto picture = x.grab (pluginWindow (host));
        return picture.isValid() ? countYellow (picture, { 621, 264, 17, 17 }) : -1;
    };

    ASSERT_EQ (padlockPixels(), 0);
    restoreWithLocks ("Intensity");
    EXPECT_TRUE (pumpUntil ([&] { return padlockPixels() > 20; })) << "no padlock on Intensity: " << padlockPixels();
    const float locked = intensity->getValue();

    for (int click = 0; click < 5; ++click)
    {
        const auto before = values();
        die();
        ASSERT_TRUE (pumpUntil ([&] { return values() != before; })) << "click " << click << " changed nothing";
        pump (100);
        EXPECT_EQ (intensity->getValue(), locked) << "click " << click;
    }

    const auto saved = element();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("ParameterLock"), "Intensity");

    restoreWithLocks ("");
    EXPECT_TRUE (pumpUntil ([&] { return padlockPixels() == 0; })) << "the padlock stayed";
    die();
    EXPECT_TRUE (pumpUntil ([&] { return intensity->getValue() != locked; })) << "unlocked by the snapshot, yet never moved";
}

INSTANTIATE_TEST_SUITE_P (Deliverables, Vst3FormatEditor, testing::Values (Format::vst3),
                          [] (const auto& testInfo) { return std::string (testsupport::nameOf (testInfo.param)); });

INSTANTIATE_TEST_SUITE_P (Deliverables, FormatEditor, testing::Values (Format::vst3, Format::vst2, Format::clap),
                          [] (const auto& testInfo) { return std::string (testsupport::nameOf (testInfo.param)); });
