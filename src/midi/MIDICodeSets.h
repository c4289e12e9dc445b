#pragma once

#include "app/RealtimeSnapshot.h"

#include <map>
#include <vector>

namespace vux
{

/** The message codes the learned assignments claim, per input device, with every code also
    under "OMNI" (any device). A MIDI IN block asks it, from the MIDI input and the audio
    thread, whether a message is claimed and so must stay out of its graph.

    Each code counts the assignments that claim it, so removing one assignment never frees a
    message another still claims. Pitch wheel and channel pressure carry their value in the
    first data byte, so they are claimed by status (kind and channel) alone.

    Edited on the message thread; the published snapshot is read without locks.
*/
class MIDICodeSets
{
public:
    /** The published codes: device name -> sorted claim keys. */
    struct Snapshot
    {
        std::map<juce::String, std::vector<int>> codes;

        /** Any thread, inside a SnapshotReaders::ScopedRead; never allocates. */
        bool contains (const juce::String& deviceName, int messageCode) const noexcept;
    };

    MIDICodeSets();
    ~MIDICodeSets();

    /** One more assignment claims the code from the device (and from "OMNI"). */
    void add (const juce::String& deviceName, int messageCode);

    /** One assignment fewer claims it. */
    void remove (const juce::String& deviceName, int messageCode);

    /** Message thread. */
    bool contains (const juce::String& deviceName, int messageCode) const;

    /** How many assignments claim the code from the device; message thread. */
    int getCount (const juce::String& deviceName, int messageCode) const;

    const Snapshot& read() const noexcept                    { return published.read(); }

    /** What an assignment's code claims: pitch wheel and channel pressure by status alone. */
    static int claimKey (int messageCode) noexcept;

    static constexpr const char* anyDevice = "OMNI";

private:
    void change (const juce::String& deviceName, int key, int delta);
    void publish();

    std::map<juce::String, std::map<int, int>> counts;
    RealtimeSnapshot<Snapshot> published;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDICodeSets)
};

} // namespace vux
