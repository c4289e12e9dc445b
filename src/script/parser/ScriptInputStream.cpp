/*
 * Feeds the lexer text in which malformed UTF-8 has been replaced up front, and counts open block
 * comments while the lexer consumes characters. Each consume first lets followCommentUpTo scan up
 * to the current position, then advances the base stream. The scan state belongs to one token and
 * is reset when the watched lexer starts another; until watch is called, nothing is counted.
 */
#include "script/parser/ScriptInputStream.h"

#include "script/parser/NestingLimitExceeded.h"

namespace vux::script
{

namespace
{
    /** Length of the well-formed UTF-8 sequence at text[i], or 0 when it is malformed
        (stray or missing continuation bytes, overlong forms, surrogates, beyond U+10FFFF). */
    size_t validSequenceLength (const std::string& text, size_t i)
    {
        const auto byte = [&] (size_t k) { return static_cast<unsigned char> (text[k]); };
        const auto lead = byte (i);

        if (lead < 0x80)
            return 1;

        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte

        // The narrowed second-byte ranges reject what the lead byte alone cannot: E0 80 80 is
        // overlong, ED A0 80 is a surrogate and F4 90 80 80 lies beyond U+10FFFF. E0 and ED must
        // be tested before the general E1 to EF branch, which would otherwise take ED with the
        // full range.
        if (lead >= 0xC2 && lead <= 0xDF)      { length = 2; }
        else if (lead == 0xE0)                 { length = 3; low = 0xA0; }
        else if (lead == 0xED)                 { length = 3; high = 0x9F; }
        else if (lead >= 0xE1 && lead <= 0xEF) { length = 3; }
        else if (lead == 0xF0)                 { length = 4; low = 0x90; }
        else if (lead >= 0xF1 && lead <= 0xF3) { length = 4; }
        else if (lead == 0xF4)                 { length = 4; high = 0x8F; }
        else                                   { return 0; }

        // The length test comes first, so a sequence cut off by the end of the text is rejected
        // before its second byte is read.
        if (i + length > text.size() || byte (i + 1) < low || byte (i + 1) > high)
            return 0;

        for (size_t k = 2; k < length; ++k)
            if ((byte (i + k) & 0xC0) != 0x80)
                return 0;

        return length;
    }

    /** The runtime's decoder throws on malformed UTF-8 (a script saved in another encoding,
        a damaged file). Each malformed byte becomes U+FFFD instead, which the lexer then
        reports, or accepts inside a comment or string, at the right position. */
    std::string withMalformedBytesReplaced (const std::string& text)
    {
        std::string result;
        result.reserve (text.size());

        for (size_t i = 0; i < text.size();)
        {
            if (const auto length = validSequenceLength (text, i); length > 0)
            {
                result.append (text, i, length);
                i += length;
            }
            else
            {
                // Only one byte is skipped, so valid text right after it survives: C3 28 becomes
                // U+FFFD followed by "(".
                result += "\xEF\xBF\xBD";
                ++i;
            }
        }

        return result;
    }
} // namespace

ScriptInputStream::ScriptInputStream (const std::string& text, int maximumDepth)
    : antlr4::ANTLRInputStream (withMalformedBytesReplaced (text)), maximumCommentDepth (maximumDepth)
{
}

void ScriptInputStream::watch (antlr4::Lexer& lexerToWatch)
{
    lexer = &lexerToWatch;
}

std::string ScriptInputStream::describeLimit (int limit)
{
    return "block comments nested deeper than " + std::to_string (limit) + " levels";
}

void ScriptInputStream::consume()
{
    // This runs before the base class advances, while p is still the character being consumed; at
    // the end of the data there is nothing to scan.
    if (lexer != nullptr && p < _data.size())
        followCommentUpTo (p);

    antlr4::ANTLRInputStream::consume();
}

bool ScriptInputStream::opensComment (size_t position) const
{
    return position + 1 < _data.size() && _data[position] == U'/' && _data[position + 1] == U'*';
}

bool ScriptInputStream::closesComment (size_t position) const
{
    return position + 1 < _data.size() && _data[position] == U'*' && _data[position + 1] == U'/';
}

void ScriptInputStream::followCommentUpTo (size_t position)
{
    const auto tokenStart = lexer->tokenStartCharIndex;

    // The initial value of currentTokenStart is the largest size_t, so a token starting at
    // position 0 is also seen as new.
    if (tokenStart != currentTokenStart)
    {
        currentTokenStart = tokenStart;
        tokenIsComment = opensComment (tokenStart);
        scannedUpTo = tokenStart;
        commentDepth = 0;
    }

    if (! tokenIsComment)
        return;

    // scannedUpTo never moves back within a token, so characters the lexer rewinds over and
    // consumes again are not counted twice.
    while (scannedUpTo <= position)
    {
        if (opensComment (scannedUpTo))
        {
            if (++commentDepth > maximumCommentDepth)
                reportTooDeep();

            scannedUpTo += 2;
        }
        else if (closesComment (scannedUpTo))
        {
            --commentDepth;
            scannedUpTo += 2;
        }
        else
        {
            ++scannedUpTo;
        }
    }
}

void ScriptInputStream::reportTooDeep()
{
    // The position is the start of the outermost comment, not the opener that passed the limit.
    const auto message = describeLimit (maximumCommentDepth);
    const auto line = lexer->tokenStartLine;
    const auto column = lexer->tokenStartCharPositionInLine;

    lexer->getErrorListenerDispatch().syntaxError (lexer, nullptr, line, column, message, nullptr);

    throw NestingLimitExceeded (message, line, column);
}

} // namespace vux::script
