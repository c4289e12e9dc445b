#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace vux::test
{
/** Points this process's standard error at a file while it exists, so that what the program and
    its libraries write there can be read back.
*/
class StandardErrorCapture
{
public:
    /** Writes into a temporary file of its own. */
    StandardErrorCapture() : StandardErrorCapture (juce::File()) {}

    /** Writes into the given file (the "terminal" of a test). */
    explicit StandardErrorCapture (const juce::File& fileToUse)
        : file (fileToUse == juce::File() ? temporary.getFile() : fileToUse)
    {
        std::fflush (stderr);
        saved = ::dup (STDERR_FILENO);
        const auto handle = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2 (handle, STDERR_FILENO);
        ::close (handle);
    }

    ~StandardErrorCapture() { restore(); }

    /** What was written so far, with standard error still captured. */
    juce::String getText() const
    {
        std::fflush (stderr);
        return file.loadFileAsString();
    }

    /** Gives standard error back and returns what was written to it. */
    juce::String take()
    {
        restore();
        return file.loadFileAsString();
    }

private:
    void restore()
    {
        if (saved < 0)
            return;

        std::fflush (stderr);
        ::dup2 (saved, STDERR_FILENO);
        ::close (std::exchange (saved, -1));
    }

    juce::TemporaryFile temporary;
    juce::File file;
    int saved = -1;

    JUCE_DECLARE_NON_COPYABLE (StandardErrorCapture)
};
} // namespace vux::test
