#pragma once

#include "chordpro/ChordProLine.h"

#include <string>

namespace vux
{

/** Reads ChordPro text (lyrics with chords in square brackets and directives in braces)
    into a title, a subtitle and a list of lines, transposing the chords on the way when
    asked to.

    A small hand-written scanner: parse() decodes the source once into code points and
    reads forwards through them, so reading time grows linearly with the text whatever it
    holds. Reading errors end the document early; parse() itself never throws.

    Message thread only; one owner.
*/
class ChordProAST
{
public:
    ChordProAST() = default;
    virtual ~ChordProAST();

    /** Replaces `source` with the whole text of an existing file (decoded as the program
        reads any text file); false, and nothing changed, for an empty path or no file.
        It does not parse. */
    bool setFile (const juce::String& path);

    /** Reads `source` from the start into `title`, `subtitle` and `lines`. A reading error
        writes "ChordProParse Exception: " and its message to standard output and keeps
        what was read before the line it happened in. */
    void parse();

    /** Deletes every line and empties the title and subtitle; `html` stays. */
    void clear();

    /** The message of the error that ended the last parse(); empty when the whole text was
        read. */
    const juce::String& getParseError() const noexcept   { return parseError; }

    /** The folder include directives may read from; none by default, so that an include
        writes nothing unless the owner names the lyrics folder. */
    void setIncludeFolder (const juce::File& folder)     { includeFolder = folder; }

    //==============================================================================
    juce::String source;
    int transpose = 0;       // semitones; a negative amount reads as amount + 12 after a parse that transposed
    juce::String title;
    juce::String subtitle;
    juce::OwnedArray<ChordProLine> lines;
    juce::String html;       // the page body, written by the page builder

private:
    using CodePoint = juce::juce_wchar;
    using CodePoints = std::basic_string<CodePoint>;

    void readAll();
    void readLineEnd();
    void readChord();
    void readDirective();
    void readImageAttributes (std::map<juce::String, juce::String>& attributes);
    juce::String readValue();
    void skipRestOfLine();
    void skipSpaces();

    void nextChar() noexcept;
    void expect (CodePoint expected);
    void flush();
    void addText (const juce::String& text);
    void addItem (std::unique_ptr<ChordProItem> item);
    void endLine();
    ChordProLine& getCurrentLine();
    void transposeChord (CodePoints& chord);
    juce::String transposedKey (const juce::String& key);

    static juce::String toString (const CodePoints& text);

    CodePoint currentChar = 0;
    int position = 0;
    CodePoints pendingText;
    CodePoints decoded;
    std::unique_ptr<ChordProLine> currentLine;
    juce::File includeFolder;
    juce::String parseError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordProAST)
};

} // namespace vux
