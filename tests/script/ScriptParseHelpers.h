#pragma once

#include "script/compiler/ParserErrorListener.h"
#include "script/compiler/VXSyntaxError.h"
#include "script/parser/ScriptParser.h"

#include <string>
#include <vector>

namespace vux::script::test
{

/** Records every report without stopping the parse, like the runtime's own console listener. */
class RecordingErrorListener : public antlr4::BaseErrorListener
{
public:
    struct Report
    {
        size_t line;
        size_t column;
        std::string message;
    };

    void syntaxError (antlr4::Recognizer*, antlr4::Token*, size_t line, size_t column,
                      const std::string& message, std::exception_ptr) override
    {
        reports.push_back ({ line, column, message });
    }

    std::vector<Report> reports;
};

/** The outcome of parsing a whole text with the compile step's throwing listener. */
struct ParseOutcome
{
    bool parsed = false;
    int line = 0;
    int column = 0;
    std::string message;
};

inline ParseOutcome parseWithThrowingListener (const std::string& text, int preambleLines = 0)
{
    ParserErrorListener listener (preambleLines);
    ScriptParser parse (text);
    parse.addErrorListener (listener);

    try
    {
        parse.parseProgram();
        return { true, 0, 0, {} };
    }
    catch (const VXSyntaxError& error)
    {
        return { false, error.getLine(), error.getColumn(), error.what() };
    }
}

/** The runtime's sentence of a syntax error message (its second line). */
inline std::string runtimeSentence (const std::string& message)
{
    const auto lineBreak = message.find ('\n');
    return lineBreak == std::string::npos ? std::string() : message.substr (lineBreak + 1);
}

inline std::string repeat (const std::string& text, int count)
{
    std::string result;
    result.reserve (text.size() * static_cast<size_t> (count));

    for (int i = 0; i < count; ++i)
        result += text;

    return result;
}

} // namespace vux::script::test
