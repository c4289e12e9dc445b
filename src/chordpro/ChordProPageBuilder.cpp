/*
 * Turns the editor's ChordPro text into an HTML file for the page view, and moves the chords
 * inside that text. renderPage parses codeDocument's text into chordPro, makeBody writes each
 * parsed line as a chord row over a lyrics row, and makePage puts the policy and style before it;
 * the bytes go to a fresh file whose URL is handed to the view. commitText renders first, then
 * saves only when the text's hash differs from savedTextHash. transposeText rewrites the editor's
 * text and ends in commitText, so currentFile and savedTextHash must already describe the loaded
 * file when it is called.
 */
#include "chordpro/ChordProPageBuilder.h"
#include "app/AppSettings.h"
#include "chordpro/ChordNames.h"
#include "chordpro/ChordProHtml.h"
#include "chordpro/ChordProPageFolder.h"
#include "chordpro/ChordProPageView.h"
#include "chordpro/ChordProTextFile.h"

#include <algorithm>
#include <cerrno>

namespace vux
{

const char* const ChordProPageBuilder::defaultPageText =
    "{title: }\n{subtitle:Use the open file function to load a lyrics/chords file.}";

// The hash is that of the body's only script, its handler "return false".
const char* const ChordProPageBuilder::securityPolicy =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "script-src 'unsafe-hashes' 'sha256-GZIcz60Uwd6wT3vaYke/atSr53TehbYAPepOa3d03Vw='; "
    "style-src 'unsafe-inline'; img-src file:\">";

namespace
{
using CodePoint = juce::juce_wchar;
using CodePoints = std::basic_string<CodePoint>;

/** Appends the text's code points and gives how many there were. */
size_t appendCodePoints (CodePoints& row, const juce::String& text)
{
    const auto before = row.size();

    // Code points are counted, not bytes, so an accented letter takes one column in the chord row.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        row.push_back (p.getAndAdvance());

    return row.size() - before;
}

bool isBlank (const CodePoints& text)
{
    // An empty row counts as blank as well, since all_of holds when there are no elements.
    return std::all_of (text.begin(), text.end(), [] (CodePoint c) { return juce::CharacterFunctions::isWhitespace (c); });
}

void appendUTF8 (std::string& out, const CodePoint* begin, const CodePoint* end)
{
    for (auto* p = begin; p != end; ++p)
        ChordProHtml::appendUTF8 (out, *p);
}

juce::Random& getPageNameRandom()
{
    // Seeded once, on the first call, and shared by every page name after that.
    static juce::Random random = []
    {
        juce::Random seeded;
        seeded.setSeedRandomly();
        return seeded;
    }();

    return random;
}
} // namespace

ChordProPageBuilder::ChordProPageBuilder (const AppSettings& settingsToUse, ChordProPageView& viewToUse)
    : settings (settingsToUse), view (viewToUse)
{
}

//==============================================================================
void ChordProPageBuilder::renderPage()
{
    const auto text = codeDocument.getAllContent();

    if (text.isNotEmpty())
    {
        chordPro.source = text;
        chordPro.transpose = transpose;
    }
    else
    {
        chordPro.source = defaultPageText;
    }

    // The folder is asked for at each render, so a changed setting takes effect with the next
    // page.
    chordPro.setIncludeFolder (juce::File (settings.getChordFolder()));
    chordPro.parse();

    // The body is built once and used twice: kept in chordPro.html without the style, and wrapped
    // into the page file.
    const auto body = makeBody (chordPro);
    chordPro.html = juce::String (body);
    const auto page = makePage (css, body);

    // The name is checked before the file is created, and the creation itself refuses a
    // name that was taken in between: then another name is drawn.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        pageFile = makeTempPageFile();
        auto error = 0;

        // Only a taken name is worth another draw; a missing folder, success or a different error
        // ends the loop.
        if (pageFile == juce::File()
             || ChordProTextFile::createExclusively (pageFile, page, &error).wasOk()
             || error != EEXIST)
            break;
    }

    view.goToURL (pageFile != juce::File() ? "file://" + pageFile.getFullPathName() : juce::String ("about:blank"));
    view.showTab (viewTab);
}

