/*
 * Confirms that tests keep their settings in a temporary folder.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

TEST (BuildSanity, TestsRunInAFreshSettingsFolder)
{
    const auto config = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    EXPECT_TRUE (config.startsWith ("/tmp/vux-test-"));
}
