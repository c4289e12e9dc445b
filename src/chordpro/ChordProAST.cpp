/*
 * Scans a song in one forward pass and sorts it into lines of items. readAll() looks at
 * currentChar and hands '[' to readChord() and '{' to readDirective(); other text gathers in
 * pendingText, which flush() turns into a lyrics item before a chord, a directive or a line end,
 * so items keep the order of the text. nextChar() keeps position one past currentChar, where 0
 * means the end. New items go through addItem() to currentLine, which endLine() moves into lines;
 * a reader that throws therefore leaves its unfinished line out.
 */
#include "chordpro/ChordProAST.h"

#include "app/GuardedXmlReader.h"
#include "app/Utf8Text.h"
#include "chordpro/ChordNames.h"
#include "chordpro/ChordProException.h"

#include <cstring>
#include <iostream>
#include <limits>

namespace vux
{

namespace
{
bool isNameCharacter (juce::juce_wchar c) noexcept
{
    // Letters as the C library classifies them in its default locale: ASCII only.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
}

bool isLetter (juce::juce_wchar c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

juce::String codeText (juce::juce_wchar c)
{
    // The cast picks the number constructor, so error messages show '}' as 125 and the end of the
    // text as 0.
    return juce::String ((juce::int64) c);
}
} // namespace

ChordProAST::~ChordProAST()
{
    clear();
}

bool ChordProAST::setFile (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);

    if (! file.exists())
        return false;

    // Only a regular file is read, never waiting on it: a folder or a named pipe is refused.
    juce::MemoryBlock contents;

    if (const auto read = GuardedXmlReader::readRegularFile (file, contents); read.failed())
    {
        juce::Logger::writeToLog ("ChordPro: " + read.getErrorMessage());
        return false;
    }

