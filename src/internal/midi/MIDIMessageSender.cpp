/*
 * Feeds a rackspace's MIDI to one output device. The audio path runs through processBlock(), which
 * filters each event by channel, note range and transposition into a reused buffer and hands the
 * whole block to the output at once. The other path sends single messages directly: parameter
 * changes, activation messages, injected ones and the all-notes-off of reset(), none of them
 * filtered. Both paths read the atomic output pointer, which is swapped under the Globals output
 * lock and then the callback lock, in that order. A table of note routes, used by processBlock()
 * alone, lets each release follow its note even when settings change in between.
 */
#include "internal/midi/MIDIMessageSender.h"

#include "app/Globals.h"
#include "midi/MidiBlockShowServices.h"
#include "internal/midi/MidiBlockValues.h"
#include "platform/MidiOutputSink.h"
#include "app/NumberText.h"

namespace vux
{

namespace
{
// Room set aside in the constructor so that filling the buffer on the audio thread needs no
// allocation until a block's events outgrow it.
constexpr size_t reservedSendBytes = 4096;

juce::String trueFalse (bool value)
{
    return value ? "True" : "False";
}

/** Doubles as the class library writes them in a state: fixed point, 20 decimals. */
juce::String stateDouble (float value)
{
    return juce::String ((double) value, 20);
}
} // namespace

//==============================================================================
MIDIMessageSender::MIDIMessageSender (const juce::String& deviceNameToUse, Globals& services)
    : InternalPlugin (InternalBlockTable::get (InternalBlockTable::Kind::midiOut)),
      globals (services),
      deviceName (deviceNameToUse)
{
    resendWidgetsOnActivation = true;

    // A default-constructed atomic has no defined value before C++20, so each one is set before
    // anything can read it.
    for (auto& value : controllerValues)
        value = 0;

    toSend.ensureSize (reservedSendBytes);
    // No audio channels in or out: the block only handles MIDI.
    setPlayConfigDetails (0, 0, 44100.0, blockSize);
    createParameters (numParameters);
    connectToDevice();
}

MIDIMessageSender::~MIDIMessageSender() = default;

// Without show services the answer is false, so a block used outside a show still sends.
bool MIDIMessageSender::isShowLoading() noexcept
{
    const auto* show = MidiBlockShowServices::getCurrent();
    return show != nullptr && show->isLoading();
}

void MIDIMessageSender::fillInPluginDescription (juce::PluginDescription& description) const
{
    InternalPlugin::fillInPluginDescription (description);
    description.name = displayName;
    description.descriptiveName = deviceName;
}

void MIDIMessageSender::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    setPlayConfigDetails (0, 0, sampleRate, maximumExpectedSamplesPerBlock);
    blockSize = maximumExpectedSamplesPerBlock;
}

//==============================================================================
void MIDIMessageSender::setOutput (MidiOutputSink* newOutput)
{
    // Globals' lock first, then the block's: Globals holds its lock when it disconnects
    // the block before closing an output.
    const juce::ScopedLock outputLock (globals.getMidiOutputLock());
    // JUCE's lock around the audio callback. processBlock() takes no lock of its own and keeps
    // using the pointer it read at its start, so the swap has to wait for a running block.
    const juce::ScopedLock callback (getCallbackLock());
    output = newOutput;
}

void MIDIMessageSender::connectToDevice()
{

    // An unknown device changes nothing: display name and output stay as they were.
    if (globals.getMidiOutputIndex (deviceName) < 0)
        return;

    displayName = "MIDI Out (" + deviceName + ")";
    // Held across the look-up and the store, so that the output found cannot be closed in between.
    // setOutput() takes the same lock again, which a JUCE critical section allows on one thread.
    const juce::ScopedLock outputLock (globals.getMidiOutputLock());
    setOutput (globals.getMidiOutput (deviceName));
}

void MIDIMessageSender::setDeviceName (const juce::String& newDeviceName)
{
    if (globals.getMidiOutputIndex (newDeviceName) < 0)
        return;

    // The order matters: reset() needs the old output still in place to end the notes sounding
    // there. Only then is the output detached and the name changed, since connectToDevice() looks
    // up the new name. An unknown name has already returned above and keeps the present device.
    reset();
    setOutput (nullptr);
    deviceName = newDeviceName;
    connectToDevice();
}

