#pragma once

#include <juce_core/juce_core.h>

namespace wendle::platform
{

/** The folder under which the maker's folder tree lives.

    Windows: the common documents folder (shared by every user of the machine),
    empty when the system cannot name it. Linux: a per-user data folder
    ($XDG_DATA_HOME when it holds an absolute path, else ~/.local/share), since
    JUCE's common documents folder there is /opt, which users cannot write.
    Elsewhere: JUCE's common documents folder.

    When a root has been set with setDocumentsRootForTesting, that root is given
    instead. Callable from any thread.
*/
juce::File getDocumentsRoot();

/** Makes getDocumentsRoot give the folder, so that tests never touch the real
    folders; an empty juce::File goes back to the system's folder. Set from code
    only: a release build never takes its root from the environment.
*/
void setDocumentsRootForTesting (const juce::File& root);

/** True when the path is a junction or a symbolic link (a reparse point on
    Windows), so that the caller can follow it to its target. */
bool isLinkOrJunction (const juce::File& path);

} // namespace wendle::platform
