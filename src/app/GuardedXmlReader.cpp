#include "app/GuardedXmlReader.h"

#include "app/Utf8Text.h"

#include <cerrno>
#include <cstring>

#include <strings.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vux
{

namespace
{
/** Index just past the first `terminator` at or after `from`, or `size` when there is none. */
size_t skipPast (const char* text, size_t size, size_t from, const char* terminator)
{
    const auto length = std::strlen (terminator);

    for (auto i = from; i + length <= size; ++i)
        if (std::memcmp (text + i, terminator, length) == 0)
            return i + length;

    return size;
}

bool startsWithAt (const char* text, size_t size, size_t at, const char* prefix)
{
    const auto length = std::strlen (prefix);
    return at + length <= size && std::memcmp (text + at, prefix, length) == 0;
}

bool startsWithAtIgnoringCase (const char* text, size_t size, size_t at, const char* prefix)
{
    const auto length = std::strlen (prefix);
    return at + length <= size && ::strncasecmp (text + at, prefix, length) == 0;
}

/** A declaration such as <!DOCTYPE ...>: the parser ends it at the '>' that balances its
    '<'s, so an internal subset with declarations of its own is skipped whole.
*/
size_t skipDeclaration (const char* text, size_t size, size_t from, bool& declaresEntities)
{
    int open = 1;

    for (auto i = from; i < size; ++i)
    {
        if (text[i] == '<')
        {
            ++open;

            if (startsWithAtIgnoringCase (text, size, i, "<!ENTITY"))
                declaresEntities = true;
        }
        else if (text[i] == '>' && --open == 0)
        {
            return i + 1;
        }
    }

    return size;
}

struct TagEnd
{
    size_t next;
    bool opens;
};

bool isIdentifierChar (char c)
{
    return juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) (unsigned char) c)
        || c == '_' || c == '-' || c == ':' || c == '.' || (unsigned char) c >= 0x80;
}

size_t skipWhitespace (const char* text, size_t size, size_t i)
{
    while (i < size && juce::CharacterFunctions::isWhitespace (text[i]))
        ++i;

    return i;
}

/** From just after a start tag's '<', read as the parser reads it: name, then attributes
    whose values are quoted only right after '='. Where the parser would stop reading the
    tag early (anything it does not expect), the element is taken as opened there and the
    rest is read as content: never fewer levels than the parser makes.
*/
TagEnd readStartTag (const char* text, size_t size, size_t i)
{
    i = skipWhitespace (text, size, i);

    while (i < size && isIdentifierChar (text[i]))
        ++i;

    for (;;)
    {
        i = skipWhitespace (text, size, i);

        if (i >= size)
            return { size, true };

        if (text[i] == '/' && i + 1 < size && text[i + 1] == '>')
            return { i + 2, false };

        if (text[i] == '>')
            return { i + 1, true };

        if (! isIdentifierChar (text[i]))
            return { i, true };

        while (i < size && isIdentifierChar (text[i]))
            ++i;

        i = skipWhitespace (text, size, i);

        if (i >= size || text[i] != '=')
            return { i, true };

        i = skipWhitespace (text, size, i + 1);

        if (i >= size || (text[i] != '"' && text[i] != '\''))
            return { i, true };

        const auto* close = static_cast<const char*> (std::memchr (text + i + 1, text[i], size - i - 1));

        if (close == nullptr)
            return { size, true };

        i = (size_t) (close - text) + 1;
    }
}

bool containsInstruction (const char* text, size_t size)
{
    for (const auto* at = text; size >= 2;)
    {
        const auto* open = static_cast<const char*> (std::memchr (at, '<', size - 1));

        if (open == nullptr)
            return false;

        if (open[1] == '?')
            return true;

        size -= (size_t) (open + 1 - at);
        at = open + 1;
    }

    return false;
}

