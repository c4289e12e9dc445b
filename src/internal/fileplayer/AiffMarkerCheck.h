#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** Looks at an AIFF file's marker and comment chunks before the class library's reader does.

    The reader trusts each chunk's count of markers or comments, reads that many whatever
    the chunk holds (past its end there are zeros), and keeps every one as a metadata value
    in a list that takes time growing with the square of its size: a file of a few hundred
    bytes that claims 65535 markers in each of a few chunks takes seconds to open. A count
    that the chunk's bytes cannot hold (each entry takes at least 8) is damage, and so are
    more entries in all than any sound file carries.
*/
struct AiffMarkerCheck
{
    /** Markers and comments a file may have in all. */
    static constexpr int maxEntries = 4096;

    /** Fails, saying why, when the stream is an AIFF file with damaged marker or comment
        counts; passes anything else (other formats go to their own readers). */
    static juce::Result check (juce::InputStream& input);

    AiffMarkerCheck() = delete;
};

} // namespace vux
