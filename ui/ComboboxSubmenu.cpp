#include "ui/ComboboxSubmenu.h"

#include "platform/ExternalOpener.h"
#include "platform/MakerFolders.h"
#include "ui/WendleFonts.h"

#include <algorithm>
#include <vector>

namespace wendle
{
namespace
{
constexpr const char* presetPattern = "*.mvp";
constexpr const char* initialPresetFile = "Init.mvp";

juce::String lastPartOf (const juce::String& path)
{
    const auto separator = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    return path.substring (separator + 1);
}

/** The folder's children of one kind, in menu order. The system lists them in
    any order; names that compare equal keep a fixed order by their exact text. */
juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToLookFor, const juce::String& pattern)
{
    auto children = folder.findChildFiles (whatToLookFor, false, pattern);
    std::vector<juce::File> sorted (children.begin(), children.end());

    std::sort (sorted.begin(), sorted.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto order = ComboboxSubmenu::comparePresetPaths (a.getFullPathName(), b.getFullPathName());
        return order != 0 ? order < 0 : a.getFileName() < b.getFileName();
    });

    return juce::Array<juce::File> (sorted.data(), static_cast<int> (sorted.size()));
}

/** The folder a sub-folder's presets are read from: a link or junction whose
    target is an absolute path is replaced by that target. */
juce::File listedFolderFor (const juce::File& subFolder)
{
    if (platform::isLinkOrJunction (subFolder) && juce::File::isAbsolutePath (subFolder.getNativeLinkedTarget()))
        return subFolder.getLinkedTarget();

    return subFolder;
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

juce::String presetItemName (const juce::String& path)
{
    const auto name = lastPartOf (path);
    const auto dot = name.lastIndexOfChar ('.');

    return dot > 0 ? name.substring (0, dot) : name;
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
    return lastPartOf (first).compareNatural (lastPartOf (second), false);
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

void ComboboxSubmenu::timerCallback()
{
    stopTimer();
    rebuildNow();
}

void ComboboxSubmenu::rebuildNow()
{
    menu.clear();
    paths.clear();
    nextItemId = 1;

    const auto folder = getPresetsFolder();
    FolderVisits visits (maximumFolderDepth);

    // The top counts as visited, so that a link back to it lists nothing twice.
    if (folder != juce::File() && visits.enter (folder, 0))
    {
        buildPresetMenu (menu, folder, visits, 1);
        addPresetItems (menu, folder);
    }

    menu.addSeparator();
    menu.addItem (openFolderItemId, "Open presets folder", true, false);
    menuBuilt = true;
}

void ComboboxSubmenu::buildPresetMenu (juce::PopupMenu& target, const juce::File& folder, FolderVisits& visits, int depth)
{
    for (const auto& subFolder : sortedChildren (folder, juce::File::findDirectories, "*"))
    {
        const auto listed = listedFolderFor (subFolder);

        if (! listed.isDirectory() || ! visits.enter (listed, depth))
            continue;

        juce::PopupMenu subMenu;
        buildPresetMenu (subMenu, listed, visits, depth + 1);
        addPresetItems (subMenu, listed);

        // Listed, and enabled, also when empty, so the user sees the folder is
        // there (addSubMenu would disable an empty one).
        juce::PopupMenu::Item item (subFolder.getFileName());
        item.subMenu = std::make_unique<juce::PopupMenu> (std::move (subMenu));
        item.isEnabled = true;
        target.addItem (std::move (item));
    }
}

void ComboboxSubmenu::addPresetItems (juce::PopupMenu& target, const juce::File& folder)
{
    for (const auto& file : sortedChildren (folder, juce::File::findFiles, presetPattern))
    {
        const auto path = file.getFullPathName();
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
    if (rebuild)
        rebuildNow();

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
        currentIndex = folder != juce::File() ? indexOf (folder.getChildFile (initialPresetFile)) : 0;
        return;
    }

    const auto normalised = normalisePresetPath (path);
    nameLabel.setText (presetItemName (normalised), juce::dontSendNotification);

    if (normalised.isNotEmpty() && juce::File::isAbsolutePath (normalised) && juce::File (normalised).existsAsFile())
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
    auto shown = getMenu();
    juce::Component::SafePointer<ComboboxSubmenu> safeThis (this);

    shown.showMenuAsync (juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (2)
                             .withStandardItemHeight (24),
                         [safeThis] (int result)
                         {
                             if (safeThis != nullptr)
                                 safeThis->menuItemChosen (result);
                         });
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
