// Saved sessions must keep loading: a host state, a preset and a clipboard text
// written by version 2.2.0 (tests/fixtures/), loaded through the built VST3 as
// a host, a user starting an instance and a paste would load them. Every
// parameter shows the text it showed when they were written.
//
// The fixtures hold every parameter away from its default; the host state also
// a lock list and a preset path. They are never regenerated: a later version
// that reads them differently breaks its users' sessions.

#include "effect/Tarsel2.h"
#include "support/DocumentsRoot.h"
#include "support/Plugins.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
juce::File fixture (const char* name) { return juce::File (TARSEL2_SOURCE_DIR "/tests/fixtures").getChildFile (name); }

/** Parameter name to text, as the 2.2.0 instance showed them after a block. */
std::map<juce::String, juce::String> textsOf2_2_0()
{
    std::map<juce::String, juce::String> texts;
    juce::StringArray lines;
    lines.addLines (fixture ("texts-2.2.0.txt").loadFileAsString());

    for (const auto& line : lines)
        if (line.containsChar ('\t'))
            texts[line.upToFirstOccurrenceOf ("\t", false, false)] = line.fromFirstOccurrenceOf ("\t", false, false);

    return texts;
}

/** JUCE's VST3 hosting keeps the plug-in's component state as base64 text in
    its own element; a DAW's project stores those same bytes. */
juce::MemoryBlock withComponentState (tarsel2host::HostedPlugin& hosted, const juce::MemoryBlock& component)
{
    const auto current = hosted.getState();
    auto xml = juce::AudioProcessor::getXmlFromBinary (current.getData(), (int) current.getSize());
    auto* child = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;

    if (child == nullptr)
        return {};

    child->deleteAllTextElements();
    child->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

std::unique_ptr<juce::XmlElement> processorStateOf (tarsel2host::HostedPlugin& hosted)
{
    const auto state = hosted.getState();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    juce::MemoryBlock component;

    if (auto* child = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr)
        component.fromBase64Encoding (child->getAllSubText());

    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}

/** After a block (the heads' texts follow the Mode the chain applies), every
    parameter shows its 2.2.0 text; `except` names those the load leaves alone. */
void expectTexts (tarsel2host::HostedPlugin& hosted, const std::map<juce::String, juce::String>& expected,
                  const std::map<juce::String, juce::String>& except = {})
{
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    hosted.processBlock (block);

    ASSERT_EQ (expected.size(), 47u);
    const auto& parameters = hosted.instance().getParameters();

    for (int i = 0; i < 47; ++i)
    {
        const auto name = parameters[i]->getName (128);
        const auto wanted = except.count (name) != 0 ? except.at (name) : expected.at (name);
        EXPECT_EQ (parameters[i]->getCurrentValueAsText(), wanted) << name;
    }
}
} // namespace

TEST (SavedSession, HostStateOfVersion2_2_0KeepsLoading)
{
    testsupport::ScopedDocumentsRoot root;
    auto hosted = testsupport::loadVst3 (48000.0, 512);
    ASSERT_NE (hosted, nullptr);

    juce::MemoryBlock component;
    ASSERT_TRUE (fixture ("host-state-2.2.0.vst3state").loadFileAsData (component));
    hosted->setState (withComponentState (*hosted, component));
    expectTexts (*hosted, textsOf2_2_0());

    // the lock list and the preset path come back with the next save
    const auto saved = processorStateOf (*hosted);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("ParameterLock"), "Intensity|Reverb Volume|Tape Type");
    EXPECT_EQ (saved->getStringAttribute ("Preset"), "/home/musician/.local/share/Morvane/Presets/Dub/Long Spring.mvp");
}

TEST (SavedSession, PresetOfVersion2_2_0KeepsLoading)
{
    // Saved as the presets folder's Init.mvp, it gives a new instance its values;
    // a preset never carries Bypass, which stays at its default.
    testsupport::ScopedDocumentsRoot root;
    const auto presets = root.presetsFolder();
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (fixture ("Long Spring-2.2.0.mvp").copyFileTo (presets.getChildFile ("Init.mvp")));

    auto hosted = testsupport::loadVst3 (48000.0, 512);
    ASSERT_NE (hosted, nullptr);
    expectTexts (*hosted, textsOf2_2_0(), { { "Bypass", "on" } });
}

TEST (SavedSession, ClipboardTextOfVersion2_2_0KeepsLoading)
{
    testsupport::ScopedDocumentsRoot root;
    const auto text = fixture ("clipboard-2.2.0.txt").loadFileAsString();

    // pasted into an instance made here...
    {
        Tarsel2 processor;
        wendle::MemoryClipboardPort clipboard;
        clipboard.copyText (text);
        processor.setClipboardPort (&clipboard);
        processor.pasteStateFromClipboard();

        const auto expected = textsOf2_2_0();
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);

        for (auto* parameter : processor.getParameters())
            EXPECT_EQ (parameter->getCurrentValueAsText(), expected.at (parameter->getName (128))) << "pasted";
    }

    // ...and as the state of the hosted plug-in, which is the same element
    auto hosted = testsupport::loadVst3 (48000.0, 512);
    ASSERT_NE (hosted, nullptr);
    const auto element = juce::parseXML (text);
    ASSERT_NE (element, nullptr);
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (*element, component);
    hosted->setState (withComponentState (*hosted, component));
    expectTexts (*hosted, textsOf2_2_0());
}
