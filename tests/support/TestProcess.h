#pragma once

namespace vux::test
{

/** Runs the tests of a test program in a process of its own: fresh home, settings and
    temporary folders (so tests never see the developer's settings and can run in parallel),
    the class library started for the run, and afterwards the process's shared images released
    and the folders removed. registerSeams runs before anything reaches the services: the
    program registers there what its rooms above the services provide. Returns the tests'
    exit status.
*/
int runTestProcess (int argc, char** argv, void (*registerSeams)());

} // namespace vux::test
