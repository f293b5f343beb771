#include "effect/Tarsel2.h"
#include "support/GuiHarness.h"
#include "ui/WendleLookAndFeel.h"

#include <gtest/gtest.h>

using namespace testsupport;

// Every processor owns the look-and-feel its editors draw with; none is made
// JUCE's default, which would dangle once that processor is deleted while
// another one lives.
TEST (ProcessorLookAndFeel, EachProcessorOwnsOneAndNoneBecomesTheDefault)
{
    auto first = std::make_unique<Tarsel2>();
    auto second = std::make_unique<Tarsel2>();
    auto& a = first->getLookAndFeel();
    auto& b = second->getLookAndFeel();

    EXPECT_NE (&a, &b);
    const auto* defaultLookAndFeel = &juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_NE (defaultLookAndFeel, static_cast<juce::LookAndFeel*> (&a));
    EXPECT_NE (defaultLookAndFeel, static_cast<juce::LookAndFeel*> (&b));

    const auto drawsTheName = [] (wendle::WendleLookAndFeel& laf) {
        juce::Label name ("pluginName", "TARSEL 2");
        name.setLookAndFeel (&laf);
        name.setBounds (0, 0, 150, 46);
        const auto image = render (name);
        name.setLookAndFeel (nullptr);
        return ! inkBounds (image).isEmpty();
    };

    EXPECT_TRUE (drawsTheName (a));
    // The wrapper deletes an editor before its processor; the other
    // processor's editors draw on.
    first.reset();
    EXPECT_TRUE (drawsTheName (b));
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), defaultLookAndFeel);
}
