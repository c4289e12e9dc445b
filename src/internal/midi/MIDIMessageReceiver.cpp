/*
 * Brings the MIDI of one input, named by device or as OMNI or OSC, into a rackspace's audio graph.
 * Incoming messages go through the collector, which processBlock() drains into the graph's buffer;
 * timed ones wait in scheduledMessages. Connecting registers the collector with the listener's
 * block inputs, and disconnecting releases the held notes or leaves callbacks waiting for their
 * keys. Parameters are 0..1 outside and plain MIDI numbers in atomics inside, and their names
 * double as the keys of the saved state. The MIDI callback lock is taken before the routing lock,
 * and the audio thread and a timer share the job of suspending the block.
 */
#include "internal/midi/MIDIMessageReceiver.h"

#include "midi/MIDIControlListener.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "internal/BlockHost.h"
#include "internal/midi/MidiInOSCAddresses.h"
#include "midi/RigManager.h"
#include "midi/MidiBlockShowServices.h"
#include "internal/midi/MidiBlockValues.h"
#include "midi/MIDINoteTrackerCallback.h"
#include "app/NumberText.h"

#include <cstdlib>

namespace vux
{

namespace
{
// These two names are compared before the list of MIDI inputs is searched, so a real input that
// happened to carry one of them could not be chosen by it.
constexpr const char* omniDevice = "OMNI";
constexpr const char* oscDevice = "OSC";
constexpr int bypassTimerInterval = 10;
// With a tick every 10 ms, 200 ticks give the audio thread about two seconds to suspend the block
// itself before timerCallback() does it.
constexpr int bypassTimerTicksBeforeGivingUp = 200;

// The order must match the switches listed in getBlockSwitch() and the nine parameters from
// firstBlockSwitchParameter on: an entry moved in one place alone would name one switch and set
// another.
constexpr const char* blockSwitchNames[] = { "BlockNoteOn", "BlockNoteOff", "BlockPitchbend", "BlockAftertouch", "BlockPolytouch",
                                             "BlockControllers", "BlockModWheel", "BlockVolume", "BlockSustain" };

// Names for the parameters that belong to no numbered group, or null for any other index.
// writeState() uses these strings as attribute names, so changing one means the value under the
// old name is no longer found when a state is restored.
const char* fixedParameterName (int index)
{
    switch (index)
    {
        case MIDIMessageReceiver::minNoteParameter:               return "MinNote";
        case MIDIMessageReceiver::maxNoteParameter:               return "MaxNote";
        case MIDIMessageReceiver::transposeParameter:             return "Transpose";
        case MIDIMessageReceiver::stopAllNotesParameter:          return "StopAllNotes";
        case MIDIMessageReceiver::stickyNoteChannelParameter:     return "StickyNoteChannel";
        case MIDIMessageReceiver::stickyNoteVelocityParameter:    return "StickyNoteVelocity";
        case MIDIMessageReceiver::minNoteVelocityParameter:       return "MinNoteVelocity";
        case MIDIMessageReceiver::maxNoteVelocityParameter:       return "MaxNoteVelocity";
        case MIDIMessageReceiver::minScaledNoteVelocityParameter: return "MinScaledNoteVelocity";
        case MIDIMessageReceiver::maxScaledNoteVelocityParameter: return "MaxScaledNoteVelocity";
        case MIDIMessageReceiver::outputVelocityModeParameter:    return "OutputVelocityMode";
        case MIDIMessageReceiver::programChangeParameter:         return "PC";
        case MIDIMessageReceiver::pitchbendParameter:             return "Pitchbend";
        case MIDIMessageReceiver::aftertouchParameter:            return "Aftertouch";
        case MIDIMessageReceiver::monoLowestOnlyParameter:        return "MonoLowestOnly";
        case MIDIMessageReceiver::monoHighestOnlyParameter:       return "MonoHighestOnly";
        case MIDIMessageReceiver::oscPatchbayParameter:           return "OSCPatchbay";
        default:                                                  return nullptr;
    }
}

// Half open: with first 10 and count 16, the indices 10 to 25 are in and 26 is out.
bool isInRange (int index, int first, int count) noexcept
{
    return index >= first && index < first + count;
}

/** The key by which a held note's callback is matched to a release: channel and note for
    notes (note-on and note-off alike), else status and first data byte. */
int keyCodeOf (const juce::MidiMessage& message) noexcept
{
    // A message with fewer than two bytes counts its missing bytes as 0, so the key can be made
    // from any message without reading past its data.
    const auto* data = message.getRawData();
    const auto size = message.getRawDataSize();
    const auto status = size > 0 ? (int) data[0] : 0;
    const auto data1 = size > 1 ? (int) data[1] : 0;

    // Statuses 0x80 to 0x9f are note-off and note-on, and dropping the bit that tells them apart
    // lets a press match its release. Note 60 on the first channel gives 0x1003c from either 0x90
    // or 0x80. The 0x10000 bit keeps note keys clear of the others, which stay below it.
    if (status >= 0x80 && status < 0xa0)
        return 0x10000 | ((status & 0x0f) << 8) | data1;

    // The channel is part of the status byte, so it counts here too: controller 64 on the first
    // channel gives 0xb040, on the second 0xb140.
    return (status << 8) | data1;
}

/** A uid as saved: unsigned decimal (older files may hold a negative, signed one). */
juce::uint64 readUid (const juce::String& text)
{
    const auto trimmed = text.trim();

    // A signed value is cast back to the same 64 bits, so -1 becomes the largest unsigned number.
    if (trimmed.startsWithChar ('-'))
        return (juce::uint64) NumberText::readInt64 (trimmed);

    // Read as unsigned because a uid may lie above the largest signed 64-bit number. Text without
    // digits gives 0, which this class treats as following no rig name.
    return (juce::uint64) std::strtoull (trimmed.toRawUTF8(), nullptr, 10);
}

/** A dotted quad, each part 0..255. */
bool isDottedQuad (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, ".", {});

