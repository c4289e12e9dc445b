#include "script/parser/ScriptInputStream.h"

#include "script/parser/NestingLimitExceeded.h"

namespace vux::script
{

ScriptInputStream::ScriptInputStream (const std::string& text, int maximumDepth)
    : antlr4::ANTLRInputStream (text), maximumCommentDepth (maximumDepth)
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

    if (tokenStart != currentTokenStart)
    {
        currentTokenStart = tokenStart;
        tokenIsComment = opensComment (tokenStart);
        scannedUpTo = tokenStart;
        commentDepth = 0;
    }

    if (! tokenIsComment)
        return;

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
    const auto message = describeLimit (maximumCommentDepth);
    const auto line = lexer->tokenStartLine;
    const auto column = lexer->tokenStartCharPositionInLine;

    lexer->getErrorListenerDispatch().syntaxError (lexer, nullptr, line, column, message, nullptr);

    throw NestingLimitExceeded (message, line, column);
}

} // namespace vux::script
