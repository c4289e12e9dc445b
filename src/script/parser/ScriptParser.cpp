/*
 * Wires stream, lexer, guard, token buffer and parser into one chain and runs it under a
 * process-wide lock. parseProgram pulls tokens through the chain while building the tree, then
 * measures the tree's depth before handing it out; readAllTokens runs only the lexing half.
 * Listeners should be attached before either call, as errors are reported while it runs.
 */
#include "script/parser/ScriptParser.h"

#include "script/parser/NestingLimitExceeded.h"

#include <mutex>
#include <utility>

namespace vux::script
{

namespace
{
    // The runtime's decision caches and prediction-context cache are static and not safe
    // for concurrent updates: one lexer or parser at work in the process at a time.
    std::mutex& parseMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    antlr4::Token* firstTokenOf (antlr4::tree::ParseTree& node)
    {
        // A node that is not a terminal is taken to be a rule context; the static_cast does not
        // check this.
        if (auto* terminal = dynamic_cast<antlr4::tree::TerminalNode*> (&node))
            return terminal->getSymbol();

        return static_cast<antlr4::ParserRuleContext&> (node).getStart();
    }

    /** The first node found below the depth limit, searched without recursion. */
    antlr4::tree::ParseTree* findNodeDeeperThan (antlr4::tree::ParseTree& root, int limit)
    {
        // The vector stands in for the call stack, so a very deep tree costs heap memory instead.
        // The root counts as depth 1, so with a limit of 4096 a leaf under a node at depth 4096 is
        // returned. Nodes are taken last in, first out, so the result need not be the first in
        // text order.
        std::vector<std::pair<antlr4::tree::ParseTree*, int>> pending { { &root, 1 } };

        while (! pending.empty())
        {
            const auto [node, depth] = pending.back();
            pending.pop_back();

            if (depth > limit)
                return node;

            for (auto* child : node->children)
            {
                // Leaves (most nodes are tokens) need no visit of their own.
                if (! child->children.empty())
                    pending.emplace_back (child, depth + 1);
                else if (depth + 1 > limit)
                    return child;
            }
        }

        return nullptr;
    }
} // namespace

ScriptParser::ScriptParser (const std::string& sourceText)
    : input (sourceText, maxCommentDepth),
      lexer (&input),
      guardedSource (lexer, maxNestingDepth),
      tokens (&guardedSource),
      parser (&tokens)
{
    // The lexer is built on the stream, so the stream can learn of it only once both exist.
    input.watch (lexer);
}

ScriptParser::~ScriptParser() = default;

void ScriptParser::addErrorListener (antlr4::ANTLRErrorListener& listener)
{
    lexer.removeErrorListener (&antlr4::ConsoleErrorListener::INSTANCE);
    parser.removeErrorListener (&antlr4::ConsoleErrorListener::INSTANCE);

    lexer.addErrorListener (&listener);
    parser.addErrorListener (&listener);
}

AutoGen::KelvrinScriptParser::ProgramContext* ScriptParser::parseProgram()
{
    // The mutex is not recursive and stays held while listeners are called, so a listener must not
    // start another parse on this thread. A throwing listener still releases it.
    const std::lock_guard<std::mutex> lock (parseMutex());

    auto* root = parser.program();
    checkTreeDepth (*root);
    return root;
}

std::vector<antlr4::Token*> ScriptParser::readAllTokens()
{
    {
        const std::lock_guard<std::mutex> lock (parseMutex());
        tokens.fill();
    }

    // fill has already buffered everything, so copying the token pointers needs no lock.
    return tokens.getTokens();
}

void ScriptParser::checkTreeDepth (antlr4::tree::ParseTree& root)
{
    auto* tooDeep = findNodeDeeperThan (root, maxTreeDepth);

    if (tooDeep == nullptr)
        return;

    auto* token = firstTokenOf (*tooDeep);
    const auto message = "script too deeply nested: parse tree deeper than "
                       + std::to_string (maxTreeDepth) + " levels";

    parser.notifyErrorListeners (token, message, nullptr);
    throw NestingLimitExceeded (message, token->getLine(), token->getCharPositionInLine());
}

} // namespace vux::script
