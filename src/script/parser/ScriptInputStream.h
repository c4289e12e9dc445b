#pragma once

#include <antlr4-runtime.h>
#include <juce_core/juce_core.h>

#include <limits>

namespace vux::script
{

/**
    The character stream of a script parse. It takes text that is not valid UTF-8 without
    failing, and it bounds the nesting of block comments.

    Block comments nest, and the runtime's lexer needs time that grows steeply with their
    depth (and memory for every level it has seen), so a text of many comment openers
    would stall the thread that compiles it, or exhaust its memory. While the lexer
    matches a token that begins a block comment, the stream counts the comment's open
    levels as characters are consumed; past the limit it reports a syntax error at the
    comment's start to the lexer's error listeners and, if none of them ends the parse,
    throws NestingLimitExceeded.
*/
class ScriptInputStream : public antlr4::ANTLRInputStream
{
public:
    ScriptInputStream (const std::string& text, int maximumCommentDepth);

    /** Starts watching the tokens of this lexer, which must read from this stream. */
    void watch (antlr4::Lexer& lexer);

    void consume() override;

    static std::string describeLimit (int maximumCommentDepth);

private:
    void followCommentUpTo (size_t position);
    bool opensComment (size_t position) const;
    bool closesComment (size_t position) const;
    [[noreturn]] void reportTooDeep();

    antlr4::Lexer* lexer = nullptr;
    const int maximumCommentDepth;

    size_t currentTokenStart = std::numeric_limits<size_t>::max();
    bool tokenIsComment = false;
    size_t scannedUpTo = 0;
    int commentDepth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptInputStream)
};

} // namespace vux::script
