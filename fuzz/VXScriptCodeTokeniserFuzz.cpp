// Colours any text as the script editor does: every token read moves forward, and reading
// ends at the end of the text.
#include "script/editor/VXScriptCodeTokeniser.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::CodeDocument document;
    document.replaceAllContent (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size));

    vux::VXScriptCodeTokeniser tokeniser;
    juce::CodeDocument::Iterator source (document);

    while (! source.isEOF())
    {
        const auto before = source.getPosition();
        tokeniser.readNextToken (source);

        if (source.getPosition() == before && ! source.isEOF())
            __builtin_trap();
    }

    return 0;
}
