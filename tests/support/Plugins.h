#pragma once

#include "tools/host/HostedPlugin.h"

#include <gtest/gtest.h>

namespace testsupport
{

/** The built "Tarsel 2.vst3" bundle (the library sits in its Contents/<arch> folder). */
inline juce::File vst3Bundle() { return juce::File (TARSEL2_VST3_BINARY_DIR).getParentDirectory().getParentDirectory(); }

/** Loads the built VST3 through JUCE's hosting; the test fails if it cannot. */
inline std::unique_ptr<tarsel2host::HostedPlugin> loadVst3 (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::String error;
    auto hosted = tarsel2host::HostedPlugin::load (vst3Bundle(), sampleRate, blockSize, error);
    EXPECT_NE (hosted, nullptr) << error;
    return hosted;
}

} // namespace testsupport
