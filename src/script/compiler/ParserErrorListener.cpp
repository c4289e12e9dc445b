/*
 * Converts a position in the combined preamble and script text to a user line, builds the message
 * and throws. syntaxError subtracts the offset once and gives the result to both formatMessage and
 * the exception, so the two agree on the line. The columns differ: the text counts from 1, the
 * exception from 0. The ambiguity and context reports only print a line, so the parse goes on
 * after them.
 */
#include "script/compiler/ParserErrorListener.h"

#include "script/compiler/VXSyntaxError.h"

#include <cctype>
#include <iostream>

namespace vux::script
{

namespace
{
    // A position the user did not write means the host's own preamble failed to parse.
    const char* const internalIssueSuffix =
        "\n   Internal compilation issue: Please report this error to Vuxstage support! ";
} // namespace

ParserErrorListener::ParserErrorListener (int preambleLineCount)
    : lineOffset (preambleLineCount)
{
}

std::string ParserErrorListener::formatMessage (int userLine, size_t column, const antlr4::Token* offendingSymbol,
                                                const std::string& runtimeMessage)
{
    std::string sentence = runtimeMessage;
    // An empty message has no first character to change. The cast to unsigned char is needed
    // because toupper is undefined for negative values, which bytes of UTF-8 text can be.
    if (! sentence.empty())
        sentence[0] = static_cast<char> (std::toupper (static_cast<unsigned char> (sentence[0])));

    std::string text = "Syntax Error: Line " + std::to_string (userLine)
                     + ", Col " + std::to_string (column + 1)
                     + ": Unexpected or unrecognized token: ";

    if (offendingSymbol != nullptr)
        text += "'" + offendingSymbol->getText() + "'";

    text += "\n" + sentence;

    if (userLine < 1)
        text += internalIssueSuffix;

    return text;
}

void ParserErrorListener::syntaxError (antlr4::Recognizer*, antlr4::Token* offendingSymbol, size_t line,
                                       size_t charPositionInLine, const std::string& message, std::exception_ptr)
{
    const auto userLine = static_cast<int> (line) - lineOffset;
    const auto text = formatMessage (userLine, charPositionInLine, offendingSymbol, message);

    // Counted before the throw, as nothing after it runs.
    ++errorCount;
    throw VXSyntaxError (text, userLine, static_cast<int> (charPositionInLine));
}

void ParserErrorListener::reportAmbiguity (antlr4::Parser*, const antlr4::dfa::DFA&, size_t, size_t, bool,
                                           const antlrcpp::BitSet&, antlr4::atn::ATNConfigSet*)
{
    std::cout << "reportAmbiguity\n";
}

void ParserErrorListener::reportAttemptingFullContext (antlr4::Parser*, const antlr4::dfa::DFA&, size_t, size_t,
                                                       const antlrcpp::BitSet&, antlr4::atn::ATNConfigSet*)
{
    std::cout << "reportAttemptingFullContext\n";
}

void ParserErrorListener::reportContextSensitivity (antlr4::Parser*, const antlr4::dfa::DFA&, size_t, size_t, size_t,
                                                    antlr4::atn::ATNConfigSet*)
{
    std::cout << "reportContextSensitivity\n";
}

} // namespace vux::script
