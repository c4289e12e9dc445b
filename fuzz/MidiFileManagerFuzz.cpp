// Standard MIDI files as a script's MidiSequence reads them: loaded, then stepped through to
// their end on a grid and without one. Whatever the bytes, loading gives a track count and
// stepping ends, never reading or writing out of bounds.

#include "script/runtime/MidiFileManager.h"
#include "script/runtime/VXSDynamicArrayInstance.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    vux::MidiFileManager player;
    juce::MemoryInputStream stream (data, size, false);

    if (player.loadMidiStream (stream) <= 0)
        return 0;

    for (int divisions : { 0, 4 })
    {
        player.resetToStart();
        player.setQuantise (divisions);
        player.mapOutputChannel (0, 3);
        player.setFollowGlobalTranspose (1, false);

        int position = 0;

        for (int step = 0; step < 2000 && ! player.isEndOfSong(); ++step)
        {
            player.collectEventsNow (position, true);
            position += divisions > 0 ? juce::jmax (1, player.getGridStep()) : 97;

            for (int track = 0; track < player.getTrackCount(); ++track)
                if (auto* events = player.getCurrentEvents (track); events != nullptr && events->count > vux::MidiFileManager::maxEventsPerCollection)
                    __builtin_trap();
        }
    }

    return 0;
}
