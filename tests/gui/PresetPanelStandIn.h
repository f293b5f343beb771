#pragma once

// The panel's part in the preset dialogs: the owner of the questions, holding
// the preset box and the import job, as the editor's panel holds them.
#include "editor/PresetDialogs.h"
#include "ui/ComboboxSubmenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{

struct PresetPanelStandIn : juce::Component
{
    PresetPanelStandIn()
    {
        addAndMakeVisible (box);
        setSize (1000, 630);
    }

    wendle::ComboboxSubmenu box { "Tarsel 2", "Morvane" };
    PresetImportJob importer;
};

} // namespace testsupport
