// Presets of the previous generation: the conversion of one element (values,
// names and the order of the attributes), and the import of a folder of them
// into "Imported Presets", which must never find its own output again, skips
// what is no preset, and writes nothing outside its destination.

#include "effect/LegacyPresets.h"
#include "effect/PresetFiles.h"
#include "effect/Tarsel2.h"
#include "framework/XmlIntake.h"
#include "support/DocumentsRoot.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
/** The attributes in their order, "name=value" joined by "; ". */
juce::String attributesOf (const juce::XmlElement& element)
{
    juce::StringArray parts;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        parts.add (element.getAttributeName (i) + "=" + element.getAttributeValue (i));

    return parts.joinIntoString ("; ");
}

std::unique_ptr<juce::XmlElement> olderElement (const juce::String& attributes)
{
    return juce::parseXML ("<TARSEL_SETTINGS " + attributes + "/>");
}

/** The range the conversion reads from the processor. */
struct TapeTypeRange
{
    Tarsel2 processor;
    const juce::NormalisableRange<float>& operator()() const { return processor.getParams().TapeType->getNormalisableRange(); }
};

constexpr const char* fixedEnd = "TapeTouch=0.0; DropOut=0.0";
} // namespace

TEST (LegacyPreset, ConvertsValuesNamesAndKeepsTheOrder)
{
    testsupport::ScopedDocumentsRoot root;
    const TapeTypeRange tapeTypeRange;
    struct Case
    {
        const char* older;
        juce::String converted;
    };
    const juce::String end = fixedEnd;

    // clang-format off
    const Case cases[] = {
        // Mode: the value times 11, cut towards zero; outside the twelve modes, H1.
        { "Mode=\"0.5\"",  "Mode=H2 + Reverb; " + end },
        { "Mode=\"1.0\"",  "Mode=Reverb; " + end },
        { "Mode=\"0.99\"", "Mode=H1 + H2 + H3 + Reverb; " + end },
        { "Mode=\"-0.1\"", "Mode=H1; " + end },
        { "Mode=\"1.2\"",  "Mode=H1; " + end },
        { "Mode=\"nan\"",  "Mode=H1; " + end },
        // Tape Type: clamped, through the parameter's range, to the nearest type.
        { "TapeType=\"0.5\"", "TapeType=NEW; " + end },
        { "TapeType=\"1.0\"", "TapeType=OLD; " + end },
        { "TapeType=\"0.2\"", "TapeType=RT; " + end },
        { "TapeType=\"2.0\"", "TapeType=OLD; " + end },
        { "TapeType=\"nan\"", "TapeType=RT; " + end },
        // Oversample: the factor.
        { "Oversample=\"3\"",  "Oversample=OFF; " + end },
        { "Oversample=\"16\"", "Oversample=16X; " + end },
        // PreAmp: on above one half.
        { "PreAmp=\"0.5\"",  "PreAmp=0.0; " + end },
        { "PreAmp=\"0.51\"", "PreAmp=1.0; " + end },
        // Nothing known: only the two fixed ones. Version and Mix are never
        // written, nor current names found in an older file, nor their own
        // Tape Touch and Drop Out.
        { "Foo=\"1\" Version=\"1.4\" Mix=\"0.2\" ReverbDecay=\"1\" Drops=\"0.7\" MonoSum=\"1\" "
          "EQtoReverb=\"1\" SoftClip=\"1\" TapeTouch=\"1\" DropOut=\"1\"", end },
        // Copies in their list's order, a converted Tape Type where its text
        // stood, then the converted ones, the renames, the fixed two.
        { "Limiter=\"1\" Decay=\"0\" Bypass=\"0\" TapeType=\"0.5\" PreAmp=\"1\" Mode=\"0.0\" Intensity=\"0.25\" "
          "Ducking=\"0.4\" Mono=\"1\" EQreverb=\"0\" SoftClip=\"0\" Oversample=\"4\"",
          "Intensity=0.25; TapeType=NEW; Bypass=0; Mode=H1; Oversample=4X; PreAmp=1.0; "
          "ReverbDecay=0.0; Drops=0.4; MonoSum=1.0; EQtoReverb=0.0; SoftClip=1.0; " + end },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const auto older = olderElement (c.older);
        ASSERT_NE (older, nullptr) << c.older;
        const auto converted = convertLegacyPreset (*older, tapeTypeRange());
        EXPECT_EQ (converted->getTagName(), Tarsel2::getStateTag());
        EXPECT_EQ (attributesOf (*converted), c.converted) << c.older;
        EXPECT_EQ (converted->getNumChildElements(), 0);
    }

    // An element without Mode gives none, which loads as the default Mode.
    EXPECT_FALSE (convertLegacyPreset (*olderElement ("Intensity=\"0.3\""), tapeTypeRange())->hasAttribute ("Mode"));
}

