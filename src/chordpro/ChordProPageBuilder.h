#pragma once

#include "chordpro/ChordProAST.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <string>

namespace vux
{

class AppSettings;
class ChordProPageView;

/** The lyrics viewer's text and page, without its window: turns the editor's ChordPro text
    into an HTML page file for the page view, saves edits back to the song's file, and
    transposes or respells the chords inside the text.

    The viewer owns one and answers its ChordProPageView. Message thread only.
*/
class ChordProPageBuilder
{
public:
    ChordProPageBuilder (const AppSettings& settings, ChordProPageView& view);
    virtual ~ChordProPageBuilder() = default;

    static constexpr int viewTab = 0;
    static constexpr int editTab = 1;

    /** Shown when the editor is empty. */
    static const char* const defaultPageText;

    //==============================================================================
    /** Builds the page from the editor's text (the default page when it is empty), writes
        it to a new page file and sends the page view to it, on the View tab. */
    void renderPage();

    /** A page file name that is not taken yet, in the page folder. */
    juce::File makeTempPageFile() const;

    /** Renders the page, then saves the editor's text to the current file when it changed
        since it was loaded or last saved. A failed save keeps the saved-text hash, so the
        next commit tries again, and is reported in the result. */
    juce::Result commitText();

    /** Rewrites every bracketed chord of the editor's text by some semitones, spelled with
        sharps or flats, then shows the Edit tab and commits; gives the commit's result. */
    juce::Result transposeText (int semitones, bool useSharps);

    //==============================================================================
    /** The text's hash: h = h * 101 + code point over every code point, from 0, wrapping. */
    static juce::int64 hashText (const juce::String& text);

    /** Fills `html` of a parsed document with the page body. */
    static void buildBody (ChordProAST& document);

    /** The page body of a parsed document, as UTF-8. */
    static std::string makeBody (const ChordProAST& document);

    /** The bytes of the page file: the security policy, the style element, then the body,
        with every line feed written as CR LF. */
    static std::string makePage (const juce::String& css, std::string_view body);

    /** Each bracketed chord of a text moved by some semitones and spelled from one table;
        lines are joined with LF. */
    static juce::String transposeChordText (const juce::String& text, int semitones, bool useSharps);

    /** The page's Content-Security-Policy element: no script but the page's own
        context-menu handler, no loads but images from local files and the inline style. */
    static const char* const securityPolicy;

    //==============================================================================
    juce::CodeDocument codeDocument;  // the editor's text
    ChordProAST chordPro;             // the document the last page was built from
    int transpose = 0;                // semitones the page shows the chords moved by
    juce::String css;                 // the style element, from the viewer's style sheet
    juce::String currentFile;         // full path of the file shown and edited
    juce::String lastFile;            // full path of the file last read or written
    juce::int64 savedTextHash = 0;    // hash of the text as last loaded or saved

    /** The page file the last renderPage() wrote. */
    const juce::File& getPageFile() const noexcept  { return pageFile; }

private:
    static void buildLine (const ChordProLine& line, std::string& body);

    const AppSettings& settings;
    ChordProPageView& view;
    juce::File pageFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordProPageBuilder)
};

} // namespace vux
