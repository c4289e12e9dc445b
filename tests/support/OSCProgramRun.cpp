/*
 * Prepares test runs in which the program and an oscdump process exchange OSC over loopback.
 * Set-up picks the program's port, and writeOscSettings() puts that port and the dump's into the
 * settings, so it has to be called after SetUp().
 */
#include "support/OSCProgramRun.h"

namespace vux::test
{

void OSCProgramRun::SetUp()
{
    ProgramRun::SetUp();

    // A skip or a fatal failure in the base set-up only returns from that function, so it has to
    // be looked for here before going on.
    if (IsSkipped() || HasFatalFailure())
        return;

    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    listeningPort = OscDump::findFreePort();
}

void OSCProgramRun::writeOscSettings (const std::vector<std::pair<juce::String, juce::String>>& more) const
{
    std::vector<std::pair<juce::String, juce::String>> values { { "OSCEnabled", "1" },
                                                                { "OSCRackspaceListeningPort", juce::String (listeningPort) },
                                                                { "OSCRemoteClientIPAddress", "127.0.0.1" },
                                                                { "OSCRemoteClientListeningPort", juce::String (dump.getPort()) },
                                                                { "scanPluginsOnStart", "0" } };
    values.insert (values.end(), more.begin(), more.end());
    writeSettings (values);
}

OSCProgramRunOnJack::OSCProgramRunOnJack (int captureChannels, int playbackChannels)
    : jack (captureChannels, playbackChannels)
{
}

void OSCProgramRunOnJack::SetUp()
{
    OSCProgramRun::SetUp();

    if (IsSkipped() || HasFatalFailure())
        return;

    ASSERT_TRUE (jack.start()) << jack.getStartFailure();
}

} // namespace vux::test