void MIDIMessageSender::setDeviceConnected (bool available)
{
    const juce::ScopedLock outputLock (globals.getMidiOutputLock());

    // A device reported as available but not known to Globals leaves the output untouched.
    if (! available)
        setOutput (nullptr);
    else if (globals.getMidiOutputIndex (deviceName) >= 0)
        setOutput (globals.getMidiOutput (deviceName));
}

//==============================================================================
void MIDIMessageSender::sendMessageNow (MidiOutputSink* sink, const juce::MidiMessage& message) const
{
    // A cheap early exit only; whether the output is still open can be decided only under the lock
    // taken next.
    if (sink == nullptr || isShowLoading())
        return;

    const juce::ScopedLock outputLock (globals.getMidiOutputLock());

    // The caller's output may have been closed since it was read.
    if (! globals.isOpenMidiOutput (sink))
        return;

    sink->sendMessageNow (message);
    globals.flashMidiOutActivity();
}

// The message goes out as it is: forced channel, note range, transposition and the program-change
// filter belong to processBlock(). The second argument has no effect here.
void MIDIMessageSender::processMidiMessage (const juce::MidiMessage& message, bool)
{
    if (! isShowLoading())
        sendNowHoldingLock (message, true);
}

void MIDIMessageSender::sendNowHoldingLock (const juce::MidiMessage& message, bool flashActivity)
{
    // The pointer is read after the lock is taken. setOutput() needs the same lock, so the output
    // cannot be swapped between the read and the send.
    const juce::ScopedLock outputLock (globals.getMidiOutputLock());

    if (auto* sink = output.load())
    {
        sink->sendMessageNow (message);

        if (flashActivity)
            globals.flashMidiOutActivity();
    }
}

void MIDIMessageSender::sendActivationMessages()
{
    // Same lock order as setOutput(); taking them the other way round could deadlock against it.
    const juce::ScopedLock outputLock (globals.getMidiOutputLock());
    const juce::ScopedLock callback (getCallbackLock());
    auto* sink = output.load();

    if (sink == nullptr || isShowLoading())
        return;

    const auto channelToUse = channel.load();

    // Bank before program: a MIDI device applies a bank select (controller 0 for the high part, 32
    // for the low) with the next program change. The masks keep the values within the 7 bits of a
    // data byte.
    if (sendBankSelect.load())
    {
        sink->sendMessageNow (juce::MidiMessage::controllerEvent (channelToUse, 0, bankMSB.load() & 0x7f));
        sink->sendMessageNow (juce::MidiMessage::controllerEvent (channelToUse, 32, bankLSB.load() & 0x7f));
        globals.flashMidiOutActivity();
    }

    if (sendProgramChange.load())
    {
        sink->sendMessageNow (juce::MidiMessage::programChange (channelToUse, programToSend.load() & 0x7f));
        globals.flashMidiOutActivity();
    }
}

void MIDIMessageSender::reset()
{
    // An inactive block sends nothing, which is why rackspaceDeactivating() calls this before it
    // clears the flag.
    if (! active.load() || isShowLoading())
        return;

    // Notes sounding now are ended by this; the ways they went are of no use any more.
    forgetNoteRoutes = true;

    const juce::ScopedLock outputLock (globals.getMidiOutputLock());
    auto* sink = output.load();

    if (sink == nullptr)
        return;

    // With a forced channel only the current one gets the message; otherwise all 16 do.
    if (mapAllToChannel.load())
    {
        sink->sendMessageNow (juce::MidiMessage::allNotesOff (channel.load()));
        return;
    }

    for (int channelToEnd = 1; channelToEnd <= 16; ++channelToEnd)
        sink->sendMessageNow (juce::MidiMessage::allNotesOff (channelToEnd));
}

void MIDIMessageSender::rackspaceActivating()
{
    active = true;
    sendActivationMessages();
}

bool MIDIMessageSender::rackspaceDeactivating (bool)
{
    // Notes are ended at once whatever the argument says. Reset comes first because it does
    // nothing once active is false.
    reset();
    active = false;
    return false;
}

