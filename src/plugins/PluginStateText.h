#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vux
{

/** A plug-in's state as the show and preset files carry it: the class library's base-64
    text, bounded before anything is allocated. The plug-in formats read preset files with
    it and the document reads its PROCESSOR elements with it, so both refuse the same texts.
*/
struct PluginStateText
{
    /** No state read from a file grows beyond this, however its text is written. */
    static constexpr size_t maxBytes = (size_t) 256 * 1024 * 1024;

    /** The byte count, a point, the characters; decoded only when the count fits the text
        and maxBytes, nothing otherwise.
    */
    static std::optional<juce::MemoryBlock> decodeBase64 (const juce::String& text);
};

} // namespace vux
