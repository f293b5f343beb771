// The deliverables as hosts that are not ours see them: Ardour's plug-in
// scanners and its headless Lua session host, and Qtractor's scan helper, all
// from Debian. Each runs as a child process in a folder of its own (home,
// configuration, caches and the plug-in's documents all inside it).

#include "support/DocumentsRoot.h"
#include "support/Plugins.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
const juce::File ardourLibraries ("/usr/lib/ardour7");
const juce::File qtractorScan ("/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan");
const juce::File ardourLua ("/usr/bin/ardour7-lua");

int processorParameterCount()
{
    testsupport::ScopedDocumentsRoot documents;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    return processor->getParameters().size();
}

/** The normalised value that a parameter's own parser gives a text. */
float processorValueForText (const juce::String& name, const juce::String& text)
{
    testsupport::ScopedDocumentsRoot documents;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    for (auto* p : processor->getParameters())
        if (p->getName (256) == name)
            return p->getValueForText (text);

    ADD_FAILURE() << "no parameter named " << name;
    return 0.0f;
}

class IndependentHost : public testing::Test
{
protected:
    IndependentHost()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("tarsel2-hosts-" + juce::String (juce::Time::getHighResolutionTicks()), {}, false))
    {
        root.getChildFile ("home").createDirectory();
        testsupport::writeMakerSettings (root.getChildFile ("documents"));
    }

    ~IndependentHost() override
    {
        EXPECT_EQ (testsupport::newsThatLeavesTheMachine (root.getChildFile ("documents")), juce::String());
        root.deleteRecursively();
    }

    void SetUp() override
    {
#if TARSEL2_SANITIZED_BUILD
        // A sanitized plug-in needs its sanitizer's run time loaded first, which
        // these hosts do not do; the plain build runs these tests.
        GTEST_SKIP() << "the independent hosts load only the plain build";
#endif
    }

    juce::File home() const { return root.getChildFile ("home"); }
    juce::File cache() const { return home().getChildFile (".cache"); }

    /** Runs a program with this folder's environment, bounded in time; returns
        what it printed. */
    juce::String run (const juce::StringArray& command, const juce::StringArray& extraEnvironment = {})
    {
        juce::StringArray args { "/usr/bin/env",
                                 "HOME=" + home().getFullPathName(),
                                 "XDG_CONFIG_HOME=" + home().getChildFile (".config").getFullPathName(),
                                 "XDG_CACHE_HOME=" + cache().getFullPathName(),
                                 "XDG_DATA_HOME=" + root.getChildFile ("documents").getFullPathName(),
                                 "LD_LIBRARY_PATH=" + ardourLibraries.getFullPathName(),
                                 "QT_QPA_PLATFORM=offscreen" };
        args.addArray (extraEnvironment);
        args.addArray ({ "timeout", "120" });
        args.addArray (command);

        juce::ChildProcess process;
        if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return {};

        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (130000);
        lastExitCode = static_cast<int> (process.getExitCode());
        return output;
    }

    /** A copy of a deliverable at a place of this folder, dated a minute back:
        Ardour trusts a scan cache only when it is newer than the library. */
    juce::File install (const juce::File& deliverable, const juce::String& folder)
    {
        auto target = home().getChildFile (folder).getChildFile (deliverable.getFileName());
        target.getParentDirectory().createDirectory();

        if (deliverable.isDirectory())
            deliverable.copyDirectoryTo (target);
        else
            deliverable.copyFileTo (target);

        const auto past = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1);
        for (const auto& f : target.findChildFiles (juce::File::findFiles, true, "*.so"))
            f.setLastModificationTime (past);
        target.setLastModificationTime (past);
        return target;
    }

    std::unique_ptr<juce::XmlElement> cacheEntry (const juce::String& pattern, const juce::String& tag)
    {
        const auto files = cache().findChildFiles (juce::File::findFiles, true, pattern);
        EXPECT_EQ (files.size(), 1) << pattern;

        if (files.size() != 1)
            return {};

        auto xml = juce::parseXML (files.getFirst());
        auto* entry = xml != nullptr ? xml->getChildByName (tag) : nullptr;
        EXPECT_NE (entry, nullptr) << files.getFirst().loadFileAsString();
        return entry != nullptr ? std::make_unique<juce::XmlElement> (*entry) : nullptr;
    }

    /** "key: value" lines of the Lua session script's report. */
    static juce::StringPairArray report (const juce::String& output)
    {
        juce::StringPairArray facts;
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.contains (": "))
                facts.set (line.upToFirstOccurrenceOf (": ", false, false), line.fromFirstOccurrenceOf (": ", false, false));
        return facts;
    }

    juce::File root;
    int lastExitCode = -1;
};
} // namespace

