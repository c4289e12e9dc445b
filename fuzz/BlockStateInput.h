#pragma once

// What the targets that restore a block's saved state share: the fuzzer's bytes turned into a
// state (the process set-up is FuzzSupport's).

#include "app/GuardedXmlReader.h"
#include "internal/audio/InternalPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>

namespace vux::fuzz
{

/** XML text that the program's reader takes is stored in the blocks' state layout (the
    magic number, the text's size with its closing zero, the text); anything else is handed
    over as raw state bytes. The text goes in as it came: the class library's one-line XML
    writer, which would write it again, cannot write an element that follows a text and has
    children of its own (it reaches for a missing line break), and the blocks never build
    such XML. */
inline juce::MemoryBlock blockStateFrom (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryBlock state;
    const auto* text = reinterpret_cast<const char*> (data);

    if (juce::CharPointer_UTF8::isValidString (text, (int) size)
        && GuardedXmlReader::parseText (juce::String::fromUTF8 (text, (int) size)) != nullptr)
    {
        juce::MemoryOutputStream out (state, false);
        out.writeInt ((int) InternalPlugin::stateBlockMagic);
        out.writeInt ((int) size + 1);
        out.write (data, size);
        out.writeByte (0);
        return state;
    }

    state.append (data, size);
    return state;
}

} // namespace vux::fuzz
