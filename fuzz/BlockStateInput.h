#pragma once

// What the targets that restore a block's saved state share: the fuzzer's bytes turned into a
// state (the process set-up is FuzzSupport's).

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>

namespace vux::fuzz
{

/** XML text is stored as the blocks store their state; anything else is handed over as raw
    state bytes. */
inline juce::MemoryBlock blockStateFrom (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryBlock state;
    const auto* text = reinterpret_cast<const char*> (data);

    if (juce::CharPointer_UTF8::isValidString (text, (int) size))
        if (const auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) size)))
        {
            juce::AudioProcessor::copyXmlToBinary (*xml, state);
            return state;
        }

    state.append (data, size);
    return state;
}

} // namespace vux::fuzz