    // The count alone is not enough: "1..2.3" also splits into four parts, and it is the empty one
    // that rejects it below. The limit of three digits keeps each number at 999 or less before it
    // is compared with 255.
    if (parts.size() != 4)
        return false;

    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 3 || ! part.containsOnly ("0123456789") || part.getIntValue() > 255)
            return false;

    return true;
}
} // namespace

//==============================================================================
MIDIMessageReceiver::MIDIMessageReceiver (const juce::String& deviceNameToUse, Globals& services)
    : InternalPlugin (InternalBlockTable::get (InternalBlockTable::Kind::midiIn)),
      globals (services), collector (*this, services.getMidiControlListener()), deviceName (deviceNameToUse)
{
    // Each channel starts mapped to itself. The map holds 1 to 16, with 0 for off, while its index
    // counts from 0.
    for (size_t channel = 0; channel < channelOutput.size(); ++channel)
        channelOutput[channel] = (int) channel + 1;

    for (auto& latch : noteLatched)
        latch = false;

    for (auto& value : controllerValues)
        value = 0;

    // No audio channels in or out: the block only adds to the MIDI buffer.
    setPlayConfigDetails (0, 0, 44100.0, blockSize);
    createParameters (numParameters);
    scriptCallbacks.setBlockSwitches (&blockSwitches);
}

MIDIMessageReceiver::~MIDIMessageReceiver()
{
    // The timer goes first so that timerCallback() does not start on a block being taken apart.
    // The script callbacks are cleared before the disconnect, because releasing the held notes
    // asks them about each message.
    stopTimer();
    scriptCallbacks.clearCallbacks();
    ownerRackSpace = nullptr;
    disconnectMidiInput (false);

    // disconnectMidiInput() returns early when the device name is empty, so the waiting callbacks
    // and the registration are cleared here as well. Both steps do nothing when there is nothing
    // left. The switches are detached last, as scriptCallbacks holds a pointer to this object's
    // member.
    const juce::ScopedLock midiLock (globals.getMidiCallbackLock());
    deleteHeldNoteCallbacks();
    unregisterInput();
    scriptCallbacks.setBlockSwitches (nullptr);
}

//==============================================================================
const juce::String MIDIMessageReceiver::getName() const
{
    // The two special names are shown as they are, since neither a rig alias nor a connected input
    // stands behind them.
    if (deviceName == omniDevice || deviceName == oscDevice)
        return "MIDI In (" + deviceName + ")";

    // A block that follows the rig shows the rig's name for its device, present or not.

    if (deviceName.isNotEmpty() && rigUid != 0)
        if (const auto alias = RigManager::nameOf (globals.getRigManager().deviceAliases, rigUid); alias.isNotEmpty())
            return "MIDI In (" + alias + ")";

    // A named device that is not among the current inputs falls through to the plain title; its
    // name is still found in descriptiveName.
    if (deviceName.isNotEmpty() && globals.getMidiInputIndex (deviceName) >= 0)
        return "MIDI In (" + deviceName + ")";

    return "MIDI In";
}

void MIDIMessageReceiver::fillInPluginDescription (juce::PluginDescription& description) const
{
    InternalPlugin::fillInPluginDescription (description);
    description.name = getName();
    description.descriptiveName = deviceName;
}

void MIDIMessageReceiver::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    setPlayConfigDetails (0, 0, sampleRate, maximumExpectedSamplesPerBlock);
    // The collector turns time stamps into sample positions, so it has to know the new rate before
    // the next block is taken from it.
    collector.reset (sampleRate);
    blockSize = maximumExpectedSamplesPerBlock;
}

void MIDIMessageReceiver::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Events are placed within the block the graph really runs, which can be shorter than
    // the prepared block size.
    const auto numSamples = buffer.getNumSamples() > 0 ? juce::jmin (buffer.getNumSamples(), blockSize) : blockSize;
    // With 512 samples prepared and a buffer of 128, the messages are spread over 128. A buffer
    // without samples falls back to the prepared size.
    collector.removeNextBlockOfMessages (midi, numSamples);

    // The graph holds this block's callback lock around processBlock, so suspending here
    // never waits. The announcement is made from the message thread.
    if (suspendRequested.exchange (false))
    {
        suspendProcessing (true);
        bypassAnnouncementDue = true;
    }
}

void MIDIMessageReceiver::reset()
{
    // Timed messages are dropped before the held notes are released, so that a note-on still
    // waiting there cannot sound after its release.
    scheduledMessages.clear();

    {
        const juce::ScopedLock sl (collector.getRoutingLock());
        collector.releaseAndForgetHeldNotes();
    }

    // The collector's messages are stamped in seconds, while scheduledMessages counts in
    // milliseconds; hence the factor here and in the other places that feed the collector.
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;

    for (int channel = 1; channel <= 16; ++channel)
    {
        // The three messages end notes, lift the sustain pedal (controller 64) and centre the
        // pitch wheel, whose 14-bit middle is 8192. Over 16 channels that makes 48 messages for
        // the plug-ins further on.
        for (auto message : { juce::MidiMessage::allNotesOff (channel),
                              juce::MidiMessage::controllerEvent (channel, 64, 0),
                              juce::MidiMessage::pitchWheel (channel, 8192) })
        {
            message.setTimeStamp (now);
            collector.addMessageToQueue (message);
        }
    }
}