juce::File ChordProPageBuilder::makeTempPageFile() const
{
    for (;;)
    {
        const auto folder = ChordProPageFolder::get();

        if (folder == juce::File())
            return {};

        // The draw passes through uint32 so that a negative number is not sign-extended: -1 gives
        // "temp_ffffffff.html", not sixteen digits.
        const auto number = (juce::uint32) getPageNameRandom().nextInt();
        const auto file = folder.getChildFile ("temp_" + juce::String::toHexString ((juce::int64) number) + ".html");

        // exists() follows links, so a link that points to nothing needs its own test.
        if (! file.exists() && ! file.isSymbolicLink())
            return file;
    }
}

juce::Result ChordProPageBuilder::commitText()
{
    renderPage();

    const auto text = codeDocument.getAllContent();
    const auto hash = hashText (text);

    // Nothing is written without a current file or when the text is unchanged. A path that is not
    // absolute is turned away before a juce::File is made from it, which expects a full path.
    if (currentFile.isEmpty() || hash == savedTextHash || ! juce::File::isAbsolutePath (currentFile))
        return juce::Result::ok();

    const juce::File file (currentFile);

    // A file that has gone from the disk is not made anew. The result is ok, but savedTextHash
    // stays, so the text still counts as unsaved.
    if (! file.existsAsFile())
        return juce::Result::ok();

    lastFile = currentFile;
    const auto result = ChordProTextFile::replaceContents (file, text);

    if (result.wasOk())
        savedTextHash = hash;

    return result;
}

juce::Result ChordProPageBuilder::transposeText (int semitones, bool useSharps)
{
    // The rewritten text replaces the editor's, and the undo history goes with the old text.
    // savedTextHash is left alone, so commitText sees the difference and writes the file; a
    // respelling that changes nothing writes nothing.
    const auto text = transposeChordText (codeDocument.getAllContent(), semitones, useSharps);

    chordPro.source = text;
    codeDocument.replaceAllContent (text);
    codeDocument.clearUndoHistory();
    codeDocument.setSavePoint();

    view.showTab (editTab);
    return commitText();
}

//==============================================================================
juce::int64 ChordProPageBuilder::hashText (const juce::String& text)
{
    // Empty text gives 0. For "Am" the steps are 65, then 65 * 101 + 109 = 6674. The unsigned type
    // makes the wrap on long texts well defined.
    juce::uint64 hash = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        hash = hash * 101 + (juce::uint32) p.getAndAdvance();

    return (juce::int64) hash;
}

void ChordProPageBuilder::buildBody (ChordProAST& document)
{
    document.html = juce::String (makeBody (document));
}

std::string ChordProPageBuilder::makeBody (const ChordProAST& document)
{
    std::string body;

    // An empty title or subtitle gets no div at all, so it leaves no gap on the page.
    if (document.title.isNotEmpty())
        ChordProHtml::appendDiv (body, ChordProHtml::toCharacterReferences (document.title), "title");

    if (document.subtitle.isNotEmpty())
        ChordProHtml::appendDiv (body, ChordProHtml::toCharacterReferences (document.subtitle), "subtitle");

    for (const auto* line : document.lines)
        buildLine (*line, body);

    return body;
}

