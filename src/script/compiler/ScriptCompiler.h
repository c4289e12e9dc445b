#pragma once

#include "script/compiler/KSCodeGenerator.h"
#include "script/runtime/ScriptProgram.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace vux::script
{

/**
    Compiles a script text, with the host's prelude ahead of it, into a program the runtime loads.

    Parsing and code generation stop at the first error; the outcome then carries the error's
    text and, for syntax and semantic errors, its line and column in the user's text. Nothing
    a script text holds makes compile() throw.
*/
class ScriptCompiler
{
public:
    struct Outcome
    {
        bool compiled = false;
        juce::String message;   ///< the error's text; empty when compiled
        bool hasPosition = false;
        int line = 0;           ///< 1 = the first line after the prelude
        int column = 0;         ///< 0-based
        ScriptProgram program;  ///< the program when compiled
        std::unique_ptr<juce::XmlElement> image; ///< its compiled image
        std::unique_ptr<KSCodeGenerator> generator; ///< kept for its symbols and code buffer
    };

    /** @param prelude     the host's declarations; its line feeds are not counted in messages
        @param scriptText  the user's text
        @param ownerKind   a KSCodeGenerator::OwnerKind */
    static Outcome compile (const juce::String& prelude, const juce::String& scriptText,
                            int ownerKind = KSCodeGenerator::rackspaceOwner);

    /** The prelude of the built-in object type declarations alone, one per line. */
    static juce::String getBuiltinTypePrelude();

    /** The number of line feeds of a text: the lines a prelude puts ahead of the user's text. */
    static int countLineFeeds (const juce::String& text) noexcept;
};

} // namespace vux::script