//==============================================================================
void MIDIMessageSender::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    // Read once, so that the check and the send below use the same output.
    auto* sink = output.load();

    if (isSuspended() || sink == nullptr)
        return;

    // The table is cleared here and not in reset(), so that only the audio callback writes to it.
    // The exchange takes the request and clears it in one step, so one arriving meanwhile waits
    // for the next block. It stands before the empty check so that a block without events honours
    // it too.
    if (forgetNoteRoutes.exchange (false))
        noteRoutes.fill ({});

    if (midi.isEmpty())
        return;

    globals.flashMidiOutActivity();
    // Clearing keeps the storage reserved in the constructor.
    toSend.clear();
    MidiBufferAppender output (toSend);

    for (const auto event : midi)
        filterInto (event, output);

    // Sent at once, in order; the sample positions are not waited for.
    sink->sendBlockOfMessagesNow (toSend);

    // The open editor's keyboard shows what went out. What its own input queued in the
    // state lands in the buffer after it was sent: the keyboard has sent those notes itself.
    if (isEditorOpen())
        keyboardState.processNextMidiBuffer (toSend, blockSize, 1, true);
}

void MIDIMessageSender::filterInto (const juce::MidiMessageMetadata& event, MidiBufferAppender& output)
{
    const auto* data = event.data;
    const auto size = event.numBytes;

    if (size < 1)
        return;

    const int status = data[0];

    // System and system exclusive messages pass as they are.
    if (status >= 0xf0 || size > 3)
    {
        output.add (data, size, event.samplePosition);
        return;
    }

    // A copy, because the event's bytes belong to the incoming buffer. Missing data bytes read as
    // 0, and only the original size is passed on.
    juce::uint8 bytes[3] = { data[0], size > 1 ? data[1] : (juce::uint8) 0, size > 2 ? data[2] : (juce::uint8) 0 };

    // Channels are kept as 1 to 16 but sent as 0 to 15: with channel 2 forced, status 0x93 becomes
    // 0x91. The status variable keeps the incoming channel, which routeNote() needs to find the
    // note's entry.
    if (mapAllToChannel.load())
        bytes[0] = (juce::uint8) ((status & 0xf0) | (channel.load() - 1));

    const auto kind = status & 0xf0;

    if (kind == 0xc0 && ! passIncomingProgramChange.load())
        return;

    // A note message without all three bytes is dropped before routeNote() can read a padded
    // velocity of 0 as a release.
    if ((kind == 0x80 || kind == 0x90) && (size < 3 || ! routeNote (bytes, status)))
        return;

    output.add (bytes, size, event.samplePosition);
}

// Rewrites the note in place and returns whether to send it. Entries are found by the incoming
// channel and note, not the outgoing ones: note 60 on channel 3 (status 0x92) uses entry 2 * 128 +
// 60 = 316.
bool MIDIMessageSender::routeNote (juce::uint8* bytes, int sourceStatus)
{
    const int note = bytes[1];

    // A larger value would land in the next channel's entries or past the last one.
    if (note > 127)
        return false;

    auto& route = noteRoutes[(size_t) ((sourceStatus & 0x0f) * 128 + note)];
    // A note-on with velocity 0 is a release in MIDI and is treated as one.
    const auto isNoteOn = (bytes[0] & 0xf0) == 0x90 && bytes[2] > 0;

    // A release leaves the way its note went, whatever the settings are now.
    if (! isNoteOn && route.state != NoteRoute::unknown)
    {
        // If note 60 went out as 72 and the transposition has since gone back to 0, its release
        // still goes out as 72. The release of a dropped note is dropped too. The entry is then
        // free, so a second release goes by the current settings.
        const auto wasRouted = route.state == NoteRoute::routed;
        bytes[0] = (juce::uint8) ((bytes[0] & 0xf0) | (route.channel - 1));
        bytes[1] = route.note;
        route.state = NoteRoute::unknown;
        return wasRouted;
    }

    // The range is tested on the incoming pitch, before transposition.
    if (note < minNote.load() || note > maxNote.load())
    {
        // Remembered so that the release stays dropped even if the range is widened while the key
        // is held.
        if (isNoteOn)
            route = { NoteRoute::dropped, 0, 0 };

        return false;
    }

    // A note that transposition would push out of range keeps its own pitch.
    if (const auto transposed = note + transpose.load(); juce::isPositiveAndBelow (transposed, 128))
        bytes[1] = (juce::uint8) transposed;

    // Stores what really leaves, after channel forcing and transposition. A repeated note-on
    // overwrites the entry, so the release follows the latest one.
    if (isNoteOn)
        route = { NoteRoute::routed, (juce::uint8) ((bytes[0] & 0x0f) + 1), bytes[1] };

    return true;
}

