#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** The class library keeps a record of its threads that it makes on first use and destroys
    at exit; a thread that starts or ends after the record has gone reads freed memory.

    An object that lives until exit (a function's static) and owns a thread calls this in its
    constructor, before it starts the thread: the record is then made before the object and
    destroyed after it, so after the object has stopped its thread. Without it, a thread that
    was slow to start (a busy machine) could first touch the record after it was destroyed.
*/
inline void makeThreadRecordBeforeThisObject()
{
    juce::ignoreUnused (juce::Thread::getCurrentThread());
}

} // namespace vux
