/*
 * Keeps a list of interval shapes in lexicographic order and finds one by binary search. The
 * constructor fills the list through the same insertion that later additions use, so the order
 * holds from the start. Insertion and search both rest on the one comparison below; a search gives
 * right answers only while the two agree.
 */
#include "script/runtime/ChordRecognizer.h"

#include <algorithm>

namespace vux
{

namespace
{
    bool isLess (const juce::Array<int>& a, const juce::Array<int>& b) noexcept
    {
        // {0, 4, 7} sorts before {0, 4, 7, 12}, which in turn sorts before {0, 4, 8}, because 7 <
        // 8 decides at the third element whatever follows.
        return std::lexicographical_compare (a.begin(), a.end(), b.begin(), b.end());
    }
} // namespace

ChordRecognizer::ChordRecognizer()
{
    addDefaultChords();
}

AllocatorThreadSafe& ChordRecognizer::getPool()
{
    static AllocatorThreadSafe pool (sizeof (ChordRecognizer), "ChordRecognizer");
    return pool;
}

juce::String ChordRecognizer::ToString() const
{
    juce::String text;

    for (const auto& definition : definitions)
    {
        for (auto interval : definition.intervals)
            text << interval << " ";

        text << "\n";
    }

    return text;
}

void ChordRecognizer::AddChordInterval (const juce::Array<int>& intervals, const juce::String& name, int rootOffset)
{
    // After the last definition that is not greater: equal lists keep their order of adding.
    const auto place = std::upper_bound (definitions.begin(), definitions.end(), intervals,
                                         [] (const juce::Array<int>& value, const ChordDefinition& d) { return isLess (value, d.intervals); });

    // The distance from the beginning is the insertion index: with only {0, 4, 7} and {0, 4, 8}
    // present, {0, 4, 7, 12} goes in at 1. For a list greater than all others it equals the size,
    // which appends.
    definitions.insert ((int) (place - definitions.begin()), { intervals, name, rootOffset });
}

int ChordRecognizer::IndexOfIntervals (const juce::Array<int>& intervals) const
{
    const auto found = std::lower_bound (definitions.begin(), definitions.end(), intervals,
                                         [] (const ChordDefinition& d, const juce::Array<int>& value) { return isLess (d.intervals, value); });

    // The search stops at the first entry that is not less, so equality must still be tested:
    // among the default shapes {0, 4, 6} lands on {0, 4, 7} and gives -1. Of several equal lists,
    // the one added first is returned.
    if (found == definitions.end() || found->intervals != intervals)
        return -1;

    return (int) (found - definitions.begin());
}

void ChordRecognizer::addDefaultChords()
{
    struct Shape
    {
        std::initializer_list<int> intervals;
        const char* name;
        int rootOffset;
    };

    // The order of the rows is free, since each is inserted in its sorted place. In { 0, 5 } the
    // root is the upper note, 5 semitones up, and the lower note is its fifth, hence the offset 5.
    static const Shape shapes[] = {
        { { 0, 1 }, "No3rd Maj7th", 1 },        { { 0, 2 }, "No3rd 7th", 0 },
        { { 0, 3 }, "Minor", 0 },               { { 0, 4 }, "Major 3", 0 },
        { { 0, 5 }, "Perfect 5", 5 },           { { 0, 6 }, "Tritone", 0 },
        { { 0, 7 }, "Perfect 5", 0 },           { { 0, 8 }, "Augmented 6", 0 },
        { { 0, 9 }, "Major 6th", 0 },           { { 0, 10 }, "Minor 7th", 0 },
        { { 0, 11 }, "Major 7th", 0 },          { { 0, 4, 7 }, "Major", 0 },
        { { 0, 4, 7, 12 }, "Major", 0 },        { { 0, 3, 8 }, "Min 6th", 0 },
        { { 0, 5, 9 }, "Major 2nd", 0 },        { { 0, 3, 7 }, "Minor", 0 },
        { { 0, 3, 7, 9 }, "Minor 6th", 0 },     { { 0, 4, 7, 9 }, "6th", 0 },
        { { 0, 3, 7, 12 }, "Minor", 0 },        { { 0, 7, 12, 15 }, "Minor", 0 },
        { { 0, 7, 12, 16 }, "Major", 0 },       { { 0, 4, 9 }, "6th", 0 },
        { { 0, 5, 8 }, "Minor 2nd", 0 },        { { 0, 3, 6 }, "Diminished root", 0 },
        { { 0, 3, 9 }, "Diminished 1st", 0 },   { { 0, 3, 6, 9 }, "Diminished", 0 },
        { { 0, 4, 7, 10 }, "7", 0 },            { { 0, 3, 7, 10 }, "Min7", 0 },
        { { 0, 6, 9 }, "Diminished 2nd", 0 },   { { 0, 4, 8 }, "Augmented", 0 },
        { { 0, 2, 7 }, "Sus2", 0 },             { { 0, 5, 10 }, "Sus2 first/Sus4 second", 0 },
        { { 0, 5, 7 }, "Sus4", 0 },             { { 0, 4, 7, 11 }, "Maj7", 0 },
        { { 0, 3, 7, 8 }, "Maj7 1st", 0 },      { { 0, 4, 5, 9 }, "Maj7 2nd", 0 },
    };

    // Emptied first, so that a repeated call rebuilds the table instead of doubling every shape.
    definitions.clearQuick();

    for (const auto& shape : shapes)
        AddChordInterval (juce::Array<int> (shape.intervals), shape.name, shape.rootOffset);
}

} // namespace vux
