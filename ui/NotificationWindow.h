#pragma once

#include "framework/PluginNotifications.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace wendle
{

/** The rows of the news panel, 64 px each, one per notification record. It
    paints nothing itself and owns its rows. Message thread. */
class NotificationList : public juce::Component
{
public:
    /** One record: the kind's icon, a bold title over the message, and a link
        that a click opens in the browser. */
    class NotificationEntry : public juce::Component
    {
    public:
        NotificationEntry();
        ~NotificationEntry() override;

        void setContent (const juce::String& title, const juce::String& message,
                         const juce::String& link, const juce::String& type);

        enum class Icon
        {
            none,
            download,
            face,
            newspaper
        };

        /** The icon a record's type shows: a type that contains updateWord an
            arrow into a tray, else one that contains statusWord a plain face,
            else a newspaper (letter case ignored). */
        static Icon iconForType (const juce::String& type);

        /** True when the link is one the row may open: an absolute http or
            https address with a host, as the opener accepts it. Anything else
            ("#", empty, another scheme, a relative path) is no link. Records
            come from a downloaded reply, so this is decided here and not by
            who filled the record. */
        static bool isOpenableLink (const juce::String& link);

        /** The title as the row shows it: on one line, at most
            maximumTitleLength characters (its version part comes from the
            download). */
        static juce::String shownTitle (const juce::String& title);

        static constexpr const char* updateWord = "update";
        static constexpr const char* statusWord = "status";
        static constexpr int maximumTitleLength = 48;
        static constexpr int height = 64;

        bool hasLink() const noexcept { return openable; }
        const juce::String& getLink() const noexcept { return link; }
        Icon getIcon() const noexcept { return iconKind; }
        const juce::AttributedString& getText() const noexcept { return text; }
        bool isLastRow() const noexcept { return isLast; }
        void setLastRow (bool last);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        bool isLast = true;
        bool hovered = false;
        juce::AttributedString text;
        std::unique_ptr<juce::Drawable> icon;
        juce::String link;
        bool openable = false;
        Icon iconKind = Icon::none;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationEntry)
    };

    NotificationList();
    ~NotificationList() override;

    void addEntry (const juce::String& title, const juce::String& message,
                   const juce::String& link, const juce::String& type);
    void clearEntries();

    int getNumEntries() const noexcept { return entries.size(); }
    NotificationEntry* getEntry (int index) const noexcept { return entries[index]; }

    /** Rows follow the list's width. */
    void resized() override;

private:
    juce::OwnedArray<NotificationEntry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationList)
};

using NotificationEntry = NotificationList::NotificationEntry;

/** The news panel that drops down from the top bar: it covers the whole
    editor (its owner stretches it over the panel), dims it, and draws a
    rounded light panel whose top-right corner hangs 24 px below the anchor,
    with the rows in a scrolling viewport. The first click outside the rows
    fades it out.

    The owner adds it as a hidden child, sets the anchor (setAnchor) and calls
    show with the records to list. Message thread.
*/
class NotificationWindow : public juce::Component
{
public:
    NotificationWindow();
    ~NotificationWindow() override;

    /** Lists the records (title, message, link, type, in order), hung from
        the anchor, and fades the window in. */
    void show (juce::Point<int> anchor, const juce::Array<NotificationInfo>& records);

    void clearEntries();
    void addEntry (const juce::String& title, const juce::String& message,
                   const juce::String& link, const juce::String& type);
    /** Sizes the panel for the rows added since the last clear and fades the
        window in; one click then closes it again. */
    void show();

    /** The point the panel's top-right corner hangs from (24 px above it), in
        the window's coordinates; lays the window out again. */
    void setAnchor (juce::Point<int> anchor);

    /** The panel as it is painted (before the half-pixel inset). */
    juce::Rectangle<int> getPanelBounds() const noexcept;
    bool isScrollBarShown() const;
    int getNumEntries() const noexcept { return list.getNumEntries(); }
    NotificationList& getList() noexcept { return list; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    static constexpr int fadeMs = 35;
    static constexpr juce::uint32 dimColour = 0x73000000;
    static constexpr juce::uint32 panelColour = 0xF2D2D2D2;
    static constexpr juce::uint32 outlineColour = 0x73969696;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::ComponentAnimator animator;
    juce::Viewport viewport;
    NotificationList list;

    int panelWidth = 300;
    int panelHeight = 72;
    int widthAdjust = 0;
    int panelX = 1, panelY = 1;
    int clickCount = 0;
    int clicksToClose = 1;
    int anchorX = 0, anchorY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationWindow)
};

} // namespace wendle
