#pragma once

#include "support/AppProcess.h"
#include "support/ProgramWaits.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vux::test
{

/** The fixture of every whole-program test: the real Vuxstage executable, run as an
    AppProcess under the test display (and on the JACK server scripts/test runs, or on a
    server of the test's own), with a fresh home folder whose settings folder the test fills
    as a user's would be. Skipped without a display.

    Everything it waits for is a condition (see ProgramWaits.h), never a time. */
class ProgramRun : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** The settings file of the default instance ("settings") or of a named one. */
    juce::File settingsFile (const juce::String& instance = "settings") const;

    /** Writes these values as the instance's whole settings file, as the program stores them. */
    void writeSettings (const std::vector<std::pair<juce::String, juce::String>>& values,
                        const juce::String& instance = "settings") const;

    /** As writeSettings, with the start-up plug-in scan off: the main window is there at once. */
    void writeSettingsWithoutPluginScan (const std::vector<std::pair<juce::String, juce::String>>& values = {}) const;

    /** A stored value of the instance, or "<absent>". */
    juce::String stored (const juce::String& key, const juce::String& instance = "settings") const;

    /** Waits until start-up is over: the program handles a quit request, its main window is
        named after the show (a title pattern) and the splash screen has gone. The main window. */
    static juce::String waitForStartUp (AppProcess& app, const juce::String& mainWindowTitle);

    /** Asks the running program to quit and expects it to end with status 0. */
    static void quit (AppProcess& app);

    const juce::File home { juce::File::createTempFile ("vuxstage-run") };
};

/** A ProgramRun whose settings switch the start-up plug-in scan off before the test begins:
    the main window is there at once. */
class ProgramRunWithoutPluginScan : public ProgramRun
{
protected:
    void SetUp() override;
};

} // namespace vux::test
