#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** Starts a program that runs on by itself: its own session (so it outlives this process
    and is not stopped with its process group), standard input from /dev/null, and none of
    this process's other open files. The arguments are handed over as they are, as an
    argument vector: no shell ever reads them.

    Returns true when the program was started (its executable was found and loaded). The
    ended process is reaped by a small background thread, so it never lingers as a zombie.
*/
bool startDetachedProcess (const juce::StringArray& arguments);

} // namespace vux
