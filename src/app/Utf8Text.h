#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace vux
{

/** Text bytes from outside (files, packets, MIDI events) made safe for the class library's
    strings, which assume well-formed UTF-8: stepping over a sequence cut short at the end of
    a buffer runs past it.
*/
struct Utf8Text
{
    /** Length of the well-formed UTF-8 sequence at `bytes`, or 0 when there is none. */
    static size_t sequenceLength (const unsigned char* bytes, size_t size) noexcept;

    /** True when every byte belongs to a well-formed UTF-8 sequence. */
    static bool isWellFormed (const char* text, size_t size) noexcept;

    /** The bytes as a string: UTF-8 where they are, and each byte that is not read as a
        Latin-1 character, as editors that write such text mean it. Never reads past `size`.
    */
    static juce::String toString (const char* text, size_t size);

    /** A whole text file's or program output's bytes as a string, read as the class library
        reads any text file: UTF-16 where a byte-order mark says so, UTF-8 where the text is
        that (after any byte-order mark), Windows-1252 otherwise. The class library's own
        reading of such data looks a byte past a text that is nothing but a UTF-8 byte-order
        mark; this one never reads past `size`.
    */
    static juce::String fromData (const void* data, size_t size);

    /** Text that was made from UTF-8 bytes taking each byte for a character of its own (the
        class library's plain 8-bit string constructor does that), read again as the UTF-8 it
        was: "\u00ce\u00bc-Law" becomes "\u03bc-Law". Any text that cannot have come about
        that way (a character above 255, or bytes that are not well-formed UTF-8) is returned
        unchanged, so reading a text twice changes nothing the second time.
    */
    static juce::String fromMisreadBytes (const juce::String& text);
};

} // namespace vux