//==============================================================================
void MIDIMessageReceiver::setRackSpace (BlockHost* owner)
{
    // The owner may be null, when the block leaves its rackspace; the script callbacks then lose
    // their engine but keep the switches.
    ownerRackSpace = owner;
    scriptCallbacks.setBlockSwitches (&blockSwitches);
    scriptCallbacks.setEngine (owner != nullptr ? &owner->getScriptEngine() : nullptr);
}

bool MIDIMessageReceiver::registerOSCCallbacks (const juce::String& oscName)
{
    if (ownerRackSpace == nullptr)
        return false;

    MidiInOSCAddresses::registerAll (*this, ownerRackSpace->getOSCAddresses(), oscName);

    // Its parameters take the addresses the rackspace gives any plug-in's.
    return false;
}

void MIDIMessageReceiver::rackspaceActivated()
{
    // Connecting resets the collector, so it comes before the latches are cleared: their releases
    // are queued in that same collector.
    connectMidiInput();

    // Latched notes end when their rackspace comes back, each with its release.
    for (size_t note = 0; note < noteLatched.size(); ++note)
        if (noteLatched[note].load())
            setParameterValue (firstNoteLatchParameter + (int) note, 0.0f);
}

bool MIDIMessageReceiver::rackspaceDeactivating (bool usePatchPersist)
{
    // True tells the caller that some notes are still held and that their callbacks wait for the
    // keys to come up.
    return disconnectMidiInput (usePatchPersist);
}

void MIDIMessageReceiver::rackspaceDeactivated()
{
    // A rackspace stopped at once never ran the releases queued as it was left.
    collector.keepQueuedForNextRun();
}

//==============================================================================
void MIDIMessageReceiver::setDeviceName (const juce::String& newDeviceName)
{
    // Read before the disconnect below, which ends the listening.
    const auto wasListening = isMidiInputConnected();
    const auto suspended = isSuspended();

    // This must run under the old name: a held note without a source of its own is checked against
    // deviceName when it is released.
    if (! suspended)
        disconnectMidiInput (false);

    reset();
    deviceName = newDeviceName;
    // A device that the current rig does not list gives 0, so the block then stays with the device
    // itself and follows no name.
    rigUid = rigUidOfDevice (newDeviceName);

    // Only a block that was listening listens again: an inactive rackspace takes no input.
    if (! suspended && wasListening)
        connectMidiInput();
}

// Brings the block in line with the current rig. A block that follows a rig name moves to the
// device the rig gives that name; one that follows none adopts the name of its present device, if
// the rig has one. Nothing is reconnected when the device stays the same.
void MIDIMessageReceiver::updateDeviceFromRig()
{
    const auto& setup = globals.getRigManager();
    const auto* rig = setup.getCurrentRig();

    if (rigUid != 0)
    {
        const auto* item = rig != nullptr ? rig->findDeviceItem (rigUid) : nullptr;
        const auto rigDevice = item != nullptr ? item->midiDevice : juce::String();

        if (rigDevice.isEmpty())
        {
            // The rig plays the name on no input: the block stays where it is, and keeps
            // following the name while the name exists.
            if (RigManager::nameOf (setup.deviceAliases, rigUid).isEmpty())
                rigUid = 0;
        }
        else if (rigDevice != deviceName)
        {
            // The same order as in setDeviceName(): note the state, release under the old device,
            // reset, change the name and listen again only if it listened before.
            const auto wasListening = isMidiInputConnected();
            const auto suspended = isSuspended();

            if (! suspended)
                disconnectMidiInput (false);

            reset();
            deviceName = rigDevice;
            rigUid = rigUidOfDevice (rigDevice);

            if (! suspended && wasListening)
                connectMidiInput();
        }
    }

    // This is tested after the part above, so a block whose name has just been removed can take up
    // another name for its device in the same call.
    if (rigUid == 0 && rig != nullptr && rig->getDeviceAliasForMidiDevice (deviceName).isNotEmpty())
        rigUid = rigUidOfDevice (deviceName);
}

// Looks the device up in the current rig and gives the uid of the name it carries there, or 0 when
// there is no rig or the rig does not list the device.
juce::uint64 MIDIMessageReceiver::rigUidOfDevice (const juce::String& device) const
{
    const auto* rig = globals.getRigManager().getCurrentRig();
    const auto* item = rig != nullptr ? rig->findDeviceItemForMidiDevice (device) : nullptr;
    return item != nullptr ? item->nameUid : 0;
}

void MIDIMessageReceiver::connectMidiInput()
{
    if (deviceName.isEmpty())
        return;

    const juce::ScopedLock midiLock (globals.getMidiCallbackLock());

    // Callbacks left by an earlier disconnect go before the collector is registered again;
    // otherwise a key release could come through both the callback and the regular input.
    deleteHeldNoteCallbacks();

    {
        const juce::ScopedLock routing (collector.getRoutingLock());
        collector.setTakingNewNotes (true);
    }

    // An input that is already registered is left alone, so connecting twice does not add the
    // collector a second time.
    if (! registeredInput.has_value())
    {
        // OMNI registers under an empty name, which is why registeredInput is an optional: an
        // empty name is a registration, and no value means none. OSC, or a device that is not
        // present, registers nothing.
        if (deviceName == omniDevice)
            registeredInput = juce::String();
        else if (deviceName != oscDevice && globals.getMidiInputIndex (deviceName) >= 0)
            registeredInput = deviceName;

        if (registeredInput.has_value())
            globals.getMidiControlListener().getBlockInputs().add (*registeredInput, &collector);
    }

    // Set even when no input was registered, so a block whose device is absent still counts as
    // listening.
    listening = true;

    // With no audio device open, the collector keeps the rate it had.
    if (auto* device = globals.getAudioDeviceManager().getCurrentAudioDevice())
        collector.reset (device->getCurrentSampleRate());
}

