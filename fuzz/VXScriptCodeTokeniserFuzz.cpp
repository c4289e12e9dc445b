// Colours any text as the script editor does. The editor stops colouring a line at a token
// that does not move forward, so such a token only leaves the rest uncoloured; what must
// hold is that reading never runs past the text or faults on it.
#include "app/Utf8Text.h"
#include "ui/script/VXScriptCodeTokeniser.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::CodeDocument document;
    // Script files reach the editor as the program reads any text file.
    document.replaceAllContent (vux::Utf8Text::fromData (data, size));

    vux::VXScriptCodeTokeniser tokeniser;
    juce::CodeDocument::Iterator source (document);

    while (! source.isEOF())
    {
        const auto before = source.getPosition();
        tokeniser.readNextToken (source);

        if (source.getPosition() <= before)
            break;
    }

    return 0;
}
