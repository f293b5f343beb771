#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarsel2host
{

/** A built plug-in deliverable loaded through JUCE's own hosting, as a host
    application would load it: by file, through the format that the file speaks.
    Used by the render tool and by the tests that check the real plug-in path.
    All calls belong on the thread that created the JUCE message manager.
*/
class HostedPlugin
{
public:
    ~HostedPlugin();

    /** Loads the plug-in at path: a ".vst3" bundle, a VST 2 ".so" or a ".clap" file.
        Returns null and sets error on failure. */
    static std::unique_ptr<HostedPlugin> load (const juce::File& path, double sampleRate,
                                               int blockSize, juce::String& error);

    /** Adds every format that the deliverables come in. */
    static void addFormats (juce::AudioPluginFormatManager&);

    juce::AudioPluginInstance& instance() noexcept { return *plugin; }
    const juce::PluginDescription& description() const noexcept { return desc; }

    /** Asks for a main-bus layout (1 or 2 channels each); true when accepted. */
    bool setChannelLayout (int numInputs, int numOutputs);

    /** Prepares for processing; call again after a layout or rate change. */
    void prepare (double sampleRate, int blockSize);

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    int getNumInputs() const;
    int getNumOutputs() const;

    /** Processes a whole buffer in blocks of at most the prepared block size.
        The buffer holds max (inputs, outputs) channels; outputs replace inputs. */
    void process (juce::AudioBuffer<float>& buffer);

    /** Processes exactly one block as it stands (may exceed the prepared size). */
    void processBlock (juce::AudioBuffer<float>& buffer);

    /** A transport at the start of bar 1 at a fixed tempo and meter, playing
        (moved on by every block that process and processBlock run) or stopped.
        The plug-in reads it through its format's own path: the VST3 process
        context, the VST 2 time info, the CLAP transport. */
    void setTransport (double bpm, int numerator, int denominator, bool playing = true);

    //==============================================================================
    /** A parameter found by its name, its identifier (name without blanks), case-insensitively. */
    juce::AudioProcessorParameter* findParameter (const juce::String& nameOrId) const;

    /** "Name=text": sets the parameter from the text through the plug-in's own
        parser, as a host's text field does. A text that is not one of the
        parameter's values (its own text, or a number in the unit it shows) is
        refused and the parameter keeps its value. A parameter that shows no
        value at the moment ("- - -") takes the text unchecked, and note (when
        given) says so. Returns an error text, empty on success. */
    juce::String setParameterFromText (const juce::String& assignment, juce::String* note = nullptr);

    /** Sets a normalised value and tells the plug-in, as host automation does. */
    static void setNormalised (juce::AudioProcessorParameter& parameter, float value);

    juce::MemoryBlock getState();
    void setState (const juce::MemoryBlock& state);

private:
    HostedPlugin() = default;

    /** The format's own door for a typed text: the VST 2 text opcode, else the
        parameter's text-to-value; a CLAP plug-in takes the value at once. */
    void applyText (juce::AudioProcessorParameter&, const juce::String& text);
    void applyValue (juce::AudioProcessorParameter&, float normalised);

    class Transport final : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;

        double bpm = 120.0;
        int numerator = 4, denominator = 4;
        bool playing = true;
        double sampleRate = 48000.0;
        // Moved on after each block, by the thread that processes.
        juce::int64 samplePosition = 0;
    };

    // declared first: the instance must go before the format that made it
    juce::AudioPluginFormatManager formatManager;
    Transport transport;
    bool transportSet = false;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::PluginDescription desc;
    double sampleRate = 48000.0;
    int blockSize = 512;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block;
};

} // namespace tarsel2host
