// The user options outside the parameters: read once at construction with
// their defaults and clamps, written back with the house text form.

#include "effect/Tarsel2.h"
#include "support/DocumentsRoot.h"

#include "ProductInfo.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Tests how the processor loads and saves its options outside the parameters, using files under a
// ScopedDocumentsRoot. In the load tests the options are read as a Fields object is constructed,
// so a test must write its settings text first; a file written later would not reach that object.
// The save test runs the other way: it changes the fields, saves, checks the raw text, then loads
// the file through a second processor and through a SettingsStore. Fields exposes the members
// these checks need.
class PluginSettingsTest : public testing::Test
{
protected:
    testsupport::ScopedDocumentsRoot root;

    juce::File pluginFile() const { return root.settingsFolder().getChildFile ("Tarsel2.mvs"); }

    // The attributes go into the element as they are, so the caller supplies the quotes and any
    // XML escaping. A failed ASSERT here returns only from this helper: the test is marked as
    // failed, but its body carries on.
    void writeSettings (const juce::String& attributes)
    {
        ASSERT_TRUE (root.settingsFolder().createDirectory());
        ASSERT_TRUE (pluginFile().replaceWithText ("<?xml version=\"1.0\"?>\r\n<Tarsel2_GLOBAL_SETTINGS " + attributes + "/>"));
    }
};

// Test access to the fields that only the editor and the settings code use.
struct Fields : Tarsel2
{
    double scale() const { return guiScale.load(); }
    float bright() const { return brightness.load(); }
    float contr() const { return contrast.load(); }
    bool leftHanded() const { return leftHandedMouse.load(); }
    // Stores the values without clamping them, so a test can hold a scale outside the permitted
    // range at the time of saving.
    void setLook (double s, float b, float c)
    {
        guiScale = s;
        brightness = b;
        contrast = c;
    }
};
} // namespace

TEST_F (PluginSettingsTest, FreshInstallationGivesTheDefaults)
{
    Fields p;
    EXPECT_DOUBLE_EQ (p.scale(), 1.0);
    EXPECT_TRUE (p.clearStart.load());
    EXPECT_FALSE (p.clearReset.load());
    EXPECT_TRUE (p.tolexSound.load());
    EXPECT_TRUE (p.isVolumeLinear());
    EXPECT_EQ (p.getMeterMode(), 0);
    EXPECT_EQ (p.oversampleDestination.load(), 2);
    EXPECT_FLOAT_EQ (p.bright(), 0.0f);
    EXPECT_FLOAT_EQ (p.contr(), 0.0f);
    EXPECT_FALSE (p.leftHanded());
    // Nothing in this test wrote the file, so its presence shows that construction did.
    EXPECT_TRUE (pluginFile().existsAsFile());
}

