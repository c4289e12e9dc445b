#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** Where the program's own files are: the executable, the plug-in scanner and the shipped
    resources. In the build tree the scanner and "Resources" lie beside the executable; an
    installed program keeps them in the usual places below its prefix (bin/Vuxstage,
    lib/vuxstage/vrplscn, share/vuxstage/Resources, as the top CMakeLists.txt installs
    them). Both are found from the executable's own path, so any prefix and any staging
    folder work.
*/
namespace ProgramFiles
{
    /** The running executable, from the kernel: right however the program was started
        (through PATH, a relative path or a link). */
    juce::File getExecutable();

    /** The scanner beside the executable, else the installed one; beside the executable
        when neither is there, so that a message names the place it was looked for. */
    juce::File getScannerProgram();

    /** The resources folder, found the same way as the scanner. */
    juce::File getResourcesFolder();

    /** What the two look-ups give for an executable at that place. */
    juce::File findScannerProgramFor (const juce::File& executable);
    juce::File findResourcesFolderFor (const juce::File& executable);
}

} // namespace vux
