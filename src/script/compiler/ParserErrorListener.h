#pragma once

#include <antlr4-runtime.h>
#include <juce_core/juce_core.h>

namespace vux::script
{

/**
    Turns the first syntax error that the script lexer or parser reports into a
    VXSyntaxError, so a compile stops at the first fault in the text.

    The compile step puts a preamble of the host's declarations ahead of the user's text;
    the listener subtracts the preamble's line count so that messages count lines from the
    first line the user wrote. Attach one listener to both the lexer and the parser.
*/
class ParserErrorListener : public antlr4::ANTLRErrorListener
{
public:
    explicit ParserErrorListener (int preambleLineCount = 0);
    ~ParserErrorListener() override = default;

    /** Never returns: raises VXSyntaxError. */
    void syntaxError (antlr4::Recognizer* recognizer, antlr4::Token* offendingSymbol, size_t line,
                      size_t charPositionInLine, const std::string& message, std::exception_ptr error) override;

    void reportAmbiguity (antlr4::Parser*, const antlr4::dfa::DFA&, size_t, size_t, bool,
                          const antlrcpp::BitSet&, antlr4::atn::ATNConfigSet*) override;
    void reportAttemptingFullContext (antlr4::Parser*, const antlr4::dfa::DFA&, size_t, size_t,
                                      const antlrcpp::BitSet&, antlr4::atn::ATNConfigSet*) override;
    void reportContextSensitivity (antlr4::Parser*, const antlr4::dfa::DFA&, size_t, size_t, size_t,
                                   antlr4::atn::ATNConfigSet*) override;

    int getErrorCount() const noexcept { return errorCount; }
    int getLineOffset() const noexcept { return lineOffset; }

    /** Builds the user-facing text of a syntax error (the text VXSyntaxError carries). */
    static std::string formatMessage (int userLine, size_t column, const antlr4::Token* offendingSymbol,
                                      const std::string& runtimeMessage);

private:
    int errorCount = 0;
    int lineOffset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParserErrorListener)
};

} // namespace vux::script