TEST_F (PluginSettingsTest, ValuesAreClampedAndNonFiniteOnesFallBack)
{
    // A row expects the default for each attribute it leaves out. Finite values move to the
    // nearest limit: a WindowSize of 3.0 gives 2.0 and 0.25 gives 0.5. Infinity is not clamped to
    // the limit but gives the default, 1.0, and 1e999 does the same because it overflows a double.
    struct Case
    {
        const char* attributes;
        double scale;
        float bright;
        float contr;
        int meter;
        int destination;
    };

    // clang-format off
    const Case cases[] = {
        { "WindowSize=\"3.0\" Brightness=\"-0.9\" Contrast=\"0.9\"", 2.0, -0.5f, 0.5f, 0, 2 },
        { "WindowSize=\"0.25\" Meter=\"1\" OversampleDestination=\"7\"", 0.5, 0.0f, 0.0f, 1, 7 },
        { "WindowSize=\"nan\" Brightness=\"nan\" Contrast=\"inf\" Meter=\"0\"", 1.0, 0.0f, 0.0f, 0, 2 },
        { "WindowSize=\"inf\" Brightness=\"-inf\" OversampleDestination=\"0\"", 1.0, 0.0f, 0.0f, 0, 0 },
        // JUCE reads a switch as on when its text starts with 1, t or y.
        { "WindowSize=\"1e999\" Brightness=\"abc\" Meter=\"yes\"", 1.0, 0.0f, 0.0f, 1, 2 },
        { "WindowSize=\"1.5\" Brightness=\"0.2\" Contrast=\"-0.1\"", 1.5, 0.2f, -0.1f, 0, 2 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        writeSettings (c.attributes);
        Fields p;
        EXPECT_DOUBLE_EQ (p.scale(), c.scale) << c.attributes;
        EXPECT_FLOAT_EQ (p.bright(), c.bright) << c.attributes;
        EXPECT_FLOAT_EQ (p.contr(), c.contr) << c.attributes;
        EXPECT_EQ (p.getMeterMode(), c.meter) << c.attributes;
        EXPECT_EQ (p.oversampleDestination.load(), c.destination) << c.attributes;
    }
}

TEST_F (PluginSettingsTest, SwitchesAndTheMakerWideOptionAreRead)
{
    // Each value is the opposite of its default, so a key that was ignored would show up as a
    // failure.
    writeSettings ("ClearStart=\"0\" ClearReset=\"1\" TolexSound=\"0\" VolumeLinear=\"0\"");
    ASSERT_TRUE (root.writeMakerSettings ("MV-LHMouse=\"1\""));

    Fields p;
    EXPECT_FALSE (p.clearStart.load());
    EXPECT_TRUE (p.clearReset.load());
    EXPECT_FALSE (p.tolexSound.load());
    EXPECT_FALSE (p.isVolumeLinear());
    EXPECT_TRUE (p.leftHanded());
}

TEST_F (PluginSettingsTest, SaveWritesTheNineKeysAndTheNextLoadSortsThem)
{
    {
        Fields p;
        // The scale of 3.0 is over the limit, and the file must hold 2. The other two numbers are
        // exact binary fractions, so their text is short and free of rounding digits.
        p.setLook (3.0, 0.25f, -0.125f);
        p.clearReset = true;
        p.oversampleDestination = 1;
        EXPECT_TRUE (p.savePluginSettings());
    }

    const auto text = pluginFile().loadFileAsString();
    const char* savingOrder[] = { "WindowSize=\"2\"", "ClearStart=\"1\"", "ClearReset=\"1\"", "TolexSound=\"1\"",
                                  "VolumeLinear=\"1\"", "Meter=\"0\"", "OversampleDestination=\"1\"",
                                  "Brightness=\"0.25\"", "Contrast=\"-0.125\"" };
    // indexOf gives -1 for a missing key, which is never greater than last, so one comparison
    // catches both a missing key and one out of order.
    int last = -1;
    for (const char* key : savingOrder)
    {
        const int at = text.indexOf (key);
        EXPECT_GT (at, last) << key << " in\n"
                             << text;
        last = at;
    }

    Fields reloaded;
    EXPECT_DOUBLE_EQ (reloaded.scale(), 2.0);
    EXPECT_TRUE (reloaded.clearReset.load());
    EXPECT_EQ (reloaded.oversampleDestination.load(), 1);
    EXPECT_FLOAT_EQ (reloaded.bright(), 0.25f);

    wendle::SettingsStore store (ProductInfo::productName, ProductInfo::companyName);
    const auto* element = store.loadPlugin();
    // This must stop the test on a wrong count, because the loop below reads attributes 0 to 8 by
    // index.
    ASSERT_EQ (element->getNumAttributes(), 9);
    const char* nameOrder[] = { "Brightness", "ClearReset", "ClearStart", "Contrast", "Meter",
                                "OversampleDestination", "TolexSound", "VolumeLinear", "WindowSize" };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (element->getAttributeName (i), nameOrder[i]);
}
