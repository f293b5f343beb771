// tarsel2-render: loads a built plug-in deliverable through JUCE's hosting and
// renders audio through it from the command line.

#include "tools/host/HostedPlugin.h"
#include "tools/host/TestSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace
{
// The defaults named here repeat those in Options and run, so a change to one has to be made in
// the other.
const char* const usage = R"(usage: tarsel2-render PLUGIN [options]

Loads PLUGIN (a built "Tarsel 2.vst3" bundle, the VST 2.4 "Tarsel 2.so" or
"Tarsel 2.clap") and renders audio through it.

  --info                 print the plug-in's identity and parameters, render nothing
  --input FILE           render a WAV/AIFF/FLAC file (its rate unless --rate is given)
  --signal SPEC          render a generated signal: impulse, sine[:HZ], noise, bursts,
                         silence (default: bursts)
  --seconds S            length of a generated signal (default 4)
  --tail S               silence appended after the input, for the echoes (default 0)
  --rate HZ              sample rate (default 48000, or the input file's)
  --block N              block size (default 512)
  --layout L             mono, mono-stereo or stereo (default stereo)
  --set "Name=text"      set a parameter by name or id from its text ("Echo Volume=50%",
                         "Mode=H1 + Reverb", "Output Volume=-inf"); may be repeated,
                         applied in order after --load-state; a text that is not a
                         value of the parameter stops with an error
  --tempo BPM            a playing transport at this tempo (20 to 999) for the
                         tempo-synced heads (default: none; the plug-in assumes 120)
  --meter N/D            the transport's time signature (default 4/4 with --tempo;
                         alone it plays at 120 BPM)
  --load-state FILE      restore host state saved by --save-state
  --save-state FILE      save the host state after the parameters are set
  --output FILE          the rendered WAV file (default tarsel2-render.wav)
  --bits N               16, 24 or 32 (float) bits per sample (default 24)
  --quiet                no progress bar
)";

// An empty File and a rate, tempo or meter of 0 mean "not given". parse refuses 0 for these
// numbers, so run can tell them apart and fill in the defaults.
struct Options
{
    juce::File plugin;
    bool info = false;
    juce::File input;
    juce::String signal = "bursts";
    double seconds = 4.0;
    double tail = 0.0;
    double rate = 0.0;
    int block = 512;
    int numInputs = 2;
    int numOutputs = 2;
    juce::StringArray assignments;
    double tempo = 0.0;
    int meterNumerator = 0, meterDenominator = 0;
    juce::File loadState;
    juce::File saveState;
    juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile ("tarsel2-render.wav");
    int bits = 24;
    bool quiet = false;
};

// Callers count on this not returning: run uses the reader, the plug-in and the stream right after
// their null checks.
[[noreturn]] void fail (const juce::String& message)
{
    std::cerr << "tarsel2-render: " << message << "\n";
    std::exit (1);
}

juce::File fileArgument (const juce::String& text)
{
    // A relative path is taken from the working directory; an absolute one stays as it is.
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}

