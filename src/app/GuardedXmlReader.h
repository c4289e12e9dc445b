#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vux
{

/** The one way the program reads XML that comes from outside: shows, rackspaces, song
    files, the settings file and the XML kept inside it, the known-plug-in list.

    The class library's XML parser is recursive, so a file nested deep enough overflows the
    stack, and opening a named pipe blocks until something writes to it. Everything is
    checked before the parser runs: only a regular file is opened (never blocking), no
    larger than maxFileBytes, and text nested deeper than maxNestingDepth is refused. No
    real file comes near either bound. A document type that declares entities is refused
    too: the parser expands them recursively (one entity naming itself never ends) and can
    fetch files they name. So is a processing instruction ("<?") anywhere after the root
    element begins, even where it seems to stand inside a comment, a declaration or a value:
    reached by the parser and followed by text, it sends the parser round in a loop for
    ever. The program never writes either.
*/
class GuardedXmlReader
{
public:
    /** Elements inside elements: real files stay well under a hundred levels. */
    static constexpr int maxNestingDepth = 1000;

    /** Shows with large plug-in states reach hundreds of megabytes; this is far beyond. */
    static constexpr juce::int64 maxFileBytes = (juce::int64) 1 << 30;

    /** Reads and parses a file. On failure returns nullptr and, when `problem` is given,
        says why: not there, not a regular file, too large, unreadable, nested too deep, or
        not well-formed.
    */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::String* problem = nullptr);

    /** Parses text that came from outside (a value of the settings file, a line from the
        scanner program). Returns nullptr, and the reason in `problem`, as parseFile() does.
        Bytes that are not UTF-8 are read as Latin-1 characters.
    */
    static std::unique_ptr<juce::XmlElement> parseText (const juce::String& text, juce::String* problem = nullptr);

    /** Runs the checks parseFile() makes before parsing (regular file, size, nesting,
        entities) without parsing: for files that the class library reads itself, which
        must also be UTF-8 throughout.
    */
    static juce::Result checkFile (const juce::File& file);

    /** The checks parseText() makes before parsing. */
    static juce::Result checkText (const juce::String& text);

    /** Fails, with a message for the user, unless the file is a regular file (following
        links). Never opens the file, so it never blocks.
    */
    static juce::Result checkRegularFile (const juce::File& file);

    /** As checkRegularFile(), but a path with nothing at it passes: for readers that have a
        message of their own for a missing file.
    */
    static juce::Result checkNothingButARegularFile (const juce::File& file);

    /** Reads a whole regular file without ever blocking on it; fails as checkRegularFile()
        does, on a file larger than `maxBytes`, or when it cannot be read.
    */
    static juce::Result readRegularFile (const juce::File& file, juce::MemoryBlock& contents,
                                         juce::int64 maxBytes = maxFileBytes);

    /** What the checks before parsing found in a text. */
    struct Outline
    {
        int deepestNesting = 0;         ///< counted no further than the limit given, plus one
        bool declaresEntities = false;  ///< a document type declaration with an ENTITY in it
        bool instructionInElement = false; ///< "<?" anywhere after the root began
        bool elementStarted = false;
    };

    /** Measures XML text without parsing it. Comments, CDATA sections, processing
        instructions, declarations and quoted attribute values are skipped; anything the
        parser could read as a start tag counts as one.
    */
    static Outline outline (const char* text, size_t numBytes, int nestingLimit);
};

} // namespace vux
