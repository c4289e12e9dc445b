// A VST 2 program (".fxp") or bank (".fxb") file offered to "Import FXP/FXB File...". What the
// check lets through is read here as the class library's loader reads it, from a buffer of
// exactly the file's size, so a size the check missed reads outside it.
#include "FuzzSupport.h"

#include "plugins/PluginPresetFile.h"

#include <memory>

namespace
{
juce::int32 word (const juce::uint8* bytes, size_t offset)
{
    return (juce::int32) juce::ByteOrder::bigEndianInt (bytes + offset);
}

juce::uint32 touchProgram (const juce::uint8* bytes, size_t offset)
{
    juce::uint32 sum = 0;
    const auto numParams = word (bytes, offset + 24);

    for (juce::int32 i = 0; i < numParams; ++i)
        sum += (juce::uint32) word (bytes, offset + 56 + (size_t) i * 4);

    return sum;
}

juce::uint32 touchChunk (const juce::uint8* bytes, size_t sizeOffset, size_t dataOffset)
{
    juce::uint32 sum = 0;

    for (juce::int32 i = 0; i < word (bytes, sizeOffset); ++i)
        sum += bytes[dataOffset + (size_t) i];

    return sum;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    vux::fuzz::initialiseProcess();
    const juce::MemoryBlock block (data, size);
    const int currentProgram = (int) (size % 3);

    if (! vux::PluginPresetFile::isSafeVstProgramData (block, currentProgram))
        return 0;

    auto exact = std::make_unique<juce::uint8[]> (size);
    std::memcpy (exact.get(), data, size);
    const auto* bytes = exact.get();
    volatile juce::uint32 sum = 0;
    const juce::String magic (reinterpret_cast<const char*> (bytes + 8), 4);

    if (magic == "FxCk")
    {
        sum += touchProgram (bytes, 0);
    }
    else if (magic == "FxBk")
    {
        const auto numPrograms = word (bytes, 24);
        const auto length = 56 + (size_t) word (bytes, 156 + 24) * 4;

        for (juce::int32 i = 0; i < numPrograms; ++i)
            sum += touchProgram (bytes, 156 + (size_t) i * length);
    }
    else if (magic == "FBCh")
    {
        sum += touchChunk (bytes, 156, 160);
    }
    else if (magic == "FPCh")
    {
        sum += touchChunk (bytes, 56, 60);
    }

    return (int) (sum & 0);
}