void ChordProPageBuilder::buildLine (const ChordProLine& line, std::string& body)
{
    const auto& items = line.items;

    if (items.isEmpty())
    {
        body += "<br/>";
        return;
    }

    // Two rows: the chords over the lyrics they stand before. The chord row is padded with
    // spaces to the lyrics' length, and a chord followed straight by another chord gets a
    // filler of its own length in the lyrics row, so every chord stays over its place.
    CodePoints chordRow;
    // Both rows are measured in code points. For the chords "Am" and "G" before "Hello", the chord
    // row is "AmG" (3) and the lyrics are a filler of 2 plus 5, so 7; four spaces then bring the
    // chord row to 7, and the next chord starts right after "Hello".
    size_t lyricsLength = 0;
    std::string lyricsHtml;
    auto hasContent = false;
    auto breaks = 0;

    for (int i = 0; i < items.size();)
    {
        // Each pass takes a run of chords, possibly empty, and then at most one other item, so i
        // moves on every time and the loop ends.
        const auto groupStart = i;

        while (i < items.size() && items.getUnchecked (i)->isChord())
            ++i;

        for (int chord = groupStart; chord < i; ++chord)
        {
            const auto width = appendCodePoints (chordRow, items.getUnchecked (chord)->getText());

            // The last chord of the run gets no filler, because the lyrics that follow start under
            // it.
            if (chord < i - 1)
            {
                lyricsLength += width;

                std::string filler;
                // Six bytes for each "&nbsp;".
                filler.reserve (width * 6);

                for (size_t n = 0; n < width; ++n)
                    filler += "&nbsp;";

                ChordProHtml::appendSpan (lyricsHtml, filler, "nbsp");
            }
        }

        if (i < items.size())
        {
            const auto& item = *items.getUnchecked (i);
            lyricsLength += (size_t) item.getText().length();
            item.writeHtml (lyricsHtml);

            if (item.needsBreak)
                ++breaks;

            // Padding comes after the lyrics are counted, so the next chord lands over the item
            // that follows this one.
            if (chordRow.size() < lyricsLength)
                chordRow.append (lyricsLength - chordRow.size(), ' ');

            ++i;
            hasContent = true;
        }
    }

    // A line without chords has only padding here; skipping it keeps an empty row from appearing
    // above the lyrics.
    if (! isBlank (chordRow))
    {
        std::string chords;
        ChordProHtml::appendEscaped (chords, chordRow.data(), chordRow.data() + chordRow.size(), true);
        ChordProHtml::appendSpan (body, chords, "chord");
        body += "<br/>";
    }

    // A line of chords alone drops the fillers gathered in lyricsHtml. However many items ask for
    // a break, the line ends with one.
    if (hasContent)
    {
        body += lyricsHtml;

        if (breaks > 0)
            body += "<br/>";
    }
}

std::string ChordProPageBuilder::makePage (const juce::String& cssText, std::string_view body)
{
    // The policy comes first because a policy in a meta element governs only what follows it. The
    // reserve leaves room for added CRs and the body tags.
    std::string page (securityPolicy);
    page.reserve (page.size() + cssText.getNumBytesAsUTF8() + body.size() + body.size() / 32 + 64);
    ChordProTextFile::appendWithWindowsLineEnds (page, cssText.toRawUTF8());
    // The browser compares the hash of this handler's exact text with the policy, so a change to
    // "return false" needs a new hash there, or the handler is blocked.
    page += "<body oncontextmenu=\"return false\">";
    ChordProTextFile::appendWithWindowsLineEnds (page, body);
    page += "</body>";
    return page;
}

juce::String ChordProPageBuilder::transposeChordText (const juce::String& text, int semitones, bool useSharps)
{
    juce::StringArray lines;
    lines.addLines (text);

    // A downward step becomes the upward step to the same note name: -3 becomes 9, and C goes to A
    // either way. This suits steps from -12 to 11, which end up within 0 to 11.
    const auto shift = semitones < 0 ? semitones + 12 : semitones;

    std::string out;
    out.reserve (text.getNumBytesAsUTF8() + 16);
    CodePoints line;

    for (int i = 0; i < lines.size(); ++i)
    {
        if (i > 0)
            out += '\n';

        line.clear();
        appendCodePoints (line, lines[i]);

        const auto* p = line.data();
        const auto* end = p + line.size();

        for (;;)
        {
            // Without a "[" both searches stop at the end, and an unclosed "[" does the same for
            // the second, so one test ends the line's loop.
            const auto* open = std::find (p, end, (CodePoint) '[');
            const auto* close = std::find (open, end, (CodePoint) ']');

            if (close == end)
                break;

            appendUTF8 (out, p, open);
            ChordNames::Root root;

            // Only the root is respelled and the rest of the chord is copied: "[Am7]" moved by 3
            // becomes "[Cm7]". Brackets with no root in them are copied whole.
            if (ChordNames::findRoot (open + 1, close, root))
            {
                out += '[';
                out += ChordNames::getName (ChordNames::transposePitchClass (root.pitchClass, shift), useSharps);
                appendUTF8 (out, root.rest, close);
                out += ']';
            }
            else
            {
                appendUTF8 (out, open, close + 1);
            }

            p = close + 1;
        }

        // The text after the last closed bracket, or the whole line when there was none, is copied
        // as it stands.
        appendUTF8 (out, p, end);
    }

    return juce::String (out);
}

} // namespace vux
