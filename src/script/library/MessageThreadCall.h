#pragma once

#include <functional>

namespace vux
{

/** Posts a built-in function's work to the message thread and returns at once; nothing
    computed there flows back to the script. Dropped when the message loop no longer runs. */
void callOnMessageThread (std::function<void()> call);

} // namespace vux
