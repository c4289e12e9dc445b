/*
 * Takes each incoming MIDI message through the control side and then on to the blocks. The
 * observers hear it first; bank selects and unsuitable kinds are then taken out, and what is left
 * teaches a control, switches by program change or drives assigned controls, before held notes are
 * released. Learning state is shared between the MIDI and message threads under learnLock, while
 * assignments and the active rackspace's tables are read from published snapshots. Commands that
 * switch something are posted to the message thread, one at a time.
 */
#include "midi/MIDIControlListener.h"

#include "app/Globals.h"
#include "app/MidiMessageText.h"
#include "midi/MIDINoteTrackerCallback.h"
#include "midi/MIDINoteTrackerListener.h"
#include "midi/MidiBlockShowServices.h"
#include "midi/MidiSetlistCommands.h"
#include "midi/MidiShowCommands.h"

#include <algorithm>
#include <vector>

namespace vux
{

// The pair starts out empty but not missing, so activePair.read() can be used before a rackspace
// is active; readers test its two pointers for null.
MIDIControlListener::MIDIControlListener (Globals& services)
    : globals (services), activePair (std::make_unique<const ActivePair>())
{
    // Made here, on the message thread, before any other thread can ask for it.
    juce::WeakReference<MIDIControlListener> (this);
}

MIDIControlListener::~MIDIControlListener()
{
    // A learn update may still be queued, and it must not run on a destroyed object.
    cancelPendingUpdate();

    for (auto& observer : observers)
        observer = nullptr;

    // Switch commands already posted hold a weak reference; once this is cleared they find null
    // and skip their command.
    masterReference.clear();
}

//==============================================================================
void MIDIControlListener::setActiveRackSpaceAssignments (MIDIAssignmentTable* table, MIDICodeSets* codeSets)
{
    const auto& current = activePair.read();

    // Both pointers are published as one object, so a reader cannot combine the table of one
    // rackspace with the code sets of another.
    if (current.table != table || current.codeSets != codeSets)
        activePair.publish (std::make_unique<const ActivePair> (ActivePair { table, codeSets }));
}

void MIDIControlListener::setObserver (ObserverSlot slot, InputObserver* observer)
{
    // The new pointer has to be stored before synchronize(): notifyObservers() calls the observers
    // inside a ScopedRead, and a read begun between the two steps could otherwise still pick up
    // the old observer.
    observers[(size_t) slot] = observer;
    SnapshotReaders::synchronize();
}

bool MIDIControlListener::isAssigned (const juce::String& deviceName, const juce::MidiMessage& message) const noexcept
{
    // Notes are kept from the plug-ins while a control is being learned.
    if (learning.load() && (message.isNoteOn() || message.isNoteOff()))
        return true;

    const auto code = getMidiMessageCode (message);
    const SnapshotReaders::ScopedRead read;

    // The order does not matter here, as either claim is enough. In driveAssignments() it does,
    // because the rackspace wins there.
    if (globalCommandCodes.read().contains (deviceName, code))
        return true;

    const auto* codeSets = activePair.read().codeSets;
    return codeSets != nullptr && codeSets->read().contains (deviceName, code);
}

MidiControlDecision MIDIControlListener::decide (const juce::String& deviceName, const juce::MidiMessage& message) const noexcept
{
    return { learning.load(), isAssigned (deviceName, message) };
}

int MIDIControlListener::getGlobalTranspose() const noexcept
{
    const auto* show = MidiBlockShowServices::getCurrent();
    return show != nullptr ? show->getGlobalTranspose() : 0;
}

void MIDIControlListener::collectAssignments (const juce::String& kind, const MIDIAssignmentTable& table,
                                              juce::Array<AssignmentRow>& rows)
{
    for (const auto& [text, callbacks] : table.getEntries())
    {
        const auto copy = callbacks;

        for (auto* callback : copy)
            rows.add ({ kind, callback->getControlName(), callback->getAssignmentText() });
    }
}

//==============================================================================
void MIDIControlListener::addGlobalListener (std::unique_ptr<GlobalMIDIListener> listener)
{
    // The listener must not be null, as its index is read on the next line.
    jassert (listener != nullptr);
    const auto index = listener->getMappingIndex();

    // A fixed index names its slot and replaces what was there. Others are appended, so song part
    // listeners have to be added in rising order without gaps for getGlobalListener() to find them
    // by subtraction.
    if (juce::isPositiveAndBelow (index, numFixedGlobalListeners))
        fixedListeners[(size_t) index] = std::move (listener);
    else
        songPartListeners.add (listener.release());
}

MIDIControlListener::GlobalMIDIListener* MIDIControlListener::getGlobalListener (int index) const
{
    if (juce::isPositiveAndBelow (index, numFixedGlobalListeners))
        return fixedListeners[(size_t) index].get();

    if (index >= numFixedGlobalListeners)
        return songPartListeners[index - numFixedGlobalListeners];

    return nullptr;
}

bool MIDIControlListener::postSwitchCommand (std::function<void()> command)
{
    // The exchange tests and sets the flag in one step, so of two threads arriving together only
    // one posts. A false result means the command was dropped.
    if (switchCommandWaiting.exchange (true))
        return false;

    // The commands in GlobalMIDIListener capture their own object, which refers back to this
    // listener, so they must not run once the listener is gone.
    const auto posted = juce::MessageManager::callAsync ([weak = juce::WeakReference<MIDIControlListener> (this), command]
    {
        if (auto* listener = weak.get())
        {
            command();
            // Cleared after the command and not before it, so presses that arrive during a slow
            // switch are dropped instead of queued.
            listener->switchCommandWaiting = false;
        }
    });

    // If posting fails, the lambda that clears the flag will not run, and every later switch
    // command would be refused.
    if (! posted)
        switchCommandWaiting = false;

    return posted;
}

//==============================================================================
void MIDIControlListener::handleIncomingMidiMessage (const juce::String& sourceName, const juce::MidiMessage& received)
{
    const auto message = received;
    handleControl (sourceName, message);

    // Decided once the control side has taken what is its own, as every block sees it.
    blockInputs.dispatch (sourceName, message, decide (sourceName, message));
}

void MIDIControlListener::handleControl (const juce::String& sourceName, const juce::MidiMessage& message)
{
    static const juce::String unknownDevice ("Unknown");
    // A message without a source name is learned and looked up under "Unknown", so both steps
    // agree on the device.
    const auto& deviceName = sourceName.isNotEmpty() ? sourceName : unknownDevice;

    notifyObservers (deviceName, message);

    // Messages stopped here have already reached the observers and still go on to the blocks; only
    // learning and assignments miss them.
    if (handleBankSelect (message) || ! passesKindFilter (message))
        return;

    // Assignments and held notes are found by the message's text key; only learning, which
    // shows and keeps the text, builds it.
    const auto key = getMidiMessageTextKey (message);
    const auto value = valueOf (message);

    // Learning comes before switching, so a program change can be learned without changing the
    // rackspace or song. Outside learning, a program change that nothing switched on can still
    // drive an assigned control.
    if (learning.load())
        learnFrom (deviceName, describeMidiMessage (deviceName, message), message, value);
    else if (! (message.isProgramChange() && switchByProgramChange (message.getProgramChangeNumber())))
        driveAssignments (deviceName, message, key, value);

    // Done last and in every branch, so a held note also ends while a control is being learned.
    // The early return above cannot skip a release, since note offs and controller 64 pass both
    // tests.
    releaseTrackedNotes (deviceName, key, message);
}

void MIDIControlListener::notifyObservers (const juce::String& deviceName, const juce::MidiMessage& message)
{
    const SnapshotReaders::ScopedRead read;

    for (auto& slot : observers)
        if (auto* observer = slot.load())
            observer->midiMessageArrived (deviceName, message);
}

// True means the message is used up. Controllers 0 and 32 are the high and low halves of a MIDI
// bank select, so they cannot drive an assignment.
bool MIDIControlListener::handleBankSelect (const juce::MidiMessage& message)
{
    if (! message.isController() || (message.getControllerNumber() != 0 && message.getControllerNumber() != 32))
        return false;

    const auto& settings = programChangeSettings;

    // A bank select on another channel is swallowed too, not passed on as an ordinary controller.
    if (settings.useSpecificChannel.load() && message.getChannel() != settings.getChannel())
        return true;

    auto* show = MidiShowCommands::getCurrent();

    if (show == nullptr)
        return true;

    const auto ignore = settings.ignoreBankSwitch.load();
    const auto bank = settings.programBank.load();

    // With the received bank ignored, the configured one is split into 7-bit halves: bank 300
    // gives 300 >> 7 = 2 for controller 0 and 300 & 0x7f = 44 for controller 32.
    if (message.getControllerNumber() == 0)
        show->setBankMSB (ignore ? (bank >> 7) & 0x7f : message.getControllerValue());
    else
        show->setBankLSB (ignore ? bank & 0x7f : message.getControllerValue());

    return true;
}

bool MIDIControlListener::passesKindFilter (const juce::MidiMessage& message) const
{
    // The channel setting restricts program changes alone; the kinds below pass on any channel.
    if (message.isProgramChange())
        return ! programChangeSettings.useSpecificChannel.load() || message.getChannel() == programChangeSettings.getChannel();

    return message.isController() || message.isPitchWheel() || message.isNoteOn() || message.isNoteOff()
           || message.isChannelPressure();
}

// Scales each kind by its own largest value: controller 64 gives about 0.504, and a centred pitch
// wheel (8192 of 16383) about 0.5.
float MIDIControlListener::valueOf (const juce::MidiMessage& message) noexcept
{
    if (message.isController())
        return juce::jlimit (0.0f, 1.0f, (float) message.getControllerValue() / 127.0f);

    if (message.isPitchWheel())
        return juce::jlimit (0.0f, 1.0f, (float) message.getPitchWheelValue() / 16383.0f);

    if (message.isChannelPressure())
        return juce::jlimit (0.0f, 1.0f, (float) message.getChannelPressureValue() / 127.0f);

    // Notes on and off and program changes.
    return 1.0f;
}

// The result tells handleControl() whether the program change was used; when false, it is offered
// to the assignments.
bool MIDIControlListener::switchByProgramChange (int program)
{
    if (globals.isSetlistMode())
    {
        auto* setlists = MidiSetlistCommands::getCurrent();
        return setlists != nullptr && setlists->selectByProgramChange (program);
    }

    if (programChangeSettings.setlistAlwaysMidi.load())
    {
        // The program number goes along with the view change, so the program counts as used
        // without waiting for the outcome.
        globals.switchToSetlistViewAsynchronously (program);
        return true;
    }

    // The show posts the switch itself (dropped while another one runs).
    auto* show = MidiShowCommands::getCurrent();
    return show != nullptr && show->switchByProgramChange (program);
}

void MIDIControlListener::driveAssignments (const juce::String& deviceName, const juce::MidiMessage& message,
                                            juce::uint32 key, float value)
{
    // Covers the calls as well as the lookup, because the arrays being walked belong to the
    // snapshot and have to live until the last callback returns.
    const SnapshotReaders::ScopedRead read;

    // Only a message too long to have a key (an odd program change) is matched by its text.
    const auto text = key == noMidiTextKey ? describeMidiMessage (deviceName, message) : juce::String();
    const auto find = [&] (const MIDIAssignmentTable& table)
    {
        const auto& snapshot = table.read();
        return key != noMidiTextKey ? snapshot.find (deviceName, key) : snapshot.find (text);
    };

    // A widget of the active rackspace takes precedence over a global command on the same control.
    if (const auto* table = activePair.read().table)
    {
        if (const auto* callbacks = find (*table))
        {
            for (auto* callback : *callbacks)
                callback->midiControllerChanged (value);

            return;
        }
    }

    if (const auto* callbacks = find (globalCommandAssignments))
        for (auto* callback : *callbacks)
            callback->midiControllerChanged (value);
}

//==============================================================================
void MIDIControlListener::learnFrom (const juce::String& deviceName, const juce::String& text,
                                     const juce::MidiMessage& message, float value)
{
    // Excludes startLearning(), finishLearning() and callbackDeleted() on the message thread for
    // the whole step.
    const PriorityInheritingLock::ScopedLockType sl (learnLock);

    // Tested again under the lock, as learning may have finished since handleControl() looked.
    if (! learning.load())
        return;

    auto& state = learnState;

    // Learning can be on without a target, after startLearning (nullptr) or when the target was
    // deleted. The first message to arrive then ends it.
    if (state.target == nullptr)
    {
        learning = false;
        state = {};
        return;
    }

    // The lock keeps the target alive while it is shown the value: a target that goes
    // takes the lock to leave.
    state.target->midiControllerChanged (value);

    // A control that repeats the same text has been shown already, so it asks for no further
    // update.
    if (text == state.lastText)
        return;

    state.lastText = text;
    state.device = deviceName;
    state.code = getMidiMessageCode (message);
    // Remembers whom this text was meant for, so handleAsyncUpdate() can tell when learning has
    // moved to another target since.
    state.pendingTarget = state.target;
    // Triggers that come before the update runs merge into one, which then shows the latest text.
    triggerAsyncUpdate();
}

void MIDIControlListener::handleAsyncUpdate()
{
    MIDIControlListenerCallback* target = nullptr;
    juce::String text, device;
    int code = 0;

    {
        const PriorityInheritingLock::ScopedLockType sl (learnLock);

        // The target was deleted, replaced, or learning finished while the update was queued, so
        // there is nothing left to show.
        if (learnState.pendingTarget == nullptr || learnState.pendingTarget != learnState.target)
            return;

        target = std::exchange (learnState.pendingTarget, nullptr);
        text = learnState.lastText;
        device = learnState.device;
        code = learnState.code;
    }

    // Shown in the target at once; nothing is filed while learning goes on.
    target->setMIDIAssignment (text, device, code, 0, true, nullptr, nullptr, target->isMomentary());
}

void MIDIControlListener::startLearning (MIDIControlListenerCallback* target)
{
    LearnState previous;

    {
        const PriorityInheritingLock::ScopedLockType sl (learnLock);
        // Taken and replaced under one lock, so the MIDI thread sees either the old target with
        // its text or the new one, not a mix.
        previous = learnState;
        learnState = {};

        // Starts from the target's present assignment, so finishing without having moved a control
        // files that assignment again instead of losing it.
        if (target != nullptr)
            learnState = { target, target->getMessageText(), target->getDeviceName(), target->getMessageCode(), nullptr };

        learning = true;
    }

    // The one before keeps what it learned; no duplicate check.
    if (previous.target != nullptr)
        previous.target->setMIDIAssignment (previous.lastText, previous.device, previous.code, 0, false,
                                            nullptr, nullptr, previous.target->isMomentary());
}

void MIDIControlListener::startLearningGlobalMapping (int index)
{
    if (auto* command = getGlobalListener (index))
        startLearning (command);
}

// False is returned solely for a duplicate global assignment; having learned nothing counts as
// success.
bool MIDIControlListener::finishLearning()
{
    LearnState finished;

    {
        const PriorityInheritingLock::ScopedLockType sl (learnLock);
        // Emptied together with the flag, so a message already on its way into learnFrom() finds
        // learning off and changes nothing.
        finished = std::exchange (learnState, {});
        learning = false;
    }

    auto* target = finished.target;

    if (target == nullptr || finished.lastText.isEmpty())
        return true;

    if (target->isGlobalCommand() && isDuplicateGlobalAssignment (*target, finished.lastText))
    {
        // A duplicate leaves the target with no assignment at all, not with the one it had before
        // learning.
        target->setMIDIAssignment ({}, {}, 0, 0, false, nullptr, nullptr, false);
        return false;
    }

    // The fifth argument is false here, unlike in handleAsyncUpdate(): this call files the
    // assignment, where that one just displays it.
    target->setMIDIAssignment (finished.lastText, finished.device, finished.code, 0, false, nullptr, nullptr,
                               target->isMomentary());
    return true;
}

bool MIDIControlListener::isDuplicateGlobalAssignment (const MIDIControlListenerCallback& target, const juce::String& text) const
{
    // Compares against every global command but the target itself. The text is not empty here, as
    // finishLearning() has already returned for that, so unassigned commands do not match.
    for (int index = 0; index < numGlobalCommands; ++index)
        if (const auto* other = getGlobalListener (index); other != nullptr && other != &target
                                                           && other->getMessageText() == text)
            return true;

    return false;
}

MIDIControlListenerCallback* MIDIControlListener::getLearnTarget() const
{
    const PriorityInheritingLock::ScopedLockType sl (learnLock);
    return learnState.target;
}

void MIDIControlListener::callbackDeleted (MIDIControlListenerCallback* callback)
{
    // Waits while the learn step is telling that very callback a value.
    const PriorityInheritingLock::ScopedLockType sl (learnLock);

    // Learning stays switched on; learnFrom() turns it off at the next message when it finds no
    // target.
    if (learnState.target == callback)
        learnState.target = nullptr;

    if (learnState.pendingTarget == callback)
        learnState.pendingTarget = nullptr;
}

//==============================================================================
void MIDIControlListener::addNoteTrackerCallback (MIDINoteTrackerCallback* callback)
{
    if (callback == nullptr)
        return;

    const auto key = callback->getKey();
    const juce::ScopedLock sl (globals.getMidiCallbackLock());
    noteTrackers[key].addIfNotAlreadyThere (callback);
}

void MIDIControlListener::removeNoteTrackerCallback (MIDINoteTrackerCallback* callback)
{
    const juce::ScopedLock sl (globals.getMidiCallbackLock());

    // Searches every key, so the callback is found wherever it was filed. Empty entries are
    // erased, which lets releaseTrackedNotes() take a missing key to mean that no one waits.
    for (auto entry = noteTrackers.begin(); entry != noteTrackers.end();)
    {
        entry->second.removeAllInstancesOf (callback);
        entry = entry->second.isEmpty() ? noteTrackers.erase (entry) : std::next (entry);
    }
}

int MIDIControlListener::getNumNoteTrackerCallbacks() const
{
    const juce::ScopedLock sl (globals.getMidiCallbackLock());
    int count = 0;

    for (const auto& entry : noteTrackers)
        count += entry.second.size();

    return count;
}

// isNoteOff (true) also accepts a note on with velocity 0. For the pedal, controller 64, value 63
// is a release and 64 is not.
void MIDIControlListener::releaseTrackedNotes (const juce::String& deviceName, juce::uint32 key,
                                               const juce::MidiMessage& message)
{
    // Only a real release ends a held note: a key let go, or the pedal lifted. A pedal
    // pressed again leaves the note ringing until its own release.
    const auto isRelease = message.isNoteOff (true)
                           || (message.isControllerOfType (64) && message.getControllerValue() <= 63);

    if (! isRelease)
        return;

    // Held during the handlers too. The lock is re-entrant, so a handler may call
    // removeNoteTrackerCallback() on this thread without blocking itself.
    const juce::ScopedLock sl (globals.getMidiCallbackLock());
    // A tracker is found only if it was filed under the device and text key of this releasing
    // message.
    const MIDINoteTrackerCallback::Key trackerKey { deviceName, key };
    const auto waiting = noteTrackers.find (trackerKey);

    if (waiting == noteTrackers.end())
        return;

    // A copy: a release takes every tracker it ends out of the table, and one that stayed
    // (or was filed again meanwhile) must not be handed the same message forever. On the
    // stack, as blocks holding one note are few; more than that spill to the heap.
    std::array<MIDINoteTrackerCallback*, 32> onStack {};
    std::vector<MIDINoteTrackerCallback*> spilled;
    const auto& filed = waiting->second;
    // Up to 32 trackers use the stack. With 33, the comma expression first sizes the vector and
    // then yields its storage.
    auto* const trackers = filed.size() <= (int) onStack.size() ? onStack.data()
                                                                 : (spilled.resize ((size_t) filed.size()), spilled.data());
    std::copy (filed.begin(), filed.end(), trackers);
    // Read before the first handler runs, since a handler may erase the entry and leave the
    // reference to its array dangling.
    const auto numTrackers = filed.size();

    for (int i = 0; i < numTrackers; ++i)
    {
        // Looked up afresh on each turn, because the previous handler may have erased the entry
        // and with it the iterator found above.
        const auto current = noteTrackers.find (trackerKey);

        if (current == noteTrackers.end())
            return;

        // One an earlier release in this walk has already ended is gone.
        if (current->second.contains (trackers[i]))
            trackers[i]->listener.handleTrackedNoteMessage (message, deviceName);
    }
}

} // namespace vux
