// ChordPro files as the lyrics viewer reads them: decoded as any text file, read (with a
// transposition picked from the first byte), rendered to a page, coloured in the editor,
// and transposed in the text.
#include "app/Utf8Text.h"
#include "chordpro/ChordProAST.h"
#include "chordpro/ChordProPageBuilder.h"
#include "chordpro/VXChordProTokenizer.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Reading errors are reported on standard output; keep the fuzzer's own output readable.
    std::freopen ("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1u << 22))
        return 0;

    const auto transpose = size > 0 ? (int) (data[0] % 23) - 11 : 0;
    const auto text = vux::Utf8Text::fromData (data, size);

    vux::ChordProAST document;
    document.source = text;
    document.transpose = transpose;
    document.parse();
    vux::ChordProPageBuilder::buildBody (document);
    const auto page = vux::ChordProPageBuilder::makePage ("<style>\n\n</style>", document.html.toStdString());

    juce::CodeDocument code;
    code.replaceAllContent (text);
    vux::VXChordProTokenizer tokenizer;
    juce::CodeDocument::Iterator source (code);

    // As the code editor does: tokens until one consumes nothing.
    for (;;)
    {
        const auto before = source.getPosition();
        tokenizer.readNextToken (source);

        if (source.getPosition() <= before)
            break;
    }

    // Every character was taken into some token.
    if (source.getPosition() != code.getNumCharacters())
        __builtin_trap();

    const auto respelled = vux::ChordProPageBuilder::transposeChordText (text, transpose, (size & 1) != 0);
    (void) page;
    (void) respelled;
    return 0;
}