TEST (LegacyPreset, EveryCopiedAttributeKeepsItsText)
{
    testsupport::ScopedDocumentsRoot root;
    const TapeTypeRange tapeTypeRange;
    const char* copied[] = { "RepeatRateGlobal", "RepeatRateHead1", "RepeatRateHead2", "RepeatRateHead3", "Sync",
                             "Intensity", "EchoVolume", "WowFlutter", "PreEmphasis", "Bass", "Treble",
                             "ReverbVolume", "Noise", "NoiseEnvelope", "InputVolume", "OutputVolume", "WetOnly",
                             "Send", "Bypass", "VolumeHead1", "VolumeHead2", "VolumeHead3", "PanHead1",
                             "PanHead2", "PanHead3", "LowCut", "HiCut", "RateBallistic", "VariableSpeed",
                             "Stereo", "StereoDelay", "NoiseTone", "MeterGain", "HQ", "ReverbType" };

    // Written in reverse to show that the list's order, not the file's, counts.
    juce::XmlElement older ("OLD");
    juce::StringArray expected;

    for (int i = (int) std::size (copied); --i >= 0;)
        older.setAttribute (copied[i], " text " + juce::String (i));

    for (int i = 0; i < (int) std::size (copied); ++i)
        expected.add (juce::String (copied[i]) + "= text " + juce::String (i));

    expected.add (fixedEnd);
    EXPECT_EQ (attributesOf (*convertLegacyPreset (older, tapeTypeRange())), expected.joinIntoString ("; "));
}

//==============================================================================
namespace
{
class LegacyImport : public testing::Test
{
protected:
    testsupport::ScopedDocumentsRoot root;
    juce::File presets = root.presetsFolder();
    juce::File destination = presets.getChildFile (importedPresetsFolderName);
    const TapeTypeRange tapeTypeRange;

    static constexpr const char* olderPreset =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<TARSEL_SETTINGS Mode=\"0.5\" TapeType=\"0.5\" Oversample=\"2\" Intensity=\"0.25\" Decay=\"1\" Bypass=\"0\""
        " Version=\"1.3.0\" Mix=\"0.2\" RepeatRateGlobal=\"0.62\" RepeatRateHead1=\"0.41\" RepeatRateHead2=\"0.52\""
        " RepeatRateHead3=\"0.71\" PreEmphasis=\"0.3\" Bass=\"0.6\" Treble=\"0.4\"/>\n";

    juce::File write (const juce::File& file, const juce::String& text)
    {
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
        return file;
    }

    juce::File writeOlder (const juce::String& relativePath) { return write (presets.getChildFile (relativePath), olderPreset); }

    /** Every file below the folder, relative to it, sorted. */
    static juce::String filesBelow (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                                juce::File::FollowSymlinks::no))
            names.add (entry.getFile().getRelativePathFrom (folder));

        names.sort (false);
        return names.joinIntoString (", ");
    }

    static void expectHouseForm (const juce::File& file)
    {
        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << file.getFullPathName();
        EXPECT_FALSE (text.contains ("<!DOCTYPE"));
        EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "CRLF only";
        EXPECT_TRUE (text.contains ("Mode=\"H2 + Reverb\""));

        EXPECT_TRUE (PresetFiles::hasMarker (file));
        const auto state = wendle::XmlIntake::parseFile (file, wendle::XmlIntake::stateLimit);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getTagName(), Tarsel2::getStateTag());

        // The house form throughout: a long element is wrapped once a line
        // passes 60 characters, onto lines indented under its first attribute.
        EXPECT_EQ (text, state->toString (juce::XmlElement::TextFormat()));
        EXPECT_TRUE (text.contains ("\r\n                  "));
    }
};
} // namespace

