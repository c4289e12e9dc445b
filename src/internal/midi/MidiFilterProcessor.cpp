/*
 * Runs each event of a block through a table of atomic integers and builds the outgoing buffer
 * from the answers. findGoverningEntry turns the status byte into one table value; by it
 * processBlock drops the event, copies it or has addReplacement write another kind of message in
 * its place. Parameters, setEntry and restored state all write the same table, so a change applies
 * to events that are looked up after it.
 */
#include "internal/midi/MidiFilterProcessor.h"

#include "internal/midi/MidiBlockValues.h"
#include "app/NumberText.h"

namespace vux
{

namespace
{
constexpr size_t reservedFilterBytes = 4096;

/** The value a message carries, 0..1, in single precision so that n / 127 scaled back
    by 127 gives n again. */
float sourceValueOf (const juce::uint8* data) noexcept
{
    // Pitch bend joins two 7-bit bytes: 0 and 64 give 8192 / 16383. Controllers and polyphonic
    // aftertouch carry their value in the third byte. The default case takes the second byte, so a
    // note counts by its key number and not by its velocity: note 60 gives 60 / 127.
    switch (data[0] & 0xf0)
    {
        case 0xe0: return (float) (data[2] * 128 + data[1]) / 16383.0f;
        case 0xa0:
        case 0xb0: return (float) data[2] / 127.0f;
        default:   return (float) data[1] / 127.0f;
    }
}

int positiveOrZero (int entry) noexcept
{
    return entry > 0 ? entry : 0;
}
} // namespace

MidiFilterProcessor::MidiFilterProcessor()
    : InternalPlugin (InternalBlockTable::get (InternalBlockTable::Kind::midiFilter))
{
    // The table has no initialiser, so every entry is set to 0, which lets messages pass, before
    // anything reads it.
    for (auto& entry : filterTable)
        entry = 0;

    setPlayConfigDetails (0, 0, 44100.0, 512);
    filtered.ensureSize (reservedFilterBytes);
    createParameters (numEntries);
}

MidiFilterProcessor::~MidiFilterProcessor() = default;

int MidiFilterProcessor::getEntry (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numEntries) ? filterTable[(size_t) index].load() : 0;
}

void MidiFilterProcessor::setEntry (int index, int value) noexcept
{
    // Only the index is checked. The value is stored as it comes, and the readers sort out its
    // range.
    if (juce::isPositiveAndBelow (index, numEntries))
        filterTable[(size_t) index] = value;
}

void MidiFilterProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    setPlayConfigDetails (0, 0, sampleRate, maximumExpectedSamplesPerBlock);
}

//==============================================================================
int MidiFilterProcessor::findGoverningEntry (const juce::uint8* data, int size) const noexcept
{
    // System messages, stray data bytes and incomplete messages return 0 and so pass untouched.
    // The length test also keeps the reads of data[1] and data[2] below inside the event.
    if (size < 1 || data[0] < 0x80 || data[0] >= 0xf0
        || size < juce::MidiMessage::getMessageLengthFromFirstByte (data[0]))
        return 0;

    switch (data[0] & 0xf0)
    {
        case 0xb0: return positiveOrZero (getEntry (firstControllerEntry + (data[1] & 0x7f)));
        case 0xe0: return positiveOrZero (getEntry (pitchbendEntry));
        case 0xd0: return positiveOrZero (getEntry (aftertouchEntry));
        case 0xa0: return positiveOrZero (getEntry (polyAftertouchEntry));
        case 0xc0: return positiveOrZero (getEntry (programChangeEntry));

        case 0x80:
        case 0x90:
        {
            // The note-on and note-off entries first; what they leave, "Notes" takes.
            const auto isNoteOn = (data[0] & 0xf0) == 0x90 && data[2] > 0;

            // A note-on with velocity 0 is looked up as a note-off. An entry of 0 here does not
            // let the note pass yet: a blocking "Notes" entry still removes it.
            if (const auto entry = getEntry (isNoteOn ? noteOnEntry : noteOffEntry); entry > 0)
                return entry;

            return positiveOrZero (getEntry (notesEntry));
        }

        default:
            return 0;
    }
}