//==============================================================================
juce::String MIDIMessageSender::getParameterNameOf (int index) const
{
    if (index >= firstControllerParameter && index < firstControllerParameter + 128)
    {
        const auto controller = index - firstControllerParameter;
        juce::String name ("CC " + juce::String (controller));

        // JUCE returns null for controllers without a name; those show the number alone.
        if (const auto* controllerName = juce::MidiMessage::getControllerName (controller))
            name << " - " << controllerName;

        return name;
    }

    switch (index)
    {
        case channelParameter:           return "Channel Number";
        case minNoteParameter:           return "MinNote";
        case maxNoteParameter:           return "MaxNote";
        case transposeParameter:         return "Transpose";
        case forceChannelParameter:      return "Force MIDI Channel";
        case programChangeParameter:     return "Send PC Message on activate";
        case passProgramChangeParameter: return "Pass through incoming PC messages";
        default:                         return {};
    }
}

float MIDIMessageSender::getParameterValue (int index) const
{
    if (index >= firstControllerParameter && index < firstControllerParameter + 128)
        return (float) controllerValues[(size_t) (index - firstControllerParameter)].load() / 127.0f;

    switch (index)
    {
        case channelParameter:           return (float) (channel.load() - 1) / 15.0f;
        case minNoteParameter:           return (float) minNote.load() / 127.0f;
        case maxNoteParameter:           return (float) maxNote.load() / 127.0f;
        // Centred on 0.5 with 0.01 per semitone: +12 gives 0.62, and writeParameter() turns 0.62
        // back into 12.
        case transposeParameter:         return (float) transpose.load() / 100.0f + 0.5f;
        case forceChannelParameter:      return mapAllToChannel.load() ? 1.0f : 0.0f;
        case programChangeParameter:     return (float) lastProgramSent.load() / 127.0f;
        case passProgramChangeParameter: return passIncomingProgramChange.load() ? 1.0f : 0.0f;
        default:                         return 0.0f;
    }
}

juce::String MIDIMessageSender::getParameterValueText (int index) const
{
    if (index >= firstControllerParameter && index < firstControllerParameter + 128)
        return juce::String (controllerValues[(size_t) (index - firstControllerParameter)].load()) + " ";

    switch (index)
    {
        case channelParameter:           return juce::String (channel.load()) + " ";
        case minNoteParameter:           return MidiBlockValues::noteName (minNote.load());
        case maxNoteParameter:           return MidiBlockValues::noteName (maxNote.load());
        case forceChannelParameter:      return trueFalse (mapAllToChannel.load());
        case programChangeParameter:     return juce::String (lastProgramSent.load()) + " ";
        case passProgramChangeParameter: return trueFalse (passIncomingProgramChange.load());

        case transposeParameter:         return MidiBlockValues::transposeText (transpose.load());

        default:
            return {};
    }
}

int MIDIMessageSender::writeParameter (int index, float rawValue)
{
    const auto v = MidiBlockValues::clampedParameter (rawValue);

    if (index >= firstControllerParameter && index < firstControllerParameter + 128)
    {
        const auto controller = index - firstControllerParameter;
        const auto value = MidiBlockValues::nearest (127.0 * v);
        controllerValues[(size_t) controller] = value;

        // The value is kept even while a show loads; only the sending is skipped.
        if (! isShowLoading())
            sendNowHoldingLock (juce::MidiMessage::controllerEvent (channel.load(), controller, value), false);

        return index;
    }

    switch (index)
    {
        // The small addition makes up for float rounding: channel 8 is stored as 7/15, and a
        // product of 6.99999 instead of 7 would be cut down to channel 7.
        case channelParameter:           channel = juce::jlimit (1, 16, 1 + (int) (v * 15.0f + 1.0e-4f)); break;
        case minNoteParameter:           minNote = MidiBlockValues::nearest (127.0 * v); break;
        case maxNoteParameter:           maxNote = MidiBlockValues::nearest (127.0 * v); break;
        case transposeParameter:         transpose = MidiBlockValues::nearest ((v - 0.5) * 100.0); break;
        case forceChannelParameter:      mapAllToChannel = v >= 0.5f; break;
        case passProgramChangeParameter: passIncomingProgramChange = v >= 0.5f; break;

        case programChangeParameter:
        {
            // Without an output, or while loading, nothing is sent and nothing kept.
            if (output.load() == nullptr || isShowLoading())
                break;

            const auto program = MidiBlockValues::nearest (127.0 * v);
            // Kept apart from programToSend, which is what activation sends and which this
            // parameter leaves alone.
            lastProgramSent = program;
            sendNowHoldingLock (juce::MidiMessage::programChange (channel.load(), program), false);
            break;
        }

        default:
            break;
    }

    showBlockChangeInEditor();
    return index;
}

