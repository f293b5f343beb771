#include "support/AssertionLogger.h"

#include <gtest/gtest.h>

// The signal blocks need no message manager: this program links JUCE's audio
// modules only.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    testsupport::AssertionLogger assertions;
    return RUN_ALL_TESTS();
}