TEST_F (IndependentHost, ArdourScannersReportTheVst3AndTheVst2)
{
    const auto vst3 = install (testsupport::vst3Bundle(), ".vst3");
    const auto vst2 = install (testsupport::vst2Library(), ".lxvst");

    run ({ ardourLibraries.getChildFile ("ardour-vst3-scanner").getFullPathName(), "-f", vst3.getFullPathName() });
    EXPECT_EQ (lastExitCode, 0);
    run ({ ardourLibraries.getChildFile ("ardour-vst-scanner").getFullPathName(), "-f", vst2.getFullPathName() });
    EXPECT_EQ (lastExitCode, 0);

    if (auto info = cacheEntry ("*.v3i", "VST3Info"))
    {
        EXPECT_EQ (info->getStringAttribute ("name"), "Tarsel 2");
        EXPECT_EQ (info->getStringAttribute ("vendor"), "Morvane");
        EXPECT_EQ (info->getStringAttribute ("category"), "Fx|Delay|Reverb");
        EXPECT_EQ (info->getStringAttribute ("version"), "2.2.0");
        EXPECT_EQ (info->getIntAttribute ("n_inputs"), 2);
        EXPECT_EQ (info->getIntAttribute ("n_outputs"), 2);
        EXPECT_EQ (info->getIntAttribute ("n_midi_inputs"), 0);
    }

    if (auto info = cacheEntry ("*.v2i", "VST2Info"))
    {
        EXPECT_EQ (info->getIntAttribute ("id"), 0x54725332); // 'TrS2'
        EXPECT_EQ (info->getStringAttribute ("name"), "Tarsel 2");
        EXPECT_EQ (info->getStringAttribute ("creator"), "Morvane");
        EXPECT_EQ (info->getStringAttribute ("category"), "Effect");
        EXPECT_EQ (info->getIntAttribute ("n_inputs"), 2);
        EXPECT_EQ (info->getIntAttribute ("n_outputs"), 2);
        EXPECT_EQ (info->getIntAttribute ("is_instrument"), 0);
        EXPECT_EQ (info->getIntAttribute ("has_editor"), 1);
    }
}

TEST_F (IndependentHost, QtractorScanReportsTheClapAndTheVst2)
{
    const int parameters = processorParameterCount();

    struct Case
    {
        const char* request;
        juce::File file;
        const char* type;
    };
    const Case cases[] = { { "CLAP", testsupport::clapFile(), "CLAP" }, { "VST2", testsupport::vst2Library(), "VST" } };

    for (const auto& c : cases)
    {
        // The helper reads "TYPE:file" lines and answers one line per plug-in:
        // type|name|audio in:out|midi in:out|controls in:out|flags|file|index|id
        const auto output = run ({ "/bin/sh", "-c", "printf '%s:%s\\n' \"$1\" \"$2\" | exec \"$0\"",
                                   qtractorScan.getFullPathName(), c.request, c.file.getFullPathName() });
        const auto line = juce::StringArray::fromLines (output.trim())[0];
        const auto fields = juce::StringArray::fromTokens (line, "|", {});
        ASSERT_GE (fields.size(), 9) << c.request << ": " << output;

        EXPECT_EQ (fields[0], c.type);
        EXPECT_EQ (fields[1], "Tarsel 2");
        EXPECT_EQ (fields[2], "2:2");
        EXPECT_EQ (fields[3], "0:0");
        EXPECT_EQ (fields[4], juce::String (parameters) + ":0");
        EXPECT_TRUE (fields[5].contains ("GUI")) << fields[5];
        EXPECT_EQ (juce::File (fields[6]), c.file);
    }

    EXPECT_EQ (parameters, 47);
}