// Stops new notes, deals with those still held and takes the collector off the input. With
// keepHeldNotes, a note whose source is known gets a callback that waits for its key, and the
// others are released at once. Returns true only if notes were to be kept and at least one
// callback is waiting.
bool MIDIMessageReceiver::disconnectMidiInput (bool keepHeldNotes)
{
    if (deviceName.isEmpty())
        return false;


    // The MIDI callback lock comes before the routing lock everywhere: the MIDI input
    // thread holds it while it hands a release to this block.
    const juce::ScopedLock midiLock (globals.getMidiCallbackLock());

    {
        const juce::ScopedLock routing (collector.getRoutingLock());

        // From now on no note starts here that the releases below would miss.
        collector.setTakingNewNotes (false);

        for (const auto& held : collector.getHeldReleases())
        {
            if (keepHeldNotes && held.source != MyMidiMessageCollector::unknownSource)
                keepNoteUntilReleased (held.source, held.release);
            else
                releaseNotesNow (held.source, held.release);
        }
    }

    // Centred on every channel, because wheel movements no longer reach this block once it is
    // unregistered and a bend would otherwise stay.
    for (int channel = 1; channel <= 16; ++channel)
        collector.addMessageToQueue (juce::MidiMessage::pitchWheel (channel, 8192)
                                         .withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001));

    unregisterInput();
    listening = false;
    return keepHeldNotes && getNumHeldNoteCallbacks() > 0;
}

void MIDIMessageReceiver::releaseNotesNow (const juce::String& source, const juce::MidiMessage& release)
{
    auto& listener = globals.getMidiControlListener();
    // Stamped with the present time: the stored release carries whatever time it was made with,
    // not the moment at which it is sent.
    const auto message = release.withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);

    // The tests run from left to right and stop at the first that claims the message, so a script
    // sees only what neither learning nor an assignment has taken. Without a source, the block's
    // own device stands in for the assignment test.
    if (listener.isLearning() || listener.isAssigned (source.isNotEmpty() ? source : deviceName, message)
        || scriptCallbacks.ProcessMidiMessage (message))
        return;

    collector.processIncomingMessage (message, true, source, false);
}

void MIDIMessageReceiver::keepNoteUntilReleased (const juce::String& source, const juce::MidiMessage& release)
{
    // A second disconnect before the block listens again finds the notes still held.
    for (auto* waiting : heldNoteCallbacks)
        if (waiting->sourceDevice == source && keyCodeOf (waiting->releaseMessage) == keyCodeOf (release))
            return;

    // The array keeps the callback and the listener gets the same pointer. disconnectMidiInput()
    // calls this with the routing lock held, the lock that also guards the array elsewhere.
    auto* callback = heldNoteCallbacks.add (new MIDINoteTrackerCallback (source, release, *this, globals.getMidiControlListener()));
    globals.getMidiControlListener().addNoteTrackerCallback (callback);
}

void MIDIMessageReceiver::handleTrackedNoteMessage (const juce::MidiMessage& message, const juce::String& sourceDevice)
{
    // Held to the end, so the release is passed on and its callback removed as one step for any
    // thread that counts or clears the callbacks.
    const juce::ScopedLock routing (collector.getRoutingLock());

    if (! globals.getMidiControlListener().isLearning() && ! scriptCallbacks.ProcessMidiMessage (message))
        collector.processIncomingMessage (message, true, sourceDevice, false);

    // Only this device's notes end: the same key released on another device is another
    // note.
    const auto code = keyCodeOf (message);

    // Runs backwards because remove() shifts the later entries down; going forwards would skip the
    // one after each removal.
    for (auto i = heldNoteCallbacks.size(); --i >= 0;)
        if (auto* callback = heldNoteCallbacks[i]; callback->sourceDevice == sourceDevice && keyCodeOf (callback->releaseMessage) == code)
            heldNoteCallbacks.remove (i);
}

int MIDIMessageReceiver::getNumHeldNoteCallbacks() const
{
    const juce::ScopedLock routing (collector.getRoutingLock());
    return heldNoteCallbacks.size();
}

void MIDIMessageReceiver::deleteHeldNoteCallbacks()
{
    const juce::ScopedLock routing (collector.getRoutingLock());
    heldNoteCallbacks.clear();
}

void MIDIMessageReceiver::unregisterInput()
{
    if (! registeredInput.has_value())
        return;

    globals.getMidiControlListener().getBlockInputs().remove (*registeredInput, &collector);
    registeredInput.reset();
}

//==============================================================================
void MIDIMessageReceiver::injectMidiMessage (const juce::MidiMessage& message)
{
    // The message's own time stamp is taken as the due time. The other methods that push here use
    // the millisecond counter for it, so a caller should stamp on that clock.
    scheduledMessages.push (message, message.getTimeStamp(), injectedEntry);
}

