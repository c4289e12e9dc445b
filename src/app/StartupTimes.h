#pragma once

namespace vux
{

/** With the environment variable VUX_REPORT_STARTUP set, prints "startup: <what> <ms>" to
    standard error the first time each milestone is reached, the time being milliseconds
    since 1970 (so that whoever started the program can tell how long it took). Otherwise
    does nothing. Message thread. */
void reportStartupMilestone (const char* what);

} // namespace vux
