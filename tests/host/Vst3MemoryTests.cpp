// What a host pays in memory for instances of the built VST3 that it only
// queries or keeps idle: the echo's tape is committed only as it is recorded.

#include "support/Plugins.h"
#include "support/ResidentMemory.h"
#include "tools/host/TestSignals.h"

TEST (Vst3Plugin, IdleInstancesDoNotCommitTheirTapes)
{
    // The first instance maps the library and JUCE's statics; count from after it.
    auto first = testsupport::loadVst3 (48000.0, 512);
    ASSERT_NE (first, nullptr);

    const auto before = testsupport::residentBytes();
    std::vector<std::unique_ptr<tarsel2host::HostedPlugin>> more;

    for (int i = 0; i < 4; ++i)
    {
        more.push_back (testsupport::loadVst3 (48000.0, 512));
        ASSERT_NE (more.back(), nullptr);

        auto audio = tarsel2host::signals::noise (2, 4096, i);
        more.back()->process (audio);
    }

    // Each tape is 86 MiB; four touched tapes would add 345 MiB. What an idle
    // instance does hold is mostly the reverbs' partitioned spectra (about 30 MiB).
    EXPECT_LT (testsupport::residentBytes() - before, std::int64_t (4) * 48 * 1024 * 1024);
}