void MIDIMessageReceiver::injectMidiMessageLater (const juce::MidiMessage& message, double delayMilliseconds)
{
    // A delay of 0 makes the message due at once, which is how writeProgramChange() uses it.
    scheduledMessages.push (message, juce::Time::getMillisecondCounterHiRes() + delayMilliseconds, injectedEntry);
}

void MIDIMessageReceiver::scheduleMidiMessage (const juce::MidiMessage& message, double delayMilliseconds)
{
    // The program-change policy asks the show and the settings, which the audio thread
    // must not do: it is applied now, and the entry carries the answer.
    const auto flag = message.isProgramChange() && ! passesProgramChangePolicy (message) ? scheduledRefusedProgramChange
                                                                                        : scheduledEntry;
    // Stored as an absolute time: a delay of 250 asked for at 10000 ms is due at 10250, however
    // late the queue is looked at.
    scheduledMessages.push (message, juce::Time::getMillisecondCounterHiRes() + delayMilliseconds, flag);
}

// Takes note-ons and note-offs only; any other message is dropped without a word to the caller.
void MIDIMessageReceiver::scheduleSourcelessNote (const juce::MidiMessage& message, double delayMilliseconds)
{
    if (message.isNoteOnOrOff())
        scheduledMessages.push (message, juce::Time::getMillisecondCounterHiRes() + delayMilliseconds, scheduledSourcelessEntry);
}

void MIDIMessageReceiver::processMidiMessage (const juce::MidiMessage& message, bool alwaysPassProgramChange)
{
    // Passed on without a source and without note tracking, so these notes do not take part in the
    // hand-over at a disconnect.
    collector.processIncomingMessage (message, false, {}, alwaysPassProgramChange);
}

void MIDIMessageReceiver::processIncomingMessage (const juce::MidiMessage& message, bool trackNotes,
                                                  const juce::String& sourceDevice, bool alwaysPassProgramChange)
{
    collector.processIncomingMessage (message, trackNotes, sourceDevice, alwaysPassProgramChange);
}

bool MIDIMessageReceiver::passesProgramChangePolicy (const juce::MidiMessage& message) const
{
    auto* settings = AppSettings::getInstance().userSettings;

    // Missing settings count as the option being off, so program changes are refused by default.
    if (settings == nullptr || ! settings->getBoolValue ("passUnusedPCMessages", false))
        return false;

    const auto* show = MidiBlockShowServices::getCurrent();
    // With the option on, only programs the show has a use for are refused; without a show none is
    // in use, so all pass.
    return show == nullptr || ! show->isProgramChangeUsed (message.getProgramChangeNumber());
}

void MIDIMessageReceiver::registerScriptCallbacks (const juce::String& handle)
{
    scriptCallbacks.registerScriptCallbacks (handle);
}

//==============================================================================
void MIDIMessageReceiver::setOSCTargetFromText (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ":", {});

    // A StringArray gives an empty string for an index beyond its end, so text without a colon can
    // be read here before the count is checked.
    const auto ip = tokens[0].trim();
    const auto portText = tokens[1].trim();
    const auto port = portText.getIntValue();

    // Only a dotted quad with a real port is a target; anything else (a host name, a
    // missing port) leaves the target as it was and the patchbay off.
    if (tokens.size() != 2 || ! isDottedQuad (ip) || portText.isEmpty() || portText.length() > 5
        || ! portText.containsOnly ("0123456789") || port < 1 || port > 65535)
    {
        oscPatchbay = false;
        return;
    }

    // Address and port change together under the routing lock, so getOSCTargetText() cannot pair a
    // new address with an old port. The text is parsed before the lock to keep it short.
    const juce::ScopedLock routing (collector.getRoutingLock());
    oscTargetIp = ip;
    oscTargetPort = port;
}

juce::String MIDIMessageReceiver::getOSCTargetText() const
{
    const juce::ScopedLock routing (collector.getRoutingLock());
    return oscTargetIp + ":" + juce::String (oscTargetPort);
}

juce::String MIDIMessageReceiver::getOSCAddressPattern() const
{
    const juce::ScopedLock routing (collector.getRoutingLock());
    return oscAddressPattern;
}

//==============================================================================
void MIDIMessageReceiver::suspendAfterNextBlock()
{
    {
        // Holding the callback lock means no block is being processed while the request is set, so
        // it is the following block that takes it.
        const juce::ScopedLock sl (getCallbackLock());
        suspendRequested = true;
    }

    // The count starts afresh for each request, so one made after another gets its full waiting
    // time.
    bypassTimerTicks = 0;
    startTimer (bypassTimerInterval);
}

void MIDIMessageReceiver::timerCallback()
{
    // Should the audio thread never come round (the rackspace stopped playing meanwhile),
    // the block is suspended from here.
    if (suspendRequested.load() && ++bypassTimerTicks >= bypassTimerTicksBeforeGivingUp)
    {
        // The audio thread may have taken the request since the test above. Under the lock,
        // exchange() decides who has it, so the block is not suspended twice for one request.
        const juce::ScopedLock sl (getCallbackLock());

        if (suspendRequested.exchange (false))
        {
            suspendProcessing (true);
            bypassAnnouncementDue = true;
        }
    }

    if (bypassAnnouncementDue.exchange (false))
        globals.getActionBroadcaster().sendActionMessage (MSG_PLUGIN_BYPASS_CHANGED);

    if (! suspendRequested.load())
        stopTimer();
}

