#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** A folder of its own inside the temporary folder, readable by the user only, removed with
    everything in it by remove() or when the object goes.

    A run of the scanner program gets one as its temporary folder, so that nothing the run
    writes there (the class library's LV2 format writes the LV2 core bundles) is left
    behind, however the run ends.
*/
class ScannerTemporaryFolder
{
public:
    /** Named after the prefix, with a unique ending. */
    explicit ScannerTemporaryFolder (const juce::String& prefix);
    ~ScannerTemporaryFolder();

    /** The folder; none when it could not be made. */
    const juce::File& getFolder() const noexcept { return folder; }

    void remove();

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScannerTemporaryFolder)
};

} // namespace vux