//==============================================================================
void MIDIMessageSender::writeState (juce::XmlElement& state)
{
    // Parameters are stored as their 0 to 1 values, the bank and program numbers below as plain
    // integers. The last program sent through the parameter is not stored.
    for (int controller = 0; controller < 128; ++controller)
        state.setAttribute ("paramCC" + juce::String (controller), stateDouble (getParameterValue (firstControllerParameter + controller)));

    state.setAttribute ("ChannelNumber", stateDouble (getParameterValue (channelParameter)));
    state.setAttribute ("MapAllToChannel", stateDouble (getParameterValue (forceChannelParameter)));
    state.setAttribute ("MinNote", stateDouble (getParameterValue (minNoteParameter)));
    state.setAttribute ("MaxNote", stateDouble (getParameterValue (maxNoteParameter)));
    state.setAttribute ("Transpose", stateDouble (getParameterValue (transposeParameter)));
    state.setAttribute ("sendPC", sendProgramChange.load() ? 1 : 0);
    state.setAttribute ("sendBank", sendBankSelect.load() ? 1 : 0);
    state.setAttribute ("pcToSend", programToSend.load());
    state.setAttribute ("bankMSB", bankMSB.load());
    state.setAttribute ("bankLSB", bankLSB.load());
    state.setAttribute ("passThruIncomingPC", passIncomingProgramChange.load() ? 1 : 0);
}

void MIDIMessageSender::restoreState (const juce::XmlElement& state)
{
    // Stored as they are: restoring sends nothing and tells no one.
    for (int controller = 0; controller < 128; ++controller)
        if (const auto name = "paramCC" + juce::String (controller); state.hasAttribute (name))
            controllerValues[(size_t) controller] = MidiBlockValues::nearest (127.0 * MidiBlockValues::clampedParameter ((float) NumberText::doubleAttribute (state, name)));

    // A missing attribute falls back to the present value, so the parameter stays as it is.
    const auto restore = [&] (int index, const char* attribute)
    {
        setParameterValue (index, (float) NumberText::doubleAttribute (state, attribute, getParameterValue (index)));
    };

    restore (channelParameter, "ChannelNumber");
    // Written as a decimal such as 1.000, which still works as a flag because JUCE judges a
    // boolean attribute by its first character. When missing, the channel is forced.
    setParameterValue (forceChannelParameter, state.getBoolAttribute ("MapAllToChannel", true) ? 1.0f : 0.0f);
    restore (minNoteParameter, "MinNote");
    restore (maxNoteParameter, "MaxNote");
    restore (transposeParameter, "Transpose");

    sendProgramChange = state.getBoolAttribute ("sendPC", false);
    sendBankSelect = state.getBoolAttribute ("sendBank", false);
    // Limited here because a state may hold any number, while a MIDI data byte ends at 127.
    programToSend = juce::jlimit (0, 127, NumberText::intAttribute (state, "pcToSend", 0));
    bankMSB = juce::jlimit (0, 127, NumberText::intAttribute (state, "bankMSB", 0));
    bankLSB = juce::jlimit (0, 127, NumberText::intAttribute (state, "bankLSB", 0));
    passIncomingProgramChange = state.getBoolAttribute ("passThruIncomingPC", false);
    // The values assigned directly above bypass writeParameter() and its editor update, so the
    // editor is told here.
    showBlockChangeInEditor();
}

} // namespace vux
