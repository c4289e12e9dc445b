#pragma once

#include "chordpro/ChordProItem.h"

namespace vux
{

/** One line of a ChordPro text: its items in the order they were read. */
class ChordProLine
{
public:
    ChordProLine() = default;
    virtual ~ChordProLine() = default;

    juce::OwnedArray<ChordProItem> items;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordProLine)
};

} // namespace vux
