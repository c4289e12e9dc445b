#pragma once

#include "script/parser/NestingGuardTokenSource.h"
#include "script/parser/ScriptInputStream.h"

#include <KelvrinScriptLexer.h>
#include <KelvrinScriptParser.h>
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace vux::script
{

/**
    One parse of a VXScript text: the input stream, the generated lexer and parser, and the
    token stream between them, which together own the parse tree. Build one per compile and
    keep it alive for as long as the tree is walked.

    Typical use by the compile step:
    @code
    ParserErrorListener listener (preambleLineCount);
    ScriptParser parse (preamble + scriptText);
    parse.addErrorListener (listener);
    auto* root = parse.parseProgram();      // throws VXSyntaxError at the first fault
    @endcode

    The runtime's prediction caches are shared by every parser in the process and are not
    safe for two parses at once, so all lexing and parsing through this class is
    serialised process-wide. Walking a finished tree needs no lock.

    Nesting is bounded (see NestingGuardTokenSource and ScriptInputStream), and so is the
    depth of the finished tree, so neither the parser nor a recursive walk of its tree can
    overflow the stack.
*/
class ScriptParser
{
public:
    /** Upper bound of the nesting of brackets, argument lists, blocks and prefix operators. */
    static constexpr int maxNestingDepth = 256;

    /** Upper bound of the nesting of block comments inside each other. */
    static constexpr int maxCommentDepth = 64;

    /** Upper bound of the depth of a finished tree, so that recursive walks of it stay
        within the stack. Long operator chains deepen the tree without deepening the
        parser, so the bounds above alone do not give this. */
    static constexpr int maxTreeDepth = 4096;

    /** @param sourceText  the whole text to parse, UTF-8 */
    explicit ScriptParser (const std::string& sourceText);
    ~ScriptParser();

    /** Sends the syntax errors of both lexer and parser to this listener instead of the
        console. The listener must outlive this object; several may be added. */
    void addErrorListener (antlr4::ANTLRErrorListener& listener);

    /** Parses the whole text with the start rule and returns the root of the tree, owned by
        this object.

        Errors go to the attached listeners; an exception a listener throws leaves this call
        and ends the parse. Without a throwing listener the runtime recovers and the root
        comes back with the errors recorded in it, except that nesting beyond the limits
        always ends the parse with NestingLimitExceeded after the listeners have been told.
        Call it once. */
    AutoGen::KelvrinScriptParser::ProgramContext* parseProgram();

    /** Lexes the whole text and returns its tokens up to and including end of input. The
        tokens are owned by this object. Errors go to the attached listeners; nesting beyond
        the limits ends it as it ends parseProgram(). */
    std::vector<antlr4::Token*> readAllTokens();

    AutoGen::KelvrinScriptLexer& getLexer() noexcept { return lexer; }
    AutoGen::KelvrinScriptParser& getParser() noexcept { return parser; }
    antlr4::CommonTokenStream& getTokenStream() noexcept { return tokens; }

private:
    void checkTreeDepth (antlr4::tree::ParseTree& root);

    ScriptInputStream input;
    AutoGen::KelvrinScriptLexer lexer;
    NestingGuardTokenSource guardedSource;
    antlr4::CommonTokenStream tokens;
    AutoGen::KelvrinScriptParser parser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptParser)
};

} // namespace vux::script
