#pragma once

#include "support/OscDump.h"
#include "support/PrivateJackServer.h"
#include "support/ProgramRun.h"

namespace vux::test
{

/** A ProgramRun that talks OSC with the program, all on 127.0.0.1: the real oscdump hears the
    program's replies, and `listeningPort` is a free port for the program to listen on. Fails
    at set-up without oscdump. */
class OSCProgramRun : public ProgramRun
{
protected:
    void SetUp() override;

    /** Writes the settings that have the program answer OSC on `listeningPort` and reply to
        the dump, without a plug-in scan at start, and these values besides. */
    void writeOscSettings (const std::vector<std::pair<juce::String, juce::String>>& more = {}) const;

    OscDump dump;
    int listeningPort = 0;
};

/** An OSCProgramRun on a JACK server of the test's own, started at set-up. */
class OSCProgramRunOnJack : public OSCProgramRun
{
protected:
    explicit OSCProgramRunOnJack (int captureChannels = 2, int playbackChannels = 2);

    void SetUp() override;

    PrivateJackServer jack;
};

} // namespace vux::test
