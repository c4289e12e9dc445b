// The entry point of the tests of the show and its engine that run without the user
// interface: this program links the show's room and those below it, none of the user
// interface or the application, so the services have no program parts above them and no
// front panel is registered for rackspaces.
#include "support/TestProcess.h"

int main (int argc, char** argv)
{
    return vux::test::runTestProcess (argc, argv, nullptr);
}
