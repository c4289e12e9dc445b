// Compiled images: the reader checks every size, index and address before the engine uses them,
// so any text is either refused or loaded, never read or written out of bounds. (The code of an
// image is the compiler's own and is not run here: only the compiler writes images.)

#include "app/GuardedXmlReader.h"
#include "script/compiler/CompiledScriptImage.h"
#include "script/runtime/RuntimeEngine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
    const auto root = vux::GuardedXmlReader::parseText (text);

    vux::ScriptProgram program;
    juce::String rejection;

    if (! vux::script::CompiledScriptImage::read (root.get(), program, rejection))
        return 0;

    vux::RuntimeEngine engine;
    engine.RegisterDynamicObjects();

    try
    {
        engine.loadProgram (program);
    }
    catch (const std::exception&)
    {
        // A built-in function the engine does not offer: the expected refusal.
    }

    return 0;
}
