#include "ui/ComboboxSubmenu.h"

#include "platform/ExternalOpener.h"
#include "platform/FileAccess.h"
#include "platform/MakerFolders.h"
#include "ui/MenuPort.h"
#include "ui/WendleFonts.h"

#include <algorithm>
#include <vector>

namespace wendle
{
namespace
{
/** The folder a sub-folder's presets are read from: a link or junction whose
    target is an absolute path is replaced by that target. */
juce::File listedFolderFor (const platform::FolderEntry& subFolder)
{
    if (subFolder.link)
    {
        bool absolute = false;
        const auto target = platform::linkTarget (subFolder.file, &absolute);

        if (absolute && target != juce::File())
            return target;
    }

    return subFolder.file;
}
} // namespace

juce::String normalisePresetPath (const juce::String& path)
{
#if JUCE_WINDOWS
    return path.replaceCharacter ('/', '\\');
#else
    return path.replaceCharacter ('\\', '/');
#endif
}

juce::String presetFileNameOf (const juce::String& path)
{
    const auto separator = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    return path.substring (separator + 1);
}

juce::String presetItemName (const juce::String& path)
{
    const auto name = presetFileNameOf (path);
    const auto dot = name.lastIndexOfChar ('.');

    return platform::readableText (dot > 0 ? name.substring (0, dot) : name);
}

//==============================================================================
ComboboxSubmenu::ComboboxSubmenu (const juce::String& productName, const juce::String& makerName)
    : settings (productName, makerName)
{
    nameLabel.setFont (fonts::regular (14.0f));
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (textColour));
    nameLabel.setJustificationType (juce::Justification::centred);
    // Every click reaches the box, wherever the name is.
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ComboboxSubmenu::~ComboboxSubmenu()
{
    stopTimer();
}

juce::File ComboboxSubmenu::getPresetsFolder() const
{
    const auto path = settings.getPresetsFolder();
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

int ComboboxSubmenu::comparePresetPaths (const juce::String& first, const juce::String& second)
{
    return compareNamesNaturally (presetFileNameOf (first), presetFileNameOf (second));
}

//==============================================================================
void ComboboxSubmenu::rebuildPresetList (bool delayed)
{
    if (delayed)
    {
        currentIndex = -1;
        startTimer (rebuildDelayMs);
        return;
    }

    rebuildNow();
}

bool ComboboxSubmenu::isListCurrent() const
{
    if (! menuBuilt || getPresetsFolder() != listedFolder)
        return false;

    // A folder changed within the file system's time granularity of the walk
    // may have changed again unseen in the same tick: it counts as changed.
    const auto settled = listedAt - juce::RelativeTime::milliseconds (racyChangeMs);

    // A list cut short reached through a link far out of the tree (to the
    // root of the disk, say), where times change all the while: only the
    // user's own tree is watched then.
    for (const auto& walked : walkedFolders)
        if (! (listCutShort && walked.throughLink)
            && (walked.modified >= settled || platform::modificationTime (walked.folder) != walked.modified))
            return false;

    return true;
}

void ComboboxSubmenu::rebuildIfChanged()
{
    if (! isListCurrent())
        rebuildNow();
}

void ComboboxSubmenu::timerCallback()
{
    stopTimer();
    rebuildNow();
}

void ComboboxSubmenu::rebuildNow()
{
    menu.clear();
    paths.clear();
    walkedFolders.clear();
    nextItemId = 1;

    listedFolder = getPresetsFolder();
    listedAt = juce::Time::getCurrentTime();
    FolderVisits visits (maximumFolderDepth);
    platform::WalkBudget budget (maximumListedEntries, maximumListingMs);

    // The top counts as visited, so that a link back to it lists nothing twice.
    if (listedFolder != juce::File() && visits.enter (listedFolder, 0))
        addFolderContents (menu, listedFolder, visits, budget, 1, false);

    listCutShort = budget.isSpent();

    // A link to the root of the disk, say, would take the menu everywhere: the
    // walk stops and says so rather than holding the editor.
    if (listCutShort)
        menu.addItem (cutShortItemId, cutShortText, false, false);

    menu.addSeparator();
    menu.addItem (openFolderItemId, "Open presets folder", true, false);
    menuBuilt = true;
}

void ComboboxSubmenu::addFolderContents (juce::PopupMenu& target, const juce::File& folder, FolderVisits& visits,
                                         platform::WalkBudget& budget, int depth, bool throughLink)
{
    walkedFolders.push_back ({ folder, platform::modificationTime (folder), throughLink });
    const auto children = listFolderChildren (folder, SettingsStore::presetExtension, budget);

    // Deeper folders come first, then the folder's own presets.
    for (const auto& subFolder : children.folders)
    {
        if (budget.isSpent())
            break;

        const auto listed = listedFolderFor (subFolder);

        if (! visits.enter (listed, depth))
            continue;

        juce::PopupMenu subMenu;
        addFolderContents (subMenu, listed, visits, budget, depth + 1, throughLink || subFolder.link);

        // Listed, and enabled, also when empty, so the user sees the folder is
        // there (addSubMenu would disable an empty one).
        juce::PopupMenu::Item item (platform::readableText (subFolder.name));
        item.subMenu = std::make_unique<juce::PopupMenu> (std::move (subMenu));
        item.isEnabled = true;
        target.addItem (std::move (item));
    }

    for (const auto& file : children.files)
    {
        const auto path = file.file.getFullPathName();
        target.addItem (nextItemId, presetItemName (path), true, nextItemId == currentIndex);
        paths.add (path);
        ++nextItemId;
    }
}

int ComboboxSubmenu::indexOf (const juce::File& file) const
{
    for (int i = 0; i < paths.size(); ++i)
        if (juce::File (paths[i]) == file)
            return i + 1;

    return 0;
}

//==============================================================================
void ComboboxSubmenu::selectIndex (int itemId)
{
    if (itemId == openFolderItemId)
    {
        ExternalOpener::current().revealFolder (getPresetsFolder());
        return;
    }

    currentIndex = itemId;
    selectPreset (getCurrentPresetName(), false, true);
    sendChangeMessage();
}

void ComboboxSubmenu::selectPrevious()
{
    auto index = currentIndex - 1;

    if (index < 1)
        index = nextItemId - 1;

    selectIndex (index);
}

void ComboboxSubmenu::selectNext()
{
    auto index = currentIndex + 1;

    if (index >= nextItemId)
        index = 1;

    selectIndex (index);
}

void ComboboxSubmenu::selectPreset (const juce::String& path, bool textOnly, bool rebuild)
{
    // Read again only when a folder of the list changed: with a large tree,
    // every Previous and Next would otherwise read the whole tree.
    if (rebuild)
        rebuildIfChanged();

    if (textOnly)
    {
        nameLabel.setText (path, juce::dontSendNotification);
        return;
    }

    // The item is looked up in the list, so the list must exist first: the first
    // call after the editor opens would otherwise leave nothing current.
    if (! menuBuilt)
        rebuildNow();

    if (path == "Init")
    {
        // The initial preset is the presets folder's own file; id 1 is whatever
        // comes first in the menu (usually an imported preset), which Delete
        // and Save would then act on.
        nameLabel.setText ("Init", juce::dontSendNotification);
        const auto folder = getPresetsFolder();
        currentIndex = folder != juce::File() ? indexOf (folder.getChildFile (SettingsStore::initialPresetName)) : 0;
        return;
    }

    const auto normalised = normalisePresetPath (platform::sanitisedPath (path));
    nameLabel.setText (presetItemName (normalised), juce::dontSendNotification);

    if (normalised.isNotEmpty() && juce::File::isAbsolutePath (normalised)
        && platform::kindOf (juce::File (normalised)) == platform::FileKind::regularFile)
        currentIndex = indexOf (juce::File (normalised));
    else
        // A name that is not in the list is shown, but nothing is current: an
        // earlier item must not stay behind it for Delete or Next to act on.
        currentIndex = 0;
}

juce::String ComboboxSubmenu::getCurrentPresetName() const
{
    if (currentIndex >= 1 && currentIndex < nextItemId)
        return paths[currentIndex - 1];

    return {};
}

//==============================================================================
void ComboboxSubmenu::setMenuLookAndFeel (juce::LookAndFeel* newLookAndFeel)
{
    if (&nameLabel.getLookAndFeel() != newLookAndFeel)
        nameLabel.setLookAndFeel (newLookAndFeel);

    menuLookAndFeel = newLookAndFeel;
}

juce::PopupMenu ComboboxSubmenu::getMenu()
{
    if (! menuBuilt)
        rebuildNow();

    // The ticks follow the current item now, not the one current when the list
    // was last read (selectPreset rebuilds before it moves the current item).
    auto shown = menu;

    for (juce::PopupMenu::MenuItemIterator it (shown, true); it.next();)
    {
        auto& item = it.getItem();

        if (item.subMenu == nullptr && ! item.isSeparator && item.itemID != openFolderItemId)
            item.isTicked = item.itemID == currentIndex;
    }

    // Without a look-and-feel the menu would open as a window of its own, in
    // JUCE's stock style.
    shown.setLookAndFeel (menuLookAndFeel != nullptr ? menuLookAndFeel.get() : &getLookAndFeel());
    return shown;
}

void ComboboxSubmenu::menuItemChosen (int result)
{
    if (result != 0)
        selectIndex (result);
}

void ComboboxSubmenu::mouseDown (const juce::MouseEvent&)
{
    // Through the menu port, as every widget's menu: it answers only while
    // the box still exists.
    MenuPort::current().show (*this, getMenu(),
                              juce::PopupMenu::Options()
                                  .withTargetComponent (this)
                                  .withMinimumWidth (getWidth())
                                  .withMaximumNumColumns (2)
                                  .withStandardItemHeight (24),
                              [this] (int result) { menuItemChosen (result); });
}

void ComboboxSubmenu::lookAndFeelChanged()
{
    menuLookAndFeel = &getLookAndFeel();
}

void ComboboxSubmenu::resized()
{
    nameLabel.setBounds (getLocalBounds());
}

} // namespace wendle
