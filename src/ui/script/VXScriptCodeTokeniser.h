#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace vux
{

/** Colours script text for the code editor. It only decides colours: it reads any text one
    token at a time from wherever the editor asks, and never fails. Numbers, strings,
    comments and operators follow the class library's C-like rules; keywords are the script
    language's, compared without regard to case, and identifiers may hold "#" (C#3). */
class VXScriptCodeTokeniser : public juce::CodeTokeniser
{
public:
    enum TokenType
    {
        tokenType_error = 0,
        tokenType_comment,
        tokenType_keyword,
        tokenType_operator,
        tokenType_identifier,
        tokenType_integer,
        tokenType_float,
        tokenType_string,
        tokenType_bracket,
        tokenType_punctuation,
        tokenType_preprocessor
    };

    VXScriptCodeTokeniser() = default;
    ~VXScriptCodeTokeniser() override;

    int readNextToken (juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    /** True when the word, in any letter case, is one of the language's keywords. */
    static bool isKeyword (const juce::String& word);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXScriptCodeTokeniser)
};

} // namespace vux
