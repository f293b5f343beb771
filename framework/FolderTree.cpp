/*
 * Resolves folders to their real paths, so that links to one folder count as that folder, and
 * lists a folder's contents in menu order. FolderVisits carries the set of entered folders from
 * call to call, while a listing keeps nothing except what it charges to the caller's budget. The
 * same name comparison serves both sorted lists.
 */
#include "framework/FolderTree.h"

#include "platform/FileAccess.h"

#include <algorithm>

namespace wendle
{

bool isSameOrInside (const juce::File& path, const juce::File& folder)
{
    const auto realPath = platform::realPathOf (path);
    const auto realFolder = platform::realPathOf (folder);

    if (realPath == juce::File() || realFolder == juce::File())
        return false;

    // Compared as the system's bytes: juce::File::isAChildOf walks parents with
    // JUCE's string routines, which a name that is not UTF-8 can send round
    // for ever.
    return platform::isSameOrBelow (realPath, realFolder);
}

bool FolderVisits::enter (const juce::File& folder, int depth)
{
    // The limit itself is still allowed: with 2, depths 0, 1 and 2 pass and 3 is refused. A folder
    // refused here is not remembered, so a shorter route can still enter it.
    if (depth > maximumDepth)
        return false;

    const auto real = platform::realPathOf (folder);

    if (real == juce::File() || platform::kindOf (real) != platform::FileKind::folder)
        return false;

#if JUCE_WINDOWS
    // One folder may be written in any letter case there.
    return entered.insert (real.getFullPathName().toLowerCase()).second;
#else
    // The second member is false when the path was already in the set, which ends a loop of links.
    return entered.insert (real.getFullPathName()).second;
#endif
}

int compareNamesNaturally (const juce::String& first, const juce::String& second)
{
    return first.compareNatural (second, false);
}

FolderChildren listFolderChildren (const juce::File& folder, const juce::String& extension, platform::WalkBudget& budget)
{
    std::vector<platform::FolderEntry> entries;
    platform::listFolder (folder, entries, budget);

    FolderChildren children;

    for (auto& entry : entries)
    {
        if (entry.kind == platform::FileKind::folder)
            children.folders.push_back (std::move (entry));
        else if (entry.kind == platform::FileKind::regularFile
                 && (juce::File::areFileNamesCaseSensitive() ? entry.name.endsWith (extension)
                                                             : entry.name.endsWithIgnoreCase (extension)))
            children.files.push_back (std::move (entry));
    }

    // The system lists them in any order.
    const auto inMenuOrder = [] (const platform::FolderEntry& a, const platform::FolderEntry& b) {
        const auto order = compareNamesNaturally (a.name, b.name);
        // "Lead" and "lead" compare as 0, so their exact text decides; std::sort alone may leave
        // equal names in either order.
        return order != 0 ? order < 0 : a.name < b.name;
    };

    std::sort (children.folders.begin(), children.folders.end(), inMenuOrder);
    std::sort (children.files.begin(), children.files.end(), inMenuOrder);
    return children;
}

} // namespace wendle
