/*
 * Loads a plug-in file, keeps it prepared for a rate and block size, and runs audio, parameter
 * changes and state through it. CLAP files go through ClapPluginInstance and everything else
 * through JUCE's format list, but both end as a juce::AudioPluginInstance, so the rest of the code
 * rarely needs to know the format. load comes first and leaves the plug-in prepared; the stored
 * rate and block size then serve layout changes, chunking and the transport. The plug-in reads
 * that transport through a pointer, and processBlock moves it on after each block. Typed texts
 * pass through the shared check in ParameterText, which calls back into applyText and applyValue.
 */
#include "tools/host/HostedPlugin.h"

#include "tools/host/ClapPluginInstance.h"
#include "tools/host/ParameterText.h"

#include <cmath>

// The VST 2 interface, for the one opcode JUCE's VST 2 hosting leaves out: a
// parameter set from a typed text (JUCE parses the text itself, as a number).
namespace vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

namespace tarsel2host
{


HostedPlugin::~HostedPlugin()
{
    // The plug-in is null when load gives up before an instance exists. Members then go in reverse
    // order of declaration, so the instance is destroyed before the transport it points to.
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
        // The CLAP loader is given neither rate nor block size, so this call is what supplies
        // both.
        hosted->prepare (rate, size);
        return hosted;
    }

    // Formats are tried in the order addFormats added them, VST3 before VST 2. The first one that
    // finds a type in the file decides: if it then fails to create the instance, load returns its
    // error and tries no other format.
    for (auto* format : hosted->formatManager.getFormats())
    {
        if (! format->fileMightContainThisPluginType (path.getFullPathName()))
            continue;

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, path.getFullPathName());

        if (found.isEmpty())
            continue;

        // A file may describe several plug-ins; the first is taken.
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

    // The plug-in is released for the change and prepared again whether or not it accepts, so a
    // refused layout still leaves it ready to process.
    plugin->releaseResources();
    const bool accepted = plugin->setBusesLayout (layout);
    plugin->prepareToPlay (sampleRate, blockSize);
    return accepted;
}

void HostedPlugin::prepare (double rate, int size)
{
    sampleRate = rate;
    transport.sampleRate = rate;
    // process steps by blockSize, so a size of 0 would keep its loop from ever advancing; 1 is the
    // least allowed.
    blockSize = juce::jmax (1, size);
    plugin->releaseResources();
    plugin->setRateAndBufferSizeDetails (rate, blockSize);
    plugin->prepareToPlay (rate, blockSize);
    block.setSize (juce::jmax (2, getNumInputs(), getNumOutputs()), blockSize);
}

int HostedPlugin::getNumInputs() const { return plugin->getTotalNumInputChannels(); }
int HostedPlugin::getNumOutputs() const { return plugin->getTotalNumOutputChannels(); }

void HostedPlugin::processBlock (juce::AudioBuffer<float>& buffer)
{
    // The plug-in may write its own events into this buffer, and clearing it keeps them from
    // coming back as input with the next block.
    midi.clear();
    const juce::ScopedLock sl (plugin->getCallbackLock());
    plugin->processBlock (buffer, midi);

    // The position moves after the block, so during processing the plug-in reads the position of
    // the block's first sample. A stopped transport stays where it is.
    if (transportSet && transport.playing)
        transport.samplePosition += buffer.getNumSamples();
}

void HostedPlugin::setTransport (double bpm, int numerator, int denominator, bool playing)
{
    transport.bpm = bpm;
    transport.numerator = numerator;
    transport.denominator = denominator;
    transport.playing = playing;
    transport.sampleRate = sampleRate;
    // Each call starts again at bar 1, also when only the tempo or the playing state changes.
    transport.samplePosition = 0;
    transportSet = true;
    // The plug-in keeps this pointer, so the transport has to outlive it; the order of the members
    // sees to that.
    plugin->setPlayHead (&transport);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> HostedPlugin::Transport::getPosition() const
{
    // Positions count in quarter notes whatever the meter. At 48000 Hz, 120 BPM and 6/8, sample
    // 96000 is 2 s or 4 quarters; a bar is 4 * 6 / 8 = 3 quarters, so one whole bar has passed and
    // the current one starts at quarter 3.
    const double seconds = static_cast<double> (samplePosition) / sampleRate;
    const double quarters = seconds * bpm / 60.0;
    const double barLength = 4.0 * numerator / denominator;
    const double bars = std::floor (quarters / barLength);

    PositionInfo info;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { numerator, denominator });
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (quarters);
    info.setPpqPositionOfLastBarStart (bars * barLength);
    info.setBarCount (static_cast<juce::int64> (bars));
    info.setIsPlaying (playing);
    return info;
}

void HostedPlugin::process (juce::AudioBuffer<float>& buffer)
{
    const int numChannels = buffer.getNumChannels();
    const int total = buffer.getNumSamples();

    for (int start = 0; start < total; start += blockSize)
    {
        // The last block takes what is left: 1200 samples at a block size of 512 run as 512, 512
        // and 176. Each view points into the caller's buffer, so the output lands in place.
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

        // "echovolume" finds "Echo Volume" through the second test. With equal names the first
        // parameter in the plug-in's order wins.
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

void HostedPlugin::applyValue (juce::AudioProcessorParameter& parameter, float normalised)
{
    setNormalised (parameter, normalised);

    // Our CLAP host sends values with the next block; the next text to parse may
    // depend on this one (a head's division needs Sync on), so it goes now.
    if (auto* clap = dynamic_cast<ClapPluginInstance*> (plugin.get()))
        clap->flushPendingEvents();
}

void HostedPlugin::applyText (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    struct Vst2Effect final : juce::ExtensionsVisitor
    {
        void visitVSTClient (const VSTClient& client) override { effect = reinterpret_cast<vst2::AEffect*> (client.getAEffectPtr()); }
        vst2::AEffect* effect = nullptr;
    };

    // The visitor's pointer stays null unless the plug-in is a VST 2 client, so other formats fall
    // through to the value path below.
    Vst2Effect found;
    plugin->getExtensions (found);

    if (auto* effect = found.effect; effect != nullptr && effect->dispatcher != nullptr)
    {
        // The dispatcher takes a non-const pointer, hence a writable copy of the text.
        auto utf8 = text.toStdString();

        // A non-zero answer means the plug-in took the text itself. On 0 the text is turned into a
        // normalised value instead.
        if (effect->dispatcher (effect, vst2::effString2Parameter, parameter.getParameterIndex(), 0, utf8.data(), 0.0f) != 0)
            return;
    }

    applyValue (parameter, parameter.getValueForText (text));
}

juce::String HostedPlugin::setParameterFromText (const juce::String& assignment, juce::String* note)
{
    if (! assignment.containsChar ('='))
        return "expected Name=value, got \"" + assignment + "\"";

    // The split is at the first equals sign, so the text may hold more of them: "A=b=c" gives the
    // name "A" and the text "b=c".
    const auto name = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();

    auto* parameter = findParameter (name);

    if (parameter == nullptr)
        return "no parameter named \"" + name + "\"";

    // The text is applied first and judged by what the parameter then shows; the second callback
    // puts the old value back if it is refused.
    return setParameterFromTypedText (
        *parameter, text,
        [this, parameter] (const juce::String& t) { applyText (*parameter, t); },
        [this, parameter] (float v) { applyValue (*parameter, v); },
        note);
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
