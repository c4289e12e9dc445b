/*
 * Decides for each MIDI message whether it stops here, because its kind is blocked or a script
 * callback takes it, or goes on. Registration reads the script's callback names and spreads their
 * addresses over tables indexed by note or controller number, so dispatch needs no name search.
 * Dispatch asks the block switch first, then the callbacks of the kind, then the general message
 * callback, and ends at the first that applies. An entry of -1 means unbound, while 0 counts as an
 * address. The engine must be set before registering, or the tables stay empty.
 */
#include "script/runtime/MidiEventScriptCallbackSystem.h"

#include "script/compiler/CallbackNames.h"
#include "script/runtime/MidiBlockSwitches.h"
#include "script/runtime/RuntimeEngine.h"

namespace vux
{

namespace
{
    /** A number of a callback name: decimal digits only; -1 for anything else. */
    int readNumber (const juce::String& text)
    {
        // At most nine digits keep the value within int: 999999999 fits, while ten digits might
        // not. A sign is refused too, so -1 can only mean failure.
        if (text.isEmpty() || text.length() > 9 || ! text.containsOnly ("0123456789"))
            return -1;

        return text.getIntValue();
    }
} // namespace

MidiEventScriptCallbackSystem::MidiEventScriptCallbackSystem()
{
    clearCallbacks();
}

MidiEventScriptCallbackSystem::~MidiEventScriptCallbackSystem()
{
    switches = nullptr;
}

void MidiEventScriptCallbackSystem::clearCallbacks() noexcept
{
    // Dispatch goes by the entries and does not consult this flag; mayStopAnyMessage() does.
    anyCallbackBound.store (false, std::memory_order_release);

    for (auto* table : { &noteOnCallbacks, &noteOffCallbacks, &noteCallbacks, &controllerCallbacks, &polyPressureCallbacks })
        for (auto& entry : *table)
            entry.store (-1);

    for (auto* entry : { &pitchBendCallback, &channelPressureCallback, &programChangeCallback, &messageCallback })
        entry->store (-1);
}

void MidiEventScriptCallbackSystem::registerScriptCallbacks (const juce::String& blockName)
{
    // Old addresses must go first: an unconstrained name fills only entries that hold -1, so a
    // leftover would keep its place.
    clearCallbacks();

    // Each of these kinds has either a table or a single entry, never both.
    for (int kind = 3; kind <= 11; ++kind)
        RegisterCallbacks (blockName, kind);
}

MidiEventScriptCallbackSystem::Table* MidiEventScriptCallbackSystem::tableFor (int kind) noexcept
{
    switch (kind)
    {
        case 3: return &noteCallbacks;
        case 4: return &noteOnCallbacks;
        case 5: return &noteOffCallbacks;
        case 7: return &controllerCallbacks;
        case 9: return &polyPressureCallbacks;
        default: return nullptr;
    }
}

std::atomic<int>* MidiEventScriptCallbackSystem::singleEntryFor (int kind) noexcept
{
    switch (kind)
    {
        case 6: return &pitchBendCallback;
        case 8: return &channelPressureCallback;
        case 10: return &programChangeCallback;
        case 11: return &messageCallback;
        default: return nullptr;
    }
}

void MidiEventScriptCallbackSystem::RegisterCallbacks (const juce::String& blockName, int kind)
{
    auto* engine = scriptEngine.load();
    auto* table = tableFor (kind);
    auto* single = singleEntryFor (kind);

    if (engine == nullptr || (table == nullptr && single == nullptr))
        return;

    const auto prefix = "$" + script::GetCallbackFunctionName (blockName, kind);

    // Gives the address to the numbers lo..hi (within 0..127); a kind with one entry takes it
    // whatever the numbers.
    auto claim = [this, table, single] (int lo, int hi, int address)
    {
        if (single != nullptr)
        {
            store (*single, address);
            return;
        }

        // Clamping cuts a range at the ends, so 120 to 200 claims 120 to 127. A number claimed by
        // two constrained names keeps the address stored last.
        for (int n = juce::jmax (0, lo); n <= juce::jmin (127, hi); ++n)
            store ((*table)[(size_t) n], address);
    };

    // Fills an entry only where no constrained name took it.
    auto fillFree = [this] (std::atomic<int>& entry, int address)
    {
        // The exchange succeeds only on -1, while a claim overwrites, so it does not matter
        // whether the plain or the constrained name comes first.
        if (int expected = -1; entry.compare_exchange_strong (expected, address) && address >= 0)
            anyCallbackBound.store (true, std::memory_order_release);
    };

    // With one name ending in %r_60_72 beside the plain one, numbers 60 to 72 go to the ranged
    // block, and 0 to 59 and 73 to 127 to the plain block.
    for (const auto& name : engine->GetFunctionNamesStartingWith (prefix))
    {
        int address = -1;

        if (! engine->GetFunctionAddress (name, address))
            continue;

        const auto suffix = name.substring (prefix.length());

        if (suffix.isEmpty())
        {
            // The unconstrained block takes every number no constrained block took.
            if (single != nullptr)
            {
                fillFree (*single, address);
            }
            else
            {
                for (auto& entry : *table)
                    fillFree (entry, address);
            }
        }
        else if (suffix.startsWith ("%r_"))
        {
            // The marker is three characters long, so %r_60_72 leaves 60_72, which splits into the
            // two bounds. With another count of parts, or a part that is not a number, the name
            // claims nothing.
            const auto bounds = juce::StringArray::fromTokens (suffix.substring (3), "_", {});

            // A backwards range gives a table no numbers; a kind with one entry takes it all the same.
            if (bounds.size() == 2 && readNumber (bounds[0]) >= 0 && readNumber (bounds[1]) >= 0)
                claim (readNumber (bounds[0]), readNumber (bounds[1]), address);
        }
        else if (suffix.startsWith ("%s_"))
        {
            for (const auto& part : juce::StringArray::fromTokens (suffix.substring (3), "_", {}))
            {
                // %s_1_7_64 claims 1, 7 and 64. A part that is not a number gives -1 and fails the
                // range test just as 128 does; the remaining parts still count.
                const int n = readNumber (part);

                if (juce::isPositiveAndBelow (n, 128))
                    claim (n, n, address);
            }
        }
        // Any other suffix belongs to a block whose name merely starts like this one's.
    }
}

int MidiEventScriptCallbackSystem::getCallbackAddress (int kind, int number) const noexcept
{
    // The cast lets this const method share the non-const lookups; the entries are only read. For
    // a kind with a single entry the number is ignored.
    auto* self = const_cast<MidiEventScriptCallbackSystem*> (this);

    if (auto* table = self->tableFor (kind))
        return juce::isPositiveAndBelow (number, 128) ? (*table)[(size_t) number].load() : -1;

    if (auto* single = self->singleEntryFor (kind))
        return single->load();

    return -1;
}

void MidiEventScriptCallbackSystem::store (std::atomic<int>& entry, int address) noexcept
{
    entry.store (address);

    // After the entry, so whoever sees the flag also sees the address.
    if (address >= 0)
        anyCallbackBound.store (true, std::memory_order_release);
}

bool MidiEventScriptCallbackSystem::mayStopAnyMessage() const noexcept
{
    // The acquire pairs with the release made after an entry is stored. A false result means that
    // no callback is bound and no switch is set, so dispatch would let every message through.
    if (anyCallbackBound.load (std::memory_order_acquire))
        return true;

    const auto* blocked = switches.load (std::memory_order_acquire);
    return blocked != nullptr && blocked->isAnySet();
}

bool MidiEventScriptCallbackSystem::handTo (const std::atomic<int>& entry, const juce::uint8* data, int size,
                                            const juce::MidiMessage* message)
{
    const int address = entry.load (std::memory_order_relaxed);

    if (address < 0)
        return false;

    // A MidiMessage is built from raw bytes only at this point, once a callback is known to take
    // it; a message that arrived as an object is passed on without rebuilding.
    if (auto* engine = scriptEngine.load (std::memory_order_acquire))
    {
        if (message != nullptr)
            engine->RunOnMidiMessage (address, *message);
        else
            engine->RunOnMidiMessage (address, juce::MidiMessage (data, size));
    }

    // Being bound is what stops the message, even when no engine is set to run the callback.
    return true;
}

bool MidiEventScriptCallbackSystem::ProcessMidiMessage (const juce::MidiMessage& message)
{
    return dispatch (message.getRawData(), message.getRawDataSize(), &message);
}

bool MidiEventScriptCallbackSystem::ProcessMidiMessage (const juce::uint8* data, int size)
{
    return dispatch (data, size, nullptr);
}

bool MidiEventScriptCallbackSystem::dispatch (const juce::uint8* data, int size, const juce::MidiMessage* message)
{
    if (data == nullptr || size < 1)
        return false;

    auto offer = [this, data, size, message] (const std::atomic<int>& entry) { return handTo (entry, data, size, message); };

    const int status = data[0];
    // The shift drops the channel, so 0x90 and 0x93 both give 9 and share the same callbacks.
    const int type = status >> 4;
    // The mask keeps the table index within 0 to 127 whatever the byte holds; a message of one
    // byte uses 0.
    const auto n = (size_t) (size > 1 ? data[1] & 0x7F : 0);
    const int velocity = size > 2 ? data[2] : 0;
    const auto* blocked = switches.load (std::memory_order_acquire);

    auto isSet = [blocked] (std::atomic<bool> MidiBlockSwitches::*which)
    {
        // Without switches nothing counts as blocked.
        return blocked != nullptr && (blocked->*which).load (std::memory_order_relaxed);
    };

    switch (type)
    {
        case 0x9:
        case 0x8:
        {
            // By MIDI convention a note-on with velocity 0 is a note-off, so the bytes 0x90, 60, 0
            // are tested against the noteOff switch and callbacks. A note-on without a velocity
            // byte is treated the same way, as velocity defaults to 0.
            const bool isNoteOn = type == 0x9 && velocity != 0;

            if (isSet (isNoteOn ? &MidiBlockSwitches::noteOn : &MidiBlockSwitches::noteOff))
                return true;

            // The short circuit gives the message to one callback at most: the general note
            // callback is asked only when the specific one is unbound.
            if (offer ((isNoteOn ? noteOnCallbacks : noteOffCallbacks)[n]) || offer (noteCallbacks[n]))
                return true;

            break;
        }

        case 0xE:
            if (isSet (&MidiBlockSwitches::pitchbend) || offer (pitchBendCallback))
                return true;
            break;

        case 0xD:
            if (isSet (&MidiBlockSwitches::aftertouch) || offer (channelPressureCallback))
                return true;
            break;

        case 0xB:
        {
            // Each controller answers to exactly one switch: 64 looks at sustain alone and is not
            // blocked while only controllers is set.
            const auto own = n == 1 ? &MidiBlockSwitches::modWheel
                           : n == 7 ? &MidiBlockSwitches::volume
                           : n == 64 ? &MidiBlockSwitches::sustain
                           : &MidiBlockSwitches::controllers;

            if (isSet (own) || offer (controllerCallbacks[n]))
                return true;
            break;
        }

        case 0xC:
            // Program changes have no switch, so only a callback can stop them.
            if (offer (programChangeCallback))
                return true;
            break;

        case 0xA:
            if (isSet (&MidiBlockSwitches::polytouch) || offer (polyPressureCallbacks[n]))
                return true;
            break;

        default:
            break;
    }

    // System exclusive messages are not offered to the general callback, whereas other system
    // messages, such as 0xF8, pass through the default case and are.
    if (status == 0xF0)
        return false;

    return offer (messageCallback);
}

} // namespace vux
