#pragma once

#include <juce_core/juce_core.h>

#include <set>

namespace wendle
{

/** The path with every link and junction on the way resolved and "." and ".."
    taken out; juce::File() when nothing exists there. Two paths that reach one
    folder through different links give the same real path. */
juce::File realPathOf (const juce::File& path);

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

} // namespace wendle
