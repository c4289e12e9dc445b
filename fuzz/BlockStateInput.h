#pragma once

// What the targets that restore a block's saved state share: a private home for the settings
// and this thread as the message thread, and the fuzzer's bytes turned into a state.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace vux::fuzz
{

/** Once per process: HOME and XDG_CONFIG_HOME in a fresh folder, and the message thread. */
inline void setUpBlockProcess (const char* folderPattern)
{
    static const bool done = [folderPattern]
    {
        auto pattern = std::string (folderPattern);

        if (const char* home = ::mkdtemp (pattern.data()))
        {
            ::setenv ("HOME", home, 1);
            ::setenv ("XDG_CONFIG_HOME", (std::string (home) + "/.config").c_str(), 1);
        }

        // Lives until the process ends, as the blocks' shared services do.
        new juce::ScopedJuceInitialiser_GUI();
        return true;
    }();

    juce::ignoreUnused (done);
}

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