//==============================================================================
juce::String MIDIMessageReceiver::getParameterNameOf (int index) const
{
    // The raw index serves as channel number here and in channelOutput, without subtracting the
    // group's start as the other groups do. That relies on firstChannelOutputParameter being 0.
    if (isInRange (index, firstChannelOutputParameter, 16))
        return "Channel" + juce::String (index + 1) + "Output";

    // The number at the end keeps the key distinct whatever noteName() returns; note 60 ends in
    // "_NoteOn_60".
    if (isInRange (index, firstNoteLatchParameter, 128))
        return MidiBlockValues::noteName (index - firstNoteLatchParameter) + "_NoteOn_" + juce::String (index - firstNoteLatchParameter);

    if (isInRange (index, firstControllerParameter, 128))
        return "CC" + juce::String (index - firstControllerParameter);

    if (isInRange (index, firstBlockSwitchParameter, 9))
        return blockSwitchNames[index - firstBlockSwitchParameter];

    if (const auto* name = fixedParameterName (index))
        return name;

    return {};
}

std::atomic<bool>* MIDIMessageReceiver::getBlockSwitch (int index) noexcept
{
    // In the order of blockSwitchNames, so that one offset gives both the name and the switch.
    std::atomic<bool>* switches[] = { &blockSwitches.noteOn, &blockSwitches.noteOff, &blockSwitches.pitchbend,
                                      &blockSwitches.aftertouch, &blockSwitches.polytouch, &blockSwitches.controllers,
                                      &blockSwitches.modWheel, &blockSwitches.volume, &blockSwitches.sustain };
    return isInRange (index, firstBlockSwitchParameter, 9) ? switches[index - firstBlockSwitchParameter] : nullptr;
}

const std::atomic<bool>* MIDIMessageReceiver::getBlockSwitch (int index) const noexcept
{
    // The cast only serves to share the lookup above, which writes nothing; the pointer returned
    // is const again.
    return const_cast<MIDIMessageReceiver*> (this)->getBlockSwitch (index);
}

// The reverse of applyParameter(): turns the stored number into 0..1. An index without a stored
// value, such as the one that stops all notes, gives 0.
float MIDIMessageReceiver::getParameterValue (int index) const
{
    if (isInRange (index, firstChannelOutputParameter, 16))
        return (float) channelOutput[(size_t) index].load() / 16.0f;

    if (isInRange (index, firstNoteLatchParameter, 128))
        return noteLatched[(size_t) (index - firstNoteLatchParameter)].load() ? 1.0f : 0.0f;

    if (isInRange (index, firstControllerParameter, 128))
        return (float) controllerValues[(size_t) (index - firstControllerParameter)].load() / 127.0f;

    if (const auto* blockSwitch = getBlockSwitch (index))
        return blockSwitch->load() ? 1.0f : 0.0f;

    // Velocities run from 1 to 127, so 1 is taken off and 126 steps remain: 64 gives 63 / 126 =
    // 0.5, and writing 0.5 gives 63 + 1 = 64 again. Transpose is centred on 0.5 with 0.01 per
    // semitone, so 12 up reads as 0.62.
    switch (index)
    {
        case minNoteParameter:               return (float) minNote.load() / 127.0f;
        case maxNoteParameter:               return (float) maxNote.load() / 127.0f;
        case transposeParameter:             return (float) transpose.load() / 100.0f + 0.5f;
        case stickyNoteChannelParameter:     return (float) stickyNoteChannel.load() / 15.0f;
        case stickyNoteVelocityParameter:    return (float) (stickyNoteVelocity.load() - 1) / 126.0f;
        case minNoteVelocityParameter:       return (float) (minNoteVelocity.load() - 1) / 126.0f;
        case maxNoteVelocityParameter:       return (float) (maxNoteVelocity.load() - 1) / 126.0f;
        case minScaledNoteVelocityParameter: return (float) (minScaledNoteVelocity.load() - 1) / 126.0f;
        case maxScaledNoteVelocityParameter: return (float) (maxScaledNoteVelocity.load() - 1) / 126.0f;
        case outputVelocityModeParameter:    return constrainVelocity.load() ? 1.0f : 0.0f;
        case programChangeParameter:         return (float) programChangeValue.load() / 127.0f;
        case pitchbendParameter:             return (float) pitchbendValue.load() / 16383.0f;
        case aftertouchParameter:            return (float) aftertouchValue.load() / 127.0f;
        case monoLowestOnlyParameter:        return monoLowestOnly.load() ? 1.0f : 0.0f;
        case monoHighestOnlyParameter:       return monoHighestOnly.load() ? 1.0f : 0.0f;
        case oscPatchbayParameter:           return oscPatchbay.load() ? 1.0f : 0.0f;
        default:                             return 0.0f;
    }
}

