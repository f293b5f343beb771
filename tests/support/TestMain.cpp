#include "support/AssertionLogger.h"
#include "support/DocumentsRoot.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

namespace
{
// JUCE wants its message manager and its singletons for the whole run; Debug
// builds assert without them. Every test also runs under a throw-away documents
// root, so that settings and presets never reach the user's real folders.
class JuceEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        root = std::make_unique<testsupport::ScopedDocumentsRoot>();
    }

    void TearDown() override
    {
        root.reset();
        juce.reset();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<testsupport::ScopedDocumentsRoot> root;
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    testing::AddGlobalTestEnvironment (new JuceEnvironment());
    testsupport::AssertionLogger assertions;
    return RUN_ALL_TESTS();
}