juce::String describe (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

/** True when `text` at `at` holds `count` or fewer (at least one) characters of which
    `isDigit` approves, then a ';'. */
template <typename IsDigit>
bool isNumberThenSemicolon (const char* text, size_t size, size_t at, size_t count, IsDigit isDigit)
{
    size_t digits = 0;

    while (at + digits < size && digits <= count && isDigit (text[at + digits]))
        ++digits;

    return digits > 0 && digits <= count && at + digits < size && text[at + digits] == ';';
}

/** The reference that an '&' at `at` begins is one of XML's own five or a character number
    ("&#65;", "&#x41;"). Entity declarations are refused, so no other name means anything;
    and the class library's parser mishandles what else it may meet: it steps over the zero
    that ends a text cut short inside "&#x", and reads an undeclared name as more XML. */
bool isPlainReference (const char* text, size_t size, size_t at)
{
    for (auto* name : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        if (startsWithAtIgnoringCase (text, size, at, name))
            return true;

    const auto isDecimal = [] (char c) { return c >= '0' && c <= '9'; };
    const auto isHex = [] (char c) { return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) c) >= 0; };

    if (startsWithAtIgnoringCase (text, size, at, "&#x"))
        return isNumberThenSemicolon (text, size, at + 3, 8, isHex);

    return startsWithAt (text, size, at, "&#") && isNumberThenSemicolon (text, size, at + 2, 12, isDecimal);
}

/** An '&' anywhere that begins anything but a plain reference. Comments and CDATA sections
    are not spared: inside a tag the parser does not take them for what they look like. */
bool hasOtherReference (const char* text, size_t size)
{
    for (const auto* at = static_cast<const char*> (std::memchr (text, '&', size)); at != nullptr;
         at = static_cast<const char*> (std::memchr (at + 1, '&', size - (size_t) (at + 1 - text))))
        if (! isPlainReference (text, size, (size_t) (at - text)))
            return true;

    return false;
}

/** Closes the descriptor when it goes. */
struct ScopedDescriptor
{
    explicit ScopedDescriptor (int d) : descriptor (d) {}
    ~ScopedDescriptor() { if (descriptor >= 0) ::close (descriptor); }
    const int descriptor;
};
} // namespace

//==============================================================================
GuardedXmlReader::Outline GuardedXmlReader::outline (const char* text, size_t size, int nestingLimit)
{
    Outline result;
    int depth = 0;
    size_t i = 0;

    while (i < size && result.deepestNesting <= nestingLimit)
    {
        const auto* next = static_cast<const char*> (std::memchr (text + i, '<', size - i));

        if (next == nullptr)
            break;

        i = (size_t) (next - text);

        if (startsWithAt (text, size, i, "<!--"))
            i = skipPast (text, size, i + 4, "-->");
        else if (startsWithAt (text, size, i, "<![CDATA["))
            i = skipPast (text, size, i + 9, "]]>");
        else if (startsWithAt (text, size, i, "<?"))
            i = skipPast (text, size, i + 2, "?>");
        else if (startsWithAt (text, size, i, "<!"))
            i = skipDeclaration (text, size, i + 2, result.declaresEntities);
        else if (startsWithAt (text, size, i, "</"))
        {
            // The parser ends a closing tag at the first '>', quotes or not.
            depth = juce::jmax (0, depth - 1);
            i = skipPast (text, size, i + 2, ">");
        }
        else
        {
            // Once the root begins the parser reads a '<' wherever it may stand (inside what
            // looks like a declaration, after a value it read past its quote), so an
            // instruction anywhere after this point is refused without trying to follow it.
            if (! result.elementStarted)
                result.instructionInElement = containsInstruction (text + i, size - i);

            const auto tag = readStartTag (text, size, i + 1);

            if (tag.opens)
                result.deepestNesting = juce::jmax (result.deepestNesting, ++depth);

            result.elementStarted = true;
            i = tag.next;
        }
    }

    return result;
}

//==============================================================================
juce::Result GuardedXmlReader::checkRegularFile (const juce::File& file)
{
    struct stat info {};

    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return juce::Result::fail ("The file " + describe (file) + " does not exist.");

    if (S_ISDIR (info.st_mode))
        return juce::Result::fail (describe (file) + " is a folder, not a file.");

    if (! S_ISREG (info.st_mode))
        return juce::Result::fail (describe (file) + " is not a regular file.");

    return juce::Result::ok();
}

juce::Result GuardedXmlReader::checkNothingButARegularFile (const juce::File& file)
{
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return juce::Result::ok();

    return checkRegularFile (file);
}

