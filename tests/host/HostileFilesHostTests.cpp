// The built VST3 as a host scans and keeps it, on a machine where FIFOs stand
// in place of both settings files and the news cache: the instance is made at
// once, its news check five seconds in blocks nothing, it is deleted at once,
// and the FIFOs are left as they were.

#include "support/DocumentsRoot.h"
#include "support/HostileFiles.h"
#include "support/Plugins.h"

#include <gtest/gtest.h>

TEST (HostileFilesHostThreads, FifosInPlaceOfEveryFileBlockNeitherTheScanNorTheInstance)
{
    // XDG_DATA_HOME names it for the plug-in's own copy of the framework. It
    // starts empty: with a FIFO for its cache the news service asks nothing.
    testsupport::ScopedDocumentsRoot documents (testsupport::ScopedDocumentsRoot::empty);
    const juce::File places[] { documents.settingsFolder().getChildFile ("Tarsel2.mvs"),
                                documents.settingsFolder().getChildFile ("Morvane.mvs"),
                                documents.maker().getChildFile ("Temp/News/Tarsel2.mvn") };
    std::vector<std::string> before;

    for (const auto& file : places)
    {
        ASSERT_TRUE (testsupport::plant (testsupport::Hostile::fifo, file));
        before.push_back (testsupport::fingerprintOf (file));
    }

    EXPECT_TRUE (testsupport::endsWithin (5000, documents.get(), [] {
        for (int i = 0; i < 3; ++i)
            EXPECT_NE (testsupport::loadVst3(), nullptr);
    })) << "a scan of three instances blocked";

    std::unique_ptr<tarsel2host::HostedPlugin> hosted;
    EXPECT_TRUE (testsupport::endsWithin (3000, documents.get(), [&] { hosted = testsupport::loadVst3(); }));
    ASSERT_NE (hosted, nullptr);

    // The news check starts on the plug-in's own timer a few seconds in.
    juce::Thread::sleep (6500);
    EXPECT_TRUE (testsupport::endsWithin (2000, documents.get(), [&] { hosted.reset(); })) << "the instance's deletion blocked";

    for (size_t i = 0; i < std::size (places); ++i)
        EXPECT_EQ (testsupport::fingerprintOf (places[i]), before[i]) << places[i].getFileName();
}
