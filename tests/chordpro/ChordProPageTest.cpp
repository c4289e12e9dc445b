/*
 * Checks the way from ChordPro source to the page on disk. Some tests parse a string and compare
 * the HTML body built from it, with no page file involved. The fixture tests drive a whole
 * builder: text goes into codeDocument, renderPage writes a new page file and gives its URL to the
 * view, and the test reads that file back. The style text has to be in builder.css before a
 * rendering, so the fixture's constructor puts it there. Folder tests use real links, owners and
 * modes to see which folder the builder chooses.
 */
#include "chordpro/ChordProHtml.h"
#include "chordpro/ChordProPageBuilder.h"
#include "chordpro/ChordProPageFolder.h"
#include "chordpro/VXChordProStyleSheet.h"
#include "ChordProTestSupport.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace vux
{
namespace
{
using test::parseCapturingOutput;
using test::readBytes;
using test::ScopedFolder;

// Parses first, then lets buildBody put its result in document.html, which is returned as UTF-8
// bytes. Parser output is captured, so it does not clutter the test log.
std::string bodyOf (const juce::String& source, int transpose = 0)
{
    ChordProAST document;
    parseCapturingOutput (document, source, transpose);
    ChordProPageBuilder::buildBody (document);
    return document.html.toStdString();
}

TEST (ChordProPage, BodyRows)
{
    // Each chord is padded to the width of the lyrics after it: over "Hello " C gets five spaces,
    // and over "world" G gets four. With no lyrics between them, as in "[C][G]x", the lyric row is
    // padded instead, by two spaces, so that x stands under G. A row without lyrics is left out.
    const std::pair<const char*, const char*> cases[] = {
        { "[G]Hi", "<span class=chord>G&nbsp;</span><br/><span class=lyrics>&#72;&#105;</span><br/>" },
        { "[C]Hello [G]world",
          "<span class=chord>C&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;G&nbsp;&nbsp;&nbsp;&nbsp;</span><br/>"
          "<span class=lyrics>&#72;&#101;&#108;&#108;&#111;&nbsp;</span>"
          "<span class=lyrics>&#119;&#111;&#114;&#108;&#100;</span><br/>" },
        { "[C][G]", "<span class=chord>C&nbsp;G&nbsp;</span><br/>" },
        { "[C][G]x", "<span class=chord>C&nbsp;G&nbsp;</span><br/>"
                     "<span class=nbsp>&nbsp;&nbsp;</span><span class=lyrics>&#120;</span><br/>" },
        { "\n", "<br/><br/>" },
        { "{soc}", "<div class=chorus>" },
        { "{eoc}", "</div>" },
        { "[]", "" },
        { "x", "<span class=lyrics>&#120;</span><br/>" },
        { "{comment: Softly}", "<span class=comment>Softly</span><br/>" },
        { "{: bare}", "<span>bare</span><br/>" },
        { "{title: Caf\xc3\xa9 Au}", "<div class=title>&#67;&#97;&#102;&#233;&nbsp;&#65;&#117;</div><br/>" },
        { "{st: S}", "<div class=subtitle>&#83;</div><br/>" },
        { "{image: \"a.png\" width=\"100\"}", "<img src = \"a.png\" width=\"100\"<div classname=image>" },
        { "{image: \"a.png\" height=\"5\" width=\"\"}", "<img src = \"a.png\" height=\"5\"<div classname=image>" },
    };

    for (const auto& [source, body] : cases)
        EXPECT_EQ (bodyOf (juce::CharPointer_UTF8 (source)), body) << source;
}

TEST (ChordProPage, ChordsStandOverTheCharacterTheyPrecede)
{
    ChordProAST document;
    parseCapturingOutput (document, "[C]Hello [G]world");
    ChordProPageBuilder::buildBody (document);

    const auto html = document.html;
    // Turns the non-breaking spaces back into plain ones, so that one character of the string is
    // one column on the page.
    const auto chordRow = html.fromFirstOccurrenceOf ("<span class=chord>", false, false)
                              .upToFirstOccurrenceOf ("</span>", false, false)
                              .replace ("&nbsp;", " ");
    EXPECT_EQ (chordRow, "C     G    ");
    // Both indexes are 6: C and five spaces above, "Hello " below.
    EXPECT_EQ (chordRow.indexOfChar ('G'), juce::String ("Hello world").indexOfChar ('w'));
}

TEST (ChordProPage, TextFromTheFileNeverBecomesMarkup)
{
    // Ampersands from the file are escaped as well, so a reference typed by the user shows as
    // typed: "&#32;" keeps its five characters and does not turn into a space. In image values the
    // double quote matters most, because it would otherwise end the attribute and let the rest of
    // the text add new ones.
    const std::pair<const char*, const char*> cases[] = {
        { "{c: <b>x</b><script>alert(1)</script>}",
          "<span class=comment>&lt;b&gt;x&lt;/b&gt;&lt;script&gt;alert(1)&lt;/script&gt;</span><br/>" },
        { "[<i>]", "<span class=chord>&lt;i&gt;&nbsp;</span><br/>" },
        { "[a&amp;b]x", "<span class=chord>a&amp;amp;b&nbsp;</span><br/>"
                        "<span class=lyrics>&#120;</span><br/>" },
        { "{image: 'a.png\" onerror=\"alert(1)' width='1\"><script>'}",
          "<img src = \"a.png&quot; onerror=&quot;alert(1)\" width=\"1&quot;&gt;&lt;script&gt;\"<div classname=image>" },
        { "{c: &#32;x}", "<span class=comment>&amp;#32;x</span><br/>" },
    };

    for (const auto& [source, body] : cases)
        EXPECT_EQ (bodyOf (source), body) << source;
}

TEST (ChordProPage, TransposedPageLeavesTheTextAlone)
{
    // Bb is semitone 10, and 2 more wraps round to C. The lyric x stays character 120.
    EXPECT_EQ (bodyOf ("[Bb]x", 2), "<span class=chord>C&nbsp;</span><br/><span class=lyrics>&#120;</span><br/>");
}

TEST (ChordProPage, TheKeyLineIsTransposedWithTheChords)
{
    // Results are spelled with sharps: Bb down 2 is G#, not Ab. The minor sign is kept, so Em up 3
    // is Gm.
    const std::tuple<const char*, int, const char*> cases[] = {
        { "{key: G}", 2, "A" },
        { "{key:Em}", 3, "Gm" },
        { "{key: Bb}", -2, "G#" },
        { "{key: G}", 0, "G" },
        { "{comment: G}", 2, "G" },   // only the key is a chord
    };

    for (const auto& [source, transpose, shown] : cases)
    {
        SCOPED_TRACE (juce::String (source) + " by " + juce::String (transpose));
        const auto body = bodyOf (source, transpose);
        // The bracket before and the closing tag after make this match the whole text of a span. A
        // plain search for "A" would also be met by "Am" or by other markup.
        EXPECT_NE (body.find (">" + std::string (shown) + "</span>"), std::string::npos) << body;
    }
}

TEST (ChordProPage, FixedWidthFontOfThePageIsInstalled)
{
    // Chords line up over the lyrics only in a fixed-width font. The page asks for
    // "Courier New"; the web view takes fontconfig's answer only when it is that font or
    // one made to stand in for it, not just any monospaced font.
    juce::ChildProcess fcMatch;
    ASSERT_TRUE (fcMatch.start (juce::StringArray { "fc-match", "-f", "%{family}|%{spacing}", "Courier New" }));
    // Splits the answer into family and spacing. If fc-match printed nothing, both entries read as
    // empty strings and the checks below fail without an access out of range.
    const auto answer = juce::StringArray::fromTokens (fcMatch.readAllProcessOutput(), "|", "");

    // The family may be a list of names separated by commas, of which only the first is compared.
    EXPECT_TRUE (juce::StringArray ({ "Courier New", "Liberation Mono", "Cousine" }).contains (answer[0].upToFirstOccurrenceOf (",", false, false)))
        << answer[0] << ": run scripts/setup";
    EXPECT_EQ (answer[1], "100") << "monospaced";
}

TEST (ChordProPage, HtmlHelpers)
{
    EXPECT_EQ (ChordProHtml::openTag ("div", "chorus"), "<div class=chorus>");
    EXPECT_EQ (ChordProHtml::openTag ("span", ""), "<span>");
    // Spaces and line feeds become references too, and the three UTF-8 bytes of the euro sign make
    // one reference, 8364, since characters are counted and not bytes.
    EXPECT_EQ (ChordProHtml::toCharacterReferences (juce::String::fromUTF8 ("a \n\xe2\x82\xac")), "&#97;&#32;&#10;&#8364;");

    std::string out;
    // References to character 32 come out as non-breaking spaces. HTML would fold the two plain
    // spaces at the end into one, and the chord columns would shift.
    ChordProHtml::appendSpan (out, "&#32;a&#32;&#32;", "x");
    EXPECT_EQ (out, "<span class=x>&nbsp;a&nbsp;&nbsp;</span>");
}

//==============================================================================
struct ChordProPageFile : public test::PageBuilderFixture
{
    // The sheet can go when the constructor ends, because the builder needs only its CSS text.
    ChordProPageFile()
    {
        VXChordProStyleSheet sheet (settings.get());
        sheet.addDefaultStyles();
        builder.css = sheet.toCss();
    }

    // The page file is asked for after rendering, since each rendering moves on to a new one.
    std::string renderedPage()
    {
        builder.renderPage();
        return readBytes (builder.getPageFile());
    }
};

TEST_F (ChordProPageFile, PageFileIsWrittenAndShown)
{
    builder.codeDocument.replaceAllContent ("{title: T}\n[G]Hi\nsecond");
    builder.renderPage();

    // Kept here because the second rendering at the end changes what getPageFile returns.
    const auto file = builder.getPageFile();
    EXPECT_EQ (file.getParentDirectory(), temporary / "vxchordprotemp");
    EXPECT_TRUE (file.getFileName().matchesWildcard ("temp_*.html", false));
    const auto hex = file.getFileNameWithoutExtension().fromFirstOccurrenceOf ("temp_", false, false);
    // The number in the name is lower-case hex without leading zeros. A lone "0" is allowed.
    EXPECT_TRUE (hex.containsOnly ("0123456789abcdef") && hex.isNotEmpty() && ! (hex.startsWithChar ('0') && hex.length() > 1)) << hex;

    EXPECT_EQ (view.urls, juce::StringArray ("file://" + file.getFullPathName()));
    // The full path brings its own leading slash, so two slashes plus the path make exactly three.
    EXPECT_TRUE (view.urls[0].startsWith ("file:///") && ! view.urls[0].startsWith ("file:////"));
    EXPECT_EQ (view.tabs, std::vector<int> { ChordProPageBuilder::viewTab });

    const auto bytes = readBytes (file);
    EXPECT_NE (bytes.substr (0, 3), "\xef\xbb\xbf") << "no byte-order mark";
    auto lineEnds = 0;

    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n')
        {
            ++lineEnds;
            EXPECT_TRUE (i > 0 && bytes[i - 1] == '\r') << "every line feed is written as CR LF, at " << i;
        }
    }

    // Makes sure the loop above had line ends to look at; with none it would pass without checking
    // anything. The style rules supply most of them.
    EXPECT_GT (lineEnds, 10);
    // The title's own line feed adds no row, so the chord row follows the title directly. A title
    // alone is followed by a break, which comes from the one empty line then left in the document.
    EXPECT_NE (bytes.find ("<body oncontextmenu=\"return false\"><div class=title>&#84;</div>"
                           "<span class=chord>G&nbsp;</span><br/><span class=lyrics>&#72;&#105;</span><br/>"
                           "<span class=lyrics>&#115;&#101;&#99;&#111;&#110;&#100;</span><br/></body>"),
               std::string::npos);
    EXPECT_EQ (bytes.substr (bytes.size() - 7), "</body>");

    struct stat info {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // The mask picks the permission bits of the group and of others, and all six must be off.
    EXPECT_EQ (info.st_mode & 0077, 0u) << "page files are the user's alone";

    builder.renderPage();
    EXPECT_NE (builder.getPageFile(), file) << "every rendering writes a new file";
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (ChordProPageFile, PageStartsWithThePolicyThenTheStyles)
{
    const auto page = juce::String (renderedPage());

    EXPECT_TRUE (page.startsWith ("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "));
    // The sheet itself uses bare line feeds; the carriage returns are added when the page is
    // written.
    EXPECT_TRUE (page.fromFirstOccurrenceOf (">", false, false).startsWith ("<style>\r\n.title\r\n"));
    // A directive ends with a semicolon, or with the closing quote when it is the last one. Either
    // order is accepted.
    EXPECT_TRUE (page.contains ("img-src file:;") || page.contains ("img-src file:\""));

    // The one script hash allowed is that of the page's own context-menu handler.
    const auto handler = page.fromFirstOccurrenceOf ("oncontextmenu=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    EXPECT_EQ (handler, "return false");
    // The hash is computed from the handler found in the page. If the handler's text changes and
    // the policy does not, this fails, just as the web view would then refuse to run the handler.
    const auto digest = juce::SHA256 (handler.toRawUTF8(), handler.getNumBytesAsUTF8()).getRawData();
    const auto hash = juce::Base64::toBase64 (digest.getData(), digest.getSize());
    EXPECT_TRUE (page.contains ("script-src 'unsafe-hashes' 'sha256-" + hash + "';"));
    // Cut off at the semicolon so that only the script rule is judged. The img-src rule names
    // file: and would otherwise fail the check.
    const auto scripts = page.fromFirstOccurrenceOf ("script-src", false, false).upToFirstOccurrenceOf (";", false, false);
    EXPECT_FALSE (scripts.contains ("unsafe-inline") || scripts.contains ("*") || scripts.contains ("file:")) << scripts;
}

TEST_F (ChordProPageFile, EmptyEditorShowsTheDefaultPage)
{
    const auto page = renderedPage();

    EXPECT_EQ (page.find ("class=title"), std::string::npos);
    // Built with the same helpers the page uses, so the test pins the sentence and its class but
    // not how characters are encoded.
    std::string subtitle;
    ChordProHtml::appendDiv (subtitle, ChordProHtml::toCharacterReferences ("Use the open file function to load a lyrics/chords file."), "subtitle");
    EXPECT_NE (page.find ("<body oncontextmenu=\"return false\">" + subtitle + "<br/></body>"), std::string::npos);
}

TEST_F (ChordProPageFile, IncludesReadOnlyFilesInsideTheLyricsFolder)
{
    const auto snippet = (lyrics / "Sets").getChildFile ("intro.html");
    ASSERT_TRUE (snippet.getParentDirectory().createDirectory());
    ASSERT_TRUE (snippet.replaceWithText (juce::String::fromUTF8 ("<p>Intro</p>\xe2\x82\xac")));

    ScopedFolder outside;
    const auto secret = outside / "secret.txt";
    ASSERT_TRUE (secret.replaceWithText ("SECRET"));

    // The link lies inside the lyrics folder and its target outside. It has to be refused by where
    // it leads, not by where it is.
    const auto link = lyrics / "link.txt";
    ASSERT_TRUE (secret.createSymbolicLink (link, true));

    // The name begins with the full name of the lyrics folder, so comparing the paths as plain
    // text prefixes would wrongly let it in.
    const auto sibling = juce::File (lyrics.folder.getFullPathName() + "-other");
    ASSERT_TRUE (sibling.createDirectory());
    ASSERT_TRUE (sibling.getChildFile ("s.txt").replaceWithText ("SECRET"));

    // A path with ".." is accepted as long as it ends inside the folder, as the second entry does.
    // A relative path is refused even though that file exists under the lyrics folder.
    const std::pair<juce::String, bool> cases[] = {
        { snippet.getFullPathName(), true },
        { lyrics.folder.getFullPathName() + "/Sets/../Sets/intro.html", true },
        { secret.getFullPathName(), false },
        { lyrics.folder.getFullPathName() + "/../" + outside.folder.getFileName() + "/secret.txt", false },
        { link.getFullPathName(), false },
        { sibling.getChildFile ("s.txt").getFullPathName(), false },
        { (lyrics / "missing.html").getFullPathName(), false },
        { "Sets/intro.html", false },
        { "/etc/passwd", false },
    };

    for (const auto& [path, included] : cases)
    {
        builder.codeDocument.replaceAllContent ("{include: " + path + "}");
        const auto page = renderedPage();

        EXPECT_EQ (page.find ("<p>Intro</p>\xe2\x82\xac") != std::string::npos, included) << path << ": as UTF-8";
        // Checked for every path, since a refused file must leave none of its text in the page,
        // whatever else is shown in its place.
        EXPECT_EQ (page.find ("SECRET"), std::string::npos) << path;
        EXPECT_EQ (page.find ("root:"), std::string::npos) << path;
    }

    // This folder stands beside the lyrics folder, not in it, so it is removed here by hand.
    sibling.deleteRecursively();
}

TEST_F (ChordProPageFile, PageFilesAreNeverWrittenThroughAnotherUsersFolderOrLink)
{
    ScopedFolder victim;
    const auto shared = temporary / "vxchordprotemp";
    // The link takes the place where the page folder would be made, and points to a folder the
    // test can inspect afterwards.
    ASSERT_TRUE (victim.folder.createSymbolicLink (shared, true));

    builder.codeDocument.replaceAllContent ("x");
    builder.renderPage();

    EXPECT_EQ (victim.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing through the link";
    // When the folder under the temporary directory is refused, pages go to one of the same name
    // in the settings folder. Rendering still succeeds.
    const auto ownFolder = AppSettings::getSettingsFolder().getChildFile ("vxchordprotemp");
    EXPECT_EQ (builder.getPageFile().getParentDirectory(), ownFolder);
    EXPECT_TRUE (builder.getPageFile().existsAsFile());

    // A real folder under that name that belongs to someone else is not used either.
    ASSERT_TRUE (shared.deleteFile());
    ASSERT_TRUE (shared.createDirectory());

    // Only root may give a folder to another user, so this part is skipped in an ordinary run.
    if (::geteuid() == 0)
    {
        ASSERT_EQ (::chown (shared.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        builder.renderPage();
        EXPECT_EQ (builder.getPageFile().getParentDirectory(), ownFolder);
        EXPECT_EQ (shared.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        // Handed back to root, or the next step would not find a folder of the user's own.
        ASSERT_EQ (::chown (shared.getFullPathName().toRawUTF8(), 0, 0), 0);
    }

    // The user's own folder is used, and made private when it was not.
    ::chmod (shared.getFullPathName().toRawUTF8(), 0777);
    // The folder is chosen again for each rendering: the same builder returns from the fallback to
    // the shared place once that is acceptable.
    builder.renderPage();
    EXPECT_EQ (builder.getPageFile().getParentDirectory(), shared);

    struct stat info {};
    ASSERT_EQ (::stat (shared.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // Both places were used by now, and both have to go.
    ChordProPageFolder::remove();
    EXPECT_FALSE (shared.exists());
    EXPECT_FALSE (ownFolder.exists());
}

TEST_F (ChordProPageFile, MakeTempPageFileNeverNamesAnExistingFile)
{
    // Each name is turned into a real file before the next is asked for, so later calls have more
    // and more names to avoid. The count at the end proves that all 50 were different.
    for (int i = 0; i < 50; ++i)
    {
        const auto file = builder.makeTempPageFile();
        EXPECT_FALSE (file.exists());
        ASSERT_TRUE (file.create());
    }

    EXPECT_EQ ((temporary / "vxchordprotemp").getNumberOfChildFiles (juce::File::findFiles), 50);
}

} // namespace
} // namespace vux