struct ArdourSessionCase
{
    testsupport::Format format;
    const char* type;      // Ardour's name for the plug-in type
    const char* folder;    // where Ardour finds it
    int wrapperParameters; // JUCE's VST3 wrapper adds its own host bypass; the VST2 has none
};

class ArdourSession : public IndependentHost, public testing::WithParamInterface<ArdourSessionCase>
{};

TEST_P (ArdourSession, PlaysThroughThePluginAndSetsItsParameters)
{
    const int parameters = processorParameterCount();
    EXPECT_EQ (parameters, 47);

    const auto& c = GetParam();
    const auto installed = install (testsupport::pluginFile (c.format), c.folder);
    const auto scanner = c.format == testsupport::Format::vst3 ? "ardour-vst3-scanner" : "ardour-vst-scanner";
    run ({ ardourLibraries.getChildFile (scanner).getFullPathName(), installed.getFullPathName() });

    // Both formats show Ardour the processor's normalised values.
    constexpr float volumeDecibels = -12.0f;
    const float volumeValue = processorValueForText ("Output Volume", juce::String (volumeDecibels, 1) + " dB");

    const auto script = juce::File (TARSEL2_SOURCE_DIR).getChildFile ("tests/host/ardour/PlayThroughPlugin.lua");
    const auto output = run ({ ardourLua.getFullPathName(), script.getFullPathName() },
                             { "TARSEL2_PLUGIN_NAME=Tarsel 2",
                               juce::String ("TARSEL2_PLUGIN_TYPE=") + c.type,
                               "TARSEL2_SESSION_DIR=" + root.getChildFile ("session").getFullPathName(),
                               "TARSEL2_VOLUME_VALUE=" + juce::String (volumeValue, 6),
                               "LXVST_PATH=" + installed.getParentDirectory().getFullPathName() });
    const auto facts = report (output);

    EXPECT_EQ (facts["found"], "Tarsel 2|Morvane|2|2") << output;
    EXPECT_EQ (facts["parameters"].getIntValue(), parameters + c.wrapperParameters);

    // The dummy back-end's sine comes through the plug-in on the bus.
    const float level = facts["level"].getFloatValue();
    EXPECT_TRUE (std::isfinite (level) && level > -30.0f) << facts["level"];

    // Through Ardour's own parameter interface: "Mix" at 0 leaves the dry sine
    // alone, and "Output Volume", the last stage, at -12 dB takes it 12 dB down.
    EXPECT_EQ (facts["mix set"], "true");
    const float dry = facts["level dry"].getFloatValue();
    EXPECT_TRUE (std::isfinite (dry) && dry > -30.0f) << facts["level dry"];

    const auto volumeSet = juce::StringArray::fromTokens (facts["volume set"], " ", {});
    EXPECT_EQ (volumeSet[0], "true") << facts["volume set"];
    EXPECT_NEAR (volumeSet[1].getFloatValue(), volumeValue, 1.0e-4f) << facts["volume set"];
    EXPECT_NEAR (facts["level after volume"].getFloatValue() - dry, volumeDecibels, 0.1f)
        << facts["level dry"] << " dB, then " << facts["level after volume"] << " dB";
    EXPECT_EQ (facts["done"], "yes") << output;
}

INSTANTIATE_TEST_SUITE_P (Deliverables, ArdourSession,
                          testing::Values (ArdourSessionCase { testsupport::Format::vst3, "VST3", ".vst3", 1 },
                                           ArdourSessionCase { testsupport::Format::vst2, "LXVST", ".lxvst", 0 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.type); });
