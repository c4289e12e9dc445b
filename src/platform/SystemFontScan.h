#pragma once

#include <juce_core/juce_core.h>

#include <thread>

namespace vux
{

/** Has the class library list the system's fonts on a thread of its own while the program
    starts. The library reads every font file of the system once per process, the first time
    any typeface is asked for, and the splash's first text waits for it: on a machine with a
    few hundred fonts that is tens of milliseconds that the connection to the display and the
    settings can share.

    The library's list is built by whoever asks first and guards nothing, so between the
    start of the scan and waitUntilDone() nothing else may ask for a typeface or a font's
    metrics. The one object lives in main(); waitUntilDone() is called before the theme is
    made and before the library shuts down. */
class SystemFontScan
{
public:
    SystemFontScan();
    ~SystemFontScan();

    /** Waits for the scan of the running program's object, if one was started. */
    static void waitUntilDone();

private:
    void join();

    std::thread scanner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemFontScan)
};

} // namespace vux
