// When the processor asks for news: not while a host scans (instances made and
// deleted at once), once it has lived a few seconds or its editor opens, and
// never with more than one request of the process on the network at a time.

#include "effect/Tarsel2.h"
#include "support/DocumentsRoot.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <thread>

using testsupport::LoopbackHttpServer;

namespace
{
const std::string newerVersion = "<PLUGIN_NEWS_UPDATE version=\"2.3.0\" tag=\"notify\"/>";

class ProcessorNotificationThreads : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isListening());
        ASSERT_TRUE (root.settingsFolder().createDirectory());
        ASSERT_TRUE (root.settingsFolder().getChildFile ("Morvane.mvs").replaceWithText ("<MORVANE_GLOBAL_SETTINGS MV-NewsAddress=\"" + server.address() + "\"/>"));
    }

    static void tick (Tarsel2& p, int times)
    {
        for (int i = 0; i < times; ++i)
            p.timerCallback (Tarsel2::housekeepingTimerId);
    }

    juce::File cache() const { return root.maker().getChildFile ("Temp/News/Tarsel2.mvn"); }

    testsupport::ScopedDocumentsRoot root;
    // Answers after a moment, so that instances that start together find the
    // first one's request still in flight.
    LoopbackHttpServer server { newerVersion, LoopbackHttpServer::Behaviour::reply, 300 };
};
} // namespace

TEST_F (ProcessorNotificationThreads, AScanOfFiftyInstancesMakesNoRequest)
{
    // A scanner's instances, ten at a time: each is asked for its state, tries
    // a block and lives a quarter of a second (long enough for a request to
    // reach the server), then all ten go.
    for (int batch = 0; batch < 5; ++batch)
    {
        std::vector<std::unique_ptr<Tarsel2>> instances;

        for (int i = 0; i < 10; ++i)
        {
            auto& p = *instances.emplace_back (std::make_unique<Tarsel2>());
            juce::MemoryBlock state;
            p.getStateInformation (state);
            p.prepareToPlay (48000.0, 512);
            juce::AudioBuffer<float> block (2, 512);
            block.clear();
            juce::MidiBuffer midi;
            p.processBlock (block, midi);
            tick (p, 3);
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (250));
    }

    EXPECT_EQ (server.connections(), 0);
    EXPECT_FALSE (cache().exists());
}

TEST_F (ProcessorNotificationThreads, CheckStartsAfterAFewSecondsOrWhenTheEditorOpens)
{
    {
        Tarsel2 p;
        tick (p, Tarsel2::newsCheckDelayTicks - 1);
        ASSERT_FALSE (p.getNotifications().isCheckRunning());
        EXPECT_EQ (server.connections(), 0);

        tick (p, 1);
        ASSERT_TRUE (server.waitForRequests (1, 10000));
        ASSERT_TRUE (p.getNotifications().waitForCheckToEnd (10000));
        EXPECT_EQ (p.getNotifications().getNumNotifications(), 1);
        EXPECT_TRUE (p.getNotifications().hasNewNotifications());

        // once only
        tick (p, 3 * Tarsel2::newsCheckDelayTicks);
        EXPECT_FALSE (p.getNotifications().isCheckRunning());
    }

    {
        Tarsel2 p;
        // the cache the first one wrote shows at once
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        EXPECT_EQ (p.getNotifications().getNumNotifications(), 1);
        ASSERT_TRUE (server.waitForRequests (2, 10000));
        editor.reset();
    }

    EXPECT_EQ (server.connections(), 2);
}

TEST_F (ProcessorNotificationThreads, InstancesStartingTogetherShareOneRequest)
{
    std::vector<std::unique_ptr<Tarsel2>> instances;

    for (int i = 0; i < 8; ++i)
        instances.push_back (std::make_unique<Tarsel2>());

    // a project opening: every instance comes of age in the same moment
    for (int t = 0; t < Tarsel2::newsCheckDelayTicks; ++t)
        for (auto& p : instances)
            tick (*p, 1);

    for (auto& p : instances)
        ASSERT_TRUE (p->getNotifications().waitForCheckToEnd (10000));

    EXPECT_EQ (server.connections(), 1);

    for (auto& p : instances)
    {
        EXPECT_EQ (p->getNotifications().getNumNotifications(), 1) << "read the cache the request wrote";
        EXPECT_TRUE (p->getNotifications().hasNewNotifications());
    }
}
