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
    AssertionLogger()  { juce::Logger::setCurrentLogger (this); }
    ~AssertionLogger() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
        else
            std::cerr << message << std::endl;
    }
};

} // namespace testsupport
