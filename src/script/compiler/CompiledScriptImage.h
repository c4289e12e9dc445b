#pragma once

#include "script/runtime/ScriptProgram.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace vux::script
{

/**
    The compiled image: how a compiled program travels from the code generator to the engine
    that runs it, as an XML tree ("VXScript" with the entry names, the built-in functions the
    script calls, the string constants and the byte code).

    The image never leaves the process, but the reader checks it as if it came from outside:
    every size, index and address is tested before it is used, and an image that cannot be
    loaded as it stands is rejected as a whole rather than loaded in part.
*/
class CompiledScriptImage
{
public:
    static constexpr int currentVersion = 1;

    /** The largest code and global area together that a reader accepts. */
    static constexpr int maxProgramBytes = 64 * 1024 * 1024;

    /** The image of a compiled program. */
    static std::unique_ptr<juce::XmlElement> write (const ScriptProgram& program);

    /** Reads an image into a program for RuntimeEngine::loadProgram. Problems are written to
        standard output, one line each. Returns false, with the reason in rejection, when the
        image must not be loaded: no image, another version, sizes, indexes or addresses out of
        range, byte code that does not decode. A damaged string constant is reported and
        dropped, as are the constants after it, and the image is still read. */
    static bool read (const juce::XmlElement* root, ScriptProgram& program, juce::String& rejection);
};

} // namespace vux::script
