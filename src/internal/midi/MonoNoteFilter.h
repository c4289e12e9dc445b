#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace vux
{

/** Monophonic play for a MIDI IN block: only the highest (or only the lowest) note held
    sounds. A new note beyond the sounding one releases it and sounds; a note inside is
    only recorded and sounds nothing, not even when the outer note is let go. Notes are
    the routed notes, after transposition.

    Its owner serialises access. Nothing here allocates.
*/
class MonoNoteFilter
{
public:
    enum class Keeps { highest, lowest };

    explicit MonoNoteFilter (Keeps notesToKeep) noexcept : keeps (notesToKeep) {}

    /** Receives the messages a filter lets through, in order. */
    struct Target
    {
        virtual ~Target() = default;
        virtual void queue (const juce::uint8* data, int size) = 0;
    };

    /** Filters one routed note message (three bytes: note-on, note-off, or note-on with
        velocity 0) into the target. */
    void process (const juce::uint8* noteMessage, Target& target) noexcept;

    /** The velocity that holds a note, 0 when it is not held. */
    int getVelocity (int note) const noexcept   { return juce::isPositiveAndBelow (note, 128) ? velocity[(size_t) note] : 0; }

private:
    int findSounding() const noexcept;

    const Keeps keeps;
    std::array<int, 128> velocity {};
    int lowestNoteSeen = 127;
    int highestNoteSeen = 0;

    JUCE_DECLARE_NON_COPYABLE (MonoNoteFilter)
};

} // namespace vux
