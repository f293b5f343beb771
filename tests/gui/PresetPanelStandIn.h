#pragma once

// The panel's part in the preset dialogs: the owner of the questions, holding
// the preset box and the import job, as the editor's panel holds them.
#include "editor/PresetDialogs.h"
#include "effect/Tarsel2.h"
#include "platform/DialogPort.h"
#include "support/DocumentsRoot.h"
#include "support/GuiHarness.h"
#include "ui/ComboboxSubmenu.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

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

/** A processor, the stand-in panel and a scripted dialog port under a
    throw-away documents root: what the preset dialogs' tests start from. */
class PresetDialogFixture : public testing::Test
{
public:
    ScopedDocumentsRoot root;
    Tarsel2 processor;
    wendle::ScriptedDialogPort dialogs;
    wendle::DialogPort::ScopedOverride dialogOverride { dialogs };
    std::unique_ptr<PresetPanelStandIn> panel = std::make_unique<PresetPanelStandIn>();

    juce::File presets() const { return root.presetsFolder(); }

    /** Runs the message loop until the dialog port has seen n requests. */
    wendle::DialogPort::Request awaitRequest (size_t n, int timeoutMs = 5000)
    {
        if (! pumpUntil ([&] { return dialogs.requests.size() >= n; }, timeoutMs))
        {
            ADD_FAILURE() << "no request " << n;
            return {};
        }

        return dialogs.requests[n - 1];
    }
};

} // namespace testsupport
