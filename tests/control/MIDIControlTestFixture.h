#pragma once

#include "app/Globals.h"
#include "widgets/WidgetTestFixture.h"

#include "app/MidiMessageText.h"
#include "midi/MIDIControlListener.h"
#include "midi/RigManager.h"
#include "platform/MidiDevices.h"

#include <thread>

namespace vux::test
{

/** The show of the test process with the MIDI control listener taking the MIDI input of a
    virtual device "Keys" (and "Pads"), as start-up wires it. Messages are sent from a thread
    of their own, as from a device's input thread. Everything the listener keeps across
    tests (settings, learning, the global commands' assignments, the rig) is reset at the end.
*/
struct MIDIControlTest : WidgetTest
{
    MIDIControlTest()
    {
        for (const auto* name : { "Keys", "Pads" })
        {
            devices().addVirtualInput (name);
            deviceManager().setMidiInputEnabled (name, true);
        }

        deviceManager().addMidiInputCallback ({}, &listener());
        resetListener();
    }

    ~MIDIControlTest() override
    {
        deviceManager().removeMidiInputCallback ({}, &listener());
        resetListener();

        for (const auto* name : { "Keys", "Pads" })
            deviceManager().setMidiInputEnabled (name, false);
    }

    static MIDIControlListener& listener()         { return Globals::getInstance().getMidiControlListener(); }
    static VuxAudioDeviceManager& deviceManager()  { return Globals::getInstance().getAudioDeviceManager(); }
    static MidiDevices& devices()                  { return Globals::getInstance().getMidiDevices(); }
    static RigManager& rigs()                      { return Globals::getInstance().getRigManager(); }

    static MIDIControlListener::GlobalMIDIListener& command (int index)
    {
        return *listener().getGlobalListener (index);
    }

    static void resetListener()
    {
        listener().finishLearning();

        for (int i = 0; i < MIDIControlListener::numGlobalCommands; ++i)
            command (i).setMIDIAssignment ({}, {}, 0, 0, false, nullptr, nullptr, false);

        auto& pc = listener().getProgramChangeSettings();
        pc.useSpecificChannel = false;
        pc.specificChannel = 0;
        pc.ignoreBankSwitch = false;
        pc.programBank = 0;
        pc.setlistAlwaysMidi = false;

        rigs().copyFrom (RigManager());
        Globals::getInstance().setSetlistMode (false);
    }

    /** Sends from a thread of its own, as a device's input thread does, and waits for it. */
    static void send (const juce::MidiMessage& message, const juce::String& device = "Keys")
    {
        std::thread input ([&] { devices().sendFromVirtualInput (device, message); });
        input.join();
    }

    /** Sends each message and lets the message thread do what they posted. */
    static void play (std::initializer_list<juce::MidiMessage> messages, const juce::String& device = "Keys")
    {
        for (const auto& message : messages)
        {
            send (message, device);
            runPendingMessages();
        }
    }

    /** Assigns the callback to a message of a device as learning would file it. */
    static void assign (MIDIControlListenerCallback& callback, const juce::MidiMessage& message,
                        const juce::String& device = "Keys", bool momentary = false)
    {
        callback.setMIDIAssignment (describeMidiMessage (device, message), device, getMidiMessageCode (message), 0,
                                    false, nullptr, nullptr, momentary);
    }

    /** An unbound knob of the first rackspace at 0, assigned to the message. */
    VuxRackWidget& knobOn (const juce::MidiMessage& message, const juce::String& device = "Keys")
    {
        auto& knob = addWidget (rackSpace);
        knob.setWidgetValue ({}, 0.0f);
        assign (knob, message, device);
        return knob;
    }
};

} // namespace vux::test
