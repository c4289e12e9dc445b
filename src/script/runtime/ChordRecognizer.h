#pragma once

#include "script/runtime/AllocatorThreadSafe.h"
#include "script/runtime/VXSRTBaseObject.h"

namespace vux
{

/** A table of chord shapes with their names, kept sorted by their interval lists (compared
    element by element; a proper prefix comes first), so that a shape is found by halving. A new
    recogniser holds 36 common shapes. */
class ChordRecognizer : public PooledObject<ChordRecognizer>
{
public:
    struct ChordDefinition
    {
        juce::Array<int> intervals; ///< semitones above the lowest note, the first being 0
        juce::String name;
        int rootOffset = 0;         ///< semitones from the lowest note up to the chord's root
    };

    ChordRecognizer();

    static AllocatorThreadSafe& getPool();

    /** One line per definition: each interval followed by a blank, then a line feed. */
    juce::String ToString() const override;

    /** Adds a definition in its sorted place; equal interval lists are kept side by side. */
    void AddChordInterval (const juce::Array<int>& intervals, const juce::String& name, int rootOffset);

    /** The index of a definition with exactly these intervals, or -1. */
    int IndexOfIntervals (const juce::Array<int>& intervals) const;

    void removeDefinition (int index) { definitions.remove (index); }

    int getNumDefinitions() const noexcept { return definitions.size(); }
    const ChordDefinition& getDefinition (int index) const { return definitions.getReference (index); }

private:
    void addDefaultChords();

    juce::Array<ChordDefinition> definitions;
};

} // namespace vux
