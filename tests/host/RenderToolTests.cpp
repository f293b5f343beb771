// The render host as a user runs it: the parameter texts it takes and refuses,
// its command line, and the transport it plays, through every format.

#include "support/ChainHelpers.h"
#include "support/DocumentsRoot.h"
#include "support/Plugins.h"

#include <juce_audio_formats/juce_audio_formats.h>

using testsupport::Format;

namespace
{
// A run that could not start keeps exit code -1 and an empty output. It therefore fails a test
// that wants 0, and the refusal test, which accepts every non-zero code, catches it by the missing
// message.
struct Run
{
    int exitCode = -1;
    juce::String output; // what it printed, both streams
};

Run runRenderTool (const juce::StringArray& arguments)
{
    juce::StringArray command { TARSEL2_RENDER_PATH };
    command.addArray (arguments);

    Run run;
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    // Reading comes before waiting: it lasts until the tool closes its output, whereas a tool left
    // unread could fill the pipe and block. The exit code is read last because it means something
    // only once the process has ended.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

juce::AudioBuffer<float> readWave (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes over the stream, and the last argument has the format delete the stream
    // when it can make no reader. Data that is not a WAV thus ends as a null reader and a buffer
    // of zero samples, which the caller's length check turns into a failure.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;

    if (reader != nullptr)
    {
        audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    }

    return audio;
}

// GoogleTest builds a new fixture for each test and format, so the documents root is in place
// before the body runs and lasts until it ends.
class RenderTool : public testing::TestWithParam<Format>
{
protected:
    testsupport::ScopedDocumentsRoot documents;
};
} // namespace

TEST_P (RenderTool, TakesTheParametersOwnTextsAndRefusesOthers)
{
    auto hosted = testsupport::load (GetParam());
    ASSERT_NE (hosted, nullptr);

    // In order: a refused text leaves the value as it was, and the texts of the
    // rates depend on Sync as it stands.
    struct Case
    {
        const char* assignment;
        bool accepted;
        // The text expected after the assignment; for a refused one, that is the text of an
        // earlier row. Null stands for "whatever it showed just before", as for Head 3's 1/16 once
        // Sync is off again.
        const char* shown;
    };
    // clang-format off
    const Case cases[] = {
        { "Mix=50",                    true,  "50%" },
        { "Mix=banana",                false, "50%" },
        { "Mix=25banana",              false, "50%" },
        { "Mix=nan",                   false, "50%" },
        { "Mix=",                      false, "50%" },
        { "Mix=25 %",                  true,  "25%" },
        { "Output Volume=-6 dB",       true,  "-6.0 dB" },
        { "Output Volume=loud",        false, "-6.0 dB" },
        { "Output Volume=-inf",        true,  "-inf" },
        { "Output Volume=-200 dB",     true,  "-inf" },
        { "HiCut=2.5 kHz",             true,  "2.5kHz" },
        { "HiCut=800",                 true,  "800Hz" },
        { "Pan Head 1=-30",            true,  "30L" },
        { "Pan Head 1=Center",         true,  "Center" },
        { "Mode=H1 + Reverb",          true,  "H1 + Reverb" },
        { "Mode=H9",                   false, "H1 + Reverb" },
        { "Mode=3",                    false, "H1 + Reverb" },
        { "Tape Type=OLD",             true,  "OLD" },
        { "Sync=maybe",                false, "off" },
        { "Repeat Rate Global=1/4",    false, "50%" },
        { "Sync=on",                   true,  "on" },
        { "Repeat Rate Global=1/4",    true,  "1/4" },
        { "RepeatRateHead3=1/16",      true,  "1/16" },
        { "Sync=off",                  true,  "off" },
        { "Repeat Rate Head 3=1/16",   false, nullptr },
        { "Repeat Rate Head 3=200",    true,  "200" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const juce::String assignment (c.assignment);
        // The name is all that precedes the first "=", so "Mix=" still finds Mix and tests an
        // empty value. One row spells its name without spaces, and the lookup has to find that
        // too.
        auto* parameter = hosted->findParameter (assignment.upToFirstOccurrenceOf ("=", false, false));
        ASSERT_NE (parameter, nullptr) << c.assignment;
        const auto before = parameter->getCurrentValueAsText();

        const auto error = hosted->setParameterFromText (assignment);
        EXPECT_EQ (error.isEmpty(), c.accepted) << c.assignment << ": " << error;

        const auto shown = parameter->getCurrentValueAsText();
        EXPECT_EQ (shown, c.shown != nullptr ? juce::String (c.shown) : before) << c.assignment;

        if (! c.accepted)
        {
            // The message must carry the parameter's own name, whichever spelling the assignment
            // used.
            EXPECT_TRUE (error.contains ("is not a value of " + parameter->getName (256))) << error;
        }
    }

    // Outside the table, because the loop demands that each name be found.
    EXPECT_EQ (hosted->setParameterFromText ("Loudness=11"), "no parameter named \"Loudness\"");
}

TEST (RenderToolCommandLine, RefusesWhatIsNoValueWithAMessageAndAFailure)
{
    testsupport::ScopedDocumentsRoot documents;
    const auto vst3 = testsupport::vst3Bundle().getFullPathName();

    struct Case
    {
        juce::StringArray arguments;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        { { vst3, "--info", "--set", "Mix=banana" }, "\"banana\" is not a value of Mix" },
        { { vst3, "--info", "--set", "Volume=3" },   "no parameter named \"Volume\"" },
        { { vst3, "--tempo", "fast" },               "--tempo takes a number from 20 to 999" },
        { { vst3, "--tempo", "5" },                  "--tempo takes a number from 20 to 999" },
        { { vst3, "--meter", "7/5" },                "--meter takes N/D" },
        { { vst3, "--meter", "4" },                  "--meter takes N/D" },
        { { vst3, "--meter", "0/4" },                "--meter takes N/D" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const auto run = runRenderTool (c.arguments);
        const auto where = c.arguments.joinIntoString (" ");
        // Neither check is enough alone: a crash also ends in a non-zero code, and a message could
        // be printed by a run that then carries on and succeeds.
        EXPECT_NE (run.exitCode, 0) << where;
        EXPECT_TRUE (run.output.contains (c.message)) << where << ":\n"
                                                      << run.output;
    }
}

TEST_P (RenderTool, SyncedHeadFollowsTheTempoAndMeter)
{
    constexpr double rate = 48000.0;
    // Both cases write this one file. The exit code is asserted before the file is read, or a
    // failed second run could be judged by the first one's audio.
    const auto output = documents.get().getChildFile ("synced.wav");

    // Not 120 BPM: that is what the plug-in assumes without a transport.
    struct Case
    {
        double bpm;
        int numerator, denominator;
    };
    for (const auto& c : { Case { 90.0, 4, 4 }, Case { 150.0, 6, 8 } })
    {
        const auto meter = juce::String (c.numerator) + "/" + juce::String (c.denominator);
        const auto where = juce::String (c.bpm) + " BPM in " + meter;

        // Head 3 at a quarter note, its echo alone, one repeat, the tape still.
        const auto run = runRenderTool ({ testsupport::pluginFile (GetParam()).getFullPathName(),
                                          "--signal", "impulse", "--seconds", "1", "--rate", "48000",
                                          "--tempo", juce::String (c.bpm), "--meter", meter,
                                          "--set", "Sync=on", "--set", "Repeat Rate Head 3=1/4", "--set", "Mode=H3",
                                          "--set", "Intensity=0", "--set", "Wet Only=on", "--set", "Echo Volume=100",
                                          "--set", "Noise=0", "--set", "Wow Flutter=0", "--set", "Drops=0",
                                          "--set", "PreAmp=off", "--set", "HiCut=20 kHz",
                                          "--bits", "32", "--quiet", "--output", output.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << where << ":\n"
                                    << run.output;
        EXPECT_TRUE (run.output.contains (where.replace (" in ", ", ") + ", playing")) << run.output;

        const auto audio = readWave (output);
        // Exactly one second was asked for. This also stops an empty buffer here, before the
        // searches below index into it.
        ASSERT_EQ (audio.getNumSamples(), (int) rate) << where;

        // A quarter note is a quarter of a 4/4 bar: the bar of the meter in
        // quarter notes is 4 x N / D, and a quarter note lasts 60 / BPM.
        const double seconds = 0.25 * (4.0 * c.numerator / c.denominator) * 60.0 / c.bpm;
        const int expected = (int) std::lround (seconds * rate);
        // 20 ms, or 960 samples, to either side: wide enough to show how far off a late echo is,
        // while the tolerance below stays at two samples.
        const int window = (int) (0.02 * rate);
        const int arrival = chaintest::onsetIndex (audio, 0, expected - window, expected + window, 0.01f);

        // one sample of the record path's band limit
        EXPECT_NEAR (arrival, expected, 2) << where;
        EXPECT_GT (chaintest::peakIn (audio, 0, expected - window, expected + window), 0.05f) << where;
        // Silence up to the window shows that Wet Only removed the dry impulse at the start and
        // that no other head sounds earlier.
        EXPECT_LT (chaintest::peakIn (audio, 0, 0, expected - window), 1.0e-4f) << where;
    }
}

// Runs each TEST_P above once per format; the command line test is a plain TEST and runs once. The
// lambda's text becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P (Deliverables, RenderTool, testing::Values (Format::vst3, Format::vst2, Format::clap),
                          [] (const auto& testInfo) { return std::string (testsupport::nameOf (testInfo.param)); });
