/*
 * Joins the prelude and the script, parses them as one text and runs the code generator over the
 * tree, turning exceptions into fields of the Outcome. The prelude's line feeds give the offset
 * that leads back to user lines; the listener and the generator both receive it before they can
 * report anything.
 */
#include "script/compiler/ScriptCompiler.h"

#include "script/compiler/CompileTimeException.h"
#include "script/compiler/ParserErrorListener.h"
#include "script/compiler/VXScriptLanguageException.h"
#include "script/parser/NestingLimitExceeded.h"
#include "script/parser/ScriptParser.h"

namespace vux::script
{

// Counts only the line feed, so a CR LF pair counts once and "a\nb" gives 1.
int ScriptCompiler::countLineFeeds (const juce::String& text) noexcept
{
    int count = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '\n')
            ++count;

    return count;
}

juce::String ScriptCompiler::getBuiltinTypePrelude()
{
    // The closing line feed keeps the script's first line apart from the last name and makes the
    // count match: three names give three line feeds.
    return getBuiltinObjectTypeNames().joinIntoString ("\n") + "\n";
}

ScriptCompiler::Outcome ScriptCompiler::compile (const juce::String& prelude, const juce::String& scriptText, int ownerKind)
{
    Outcome outcome;
    const int lineOffset = countLineFeeds (prelude);
    // Created outside the try block, so a failed compile still hands the generator back.
    outcome.generator = std::make_unique<KSCodeGenerator> (ownerKind);
    outcome.generator->setLineOffset (lineOffset);

    auto fail = [&outcome] (const juce::String& message, bool hasPosition, int line, int column)
    {
        outcome.message = message;
        outcome.hasPosition = hasPosition;
        outcome.line = line;
        outcome.column = column;
    };

    try
    {
        ScriptParser parse ((prelude + scriptText).toStdString());
        ParserErrorListener listener (lineOffset);
        parse.addErrorListener (listener);
        auto* root = parse.parseProgram();
        outcome.compiled = outcome.generator->GenerateImage (*root, outcome.image) == 0;
        outcome.program = outcome.generator->makeProgram();
    }
    catch (const VXScriptLanguageException& e)
    {
        // The line is used as it stands, because the offset was already applied where the error
        // was raised.
        fail (juce::String::fromUTF8 (e.what()), true, e.getLine(), e.getColumn());
    }
    catch (const NestingLimitExceeded& e)
    {
        // This exception carries a line of the combined text, so the offset is subtracted here.
        fail (juce::String::fromUTF8 (e.what()), true, static_cast<int> (e.getLine()) - lineOffset, static_cast<int> (e.getColumn()));
    }
    catch (const std::exception& e)
    {
        // Compile-time failures without a position (operators without an instruction, a full
        // code buffer) and anything unexpected: the compile fails, the caller goes on.
        fail (juce::String::fromUTF8 (e.what()), false, 0, 0);
    }

    return outcome;
}

} // namespace vux::script
