#pragma once

#include <antlr4-runtime.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace vux::script
{

/**
    Hands the lexer's tokens to the token stream and stops the parse when the text nests
    too deeply.

    The generated parser and its lookahead both recurse once per level of nesting, so a
    hostile or damaged script could otherwise overflow the stack. Tokens are pulled in text
    order as the parser or its lookahead first needs them, which lets the guard see the
    nesting before any rule or prediction recurses into it. The depth counted for a token
    is an upper bound of the recursion it can cause:
      - open "(" and "[" brackets;
      - one more for every "," inside the innermost "(" (argument and parameter lists
        nest one level per further element), but not inside "[" (array values loop);
      - open "If", "While", "For" and "Select" constructs, each closed by "End";
      - the current run of prefix operators ("-", "Not"), which nest without brackets.

    When the limit is passed, the guard reports a syntax error at the offending token to
    the lexer's error listeners and, if none of them ends the parse, throws
    NestingLimitExceeded.
*/
class NestingGuardTokenSource : public antlr4::TokenSource
{
public:
    NestingGuardTokenSource (antlr4::Lexer& source, int maximumDepth);

    std::unique_ptr<antlr4::Token> nextToken() override;
    size_t getLine() const override;
    size_t getCharPositionInLine() override;
    antlr4::CharStream* getInputStream() override;
    std::string getSourceName() override;
    antlr4::TokenFactory<antlr4::CommonToken>* getTokenFactory() override;

    int getMaximumDepth() const noexcept { return maximumDepth; }

    /** The text reported when a token goes deeper than the limit. */
    static std::string describeLimit (int maximumDepth);

private:
    struct OpenBracket
    {
        size_t type;
        int commas;
    };

    int depthAfter (const antlr4::Token& token);
    void closeBracket();
    [[noreturn]] void reportTooDeep (antlr4::Token& token);

    antlr4::Lexer& lexer;
    const int maximumDepth;

    std::vector<OpenBracket> openBrackets;
    int commasInParentheses = 0;
    int openBlocks = 0;
    int prefixRun = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NestingGuardTokenSource)
};

} // namespace vux::script
