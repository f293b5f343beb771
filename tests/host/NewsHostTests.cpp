// The built VST3 as a host loads it, against a news server of our own on the
// loopback address: a scan of quick instances asks nothing, an instance that
// stays asks once, a few seconds in, from the plug-in's own timer.

#include "support/DocumentsRoot.h"
#include "support/LoopbackHttpServer.h"
#include "support/Plugins.h"

namespace
{
const std::string newerVersion = "<PLUGIN_NEWS_UPDATE version=\"2.3.0\" tag=\"notify\"/>";
} // namespace

TEST (NewsHostThreads, AScanAsksNothingAndAnInstanceThatStaysAsksOnce)
{
    // XDG_DATA_HOME names it for the plug-in's own copy of the framework.
    testsupport::ScopedDocumentsRoot documents;
    testsupport::LoopbackHttpServer server (newerVersion);
    ASSERT_TRUE (server.isListening());
    ASSERT_TRUE (documents.settingsFolder().createDirectory());
    ASSERT_TRUE (documents.settingsFolder().getChildFile ("Morvane.mvs").replaceWithText ("<MORVANE_GLOBAL_SETTINGS MV-NewsAddress=\"" + server.address() + "\"/>"));
    const auto cache = documents.maker().getChildFile ("Temp/News/Tarsel2.mvn");

    for (int i = 0; i < 10; ++i)
    {
        auto scanned = testsupport::loadVst3();
        ASSERT_NE (scanned, nullptr);
    }

    EXPECT_EQ (server.connections(), 0);

    const auto loaded = juce::Time::getMillisecondCounterHiRes();
    auto hosted = testsupport::loadVst3();
    ASSERT_NE (hosted, nullptr);

    ASSERT_TRUE (server.waitForRequests (1, 20000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - loaded, 4000.0) << "not before the instance has lived a few seconds";

    const auto request = juce::String (server.requests().front());
    EXPECT_TRUE (request.endsWith ("file=Tarsel2.mvn")) << request;

    // the reply reaches the cache, in its line ends
    const auto written = juce::Time::getMillisecondCounterHiRes();
    while (cache.loadFileAsString() != juce::String (newerVersion) && juce::Time::getMillisecondCounterHiRes() - written < 10000.0)
        juce::Thread::sleep (10);

    EXPECT_EQ (cache.loadFileAsString(), juce::String (newerVersion));

    hosted.reset();
    EXPECT_EQ (server.connections(), 1);
}