juce::String MIDIMessageReceiver::getParameterValueText (int index) const
{
    const auto yesNo = [] (bool on) { return juce::String (on ? "Yes" : "No"); };

    if (isInRange (index, firstChannelOutputParameter, 16))
    {
        // 0 in the map means the channel is switched off.
        const auto channel = channelOutput[(size_t) index].load();
        return channel < 1 ? juce::String ("Off") : "Channel " + juce::String (channel);
    }

    if (isInRange (index, firstNoteLatchParameter, 128))
        return noteLatched[(size_t) (index - firstNoteLatchParameter)].load() ? "On" : "Off";

    if (isInRange (index, firstControllerParameter, 128))
        return juce::String (controllerValues[(size_t) (index - firstControllerParameter)].load());

    if (const auto* blockSwitch = getBlockSwitch (index))
        return yesNo (blockSwitch->load());

    switch (index)
    {
        case minNoteParameter:               return MidiBlockValues::noteName (minNote.load());
        case maxNoteParameter:               return MidiBlockValues::noteName (maxNote.load());
        case stopAllNotesParameter:          return "Stop All Notes";
        // Stored from 0 to 15 but shown from 1 to 16.
        case stickyNoteChannelParameter:     return juce::String (stickyNoteChannel.load() + 1) + " ";
        case stickyNoteVelocityParameter:    return juce::String (stickyNoteVelocity.load()) + " ";
        case minNoteVelocityParameter:       return juce::String (minNoteVelocity.load()) + " ";
        case maxNoteVelocityParameter:       return juce::String (maxNoteVelocity.load()) + " ";
        case minScaledNoteVelocityParameter: return juce::String (minScaledNoteVelocity.load()) + " ";
        case maxScaledNoteVelocityParameter: return juce::String (maxScaledNoteVelocity.load()) + " ";
        case outputVelocityModeParameter:    return constrainVelocity.load() ? "Constrain" : "Scale";
        case programChangeParameter:         return juce::String (programChangeValue.load()) + " ";
        case pitchbendParameter:             return juce::String (pitchbendValue.load());
        case aftertouchParameter:            return juce::String (aftertouchValue.load());
        case monoLowestOnlyParameter:        return yesNo (monoLowestOnly.load());
        case monoHighestOnlyParameter:       return yesNo (monoHighestOnly.load());
        case oscPatchbayParameter:           return yesNo (oscPatchbay.load());

        case transposeParameter:         return MidiBlockValues::transposeText (transpose.load());

        default:
            return juce::String (getParameterValue (index), 2);
    }
}

int MIDIMessageReceiver::writeParameter (int index, float rawValue)
{
    // The value is stored before the editor is told, so what it reads back is the new one.
    applyParameter (index, rawValue);
    showBlockChangeInEditor();
    return index;
}

// Turns a value of 0..1 into the stored number and carries out what the change entails. The
// numbered groups are tried first, and the switch handles the rest. Some parameters only store,
// others also send a message or reset the block; an unknown index does nothing.
void MIDIMessageReceiver::applyParameter (int index, float rawValue)
{
    const auto v = MidiBlockValues::clampedParameter (rawValue);

    if (isInRange (index, firstChannelOutputParameter, 16))
    {
        // Sixteen steps above zero: 0.625 gives 16 * 0.625 = 10, which reads back as 10 / 16.
        // Exactly 0 is off.
        channelOutput[(size_t) index] = v > 0.0f ? MidiBlockValues::nearest (16.0 * v) : 0;
        return;
    }

    if (isInRange (index, firstNoteLatchParameter, 128))
    {
        writeNoteLatch (index - firstNoteLatchParameter, v);
        return;
    }

    if (isInRange (index, firstControllerParameter, 128))
    {
        writeController (index - firstControllerParameter, v);
        return;
    }

    if (auto* blockSwitch = getBlockSwitch (index))
    {
        *blockSwitch = v > 0.5f;
        return;
    }

    const auto velocity = [v] { return MidiBlockValues::nearest (126.0 * v) + 1; };

    switch (index)
    {
        case minNoteParameter:               minNote = MidiBlockValues::nearest (127.0 * v); break;
        case maxNoteParameter:               maxNote = MidiBlockValues::nearest (127.0 * v); break;
        // Changing the shift also resets, which ends the notes begun under the earlier one.
        case transposeParameter:             transpose = MidiBlockValues::nearest ((v - 0.5) * 100.0); reset(); break;
        // Acts as a button: the value is ignored, so any write resets, 0 included.
        case stopAllNotesParameter:          reset(); break;
        case stickyNoteChannelParameter:     stickyNoteChannel = MidiBlockValues::nearest (15.0 * v); break;
        case stickyNoteVelocityParameter:    stickyNoteVelocity = velocity(); break;
        case minNoteVelocityParameter:       minNoteVelocity = velocity(); break;
        case maxNoteVelocityParameter:       maxNoteVelocity = velocity(); break;
        case minScaledNoteVelocityParameter: minScaledNoteVelocity = velocity(); break;
        case maxScaledNoteVelocityParameter: maxScaledNoteVelocity = velocity(); break;
        case outputVelocityModeParameter:    constrainVelocity = v > 0.5f; break;
        case programChangeParameter:         writeProgramChange (v); break;
        case monoLowestOnlyParameter:        monoLowestOnly = v > 0.5f; break;
        case monoHighestOnlyParameter:       monoHighestOnly = v > 0.5f; break;

        case pitchbendParameter:
        {
            const auto bend = MidiBlockValues::nearest (16383.0 * v);

            // exchange() stores the new value and returns the old one in one step, so writing the
            // same position again sends nothing. The channel is stored from 0, hence the 1 added.
            if (pitchbendValue.exchange (bend) != bend && ! isRestoringState.load())
                sendFromParameter (juce::MidiMessage::pitchWheel (stickyNoteChannel.load() + 1, bend));

            break;
        }

        case aftertouchParameter:
        {
            const auto pressure = MidiBlockValues::nearest (127.0 * v);

            if (aftertouchValue.exchange (pressure) != pressure && ! isRestoringState.load())
                sendFromParameter (juce::MidiMessage::channelPressureChange (stickyNoteChannel.load() + 1, pressure));

            break;
        }

        case oscPatchbayParameter:
        {
            auto* settings = AppSettings::getInstance().userSettings;
            // On only when the user settings allow it as well; otherwise the parameter reads back
            // as 0 even after 1 was written.
            oscPatchbay = v > 0.5f && settings != nullptr && settings->getBoolValue ("MidiInOSCPatchbayAllowed", false);
            break;
        }

        default:
            break;
    }
}

