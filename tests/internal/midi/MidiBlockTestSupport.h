#pragma once

#include "app/Globals.h"
#include "midi/MIDIControlListener.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "platform/MidiDevices.h"

#include <gtest/gtest.h>

#include <vector>

namespace vux::test
{

/** A message's bytes in hex, as "90 3C 64". */
inline juce::String hexOf (const juce::MidiMessage& message)
{
    return juce::String::toHexString (message.getRawData(), message.getRawDataSize()).toUpperCase();
}

/** A buffer's or a list's messages in order, as "90 3C 64, 80 3C 00". */
inline juce::String hexOf (const juce::MidiBuffer& buffer)
{
    juce::StringArray texts;

    for (const auto event : buffer)
        texts.add (hexOf (event.getMessage()));

    return texts.joinIntoString (", ");
}

inline juce::String hexOf (const juce::Array<juce::MidiMessage>& messages)
{
    juce::StringArray texts;

    for (const auto& message : messages)
        texts.add (hexOf (message));

    return texts.joinIntoString (", ");
}

inline juce::MidiMessage noteOn (int channel, int note, int velocity)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

inline juce::MidiMessage noteOff (int channel, int note)
{
    return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0);
}

inline juce::MidiMessage controller (int channel, int number, int value)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}

/** Runs one audio block of a MIDI block with these messages, one sample apart, and gives
    what the block left in the MIDI buffer. */
inline juce::String processThrough (juce::AudioProcessor& block, const std::vector<juce::MidiMessage>& messages)
{
    juce::MidiBuffer midi;
    int position = 0;

    for (const auto& message : messages)
        midi.addEvent (message, position++);

    juce::AudioBuffer<float> audio (0, 256);
    block.processBlock (audio, midi);
    return hexOf (midi);
}

/** Parameter values of the MIDI IN block for plain numbers. */
inline float channelValue (int channel)    { return (float) channel / 16.0f; }
inline float noteValue (int note)          { return (float) note / 127.0f; }
inline float velocityValue (int velocity)  { return (float) (velocity - 1) / 126.0f; }
inline float transposeValue (int semitones) { return (float) semitones / 100.0f + 0.5f; }

/** A message from a device into the block, as the MIDI control listener hands it over with
    its decision. */
inline void playFromDevice (MIDIMessageReceiver& block, const juce::String& device, const juce::MidiMessage& message)
{
    const auto stamped = message.withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    block.getCollector().handleIncomingMidiMessage (device, stamped, Globals::getInstance().getMidiControlListener().decide (device, stamped));
}

/** A MIDI IN block prepared at 48 kHz and 256 frames, whose blocks the test runs on its own
    thread as the audio thread would. */
struct MidiInBlock
{
    explicit MidiInBlock (const juce::String& device = "OMNI") : block (device, Globals::getInstance())
    {
        block.prepareToPlay (48000.0, 256);
    }

    void play (const juce::String& device, const juce::MidiMessage& message) { playFromDevice (block, device, message); }

    void set (int parameter, float value) { block.setParameterValue (parameter, value); }

    /** Runs one audio block and gives its MIDI output. */
    juce::MidiBuffer process()
    {
        juce::AudioBuffer<float> audio (0, 256);
        juce::MidiBuffer midi;
        block.processBlock (audio, midi);
        return midi;
    }

    juce::String nextBlock() { return hexOf (process()); }

    MIDIMessageReceiver block;
};

/** A virtual MIDI input that Globals lists and has open, as a connected device would be. */
inline void addMidiInput (const juce::String& name)
{
    Globals::getInstance().getMidiDevices().addVirtualInput (name);
    Globals::getInstance().includeMidiDevice (name, true);
}

/** A virtual MIDI output that Globals has open. */
inline void addMidiOutput (const juce::String& name)
{
    Globals::getInstance().getMidiDevices().addVirtualOutput (name);
    Globals::getInstance().updateMidiOutputs (Globals::getInstance().getMidiDevices().getOutputNames());
}

/** What a virtual output received since the last look. */
struct OutputWatcher
{
    explicit OutputWatcher (const juce::String& outputName) : name (outputName) {}

    juce::String takeNew()
    {
        const auto all = Globals::getInstance().getMidiDevices().getMessagesSentTo (name);
        juce::Array<juce::MidiMessage> fresh;

        for (int i = seen; i < all.size(); ++i)
            fresh.add (all[i]);

        seen = all.size();
        return hexOf (fresh);
    }

    const juce::String name;
    int seen = 0;
};

} // namespace vux::test
