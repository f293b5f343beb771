// Preset files in-process: save and load, the marker test on the first bytes'
// hexadecimal text, names that must stay inside the presets folder, failed
// saves, and the initial preset that supplies the defaults.

#include "effect/PresetFiles.h"
#include "effect/Tarsel2.h"
#include "support/DocumentsRoot.h"
#include "support/FileSizeLimit.h"
#include "support/StateHelpers.h"

#include <gtest/gtest.h>

using testsupport::parameterById;

namespace
{
// Exercises preset files through real files in a ScopedDocumentsRoot and compares normalised
// parameter values before and after. Loading is not checked through a result: a test sees that a
// file was accepted or refused by whether the parameters changed, so it needs starting values that
// differ from the file's. Saving does return a result, and the file on disk is checked as well.
// The initial preset is picked up during construction, so it has to be written before the
// processor is created.
class PresetTest : public testing::Test
{
protected:
    testsupport::ScopedDocumentsRoot root;

    static float value (Tarsel2& p, const char* id) { return parameterById (p, id)->getValue(); }

    // Values are matched to parameters by their position in the list. Different seeds give the
    // source and the target different settings, so the later comparison cannot pass merely because
    // both started alike.
    static void setAll (Tarsel2& p, unsigned seed)
    {
        const auto values = testsupport::randomNormalisedValues (p, seed);
        for (int i = 0; i < p.getParameters().size(); ++i)
            p.getParameters()[i]->setValueNotifyingHost (values[(size_t) i]);
    }

    // Uses EXPECT because ASSERT returns without a value and would not compile in a function that
    // returns a file. An existing file of the same name is replaced.
    juce::File writePreset (const juce::String& name, const juce::String& text)
    {
        const auto file = root.presetsFolder().getChildFile (name);
        EXPECT_TRUE (root.presetsFolder().createDirectory());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }
};
} // namespace

TEST_F (PresetTest, SavedPresetRestoresEverythingButBypassAndLockedOnes)
{
    Tarsel2 source;
    setAll (source, 11);
    parameterById (source, "Bypass")->setValueNotifyingHost (0.0f);
    const auto file = PresetFiles::fileForName (root.presetsFolder(), "Warm Tape");
    ASSERT_EQ (file.getFileName(), "Warm Tape.mvp");

    const auto presetBefore = source.getCurrentPreset();
    ASSERT_TRUE (source.savePresetFile (file).wasOk());
    EXPECT_EQ (source.getCurrentPreset(), presetBefore) << "the caller sets the current preset";

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_FALSE (text.contains ("ParameterLock") || text.contains ("Preset=") || text.contains ("<!DOCTYPE"));

    Tarsel2 target;
    setAll (target, 12);
    // Locks go by the displayed name, with its space, while the lookups below use the id
    // EchoVolume.
    target.setLockedParameters ({ "Echo Volume", "Mode" });
    const auto echoBefore = value (target, "EchoVolume");
    const auto modeBefore = value (target, "Mode");
    const auto bypassBefore = value (target, "Bypass");

    target.loadPresetFile (file.getFullPathName());
    // Loading sets the current preset itself, unlike saving, which leaves that to the caller.
    EXPECT_EQ (target.getCurrentPreset(), file.getFullPathName());

    for (int i = 0; i < target.getParameters().size(); ++i)
    {
        const auto id = testsupport::idOf (*target.getParameters()[i]);

        if (id == "Bypass" || id == "EchoVolume" || id == "Mode")
            continue;

        // The values have been through text, so a small rounding error is allowed. The three
        // skipped parameters are compared exactly below, since loading must not touch them.
        EXPECT_NEAR (target.getParameters()[i]->getValue(), source.getParameters()[i]->getValue(), 1e-6) << id;
    }

    EXPECT_EQ (value (target, "EchoVolume"), echoBefore);
    EXPECT_EQ (value (target, "Mode"), modeBefore);
    EXPECT_EQ (value (target, "Bypass"), bypassBefore);
}

