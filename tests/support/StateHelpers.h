#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <random>

namespace testsupport
{

inline juce::String idOf (const juce::AudioProcessorParameter& p) { return p.getName (50).removeCharacters (" "); }

inline juce::AudioProcessorParameter* parameterById (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (idOf (*p) == id)
            return p;

    return nullptr;
}

/** Seeded values for every parameter: switches 0 or 1, choices on a legal
    index, floats anywhere in 0..1. */
inline std::vector<float> randomNormalisedValues (const juce::AudioProcessor& processor, unsigned seed)
{
    std::mt19937 random (seed);
    std::vector<float> values;

    for (auto* p : processor.getParameters())
    {
        const int steps = p->getNumSteps();

        if (p->isBoolean())
            values.push_back (static_cast<float> (random() % 2));
        else if (p->isDiscrete() && steps > 1 && steps < 100)
            values.push_back (static_cast<float> (random() % static_cast<unsigned> (steps)) / static_cast<float> (steps - 1));
        else
            values.push_back (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
    }

    return values;
}

/** The host's own wrapper around the plug-in's state: JUCE's VST3 hosting keeps
    the component's bytes as base64 text in a "VST3PluginState" element. */
inline juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock component;
    if (xml != nullptr)
        if (auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());
    return component;
}

inline juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* child = xml->getChildByName ("IComponent");
    child->deleteAllTextElements();
    child->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}
/** Wraps any bytes in the stored form of an XML element (magic, length, text),
    hostile ones included, without going through JUCE's parser. */
inline juce::MemoryBlock binaryStateOf (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** Ten levels of ten-fold entity expansion inside a document type. */
inline juce::String entityBomb (const juce::String& rootTag)
{
    juce::String dtd = "<!DOCTYPE " + rootTag + " [<!ENTITY a0 \"0.5000000000\">";

    for (int i = 1; i < 10; ++i)
    {
        dtd << "<!ENTITY a" << i << " \"";
        for (int k = 0; k < 10; ++k)
            dtd << "&a" << (i - 1) << ";";
        dtd << "\">";
    }

    return "<?xml version=\"1.0\"?>" + dtd + "]><" + rootTag + " Mix=\"&a9;\"/>";
}

} // namespace testsupport