Options parse (int argc, char* argv[])
{
    Options o;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    // A request for help wins wherever it stands, even in the place of an option's value, and
    // exits with 0. No arguments at all print the same text but exit with 1.
    if (args.isEmpty() || args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usage;
        std::exit (args.isEmpty() ? 1 : 0);
    }

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];

        // Taking the value moves i on, so the outer loop skips it. The reference a still names the
        // option, which the error messages need. The next argument is taken as it is, even if it
        // starts with dashes.
        auto value = [&]() -> juce::String {
            if (i + 1 >= args.size())
                fail (a + " needs a value");

            return args[++i];
        };

        auto number = [&] (double low, double high) -> double {
            const auto text = value();
            const double v = text.getDoubleValue();

            // getDoubleValue reads a leading number and ignores the rest, so "512x" would pass as
            // 512 without the character check. Both limits are allowed values.
            if (! text.containsOnly ("0123456789.-+eE") || v < low || v > high)
                fail (a + " takes a number from " + juce::String (low) + " to " + juce::String (high));

            return v;
        };

        if (a == "--info") o.info = true;
        else if (a == "--input") o.input = fileArgument (value());
        else if (a == "--signal") o.signal = value();
        else if (a == "--seconds") o.seconds = number (0.0, 3600.0);
        else if (a == "--tail") o.tail = number (0.0, 3600.0);
        else if (a == "--rate") o.rate = number (8000.0, 384000.0);
        else if (a == "--block") o.block = static_cast<int> (number (1.0, 8192.0));
        else if (a == "--set") o.assignments.add (value());
        else if (a == "--tempo") o.tempo = number (20.0, 999.0);
        else if (a == "--meter")
        {
            // "6/8" splits into 6 and 8. Without a slash the denominator comes out empty, and the
            // check below refuses it.
            const auto meter = value();
            const auto numerator = meter.upToFirstOccurrenceOf ("/", false, false).trim();
            const auto denominator = meter.fromFirstOccurrenceOf ("/", false, false).trim();
            const int n = numerator.getIntValue(), d = denominator.getIntValue();

            // a meter a musician writes down: 1 to 64 beats, each a power-of-two part of a whole note
            if (! meter.containsChar ('/') || ! numerator.containsOnly ("0123456789") || ! denominator.containsOnly ("0123456789")
                || numerator.isEmpty() || denominator.isEmpty() || n < 1 || n > 64 || d < 1 || d > 64 || ! juce::isPowerOfTwo (d))
                fail ("--meter takes N/D: N from 1 to 64, D 1, 2, 4, 8, 16, 32 or 64 (e.g. 6/8)");

            o.meterNumerator = n;
            o.meterDenominator = d;
        }
        else if (a == "--load-state") o.loadState = fileArgument (value());
        else if (a == "--save-state") o.saveState = fileArgument (value());
        else if (a == "--output") o.output = fileArgument (value());
        else if (a == "--bits") o.bits = static_cast<int> (number (16.0, 32.0));
        else if (a == "--quiet") o.quiet = true;
        else if (a == "--layout")
        {
            const auto layout = value();

            if (layout == "mono")
            {
                o.numInputs = 1;
                o.numOutputs = 1;
            }
            else if (layout == "mono-stereo")
            {
                o.numInputs = 1;
                o.numOutputs = 2;
            }
            else if (layout == "stereo")
            {
                o.numInputs = 2;
                o.numOutputs = 2;
            }
            else fail ("unknown layout \"" + layout + "\"");
        }
        else if (a.startsWith ("--"))
            fail ("unknown option " + a);
        else if (o.plugin == juce::File())
            o.plugin = fileArgument (a);
        else
            fail ("more than one plug-in given");
    }

    if (o.plugin == juce::File())
        fail ("no plug-in given");

    // The range check on --bits lets through anything from 16 to 32, so the three depths on offer
    // are picked out here.
    if (o.bits != 16 && o.bits != 24 && o.bits != 32)
        fail ("--bits takes 16, 24 or 32");

    return o;
}

// run calls this after the state and the assignments, so the list shows the values they left. Each
// row gives the index, the name, the text the parameter shows and its normalised value.
void printInfo (tarsel2host::HostedPlugin& hosted)
{
    const auto& d = hosted.description();
    auto& p = hosted.instance();

    std::cout << "name:       " << d.name << "\n"
              << "vendor:     " << d.manufacturerName << "\n"
              << "version:    " << d.version << "\n"
              << "format:     " << d.pluginFormatName << "\n"
              << "category:   " << d.category << "\n"
              << "channels:   " << p.getTotalNumInputChannels() << " in, "
              << p.getTotalNumOutputChannels() << " out\n"
              << "latency:    " << p.getLatencySamples() << " samples\n"
              << "parameters: " << p.getParameters().size() << "\n";

    int index = 0;

    for (auto* parameter : p.getParameters())
    {
        std::cout << juce::String (index++).paddedLeft (' ', 4) << "  "
                  << parameter->getName (64).paddedRight (' ', 24) << " "
                  << parameter->getCurrentValueAsText().paddedRight (' ', 12)
                  << " (" << juce::String (parameter->getValue(), 4) << ")\n";
    }
}

class ProgressBar
{
public:
    // A total of 0 turns the bar off, which also keeps update from dividing by zero.
    ProgressBar (bool enabled, juce::int64 total) : active (enabled && total > 0), totalSamples (total) {}

    void update (juce::int64 done)
    {
        if (! active)
            return;

        // The product is 64-bit: at 30 million samples, 100 times the count is already past the
        // range of a 32-bit int.
        const int percent = static_cast<int> ((100 * done) / totalSamples);

        // The bar is redrawn when the whole percentage changes, not for every block. Starting
        // lastPercent at -1 lets 0% be drawn too.
        if (percent == lastPercent)
            return;

        lastPercent = percent;
        // The bar has 50 cells of 2% each: 37% gives 18 filled and 32 blank.
        const int filled = percent / 2;
        std::cerr << "\r[" << std::string (static_cast<size_t> (filled), '#')
                  << std::string (static_cast<size_t> (50 - filled), ' ') << "] " << percent << "%" << std::flush;

        if (done >= totalSamples)
            std::cerr << "\n";
    }

private:
    bool active;
    juce::int64 totalSamples;
    int lastPercent = -1;
};

