/*
 * Holds one compiled expression that setPattern() replaces and getMatches() searches with, while
 * the static helpers compile their pattern on each call and so can throw for a bad one.
 */
#include "app/RegularExpressionManager.h"

namespace vux
{

void RegularExpressionManager::setPattern (const juce::String& pattern)
{
    // Dropped before compiling, so that a constructor that throws cannot leave the previous
    // expression in use.
    expression.reset();
    expression = std::make_unique<std::regex> (pattern.toStdString(), std::regex::ECMAScript);
}

juce::StringArray RegularExpressionManager::getMatches (const juce::String& text) const
{
    jassert (expression != nullptr); // set a pattern first

    if (expression == nullptr)
        return {};

    // A named copy, because the match results hold iterators into it and are read until the end.
    const auto subject = text.toStdString();
    std::smatch found;

    if (! std::regex_search (subject, found, *expression))
        return {};

    juce::StringArray entries;

    for (const auto& group : found)
        entries.add (juce::String::fromUTF8 (group.str().c_str(), (int) group.length()));

    return entries;
}

bool RegularExpressionManager::match (const juce::String& text, const juce::String& pattern)
{
    const std::regex expression (pattern.toStdString(), std::regex::ECMAScript);
    return std::regex_match (text.toStdString(), expression);
}

juce::StringArray RegularExpressionManager::findMatches (const juce::String& text, const juce::String& pattern)
{
    RegularExpressionManager manager;
    manager.setPattern (pattern);
    return manager.getMatches (text);
}

} // namespace vux
