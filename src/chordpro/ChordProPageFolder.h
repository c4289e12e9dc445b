#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** The folder "vxchordprotemp" that holds the lyrics page files.

    It lies in the system's temporary folder when it is a real folder of the user's own
    there (it is made private to the user); when another user has taken that name, or put
    a link there, the user's own settings folder holds it instead. Page files are only
    ever created in a folder that belongs to the user.
*/
struct ChordProPageFolder
{
    static constexpr const char* folderName = "vxchordprotemp";

    /** The folder, created (private to the user) when missing; none when no folder of the
        user's own could be made. */
    static juce::File get();

    /** Deletes the folder and the page files in it; a folder that is not the user's own is
        never touched. */
    static void remove();

    ChordProPageFolder() = delete;
};

} // namespace vux
