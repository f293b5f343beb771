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

/** The deliverables as their hosts find them. */
// clang-format off
enum class Format { vst3, vst2, clap };
// clang-format on

inline const char* nameOf (Format f)
{
    return f == Format::vst3 ? "VST3" : f == Format::vst2 ? "VST2"
                                                          : "CLAP";
}

inline juce::File vst2Library() { return juce::File (TARSEL2_VST2_PATH); }
inline juce::File clapFile() { return juce::File (TARSEL2_CLAP_PATH); }

inline juce::File pluginFile (Format f)
{
    return f == Format::vst3 ? vst3Bundle() : f == Format::vst2 ? vst2Library()
                                                                : clapFile();
}

/** Loads a built deliverable through the host the render tool uses for it. */
inline std::unique_ptr<tarsel2host::HostedPlugin> load (Format f, double sampleRate = 48000.0, int blockSize = 512)
{
    juce::String error;
    auto hosted = tarsel2host::HostedPlugin::load (pluginFile (f), sampleRate, blockSize, error);
    EXPECT_NE (hosted, nullptr) << nameOf (f) << ": " << error;
    return hosted;
}

} // namespace testsupport
