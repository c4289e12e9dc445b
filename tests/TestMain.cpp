// The entry point of the whole program's tests: every room, the user interface and the
// application's own parts included.
#include "app/Globals.h"
#include "application/StandardProgramParts.h"
#include "support/TestProcess.h"
#include "ui/blocks/StandardBlockEditorFactory.h"
#include "ui/common/ModalLoops.h"
#include "ui/panel/RackView.h"

int main (int argc, char** argv)
{
    return vux::test::runTestProcess (argc, argv, []
    {
        // The services have the program's own parts above them, the rackspaces the front
        // panel, and the built-in blocks open their editors, as in the program.
        vux::Globals::useProgramParts (vux::StandardProgramParts::maker());
        vux::RackView::install();
        vux::StandardBlockEditorFactory::install();
        vux::commands::installSettling();
    });
}