juce::String decibels (float gain)
{
    // Zero has no logarithm and gets its own text. A gain of 1.0 reads 0.0 dBFS and 0.5 reads -6.0
    // dBFS.
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain), 1) + " dBFS" : "-inf dBFS";
}

// The order matters here: the input comes before the plug-in because a file's rate may decide the
// rate to load at, and layout and transport are settled before state and parameters. The result is
// the process's exit code.
int run (const Options& o)
{
    juce::AudioFormatManager audioFormats;
    audioFormats.registerBasicFormats();

    juce::AudioBuffer<float> input;
    double rate = o.rate > 0.0 ? o.rate : 48000.0;

    // With --info neither branch runs, so the input file is not opened and the signal spec is not
    // checked.
    if (o.input != juce::File() && ! o.info)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (audioFormats.createReaderFor (o.input));

        if (reader == nullptr)
            fail ("cannot read " + o.input.getFullPathName());

        // The bound is one hour at the highest rate, 1382400000 samples, which still fits the int
        // that the length is cast to below. The cast to 64 bits keeps the product itself from
        // being worked out as an int.
        if (reader->lengthInSamples > (juce::int64) 3600 * 384000)
            fail (o.input.getFullPathName() + " is longer than an hour");

        // Nothing is resampled. With --rate the file's samples are played as they are at the given
        // rate, so 44100 samples rendered at 88200 Hz last half a second.
        if (o.rate <= 0.0)
            rate = reader->sampleRate;

        // parse has checked --rate, but a rate read from the file has not been held against the
        // limits yet.
        if (rate < 8000.0 || rate > 384000.0)
            fail ("the input's rate is outside 8 to 384 kHz; give --rate");

        input.setSize (o.numInputs, static_cast<int> (reader->lengthInSamples));
        input.clear();
        // With a single input channel the file's left channel alone is used; the right one is not
        // mixed in.
        reader->read (&input, 0, input.getNumSamples(), 0, true, o.numInputs > 1);

        // A mono file feeds both sides of a stereo input alike.
        if (reader->numChannels == 1 && o.numInputs == 2)
            input.copyFrom (1, 0, input, 0, 0, input.getNumSamples());
    }
    else if (! o.info)
    {
        // The length is cut to whole samples: 4 s at 48000 Hz is 192000.
        const int length = static_cast<int> (o.seconds * rate);

        if (! tarsel2host::signals::fromSpec (o.signal, o.numInputs, length, rate, input))
            fail ("unknown signal \"" + o.signal + "\"");
    }

    juce::String error;
    auto hosted = tarsel2host::HostedPlugin::load (o.plugin, rate, o.block, error);

    if (hosted == nullptr)
        fail ("cannot load " + o.plugin.getFullPathName() + ": " + error);

    if (! hosted->setChannelLayout (o.numInputs, o.numOutputs))
        fail ("the plug-in refuses " + juce::String (o.numInputs) + " in, " + juce::String (o.numOutputs) + " out");

    hosted->prepare (rate, o.block);

    // Either option starts the transport and the other takes its default: --tempo 90 alone plays
    // 90 BPM in 4/4, --meter 6/8 alone plays 120 BPM in 6/8. With neither, the plug-in gets no
    // play head from here.
    const bool playing = o.tempo > 0.0 || o.meterNumerator > 0;
    const double tempo = o.tempo > 0.0 ? o.tempo : 120.0;
    const int numerator = o.meterNumerator > 0 ? o.meterNumerator : 4;
    const int denominator = o.meterDenominator > 0 ? o.meterDenominator : 4;

    if (playing)
    {
        // A silent block with the transport stopped first, as a host runs
        // blocks before it plays: the plug-in knows the tempo before any value
        // is set, so whatever its own timers apply of the values below before
        // the render starts already places synced heads at this tempo. The
        // render then plays from bar 1.
        hosted->setTransport (tempo, numerator, denominator, false);
        // The plug-in works in place, so even this throwaway block needs a channel for every input
        // and every output.
        juce::AudioBuffer<float> silence (juce::jmax (o.numInputs, o.numOutputs), o.block);
        silence.clear();
        hosted->processBlock (silence);
        hosted->setTransport (tempo, numerator, denominator, true);
    }

    // The state goes in before the assignments; loaded later, it could overwrite them.
    if (o.loadState != juce::File())
    {
        juce::MemoryBlock state;

        if (! o.loadState.loadFileAsData (state))
            fail ("cannot read " + o.loadState.getFullPathName());

        hosted->setState (state);
    }

    // Assignments run in the order given, since one may decide which texts the next parameter
    // accepts. The first error ends the program before any state is saved or audio rendered.
    for (const auto& assignment : o.assignments)
    {
        juce::String note;

        if (auto message = hosted->setParameterFromText (assignment, &note); message.isNotEmpty())
            fail (message);

        if (note.isNotEmpty())
            std::cerr << "tarsel2-render: note: " << note << "\n";
    }

    // The state is saved before the render, so it holds what was set and nothing the render may
    // change. It also comes before the --info exit, so --save-state works together with --info.
    if (o.saveState != juce::File())
    {
        const auto state = hosted->getState();

        if (! o.saveState.replaceWithData (state.getData(), state.getSize()))
            fail ("cannot write " + o.saveState.getFullPathName());
    }

    if (o.info)
    {
        printInfo (*hosted);
        return 0;
    }

    const int tailSamples = static_cast<int> (o.tail * rate);
    const int total = input.getNumSamples() + tailSamples;
    const int numChannels = juce::jmax (o.numInputs, o.numOutputs);

    juce::AudioBuffer<float> audio (numChannels, total);
    // The clearing makes the tail silent, and with it any channel the input does not fill, such as
    // the second one of mono-stereo.
    audio.clear();

    for (int ch = 0; ch < o.numInputs; ++ch)
        audio.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());

    // The bar is shown for more than 10 s of audio, above 480000 samples at 48000 Hz, and only
    // when stderr is a terminal, so a log file does not fill up with carriage returns.
    ProgressBar progress (! o.quiet && total > rate * 10.0 && isatty (STDERR_FILENO), total);
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int start = 0; start < total; start += o.block)
    {
        const int length = juce::jmin (o.block, total - start);
        // The view points into audio, so the output replaces the input there. The loop cuts blocks
        // just as process does, with progress reported between them.
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), numChannels, start, length);
        hosted->processBlock (view);
        progress.update (start + length);
    }

    // The time covers the render loop alone, not loading the plug-in or writing the file.
    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    // This refers to the first output channels of audio without copying them, so audio has to live
    // until the file is written.
    juce::AudioBuffer<float> result (audio.getArrayOfWritePointers(), o.numOutputs, total);
    const auto levels = tarsel2host::signals::measure (result);

    // JUCE's file stream opens an existing file at its end, so an older render has to go first or
    // the new one would be appended to it.
    o.output.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (o.output.createOutputStream());

    if (stream == nullptr)
        fail ("cannot write " + o.output.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate,
                                                                          static_cast<unsigned int> (o.numOutputs),
                                                                          o.bits, {}, 0));
    // Until a writer exists the stream still belongs to the unique_ptr, which is why release waits
    // for this check; releasing earlier would leak the stream on failure.
    if (writer == nullptr)
        fail ("cannot write " + o.output.getFullPathName());

    stream.release(); // the writer owns it now
    writer->writeFromAudioSampleBuffer (result, 0, total);
    // Destroying the writer completes the WAV header with the final length and closes the file, so
    // this comes before the report.
    writer.reset();

    // The speed below is audio time over render time: 4 s rendered in 0.02 s reads 200.0x. An
    // elapsed time of 0 prints 0.0 instead of dividing by it.
    const double seconds = total / rate;
    std::cout << "plug-in:  " << hosted->description().name << " " << hosted->description().version
              << " (" << hosted->description().pluginFormatName << ")\n"
              << "rendered: " << juce::String (seconds, 2) << " s at " << rate << " Hz, blocks of "
              << o.block << ", " << o.numInputs << " in / " << o.numOutputs << " out -> "
              << o.output.getFullPathName() << "\n"
              << "tempo:    " << (playing ? juce::String (tempo) + " BPM, " + juce::String (numerator) + "/" + juce::String (denominator) + ", playing" : juce::String ("no transport")) << "\n"
              << "latency:  " << hosted->instance().getLatencySamples() << " samples\n"
              << "peak:     " << decibels (levels.peak) << "\n"
              << "rms:      " << decibels (levels.rms) << "\n"
              << "finite:   " << (levels.finite ? "yes" : "NO") << "\n"
              << "time:     " << juce::String (elapsed, 3) << " s ("
              << juce::String (elapsed > 0.0 ? seconds / elapsed : 0.0, 1) << "x real time)\n";

    // A NaN or infinity in the output gives exit code 2, apart from the 1 that fail uses, so a
    // script can tell a bad render from one that did not run. The file is written either way.
    return levels.finite ? 0 : 2;
}
} // namespace

int main (int argc, char* argv[])
{
    const auto options = parse (argc, argv);
    // JUCE's message manager has to exist before a plug-in is loaded and outlast it, so it spans
    // the whole of run. Parsing comes first, so help and bad options exit without starting it.
    const juce::ScopedJuceInitialiser_GUI juce;
    return run (options);
}