TEST_F (LegacyImport, ImportsTheTreeOnceAndSkipsWhatIsNoPreset)
{
    // The chooser starts in the presets folder, which holds the destination:
    // a user who takes it as it is imports the whole presets folder.
    writeOlder ("Old/Warm.mvp");
    writeOlder ("Old/Deep/Dark.mvp");
    writeOlder ("Tape 2.mvp");
    write (destination.getChildFile ("Earlier/Imported.mvp"), "<?xml version=\"1.0\"?>\n<Tarsel2_SETTINGS Mode=\"H1\"/>\n");
    ASSERT_EQ (::symlink ("..", presets.getChildFile ("Old/Deep/up").getFullPathName().toRawUTF8()), 0);

    write (presets.getChildFile ("notes.mvp"), "Not a preset at all, just some words.");
    write (presets.getChildFile ("Hostile.mvp"),
           "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e \"x\">]>\n<TARSEL_SETTINGS Mode=\"&e;\"/>\n");
    write (presets.getChildFile ("Huge.mvp"),
           "<TARSEL_SETTINGS Mode=\"0.5\" Pad=\"" + juce::String::repeatedString ("x", (int) wendle::XmlIntake::stateLimit) + "\"/>");

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE (run);

        // Run twice: the second run replaces the first one's files.
        if (run == 1)
        {
            ASSERT_TRUE (destination.getChildFile ("Old/Warm.mvp").replaceWithText ("changed since"));
        }

        const auto result = importLegacyPresets (presets, destination, tapeTypeRange());

        EXPECT_FALSE (result.sourceRefused);
        EXPECT_EQ (result.imported.size(), 3);
        EXPECT_EQ (result.skipped.size(), 3);
        EXPECT_EQ (result.failed.size(), 0);

        // The tree below the source, once, and no "Imported Presets" inside
        // "Imported Presets"; the earlier import is left as it was.
        EXPECT_EQ (filesBelow (destination), "Earlier/Imported.mvp, Old/Deep/Dark.mvp, Old/Warm.mvp, Tape 2.mvp");

        for (const auto& file : result.imported)
        {
            EXPECT_TRUE (file.isAChildOf (destination));
            expectHouseForm (file);
        }
    }

    EXPECT_EQ (destination.getChildFile ("Earlier/Imported.mvp").loadFileAsString(),
               "<?xml version=\"1.0\"?>\n<Tarsel2_SETTINGS Mode=\"H1\"/>\n");
}

TEST_F (LegacyImport, ImportsNothingFromTheDestinationOrBelowIt)
{
    writeOlder ("Imported Presets/Dub/Echo.mvp");
    const auto before = filesBelow (presets);

    for (const auto& source : { destination, destination.getChildFile ("Dub") })
    {
        const auto result = importLegacyPresets (source, destination, tapeTypeRange());
        EXPECT_TRUE (result.sourceRefused) << source.getFullPathName();
        EXPECT_TRUE (result.imported.isEmpty());
    }

    // A link to the destination is the destination.
    const auto elsewhere = root.get().getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_EQ (::symlink (destination.getFullPathName().toRawUTF8(), elsewhere.getChildFile ("In").getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (importLegacyPresets (elsewhere.getChildFile ("In"), destination, tapeTypeRange()).sourceRefused);

    // ...and met inside another source, it is left out.
    const auto result = importLegacyPresets (elsewhere, destination, tapeTypeRange());
    EXPECT_FALSE (result.sourceRefused);
    EXPECT_TRUE (result.imported.isEmpty());

    EXPECT_EQ (filesBelow (presets), before);
}

TEST_F (LegacyImport, WritesNothingOutsideTheDestination)
{
    struct Case
    {
        const char* relative;
        bool inside;
    };
    // clang-format off
    const Case cases[] = {
        { "Dub/Echo.mvp", true },  { "Echo.mvp", true },       { "../Echo.mvp", false },
        { "Dub/../../x.mvp", false }, { "/etc/x.mvp", false }, { "./x.mvp", false },
        { "Dub//x.mvp", false },   { "", false },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const auto target = legacyImportTarget (destination, c.relative);
        EXPECT_EQ (target != juce::File(), c.inside) << c.relative;

        if (c.inside)
        {
            EXPECT_TRUE (target.isAChildOf (destination)) << c.relative;
        }
    }

    // A folder of the destination that is a link out of it is not written through.
    const auto source = root.get().getChildFile ("Old");
    const auto outside = root.get().getChildFile ("Outside");
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (destination.createDirectory());
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), destination.getChildFile ("Dub").getFullPathName().toRawUTF8()), 0);
    write (source.getChildFile ("Dub/Echo.mvp"), olderPreset);
    write (source.getChildFile ("Dub/Deeper/Echo.mvp"), olderPreset);
    write (source.getChildFile ("Echo.mvp"), olderPreset);

    const auto result = importLegacyPresets (source, destination, tapeTypeRange());
    EXPECT_EQ (result.imported.size(), 1);
    EXPECT_EQ (result.skipped.size(), 2);
    EXPECT_EQ (filesBelow (outside), "");
}
