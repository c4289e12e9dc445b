#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** The one way a name (a show's title, a rackspace's name) becomes a path component.

    The class library's legal file names keep "." and "..", so a name of dots climbs out of
    the folder it was meant for. Here every ASCII letter and digit stays and every other
    character (dots, separators, spaces, control characters, anything outside ASCII) becomes
    "_", so the result is always one component of its own folder. Names are cut to
    maxLength characters, which leaves room in a file system's 255 bytes for an extension
    and the suffixes that keep a file name unique.
*/
struct SafeFileName
{
    static constexpr int maxLength = 200;

    /** The name as a file name without an extension; "_" for an empty name. */
    static juce::String make (const juce::String& name);

    /** Where a "Save As" chooser starts for a document titled `title`: in the folder of
        `previous` (the document's own file or the last one opened) when that folder exists,
        else in the documents folder, at a file named make (title) + extension that does not
        exist yet. */
    static juce::File saveAsSuggestion (const juce::File& previous, const juce::String& title,
                                        const juce::String& extension);
};

} // namespace vux
