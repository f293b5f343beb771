#include "tools/host/HostedPlugin.h"

#include "tools/host/ClapPluginInstance.h"

namespace tarsel2host
{

HostedPlugin::~HostedPlugin()
{
    if (plugin != nullptr)
        plugin->releaseResources();
}

void HostedPlugin::addFormats (juce::AudioPluginFormatManager& manager)
{
    manager.addFormat (new juce::VST3PluginFormat());
    manager.addFormat (new juce::VSTPluginFormat());
}

std::unique_ptr<HostedPlugin> HostedPlugin::load (const juce::File& path, double rate,
                                                  int size, juce::String& error)
{
    if (! path.exists())
    {
        error = "no plug-in at " + path.getFullPathName();
        return {};
    }

    std::unique_ptr<HostedPlugin> hosted (new HostedPlugin());
    addFormats (hosted->formatManager);

    // CLAP goes through our own host, which JUCE 7 does not have.
    if (ClapPluginInstance::isClapFile (path))
    {
        auto clap = ClapPluginInstance::load (path, error);

        if (clap == nullptr)
            return {};

        clap->fillInPluginDescription (hosted->desc);
        hosted->plugin = std::move (clap);
        hosted->prepare (rate, size);
        return hosted;
    }

    for (auto* format : hosted->formatManager.getFormats())
    {
        if (! format->fileMightContainThisPluginType (path.getFullPathName()))
            continue;

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, path.getFullPathName());

        if (found.isEmpty())
            continue;

        hosted->desc = *found.getFirst();
        hosted->plugin = format->createInstanceFromDescription (hosted->desc, rate, size, error);

        if (hosted->plugin == nullptr)
            return {};

        hosted->prepare (rate, size);
        return hosted;
    }

    error = "no known plug-in format in " + path.getFullPathName();
    return {};
}

bool HostedPlugin::setChannelLayout (int numInputs, int numOutputs)
{
    auto channelSet = [] (int n) { return n == 1 ? juce::AudioChannelSet::mono()
                                                 : juce::AudioChannelSet::canonicalChannelSet (n); };

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet (numInputs));
    layout.outputBuses.add (channelSet (numOutputs));

    plugin->releaseResources();
    const bool accepted = plugin->setBusesLayout (layout);
    plugin->prepareToPlay (sampleRate, blockSize);
    return accepted;
}

void HostedPlugin::prepare (double rate, int size)
{
    sampleRate = rate;
    blockSize = juce::jmax (1, size);
    plugin->releaseResources();
    plugin->setRateAndBufferSizeDetails (rate, blockSize);
    plugin->prepareToPlay (rate, blockSize);
    block.setSize (juce::jmax (2, getNumInputs(), getNumOutputs()), blockSize);
}

int HostedPlugin::getNumInputs() const  { return plugin->getTotalNumInputChannels(); }
int HostedPlugin::getNumOutputs() const { return plugin->getTotalNumOutputChannels(); }

void HostedPlugin::processBlock (juce::AudioBuffer<float>& buffer)
{
    midi.clear();
    const juce::ScopedLock sl (plugin->getCallbackLock());
    plugin->processBlock (buffer, midi);
}

void HostedPlugin::process (juce::AudioBuffer<float>& buffer)
{
    const int numChannels = buffer.getNumChannels();
    const int total = buffer.getNumSamples();

    for (int start = 0; start < total; start += blockSize)
    {
        const int length = juce::jmin (blockSize, total - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), numChannels, start, length);
        processBlock (view);
    }
}

//==============================================================================
juce::AudioProcessorParameter* HostedPlugin::findParameter (const juce::String& nameOrId) const
{
    const auto wanted = nameOrId.trim();
    const auto wantedId = wanted.removeCharacters (" ");

    for (auto* p : plugin->getParameters())
    {
        const auto name = p->getName (256);

        if (name.equalsIgnoreCase (wanted) || name.removeCharacters (" ").equalsIgnoreCase (wantedId))
            return p;
    }

    return nullptr;
}

void HostedPlugin::setNormalised (juce::AudioProcessorParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

juce::String HostedPlugin::setParameterFromText (const juce::String& assignment)
{
    if (! assignment.containsChar ('='))
        return "expected Name=value, got \"" + assignment + "\"";

    const auto name = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();

    auto* parameter = findParameter (name);

    if (parameter == nullptr)
        return "no parameter named \"" + name + "\"";

    setNormalised (*parameter, parameter->getValueForText (text));
    return {};
}

juce::MemoryBlock HostedPlugin::getState()
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    return state;
}

void HostedPlugin::setState (const juce::MemoryBlock& state)
{
    plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

} // namespace tarsel2host
