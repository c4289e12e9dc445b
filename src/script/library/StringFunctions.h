#pragma once

#include "script/library/SystemFunctionInfo.h"

#include <juce_core/juce_core.h>

namespace vux
{

/** The built-in functions on text: conversions to text, cutting at occurrences, copying,
    searching, replacing, trimming and measuring. Indexes and lengths count characters (code
    points), never bytes; a String argument is never changed, each result is a new string. */
class StringFunctions
{
public:
    static const SystemFunctionTable& getTable();

    /** The text DoubleToString gives for a value and a number of decimal places. */
    static juce::String formatDouble (double value, int places);

    /** The source with every occurrence of the target replaced, left to right; inserted text is
        never searched again. */
    static juce::String replaceAll (const juce::String& source, const juce::String& target,
                                    const juce::String& replacement, bool caseSensitive);
};

} // namespace vux
