#pragma once

#include "framework/FolderTree.h"
#include "framework/SettingsStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace wendle
{

/** A stored preset path with the system's own separators: a path written on
    another system (backslashes, or forward slashes on Windows) names the same
    file here. */
juce::String normalisePresetPath (const juce::String& path);

/** The name after the last separator of either kind (the whole text when
    there is none), so that a path written on another system is taken apart. */
juce::String presetFileNameOf (const juce::String& path);

/** What the menu shows for a path: the name after the last separator, cut at
    its last dot only when that dot is not the name's first character
    ("Take 2.final.mvp" gives "Take 2.final", "Dub" gives "Dub"). Either
    separator counts. */
juce::String presetItemName (const juce::String& path);

/** The editor's preset selector: a box that shows the current preset's name
    and, when clicked, a menu of every preset file in the presets folder, one
    sub-menu per sub-folder (deeper folders first, then each folder's own
    presets, then "Open presets folder"). It steps to the previous or next
    preset with wrap-around.

    It loads nothing itself: a choice sends a change message, and the listener
    asks getCurrentPresetName for the file to load. selectPreset shows a preset
    without announcing it.

    Item ids run from 1 in menu order, depth first; getCurrentIndex is the id
    of the preset shown, 0 when the preset shown is not in the menu, -1 while a
    delayed rebuild is pending. Links to folders are followed, but each real
    folder is listed once and at most maximumFolderDepth levels deep, so a link
    back to an ancestor ends; the whole walk reads at most maximumListedEntries
    entries in at most maximumListingMs, and a list cut short says so in a
    disabled item. Only regular files are listed as presets. Once read, the
    list is kept until a folder in it changes (or a rebuild is asked for), so
    stepping through presets does not read the tree again.

    Message thread.
*/
class ComboboxSubmenu : public juce::Component,
                        public juce::SettableTooltipClient,
                        public juce::ChangeBroadcaster,
                        private juce::Timer
{
public:
    /** The names choose the maker's presets folder (the settings store's). */
    ComboboxSubmenu (const juce::String& productName, const juce::String& makerName);
    ~ComboboxSubmenu() override;

    /** delayed: nothing is current and the list is rebuilt a second later (a
        preset was just deleted); otherwise the list is read again now. */
    void rebuildPresetList (bool delayed);

    /** Chooses the item: "Open presets folder" shows the folder and changes
        nothing; any other id becomes current, is shown and announced. */
    void selectIndex (int itemId);
    void selectPrevious();
    void selectNext();

    /** Shows the preset at the path without announcing it. textOnly shows the
        text as it stands and leaves the current item alone; rebuild reads the
        list again first. "Init" shows the presets folder's own Init.mvp (nothing
        is current when it is not listed). A path of either separator works. */
    void selectPreset (const juce::String& path, bool textOnly, bool rebuild);

    /** The full path of the current item; empty when none is current. */
    juce::String getCurrentPresetName() const;

    /** The look-and-feel of the name and of the menu. */
    void setMenuLookAndFeel (juce::LookAndFeel* newLookAndFeel);

    /** The menu as a click opens it, with the current item ticked and its
        look-and-feel set (built first when it has not been). */
    juce::PopupMenu getMenu();

    /** What the open menu's answer does: 0 (dismissed) nothing, else selectIndex. */
    void menuItemChosen (int result);

    int getCurrentIndex() const noexcept { return currentIndex; }
    int getNumPresets() const noexcept { return nextItemId - 1; }
    juce::String getShownText() const { return nameLabel.getText(); }
    juce::File getPresetsFolder() const;

    /** The sort order of files and folders: the names after the last separator,
        compared naturally (a 2 before a 10), letter case ignored. */
    static int comparePresetPaths (const juce::String& first, const juce::String& second);

    /** True when the list was cut short by the walk's bounds. */
    bool isListCutShort() const noexcept { return listCutShort; }

    static constexpr int openFolderItemId = 99999;
    static constexpr int cutShortItemId = 99998;
    static constexpr const char* cutShortText = "Too many files and folders: the list stops here";
    static constexpr int maximumFolderDepth = 8;
    static constexpr int maximumListedEntries = 50000;
    static constexpr int maximumListingMs = 750;
    /** Within this of the walk, a folder's time cannot tell whether it changed
        again (file systems keep times to a tick, some to two seconds). */
    static constexpr int racyChangeMs = 2000;
    static constexpr int rebuildDelayMs = 1000;
    static constexpr juce::uint32 textColour = 0xFFD2D2D2;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void resized() override;

private:
    void timerCallback() override;

    void rebuildNow();
    void rebuildIfChanged();
    bool isListCurrent() const;
    void addFolderContents (juce::PopupMenu& target, const juce::File& folder, FolderVisits& visits,
                            platform::WalkBudget& budget, int depth, bool throughLink);
    /** The item id of the file, 0 when it is not listed. */
    int indexOf (const juce::File& file) const;

    bool menuBuilt = false;
    juce::Label nameLabel;
    juce::PopupMenu menu;
    juce::StringArray paths;
    int nextItemId = 1;
    int currentIndex = 0;
    SettingsStore settings;
    juce::WeakReference<juce::LookAndFeel> menuLookAndFeel;
    // What the list was read from: the folder, and each folder walked with its
    // modification time then.
    struct WalkedFolder
    {
        juce::File folder;
        juce::Time modified;
        bool throughLink;
    };

    juce::File listedFolder;
    juce::Time listedAt;
    std::vector<WalkedFolder> walkedFolders;
    bool listCutShort = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxSubmenu)
};

} // namespace wendle
