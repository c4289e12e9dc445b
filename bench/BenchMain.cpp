#include "app/Globals.h"
#include "application/StandardProgramParts.h"
#include "ui/panel/RackView.h"
#include "ui/common/ModalLoops.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    // Windows that benchmarks open get the application's X set-up (JUCE's error handler logs
    // the X errors a desktop without a window manager causes instead of ending the process).
    juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*> (nullptr); };
    vux::Globals::useProgramParts (vux::StandardProgramParts::maker());
    vux::RackView::install();
    vux::commands::installSettling();
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ::benchmark::Initialize (&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
