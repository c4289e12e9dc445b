#pragma once

#include "script/library/SystemFunctionInfo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace vux
{

/** The built-in functions that fill and change the System Exclusive message a SysexManager
    stores: from a SysexMessage value, from the first SysEx message written in any text, and one
    data byte at a time. */
class SysexFunctions
{
public:
    static const SystemFunctionTable& getTable();

    /** The message a SysexMessage value's text (pairs of hexadecimal digits) stands for: F0, the
        data bytes (7 bits each), F7. Nothing for a text too short to hold F0 and F7. */
    static std::optional<juce::MidiMessage> fromSysexText (const juce::String& hexText);

    /** The first SysEx message written in the text: an optional "#", white space, "F0", data
        byte pairs (first digit 0 to 7) mixed with blanks, tabs and line breaks, then "F7",
        letters in either case. Nothing when the text holds none. The search is one pass over
        the text, whatever its length. */
    static std::optional<juce::MidiMessage> findSysexInText (const juce::String& text);
};

} // namespace vux
