#pragma once

namespace vux::commands
{

/** Lets the message loop run for a while (windows repaint, queued work runs). The one
    function that runs the program's short modal loops, those the rooms below ask for too.
    Message thread. */
void runMessageLoop (int milliseconds);

/** Makes runMessageLoop the function the rooms below settle with (app/Settling.h). The
    program's entry points call it before the show is built. */
void installSettling();

} // namespace vux::commands
