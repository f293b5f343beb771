#pragma once

#include "platform/FileAccess.h"

#include <juce_core/juce_core.h>

#include <set>
#include <vector>

namespace wendle
{

/** True when the path is the folder or lies anywhere below it, both taken by
    their real paths (so a link into the folder counts as inside). False when
    either does not exist. */
bool isSameOrInside (const juce::File& path, const juce::File& folder);

/** Guards a walk through a folder tree that follows links: a link back to a
    folder already walked (a link to an ancestor, or two links to one folder)
    would otherwise repeat that folder's presets, or recurse without end.

    Each folder is entered at most once, by its real path, and no deeper than
    the depth given (0 is the tree's top). One object per walk; not shared
    between threads.
*/
class FolderVisits
{
public:
    explicit FolderVisits (int depthLimit) : maximumDepth (depthLimit) {}

    /** True, and the folder is remembered, when the walk should go into it.
        A folder entered beforehand at depth 0 keeps a walk out of it. */
    bool enter (const juce::File& folder, int depth);

    const int maximumDepth;

private:
    std::set<juce::String> entered;
};

/** A folder's sub-folders and its regular files that end in the extension
    (both after links; FIFOs and the like are left out), each sorted as the
    preset menu shows them: names compared naturally (a 2 before a 10), letter
    case ignored, equal names by their exact text. Every entry read is charged
    to the budget. */
struct FolderChildren
{
    std::vector<platform::FolderEntry> folders;
    std::vector<platform::FolderEntry> files;
};

FolderChildren listFolderChildren (const juce::File& folder, const juce::String& extension, platform::WalkBudget& budget);

/** The natural, case-ignoring order of names used for presets and their folders. */
int compareNamesNaturally (const juce::String& first, const juce::String& second);

} // namespace wendle