    source = Utf8Text::fromData (contents.getData(), contents.getSize());
    return true;
}

void ChordProAST::clear()
{
    // The line in progress goes too, or the half-read line of a parse that failed would open the
    // next one.
    currentLine.reset();
    lines.clear();
    title.clear();
    subtitle.clear();
}

//==============================================================================
void ChordProAST::parse()
{
    position = 0;
    pendingText.clear();
    parseError.clear();
    clear();

    decoded.clear();
    decoded.reserve ((size_t) source.length());

    // Positions are 32-bit: a text beyond two thousand million characters is read up to there.
    constexpr auto maximumLength = (size_t) std::numeric_limits<int>::max() - 1;

    for (auto p = source.getCharPointer(); ! p.isEmpty() && decoded.size() < maximumLength;)
        decoded.push_back (p.getAndAdvance());

    try
    {
        readAll();
    }
    catch (const ChordProException& e)
    {
        parseError = e.what();
        std::cout << "ChordProParse Exception: " << e.what() << "\n" << std::flush;
    }
    catch (...)
    {
        parseError = "Something threw an unexpected exception";
        std::cout << "Something threw an unexpected exception\n" << std::flush;
    }

    decoded = CodePoints();
}

void ChordProAST::readAll()
{
    // Loads the first character: the readers expect currentChar to be set on entry and leave it on
    // the first character they did not use.
    nextChar();

    while (currentChar != 0)
    {
        switch (currentChar)
        {
            case '\n':
            case '\r':
                flush();
                endLine();
                readLineEnd();
                break;

            case '[':
                readChord();
                break;

            case '{':
                readDirective();
                break;

            default:
                // A ']' or '}' without its opening bracket also lands here and counts as lyrics.
                pendingText.push_back (currentChar);
                nextChar();
                break;
        }
    }

    // The last line needs no line break to be kept: "a", LF, "b" gives two lines, "a", LF gives
    // "a" and an empty one, and an empty source gives a single empty line.
    flush();
    endLine();
}

void ChordProAST::readLineEnd()
{
    // LF may take one CR after it; CR may take one more CR LF, LF CR, LF or CR, so every
    // usual line ending counts as one.
    if (currentChar == '\n')
    {
        nextChar();

        if (currentChar == '\r')
            nextChar();

        return;
    }

    nextChar();

    if (currentChar == '\r')
    {
        nextChar();

        if (currentChar == '\n')
            nextChar();
    }
    else if (currentChar == '\n')
    {
        nextChar();

        // Taking this CR does not lose a line: CR LF CR LF is read as CR LF CR and then LF, still
        // two line ends.
        if (currentChar == '\r')
            nextChar();
    }
}

void ChordProAST::readChord()
{
    flush();
    nextChar();
    skipSpaces();

    CodePoints chord;

    while (currentChar != ']')
    {
        if (currentChar == 0)
            throw ChordProParseException ("Unterminated chord");

        chord.push_back (currentChar);
        nextChar();
    }

    expect (']');

    // When only spaces stand between this chord and the next, the chord takes them over,
    // so that the gap shows in the chord row.
    const auto length = (int) decoded.size();

    // position is already one past currentChar, so examined starts at 1 to count that character.
    // In "[C]  [G]" the second '[' is met with examined at 2, and the chord becomes "C" with two
    // spaces.
    for (int i = position, examined = 1; i < length; ++i, ++examined)
    {
        if (decoded[(size_t) i] == ' ')
            continue;

        if (decoded[(size_t) i] == '[')
        {
            chord.append ((size_t) examined, ' ');
            skipSpaces();
        }

        break;
    }

    // At least one space follows a chord, so "[C][G]" gives "C " and "G " and the names do not run
    // together.
    if (chord.empty() || chord.back() != ' ')
        chord.push_back (' ');

    if (transpose != 0)
        transposeChord (chord);

    addItem (std::make_unique<ChordChunk> (toString (chord)));
}

void ChordProAST::transposeChord (CodePoints& chord)
{
    ChordNames::Root root;

    const CodePoint* end = chord.data() + chord.size();

    if (! ChordNames::findRoot (chord.data(), end, root))
        return;

    // This changes the member, not a copy: -2 becomes 10, the same note names an octave up, and
    // later chords of this parse start from 10.
    if (transpose < 0)
        transpose += 12;

    const auto* name = ChordNames::getName (ChordNames::transposePitchClass (root.pitchClass, transpose), true);

    // A new string is built because root.rest points into chord: writing the new name there first
    // could overwrite or move the part still to be copied.
    CodePoints transposed (name, name + std::strlen (name));
    transposed.append (root.rest, end);
    chord = std::move (transposed);
}

juce::String ChordProAST::transposedKey (const juce::String& key)
{
    // The song's key moves with its chords, or the page names a key it is no longer in.
    if (transpose == 0 || key.trim().isEmpty())
        return key;

    const auto text = key.trim();
    CodePoints chord;

    for (auto c : text)
        chord.push_back (c);

    transposeChord (chord);
    return toString (chord);
}

void ChordProAST::readDirective()
{
    flush();
    nextChar();
    skipSpaces();

    CodePoints nameText;

    while (isNameCharacter (currentChar))
    {
        nameText.push_back (currentChar);
        nextChar();
    }

    auto name = toString (nameText).toLowerCase();

    if (name == "t")        name = "title";
    else if (name == "c")   name = "comment";
    else if (name == "st")  name = "subtitle";

    skipSpaces();

    juce::String value;

    if (currentChar == ':')
    {
        nextChar();
        value = readValue();
    }

    if (name == "image")
    {
        ImageChunk::Attributes attributes;
        readImageAttributes (attributes);
        addItem (std::make_unique<ImageChunk> (value, std::move (attributes)));
    }
    else if (name == "soc")       addItem (std::make_unique<StartOfChorus>());
    else if (name == "eoc")       addItem (std::make_unique<EndOfChorus>());
    else if (name == "include")   addItem (std::make_unique<IncludeChunk> (value, includeFolder));
    else if (name == "title")     { getCurrentLine(); title = value; }
    else if (name == "subtitle")  { getCurrentLine(); subtitle = value; }
    else if (name == "key")       addItem (std::make_unique<MetaChunk> (name, transposedKey (value)));
    else                          addItem (std::make_unique<MetaChunk> (name, value));

    // Steps over the brace that ends the directive. If the text ended first this throws, and an
    // item just added stays out of lines together with its line.
    expect ('}');

    // A title makes no item, so its line end is taken as well: "{title:X}", LF, "la" gives one
    // line holding "la", with no blank line above it.
    if (name == "title" || name == "subtitle")
        skipRestOfLine();
}

void ChordProAST::readImageAttributes (ImageChunk::Attributes& attributes)
{
    skipSpaces();

    // Quotes mark where a value ends: width="200" height="100" gives two entries, while an
    // unquoted value, the image path included, takes everything up to the brace.
    while (isLetter (currentChar))
    {
        CodePoints attributeName;

        while (isLetter (currentChar))
        {
            attributeName.push_back (currentChar);
            nextChar();
        }

        skipSpaces();

        juce::String attributeValue;

        if (currentChar == '=')
        {
            nextChar();
            attributeValue = readValue();
        }

        // A repeated name keeps its last value, and a name without '=' is stored with an empty
        // one.
        attributes[toString (attributeName)] = attributeValue;
        skipSpaces();
    }
}

juce::String ChordProAST::readValue()
{
    skipSpaces();

    if (currentChar == 0)
        return {};

    CodePoints value;

    if (currentChar == '"' || currentChar == '\'')
    {
        const auto quote = currentChar;
        nextChar();

        while (currentChar != quote)
        {
            // A quoted value must close on its own line; an unquoted one may run over several.
            if (currentChar == '\n' || currentChar == '\r' || currentChar == 0)
                throw ChordProParseException ("Unterminated string");

            value.push_back (currentChar);
            nextChar();
        }

        nextChar();
    }
    else
    {
        while (currentChar != '}' && currentChar != 0)
        {
            value.push_back (currentChar);
            nextChar();
        }
    }

    return toString (value).trim();
}

void ChordProAST::skipRestOfLine()
{
    while (currentChar != 0 && currentChar != '\n' && currentChar != '\r')
        nextChar();

    if (currentChar == 0)
        return;

    // Only the other half of a CR and LF pair is taken, so a blank line after the title (LF LF)
    // survives.
    const auto other = currentChar == '\n' ? '\r' : '\n';
    nextChar();

    if (currentChar == (CodePoint) other)
        nextChar();
}

void ChordProAST::skipSpaces()
{
    while (currentChar == ' ')
        nextChar();
}

//==============================================================================
void ChordProAST::nextChar() noexcept
{
    // At the end position stays put, so further calls keep giving 0 and the reading loops can test
    // for it at leisure.
    if ((size_t) position >= decoded.size())
    {
        currentChar = 0;
        return;
    }

    currentChar = decoded[(size_t) position++];
}

void ChordProAST::expect (CodePoint expected)
{
    if (currentChar != expected)
        throw ChordProParseException (("Expected '" + codeText (expected) + "' but saw '"
                                       + codeText (currentChar) + "'\n").toStdString());

    nextChar();
}

void ChordProAST::flush()
{
    if (! pendingText.empty())
        addText (toString (pendingText));

    pendingText.clear();
}

void ChordProAST::addText (const juce::String& text)
{
    addItem (std::make_unique<TextChunk> (text));
}

void ChordProAST::addItem (std::unique_ptr<ChordProItem> item)
{
    getCurrentLine().items.add (item.release());
}

void ChordProAST::endLine()
{
    // A blank line must become an entry too: without this call a missing currentLine would put a
    // null pointer into lines.
    getCurrentLine();
    lines.add (currentLine.release());
    currentLine = std::make_unique<ChordProLine>();
}

ChordProLine& ChordProAST::getCurrentLine()
{
    if (currentLine == nullptr)
        currentLine = std::make_unique<ChordProLine>();

    return *currentLine;
}

juce::String ChordProAST::toString (const CodePoints& text)
{
    return juce::String (juce::CharPointer_UTF32 (text.data()),
                         juce::CharPointer_UTF32 (text.data() + text.size()));
}

} // namespace vux
