#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <regex>

namespace vux
{

/** One compiled regular expression (ECMAScript grammar, case-sensitive) working on the
    UTF-8 bytes of its texts.
*/
class RegularExpressionManager
{
public:
    RegularExpressionManager() = default;
    virtual ~RegularExpressionManager() = default;

    /** Replaces the held expression. A pattern that does not compile throws
        std::regex_error and leaves the manager without an expression.
    */
    void setPattern (const juce::String& pattern);

    bool hasPattern() const noexcept { return expression != nullptr; }

    /** The first match anywhere in the text and its groups (a group that took no part
        gives an empty entry), or an empty list when nothing matches.
    */
    juce::StringArray getMatches (const juce::String& text) const;

    /** True when the whole text matches the pattern. */
    static bool match (const juce::String& text, const juce::String& pattern);

    /** getMatches() of the text with the pattern. */
    static juce::StringArray findMatches (const juce::String& text, const juce::String& pattern);

private:
    std::unique_ptr<std::regex> expression;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegularExpressionManager)
};

} // namespace vux
