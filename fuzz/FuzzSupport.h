#pragma once

// Shared by the fuzz targets: the process is set up as the program sets itself up, less the
// windows and the audio device, and each input reaches the program's own reader.

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "application/StandardProgramParts.h"
#include "control/OSCUtils.h"
#include "control/RackSpaceOSCCommands.h"
#include "control/ShowCommandServices.h"
#include "document/RackSpaceManager.h"
#include "osc/OSCServer.h"
#include "setlist/SetlistManager.h"
#include "ui/panel/RackView.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vux::fuzz
{

/** The process's own folder: settings, and the files inputs are written to. Kept as plain
    characters, so the clean-up at exit never meets a string that is already destroyed.
*/
inline juce::File processFolder()
{
    static char path[256] = {};

    if (path[0] == 0)
    {
        // In memory where possible: every input is written to a file.
        std::snprintf (path, sizeof (path), "%s/vux-fuzz-XXXXXX", juce::File ("/dev/shm").isDirectory() ? "/dev/shm" : "/tmp");

        if (::mkdtemp (path) == nullptr)
            std::snprintf (path, sizeof (path), "/tmp");
        else
            std::atexit ([] { juce::File (path).deleteRecursively(); });
    }

    return juce::File (path);
}

/** Once per process, before anything else: private settings and the message thread. */
inline void initialiseProcess()
{
    static const bool initialised = []
    {
        const auto home = processFolder().getFullPathName();
        ::setenv ("HOME", home.toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", (home + "/.config").toRawUTF8(), 1);
        Globals::useProgramParts (StandardProgramParts::maker());
        RackView::install();
        // The fuzz thread is the message thread. The class library is never shut down: at
        // exit its list of objects deleted at shutdown is already gone.
        static const auto* const classLibrary = new juce::ScopedJuceInitialiser_GUI();
        return classLibrary != nullptr;
    }();

    juce::ignoreUnused (initialised);
}

/** The input as a file, as a user would hand it to the program. */
inline juce::File writeInput (const uint8_t* data, size_t size, const juce::String& fileName)
{
    const auto file = processFolder().getChildFile (fileName);
    file.replaceWithData (data, size);
    return file;
}

/** Delivers what readers posted to the message thread now and then, so the queue never grows. */
inline void deliverPostedMessagesNowAndThen()
{
    static int inputs = 0;

    if (++inputs % 64 == 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

/** The program's one show, with no audio device open, its questions answered "no" and no
    windows or waiting.
*/
inline RackSpaceManager& show()
{
    initialiseProcess();
    static RackSpaceManager& manager = []() -> RackSpaceManager&
    {
        // As start-up builds it: its rackspaces serve the OSC commands, and it keeps setlists.
        RackSpaceOSCCommands::install ({ Globals::getInstance(), AppSettings::getInstance(), OSCServer::getInstance(), &OSCUtils::getInstance,
                                         &RackSpaceManager::getInstance, &SetlistManager::getInstance });
        SetlistManager::createInstance();
        auto& m = RackSpaceManager::createInstance();
        m.prompts.showWarning = [] (const juce::String&, const juce::String&) {};
        m.prompts.askYesNo = [] (const juce::String&, const juce::String&) { return false; };
        m.prompts.showProgressWindow = false;
        m.settleMillisecondsPerRackSpace = 0;
        m.newDocument();
        return m;
    }();

    return manager;
}

} // namespace vux::fuzz
