/*
 * Sits between lexer and token stream and works out, after each token, how deep the text is
 * nested. nextToken pulls a token, depthAfter folds it into the running counts and returns their
 * sum, and a sum above the limit goes to reportTooDeep, which throws. The counts carry over from
 * token to token, so one object serves one pass over one text.
 */
#include "script/parser/NestingGuardTokenSource.h"

#include "script/parser/NestingLimitExceeded.h"

#include <KelvrinScriptLexer.h>

#include <algorithm>

namespace vux::script
{

using Lexer = AutoGen::KelvrinScriptLexer;

NestingGuardTokenSource::NestingGuardTokenSource (antlr4::Lexer& source, int maximumDepthToAllow)
    : lexer (source), maximumDepth (maximumDepthToAllow)
{
}

std::string NestingGuardTokenSource::describeLimit (int limit)
{
    return "nesting deeper than " + std::to_string (limit) + " levels";
}

std::unique_ptr<antlr4::Token> NestingGuardTokenSource::nextToken()
{
    auto token = lexer.nextToken();

    if (depthAfter (*token) > maximumDepth)
        reportTooDeep (*token);

    return token;
}

int NestingGuardTokenSource::depthAfter (const antlr4::Token& token)
{
    const auto type = token.getType();

    // Only the token type is looked at, so a binary minus counts too. For "- - x" the run goes 1,
    // 2, 0.
    if (type == Lexer::Minus || type == Lexer::Not)
        ++prefixRun;
    else
        prefixRun = 0;

    switch (type)
    {
        case Lexer::LeftParen:
        case Lexer::LeftSquare:
            openBrackets.push_back ({ type, 0 });
            break;

        case Lexer::RightParen:
        case Lexer::RightSquare:
            closeBracket();
            break;

        case Lexer::Comma:
            // Each bracket keeps its own tally, so closing it takes back exactly what its commas
            // added. In "(a, [b, c" the depth goes 1, 2, 3 and stays 3 at the second comma, as the
            // innermost bracket is then "[".
            if (! openBrackets.empty() && openBrackets.back().type == Lexer::LeftParen)
            {
                ++openBrackets.back().commas;
                ++commasInParentheses;
            }
            break;

        case Lexer::If:
        case Lexer::While:
        case Lexer::For:
        case Lexer::Select:
            ++openBlocks;
            break;

        // Without the floor of 0, a function's own "End" would leave -1 and let later blocks nest
        // one level past the limit.
        case Lexer::End:
            // Function and callback bodies end with "End" too; they never nest.
            openBlocks = std::max (0, openBlocks - 1);
            break;

        default:
            break;
    }

    return static_cast<int> (openBrackets.size()) + commasInParentheses + openBlocks + prefixRun;
}

void NestingGuardTokenSource::closeBracket()
{
    // An unbalanced closing bracket is the parser's to report.
    if (openBrackets.empty())
        return;

    commasInParentheses -= openBrackets.back().commas;
    openBrackets.pop_back();
}

void NestingGuardTokenSource::reportTooDeep (antlr4::Token& token)
{
    // The token is destroyed when the throw leaves nextToken, so the exception carries copies of
    // its position.
    const auto message = describeLimit (maximumDepth);
    const auto line = token.getLine();
    const auto column = token.getCharPositionInLine();

    lexer.getErrorListenerDispatch().syntaxError (&lexer, &token, line, column, message, nullptr);

    throw NestingLimitExceeded (message, line, column);
}

size_t NestingGuardTokenSource::getLine() const                         { return lexer.getLine(); }
size_t NestingGuardTokenSource::getCharPositionInLine()                 { return lexer.getCharPositionInLine(); }
antlr4::CharStream* NestingGuardTokenSource::getInputStream()           { return lexer.getInputStream(); }
std::string NestingGuardTokenSource::getSourceName()                    { return lexer.getSourceName(); }
antlr4::TokenFactory<antlr4::CommonToken>* NestingGuardTokenSource::getTokenFactory() { return lexer.getTokenFactory(); }

} // namespace vux::script