void MIDIMessageReceiver::writeNoteLatch (int note, float value)
{
    const auto channel = stickyNoteChannel.load() + 1;
    auto& latch = noteLatched[(size_t) note];

    // exchange() sends only when the latch really changes, so repeating a value does not start or
    // end the note twice. A value of exactly 0.5 meets neither test and leaves the latch as it is.
    // The release is a note-on with velocity 0, which MIDI treats as a note-off.
    if (value > 0.5f && ! latch.exchange (true))
        sendFromParameter (juce::MidiMessage::noteOn (channel, note, (juce::uint8) stickyNoteVelocity.load()));
    else if (value < 0.5f && latch.exchange (false))
        sendFromParameter (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 0));
}

void MIDIMessageReceiver::writeController (int controller, float value)
{
    // Truncated, unlike every other value: 0.999 is 126.
    const auto number = (int) (127.0f * value);

    // Compared after the conversion to 0..127, so small movements that end on the same number send
    // nothing.
    if (controllerValues[(size_t) controller].exchange (number) != number && ! isRestoringState.load())
        sendFromParameter (juce::MidiMessage::controllerEvent (stickyNoteChannel.load() + 1, controller, number));
}

void MIDIMessageReceiver::writeProgramChange (float value)
{
    const auto program = MidiBlockValues::nearest (127.0 * value);
    // Stored without comparing it with the old number: choosing the same program again sends it
    // again, unlike the controllers.
    programChangeValue = program;

    if (isRestoringState.load())
        return;

    // The channel map is applied here, since the message is injected rather than sent through
    // sendFromParameter(). With the sticky channel stored as 2 and the map unchanged, it goes out
    // on channel 3. A channel that is off gives 0, and the limit turns that into 1, because a MIDI
    // message needs a channel from 1 to 16.
    const auto mapped = channelOutput[(size_t) juce::jlimit (0, 15, stickyNoteChannel.load())].load();
    injectMidiMessageLater (juce::MidiMessage::programChange (juce::jlimit (1, 16, mapped), program), 0.0);
}

void MIDIMessageReceiver::sendFromParameter (const juce::MidiMessage& message)
{
    // Queued unrouted: the callers have already chosen the channel, and the time is the present
    // one in seconds.
    collector.queueUnrouted (message.withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001));
}

//==============================================================================
void MIDIMessageReceiver::writeState (juce::XmlElement& state)
{
    // Values are saved in their 0..1 form, so setStateInformation() can feed them back through
    // setParameterValue() with no conversion of its own.
    for (int index = 0; index < numParameters; ++index)
        state.setAttribute (getParameterNameOf (index), (double) getParameterValue (index));

    // Written as text because a double could not hold every 64-bit uid exactly; readUid() turns it
    // back.
    state.setAttribute ("rig_uid", juce::String (rigUid));
    state.setAttribute ("OUTGOING_OSC_ADDRESS_PATTERN", getOSCAddressPattern());
    state.setAttribute ("OUTGOING_OSC_IP_AND_PORT", getOSCTargetText());
}

void MIDIMessageReceiver::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = readXmlState (data, sizeInBytes);

    // Unreadable data leaves the block as it was. The test comes before isRestoringState is set,
    // so this return cannot leave it on.
    if (state == nullptr)
        return;

    // Restored values are stored without sending anything.
    isRestoringState = true;

    if (state->hasTagName ("PLUGINSTATE"))
    {
        // A state from before the channel map has no map at all.
        const auto predatesChannelMap = ! state->hasAttribute ("Channel16Output")
                                        || NumberText::doubleAttribute (*state, "Channel16Output") == -1.0;

        // A parameter the state does not mention keeps its present value.
        for (int index = 0; index < numParameters; ++index)
            if (const auto name = getParameterNameOf (index); state->hasAttribute (name))
                setParameterValue (index, (float) NumberText::doubleAttribute (*state, name));

        // Comes after the loop so that it replaces whatever the loop read into the map: every
        // channel is mapped to itself, as in a new block.
        if (predatesChannelMap)
            for (size_t channel = 0; channel < channelOutput.size(); ++channel)
                channelOutput[channel] = (int) channel + 1;
    }

    if (state->hasAttribute ("OUTGOING_OSC_ADDRESS_PATTERN"))
    {
        const juce::ScopedLock routing (collector.getRoutingLock());
        oscAddressPattern = state->getStringAttribute ("OUTGOING_OSC_ADDRESS_PATTERN");
    }

    if (state->hasAttribute ("OUTGOING_OSC_IP_AND_PORT"))
        setOSCTargetFromText (state->getStringAttribute ("OUTGOING_OSC_IP_AND_PORT"));

    if (state->hasAttribute ("rig_uid"))
    {
        // The uid is restored before the device is brought in line, because updateDeviceFromRig()
        // uses it to find the device that the current rig gives this name.
        rigUid = readUid (state->getStringAttribute ("rig_uid"));
        updateDeviceFromRig();
    }

    // Cleared only after the device update, so changes made by that step still count as part of
    // the restore.
    isRestoringState = false;
    showBlockChangeInEditor();
}

} // namespace vux
