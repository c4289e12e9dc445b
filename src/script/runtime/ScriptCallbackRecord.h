#pragma once

#include "script/runtime/VXSRTBaseObject.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace vux
{

class RuntimeEngine;

/** One queued callback: a fixed-size record, copied into the scheduler's preallocated queue, so
    that queueing never allocates (a MIDI message of more than 8 bytes is the one exception; such
    messages come only from the MIDI input thread). Either a script callback of an engine (entry
    address and the values to push) or a plain closure (a function with a context pointer). */
struct ScriptCallbackRecord
{
    using ClosureFunction = void (*) (void* context);

    /** Plain closure: called with the context on the scheduler thread. */
    ClosureFunction closure = nullptr;
    void* context = nullptr;

    /** Script callback: the engine, identified by its id (a destroyed engine's callbacks are
        skipped), and the engine's discard generation when the callback was queued. */
    RuntimeEngine* engine = nullptr;
    uint64_t engineId = 0;
    uint32_t engineGeneration = 0;

    /** The scheduler's clear epoch when the callback was queued. */
    uint32_t epoch = 0;

    int32_t entry = -1;

    /** The values pushed before the return marker, already in their stack form. */
    uint8_t values[16] = {};
    int8_t valueBytes = 0;

    bool pushReturnMarker = false;
    bool hasMidiMessage = false;
    bool isInitialization = false;

    juce::MidiMessage midiMessage;

    /** An object the callback receives and the record owns (an OSC message): released once,
        after the run, after a failed run, or when the record is dropped unrun. */
    VXSRTBaseObject* ownedObject = nullptr;

    /** Gives the owned object back to its pool. */
    void releaseOwnedObject() noexcept
    {
        VXSRTBaseObject::release (ownedObject);
        ownedObject = nullptr;
    }

    /** Gives the message's separate bytes back, leaving a short default message. (Copying a
        default message in: the class library's move assignment would drop the old bytes.) */
    void clearMidiMessage()
    {
        static const juce::MidiMessage shortMessage;
        midiMessage = shortMessage;
    }
};

} // namespace vux
