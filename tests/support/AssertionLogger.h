#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace testsupport
{

/** While it is JUCE's current logger, a failed jassert fails the running test.
    The sanitizer builds compile JUCE's assertions in (JUCE_LOG_ASSERTIONS),
    and JUCE writes each failure to the current logger, from whatever thread
    failed it; GoogleTest takes failures from any thread. Other messages are
    passed on to the standard error stream. */
class AssertionLogger : public juce::Logger
{
public:
    AssertionLogger() { juce::Logger::setCurrentLogger (this); }
    ~AssertionLogger() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure") && ! isExpectedOfTheHostedVst3 (message))
            ADD_FAILURE() << message;
        else
            std::cerr << message << std::endl;
    }

private:
    /** JUCE's VST3 hosting asserts that a plug-in asks for a restart (a latency
        change) on the host's message thread. On Linux a hosted JUCE plug-in runs
        its timers on a message thread of its own until the host attaches a run
        loop, and a test host attaches none, so the request comes from there;
        JUCE copes with it (it says so at the assertion). */
    static bool isExpectedOfTheHostedVst3 (const juce::String& message)
    {
        return message.endsWith ("juce_VST3PluginFormat.cpp:3635");
    }
};

} // namespace testsupport