juce::Result GuardedXmlReader::readRegularFile (const juce::File& file, juce::MemoryBlock& contents, juce::int64 maxBytes)
{
    if (auto check = checkRegularFile (file); check.failed())
        return check;

    // Non-blocking even so: the file could be swapped for a pipe between the check and here.
    const ScopedDescriptor fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};

    if (fd.descriptor < 0 || ::fstat (fd.descriptor, &info) != 0)
        return juce::Result::fail ("The file " + describe (file) + " could not be read: " + juce::String (std::strerror (errno)));

    if (! S_ISREG (info.st_mode))
        return juce::Result::fail (describe (file) + " is not a regular file.");

    if ((juce::int64) info.st_size > maxBytes)
        return juce::Result::fail ("The file " + describe (file) + " is too large.");

    // Room for one byte more than allowed tells a file that grew past the bound since fstat().
    const auto limit = (size_t) maxBytes + 1;
    contents.setSize (juce::jmin ((size_t) info.st_size + 1, limit), false);
    size_t filled = 0;

    for (;;)
    {
        if (filled == contents.getSize())
        {
            if (filled >= limit)
                return juce::Result::fail ("The file " + describe (file) + " is too large.");

            contents.setSize (juce::jmin (limit, filled + 65536), false);
        }

        const auto got = ::read (fd.descriptor, static_cast<char*> (contents.getData()) + filled, contents.getSize() - filled);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return juce::Result::fail ("The file " + describe (file) + " could not be read: " + juce::String (std::strerror (errno)));

        if (got == 0)
            break;

        filled += (size_t) got;
    }

    contents.setSize (filled, false);
    return juce::Result::ok();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> GuardedXmlReader::parseFile (const juce::File& file, juce::String* problem)
{
    juce::MemoryBlock contents;

    if (auto read = readRegularFile (file, contents); read.failed())
    {
        if (problem != nullptr)
            *problem = read.getErrorMessage();

        return nullptr;
    }

    // Reads byte-order marks and UTF-16 as the class library's own file reading does.
    return parseText (Utf8Text::fromData (contents.getData(), contents.getSize()), problem);
}

juce::Result GuardedXmlReader::checkText (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    const auto numBytes = std::strlen (utf8);

    // Text handed to the class library as it stands must be UTF-8; parseText() makes it so.
    if (! Utf8Text::isWellFormed (utf8, numBytes))
        return juce::Result::fail ("The XML is not UTF-8 text.");

    const auto shape = outline (utf8, numBytes, maxNestingDepth);

    if (shape.deepestNesting > maxNestingDepth)
        return juce::Result::fail ("The XML is nested more than " + juce::String (maxNestingDepth) + " levels deep.");

    if (shape.declaresEntities)
        return juce::Result::fail ("The XML declares entities, which are not accepted.");

    if (shape.instructionInElement)
        return juce::Result::fail ("The XML has a processing instruction inside an element, which is not accepted.");

    if (hasOtherReference (utf8, numBytes))
        return juce::Result::fail ("The XML has a reference that is neither one of XML's own entities nor a character number.");

    return juce::Result::ok();
}

juce::Result GuardedXmlReader::checkFile (const juce::File& file)
{
    juce::MemoryBlock contents;

    if (auto read = readRegularFile (file, contents); read.failed())
        return read;

    // The class library parses a file's bytes as they stand unless they begin as UTF-16.
    const auto* bytes = static_cast<const char*> (contents.getData());
    const auto size = contents.getSize();
    const auto utf16 = size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                                     || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes));

    if (! utf16 && ! Utf8Text::isWellFormed (bytes, size))
        return juce::Result::fail ("The XML is not UTF-8 text.");

    return checkText (Utf8Text::fromData (bytes, size));
}

std::unique_ptr<juce::XmlElement> GuardedXmlReader::parseText (const juce::String& text, juce::String* problem)
{
    const auto fail = [problem] (const juce::String& reason) -> std::unique_ptr<juce::XmlElement>
    {
        if (problem != nullptr)
            *problem = reason;

        return nullptr;
    };

    const auto* utf8 = text.toRawUTF8();
    const auto numBytes = std::strlen (utf8);
    const auto wellFormed = Utf8Text::isWellFormed (utf8, numBytes) ? text : Utf8Text::toString (utf8, numBytes);

    if (auto check = checkText (wellFormed); check.failed())
        return fail (check.getErrorMessage());

    // No input source: nothing the text names is ever fetched.
    juce::XmlDocument document (wellFormed);
    auto element = document.getDocumentElement();

    if (element == nullptr)
        return fail (document.getLastParseError().isNotEmpty() ? "The XML is not well-formed: " + document.getLastParseError()
                                                               : juce::String ("The XML is empty."));

    return element;
}

} // namespace vux