void MidiFilterProcessor::addReplacement (int entry, const juce::uint8* data, int samplePosition, MidiBufferAppender& output) const
{
    const auto value = sourceValueOf (data);
    const auto channel = data[0] & 0x0f;
    // The cast truncates: a centred bend of 8192 gives about 63.5 and is sent as 63.
    const auto scaled = (int) (value * 127.0f) & 0x7f;

    // Entries are the target's index plus one, because 0 is taken by "pass"; hence the + 1 in
    // these tests.
    if (entry == pitchbendEntry + 1)
    {
        // A 7-bit source of 127 gives 1.0 and so the full bend of 16383, which leaves as two bytes
        // of 127.
        const auto bend = (int) (value * 16383.0f);
        const juce::uint8 bytes[] = { (juce::uint8) (0xe0 | channel), (juce::uint8) (bend & 0x7f), (juce::uint8) ((bend >> 7) & 0x7f) };
        output.add (bytes, 3, samplePosition);
    }
    else if (entry == aftertouchEntry + 1 || entry == polyAftertouchEntry + 1)
    {
        // Both aftertouch targets leave as channel aftertouch, since the polyphonic kind would
        // need a key number as well.
        const juce::uint8 bytes[] = { (juce::uint8) (0xd0 | channel), (juce::uint8) scaled };
        output.add (bytes, 2, samplePosition);
    }
    else if (entry == programChangeEntry + 1)
    {
        const juce::uint8 bytes[] = { (juce::uint8) (0xc0 | channel), (juce::uint8) scaled };
        output.add (bytes, 2, samplePosition);
    }
    else if (entry > firstControllerEntry && entry <= noteOnEntry)
    {
        // Entry 13 gives controller 13 - 5 - 1 = 7. The bounds admit 6 to 133, which are
        // controllers 0 to 127; 133 is still a controller here because of the offset of one.
        const juce::uint8 bytes[] = { (juce::uint8) (0xb0 | channel), (juce::uint8) (entry - firstControllerEntry - 1), (juce::uint8) scaled };
        output.add (bytes, 3, samplePosition);
    }

    // Mapped to "Notes", "Note On" or "Note Off": a value cannot become a note, so the
    // message goes.
}

void MidiFilterProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    filtered.clear();
    MidiBufferAppender output (filtered);

    for (const auto event : midi)
    {
        const auto entry = findGoverningEntry (event.data, event.numBytes);

        if (entry >= blockedValue)
            continue;

        if (entry == 0 || entry > numEntries)
            output.add (event.data, event.numBytes, event.samplePosition);
        else
            addReplacement (entry, event.data, event.samplePosition, output);
    }

    // Swapping hands the result over without copying. The incoming events end up in the member
    // buffer, which is why it is cleared at the start of each call.
    midi.swapWith (filtered);
}

//==============================================================================
juce::String MidiFilterProcessor::getParameterNameOf (int index) const
{
    if (index >= firstControllerEntry && index < firstControllerEntry + 128)
    {
        const auto controller = index - firstControllerEntry;
        juce::String name ("CC# " + juce::String (controller));

        // The name is null for controllers that have none, which then show just their number;
        // controller 7 reads "CC# 7 Volume".
        if (const auto* controllerName = juce::MidiMessage::getControllerName (controller))
            name << " " << juce::String (controllerName).replace (" (coarse)", {});

        return name;
    }

    switch (index)
    {
        case pitchbendEntry:      return "Pitchbend";
        case aftertouchEntry:     return "Aftertouch";
        case polyAftertouchEntry: return "Polyphonic Key Aftertouch";
        case programChangeEntry:  return "Program Change";
        case notesEntry:          return "Notes";
        case noteOnEntry:         return "Note On";
        case noteOffEntry:        return "Note Off";
        default:                  return "Param " + juce::String (index);
    }
}

float MidiFilterProcessor::getParameterValue (int index) const
{
    if (! juce::isPositiveAndBelow (index, numEntries))
        return 0.0f;

    const auto entry = getEntry (index);

    if (entry == blockedValue)
        return 1.0f;

    // Only a restored state can hold values outside the parameter's range.
    return juce::jlimit (0.0f, 1.0f, 0.1f + (float) (entry - 1) * (mappingSpan / (float) numEntries));
}

juce::String MidiFilterProcessor::getParameterValueText (int index) const
{
    if (! juce::isPositiveAndBelow (index, numEntries))
        return {};

    const auto entry = getEntry (index);

    if (entry == blockedValue)
        return "Blocked";

    // Takes off the offset of one: entry 13 names index 12, controller 7.
    if (entry != 0)
        return "Mapped to " + getParameterNameOf (entry - 1);

    return "Allowed";
}

int MidiFilterProcessor::writeParameter (int index, float value)
{
    value = MidiBlockValues::clampedParameter (value);

    // The note-on and note-off parameters are plain switches at 0.5. The others have three zones:
    // pass below 0.1, blocked above 0.9, and a target kind in between, where 0.1 gives entry 1. An
    // index outside the table changes nothing.
    if (index == noteOnEntry || index == noteOffEntry)
        setEntry (index, value >= 0.5f ? blockedValue : 0);
    else if (juce::isPositiveAndBelow (index, noteOnEntry))
        setEntry (index, value < 0.1f ? 0
                                      : value > 0.9f ? blockedValue
                                                     : MidiBlockValues::nearest ((value - 0.1f) / mappingSpan * (float) numEntries + 1.0f));

    showBlockChangeInEditor();
    return index;
}

//==============================================================================
void MidiFilterProcessor::writeState (juce::XmlElement& state)
{
    // Stores the raw entries rather than the 0..1 parameter values, so no rounding comes between
    // saving and loading.
    for (int index = 0; index < numEntries; ++index)
        state.setAttribute ("param_" + juce::String (index), getEntry (index));
}

void MidiFilterProcessor::restoreState (const juce::XmlElement& state)
{
    // Entries go in directly, past the zones of writeParameter, so a state can give note-on or
    // note-off a target that their parameters cannot set.
    for (int index = 0; index < numEntries; ++index)
        setEntry (index, NumberText::intAttribute (state, "param_" + juce::String (index), 0));

    showBlockChangeInEditor();
}

} // namespace vux
