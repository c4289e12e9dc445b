#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace vux
{

/** What the runtime needs of a compiled script: its code bytes, the size of its global area, its
    entry names with their code addresses, its string constants and the names of the built-in
    functions it calls, in external-index order. The image reader and the test assembler fill it. */
struct ScriptProgram
{
    struct Entry
    {
        juce::String name;
        int address = -1;
    };

    std::vector<uint8_t> code;
    int dataSize = 0;
    std::vector<Entry> entries;
    juce::StringArray stringConstants;
    juce::StringArray externalFunctions;
};

} // namespace vux