TEST_F (PresetTest, HexTextWritesSignedBytesWithoutLeadingZeros)
{
    // Each byte is widened as a signed value and written without padding. In the first row 0x3C
    // gives 3c, 0x0A gives a, and 0xE2 is negative, so it gives ffffffe2. Without padding the text
    // cannot be turned back into bytes: 0x0A followed by 0x0B reads the same as 0xAB. The last row
    // ties the marker constant to the letters Tar.
    struct Case
    {
        std::vector<unsigned char> bytes;
        const char* text;
    };

    // clang-format off
    const Case cases[] = {
        { { 0x3C, 0x0A, 0xE2 }, "3caffffffe2" },
        { { 0x00 }, "0" },
        { { 0x0A }, "a" },
        { { 0x10 }, "10" },
        { { 0x7F }, "7f" },
        { { 0x80 }, "ffffff80" },
        { { 0xC3 }, "ffffffc3" },
        { { 0xFF }, "ffffffff" },
        { { 'T', 'a', 'r' }, PresetFiles::marker },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (PresetFiles::hexTextOf (c.bytes.data(), c.bytes.size()), c.text);
}

TEST_F (PresetTest, MarkerCountsOnlyInTheFirst4096Bytes)
{
    const auto withPadding = [] (int padding) {
        // A comment of the given length between the declaration and the element.
        return "<?xml version=\"1.0\"?><!--" + juce::String::repeatedString ("-", padding) + "--><Tarsel2_SETTINGS Mix=\"0.25\"/>";
    };

    const juce::String declaration = "<?xml version=\"1.0\"?><!--";
    // The declaration with the comment opening is 25 characters, so this padding is 4046. The
    // closing of the comment then ends at offset 4074, and Tar occupies offsets 4075 to 4077.
    const int tagInside = 4096 - (int) declaration.length() - 2 - 3 - 20; // "Tar" ends well before 4096
    // Here the padding is 4081, which puts the opening bracket at offset 4109, past the 4096 bytes
    // that are searched.
    const int tagOutside = 4096 - (int) declaration.length() + 10;        // "<Tar" starts after 4096

    for (const auto& [padding, accepted] : { std::pair { 10, true }, std::pair { tagInside, true }, std::pair { tagOutside, false } })
    {
        // A new processor for each round keeps a Mix of 0.25 from an accepted file from being
        // mistaken for the result of the next load.
        Tarsel2 p;
        const auto file = writePreset ("padded.mvp", withPadding (padding));
        p.loadPresetFile (file.getFullPathName());
        EXPECT_EQ (value (p, "Mix") == 0.25f, accepted) << "padding " << padding << ", size " << file.getSize();
    }

    // Empty and missing files are refused but still become the current preset.
    Tarsel2 p;
    const auto empty = writePreset ("empty.mvp", "");
    p.loadPresetFile (empty.getFullPathName());
    EXPECT_EQ (p.getCurrentPreset(), empty.getFullPathName());
    p.loadPresetFile ("relative/name.mvp");
    EXPECT_EQ (p.getCurrentPreset(), "relative/name.mvp");
}

TEST_F (PresetTest, TypedNamesCannotLeaveThePresetsFolder)
{
    const auto folder = root.presetsFolder();

    // A bad name is refused outright with an empty File, not repaired into a usable one, so
    // callers must check for that before saving.
    for (const char* name : { "../Escape", "..", "Sub/Name", "Sub\\Name", "/etc/passwd", ".hidden", "", " padded",
                              "C:Name", "a\nb", "a\tb", "What?", "x/../../y" })
        EXPECT_EQ (PresetFiles::fileForName (folder, name), juce::File()) << name;

    EXPECT_EQ (PresetFiles::fileForName (folder, "Dub Echo"), folder.getChildFile ("Dub Echo.mvp"));
    // An extension already present counts in any letter case and is kept as typed. A dot elsewhere
    // is not taken for one, so "v1.2 take" still gets .mvp added.
    EXPECT_EQ (PresetFiles::fileForName (folder, "Dub.MVP"), folder.getChildFile ("Dub.MVP"));
    EXPECT_EQ (PresetFiles::fileForName (folder, "v1.2 take"), folder.getChildFile ("v1.2 take.mvp"));
}

TEST_F (PresetTest, FailedSaveReportsAndKeepsThePreviousFile)
{
    Tarsel2 p;
    const auto file = root.presetsFolder().getChildFile ("Keep.mvp");
    ASSERT_TRUE (p.savePresetFile (file).wasOk());
    const auto before = file.loadFileAsString();

    // Makes the second save differ from the first; otherwise the unchanged text checked below
    // would prove nothing.
    parameterById (p, "Mix")->setValueNotifyingHost (0.125f);
    {
        // The limit holds only inside this block, so the checks after it run without it.
        const testsupport::ScopedFileSizeLimit limit (100);
        const auto result = p.savePresetFile (file);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
    }

    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (root.presetsFolder().getNumberOfChildFiles (juce::File::findFiles), 1) << "temporary file left behind";

    // A folder that cannot exist: its parent is a file.
    EXPECT_TRUE (p.savePresetFile (file.getChildFile ("inside.mvp")).failed());
}

TEST_F (PresetTest, InitialPresetSuppliesValuesAndDefaults)
{
    // Bypass is 0 in this file, yet 1 is expected below, for the value and the default alike: the
    // initial preset does not set it either.
    writePreset (PresetFiles::initialPresetName,
                 "<?xml version=\"1.0\"?>\r\n<Tarsel2_SETTINGS Mix=\"0.25\" Bypass=\"0\" Mode=\"H1\" Sync=\"1\"/>");

    Tarsel2 p;
    EXPECT_EQ (p.getCurrentPreset(), root.presetsFolder().getChildFile ("Init.mvp").getFullPathName());

    struct Case
    {
        const char* id;
        float value;
    };
    // Attributes the file lacks fall back to the built-in defaults, which then stay.
    for (const auto& c : { Case { "Mix", 0.25f }, Case { "Bypass", 1.0f }, Case { "Mode", 0.0f },
                           Case { "Sync", 1.0f }, Case { "Intensity", 0.3f } })
    {
        EXPECT_FLOAT_EQ (value (p, c.id), c.value) << c.id;
        EXPECT_FLOAT_EQ (parameterById (p, c.id)->getDefaultValue(), c.value) << c.id;
    }

    // A later state without Mix now falls back to the preset's value.
    const auto element = juce::parseXML ("<Tarsel2_SETTINGS Intensity=\"0.5\"/>");
    // Moves Mix away from 0.25 first, so that finding 0.25 afterwards can only come from the new
    // default.
    parameterById (p, "Mix")->setValueNotifyingHost (0.9f);
    p.applyStateXml (element.get(), false);
    EXPECT_FLOAT_EQ (value (p, "Mix"), 0.25f);

    // A refused initial preset changes neither values nor defaults.
    writePreset (PresetFiles::initialPresetName, "<?xml version=\"1.0\"?>\r\n<X Mix=\"0.25\"/>");
    // A second processor is needed because the first has already taken its defaults from the
    // earlier file.
    Tarsel2 plain;
    EXPECT_FLOAT_EQ (value (plain, "Mix"), 1.0f);
    EXPECT_FLOAT_EQ (parameterById (plain, "Mix")->getDefaultValue(), 1.0f);
    // The first processor, still alive, has 0 as its default for Mode, so this also shows that
    // defaults belong to one processor and are not shared.
    EXPECT_FLOAT_EQ (parameterById (plain, "Mode")->getDefaultValue(), 6.0f / 11.0f);
}
