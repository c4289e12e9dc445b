#include "app/Globals.h"
#include "application/CommandLineOptions.h"
#include "application/StandardProgramParts.h"
#include "application/TheVuxRackApplication.h"
#include "ui/common/ModalLoops.h"
#include "platform/DisplayConnection.h"
#include "platform/MessageLoop.h"
#include "platform/SystemFontScan.h"
#include "ui/panel/RackView.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/prctl.h>

JUCE_CREATE_APPLICATION_DEFINE (vux::TheVuxRackApplication)

namespace juce
{
// Where the class library keeps the command line that its own main() records.
extern int juce_argc;
extern const char* const* juce_argv;
} // namespace juce

namespace
{
/** The class library's main(), with the program's own message loop in place of the class
    library's, which a loop run inside one of its callbacks can send through freed memory. */
int runApplication (int argc, const char* argv[])
{
    juce::juce_argc = argc;
    juce::juce_argv = argv;

    const juce::ScopedJuceInitialiser_GUI library;
    const std::unique_ptr<juce::JUCEApplicationBase> application (juce_CreateApplication());

    if (application->initialiseApp())
        vux::MessageLoop::runUntilQuit();

    return application->shutdownApp();
}
} // namespace

extern "C" int main (int argc, char* argv[])
{
    // The lyrics window's web view starts this program again as its page process. The class
    // library's main() sends that start straight to the page process, before anything of the
    // application (the single-instance hand-over included) runs; here it is only tied to the
    // program that started it, so it never outlives it.
    const auto pageProcess = argc >= 2 && std::strcmp (argv[1], "--juce-gtkwebkitfork-child") == 0;

    // Asked from a terminal, with or without a display: nothing of the program starts, and
    // no settings or log file is touched.
    if (! pageProcess)
    {
        juce::StringArray arguments;

        for (int i = 1; i < argc; ++i)
            arguments.add (juce::CharPointer_UTF8 (argv[i]));

        if (const auto text = vux::CommandLineOptions::getInformationAskedFor (arguments))
        {
            std::fputs (text->toRawUTF8(), stdout);
            return std::fflush (stdout) == 0 ? 0 : 1;
        }
    }

    if (pageProcess)
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);

    // Every start but one that only prints its options or version opens windows.
    const auto printsOnly = argc == 2 && (std::strcmp (argv[1], "--help") == 0 || std::strcmp (argv[1], "-h") == 0
                                          || std::strcmp (argv[1], "--version") == 0 || std::strcmp (argv[1], "-v") == 0);

    if (! pageProcess && ! printsOnly)
    {
        if (const auto reason = vux::DisplayConnection::whyNoDisplay(); reason.isNotEmpty())
        {
            std::fprintf (stderr, "%s\n", reason.toRawUTF8());
            return 1;
        }
    }

    // The fonts are listed while the class library connects to the display; the page process
    // draws nothing of ours.
    std::optional<vux::SystemFontScan> fontScan;

    if (! pageProcess)
        fontScan.emplace();

    // The services reach the parts above them through what the top room registers here.
    vux::Globals::useProgramParts (vux::StandardProgramParts::maker());
    vux::RackView::install();
    vux::commands::installSettling();

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;

    if (pageProcess)
        return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));

    return runApplication (argc, const_cast<const char**> (argv));
}
