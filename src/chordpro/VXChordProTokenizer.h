#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace vux
{

/** Colours ChordPro text in the code editor: chords in square brackets dark red,
    directives in braces dark blue, everything else black. It knows only the bracket and
    brace structure, not the directive names.
*/
class VXChordProTokenizer : public juce::CodeTokeniser
{
public:
    enum TokenType
    {
        tokenType_error = 0,
        tokenType_identifier,
        tokenType_curlyBrace,
        tokenType_bracket
    };

    VXChordProTokenizer() = default;
    ~VXChordProTokenizer() override = default;

    int readNextToken (juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

private:
    /** Consumes up to and including the first of the two closing characters, a line break
        or the end of the document. */
    static void readUntilClosed (juce::CodeDocument::Iterator& source, juce::juce_wchar closing, juce::juce_wchar otherClosing);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXChordProTokenizer)
};

} // namespace vux
