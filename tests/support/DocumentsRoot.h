#pragma once

#include "platform/MakerFolders.h"

#include <cstdlib>

namespace testsupport
{

/** A fresh, empty folder that stands in for the user's documents root while it
    lives: for this process's own code (set from code) and for a plug-in that is
    loaded meanwhile (through XDG_DATA_HOME, which the hosted plug-in reads). So
    no test ever reads or writes the real maker's folder. */
class ScopedDocumentsRoot
{
public:
    ScopedDocumentsRoot()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("tarsel2-root-" + juce::String (juce::Time::getHighResolutionTicks()), {}, false))
    {
        folder.createDirectory();
        previousEnv = std::getenv ("XDG_DATA_HOME") != nullptr ? std::getenv ("XDG_DATA_HOME") : "";
        previousRoot = wendle::platform::getDocumentsRoot();
        setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
        wendle::platform::setDocumentsRootForTesting (folder);
    }

    ~ScopedDocumentsRoot()
    {
        wendle::platform::setDocumentsRootForTesting (previousRoot);
        setenv ("XDG_DATA_HOME", previousEnv.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    const juce::File& get() const noexcept { return folder; }
    juce::File maker() const { return folder.getChildFile ("Morvane"); }
    juce::File settingsFolder() const { return maker().getChildFile ("Settings"); }
    juce::File presetsFolder() const { return maker().getChildFile ("Presets"); }

private:
    juce::File folder;
    juce::String previousEnv;
    juce::File previousRoot;
};

} // namespace testsupport
