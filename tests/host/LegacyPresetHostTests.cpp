// An older preset, imported as the editor imports it and then saved as the
// presets folder's Init.mvp, gives a new instance of the built VST3 its values;
// what the older file did not hold loads as the default, and Bypass, though
// the older file held it, stays on.

#include "effect/LegacyPresets.h"
#include "effect/Tarsel2.h"
#include "support/DocumentsRoot.h"
#include "support/Plugins.h"

#include <gtest/gtest.h>

#include <map>

TEST (LegacyPresetHost, ImportedPresetLoadsInTheHostedPlugin)
{
    testsupport::ScopedDocumentsRoot root;
    const auto presets = root.presetsFolder();
    const auto older = root.get().getChildFile ("Older/Dub/Spring.mvp");
    ASSERT_TRUE (older.getParentDirectory().createDirectory());
    ASSERT_TRUE (older.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<TARSEL_SETTINGS Mode=\"0.5\" TapeType=\"0.5\" Oversample=\"2\" PreAmp=\"0.5\""
                                        " Intensity=\"0.25\" Decay=\"0\" Limiter=\"1\" Bypass=\"0\" Version=\"1.3.0\""
                                        " Mix=\"0.2\" TapeTouch=\"1\"/>\n"));

    std::map<juce::String, juce::String> defaults;
    juce::File imported;
    {
        Tarsel2 processor;

        for (auto* parameter : processor.getParameters())
            defaults[parameter->getName (128)] = parameter->getCurrentValueAsText();

        const auto result = importLegacyPresets (root.get().getChildFile ("Older"), presets.getChildFile (importedPresetsFolderName),
                                                 processor.getParams().TapeType->getNormalisableRange());
        ASSERT_EQ (result.imported.size(), 1);
        imported = result.imported.getFirst();
    }

    EXPECT_EQ (imported, presets.getChildFile ("Imported Presets/Dub/Spring.mvp"));
    ASSERT_TRUE (imported.copyFileTo (presets.getChildFile ("Init.mvp")));

    auto hosted = testsupport::loadVst3 (48000.0, 512);
    ASSERT_NE (hosted, nullptr);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    hosted->processBlock (block);

    std::map<juce::String, juce::String> expected = defaults;
    expected["Mode"] = "H2 + Reverb";
    expected["Tape Type"] = "NEW";
    expected["Oversample"] = "2X";
    expected["PreAmp"] = "off";
    expected["Reverb Decay"] = "short";
    expected["Soft Clip"] = "on";
    expected["Tape Touch"] = "off";
    expected["Drop Out"] = "off";
    expected["Intensity"] = "25%";

    ASSERT_EQ (expected["Bypass"], "on");
    int changed = 0;

    const auto& parameters = hosted->instance().getParameters();
    ASSERT_GE (parameters.size(), tarsel2params::numParameters);

    // The wrapper's own bypass comes after ours.
    for (int i = 0; i < tarsel2params::numParameters; ++i)
    {
        auto* parameter = parameters[i];
        const auto name = parameter->getName (128);

        // A head's rate reads "- - -" while the Mode leaves the head out.
        if (name.startsWith ("Repeat Rate Head"))
            continue;

        EXPECT_EQ (parameter->getCurrentValueAsText(), expected[name]) << name;
        changed += defaults[name] != expected[name] ? 1 : 0;
    }

    EXPECT_GE (changed, 7) << "the preset must move values away from their defaults";
}
