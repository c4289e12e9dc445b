/*
 * Ties a part of a song to a rackspace and variation of the show, and makes it sound. Activation
 * switches the rackspace first, then sets the time, then sends the MIDI messages. A snapshot, when
 * there is one, goes along with the switch. It holds widget values of one particular rackspace, so
 * the methods that move the part to another rackspace drop it. The show, the setlists and the
 * rackspace are looked up anew in each call, and a missing one ends or shortens the work.
 */
#include "setlist/SongPart.h"

#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/midi/ObjectWithMIDIProcessCapability.h"
#include "setlist/SetlistManager.h"
#include "setlist/SetlistServices.h"

namespace vux
{

using namespace setlist;

SongPart::SongPart (Song& owner, const juce::String& name)
    : song (&owner), songPartName (name), bpm (owner.bpm), sigNum (owner.sigNum), sigDen (owner.sigDen)
{
    // Without a show both indexes keep their default of -1.
    if (auto* manager = show())
    {
        rackspace = manager->getActiveIndex();

        if (auto* rackSpace = manager->getRackSpace (rackspace))
            variation = rackSpace->getCurrentVariation();
    }
}

SongPart::~SongPart() = default;

RackSpace* SongPart::getRackSpace() const
{
    return getShowRackSpace (rackspace);
}

bool SongPart::isCurrentOfActiveSong() const
{
    auto* manager = setlists();
    auto* setlist = manager != nullptr ? manager->getActiveSetlist() : nullptr;
    auto* activeSong = setlist != nullptr ? setlist->getActiveSong() : nullptr;
    // The song is compared first, so its parts are read only when it is the active one.
    return activeSong == song && song->parts[song->currentPart] == this;
}

void SongPart::setRackspaceAndVariation (int newRackspace, int newVariation, bool quiet)
{
    // An unchanged pair ends here: the snapshot stays and nothing is broadcast.
    if (newRackspace == rackspace && newVariation == variation)
        return;

    // Both indexes are checked before anything changes. With three variations, 0 to 2 pass, while
    // -1 and 3 leave the part as it was.
    if (auto* rackSpace = getShowRackSpace (newRackspace);
        rackSpace != nullptr && juce::isPositiveAndBelow (newVariation, rackSpace->getVariations().size()))
    {
        // Must go before the activation below, which would otherwise apply the old rackspace's
        // widget values to the new one.
        snapshot.reset();
        rackspace = newRackspace;
        variation = newVariation;

        if (isCurrentOfActiveSong())
            activate();
    }

    if (! quiet && ! isImporting())
        broadcast (MSG_SONG_PART_CHANGED);
}

bool SongPart::takeSnapshot()
{
    auto* rackSpace = getRackSpace();

    if (rackSpace == nullptr)
        return false;

    // Captured into a local first, so the previous snapshot is replaced only by a finished one.
    auto captured = std::make_unique<Preset> (rackSpace, "internal");
    captured->captureWidgetValues();
    snapshot = std::move (captured);
    broadcast (MSG_SONG_PART_CHANGED);
    return true;
}

void SongPart::pushSnapshotToRackspace()
{
    if (snapshot == nullptr)
        return;

    // The values have to reach the widgets before the variation below captures them from there.
    snapshot->applyAsSnapshot();

    auto* rackSpace = getRackSpace();

    // The snapshot is kept here, as no variation has taken over its values.
    if (rackSpace == nullptr)
        return;

    // This is the variation the rackspace is on now, which need not be the part's own `variation`.
    if (auto* current = rackSpace->getVariations()[rackSpace->getCurrentVariation()])
        current->captureWidgetValues();

    snapshot.reset();
    broadcast (MSG_SONG_PART_CHANGED);
}

// The rackspace index must be set before this call, because the preset is built against that
// rackspace. Without a rackspace or a `PRESET` child the present snapshot is left alone.
void SongPart::restoreSnapshot (const juce::XmlElement& partElement)
{
    auto* rackSpace = getRackSpace();
    const auto* element = rackSpace != nullptr ? partElement.getChildByName ("PRESET") : nullptr;

    if (element == nullptr)
        return;

    int ignoredProgramChange = -1;
    snapshot = Preset::createFromXml (*element, *rackSpace, ignoredProgramChange);
}

void SongPart::clearSnapshot (bool quiet)
{
    snapshot.reset();

    if (quiet)
        return;

    broadcast (MSG_SONG_PART_CHANGED);
    // The snapshot is already gone, so the switch gets a null one and the variation's own values
    // apply.
    activate();
}

juce::String SongPart::setMidiOut (const juce::String& text)
{
    // The text is kept even when it does not parse, so the user can go on editing it; a parse
    // error is reported ahead of a missing target.
    midiOut = text;
    juce::String error;
    parseMidiMessageList (error, text, midiMessages, ",;");
    return error.isNotEmpty() ? error : checkMidiOutTargets();
}

ObjectWithMIDIProcessCapability* SongPart::findMidiBlock (const RackSpace& rackSpace, const juce::String& handle)
{
    const auto nodeId = rackSpace.getNodeIdForHandleName (handle);

    if (nodeId == 0)
        return nullptr;

    auto* node = rackSpace.getGraph().getNodeForId (nodeId);
    // The cast gives null both for a node without a processor and for a processor that takes no
    // MIDI.
    return node != nullptr ? dynamic_cast<ObjectWithMIDIProcessCapability*> (node->getProcessor()) : nullptr;
}

juce::String SongPart::checkMidiOutTargets() const
{
    if (midiMessages.isEmpty())
        return {};

    auto* rackSpace = getRackSpace();

    if (rackSpace == nullptr)
        return "No rackspace assigned. Please assign a rackspace to this song part.";

    // Names already found, so ten messages to one target cost a single lookup.
    juce::StringArray resolved;
    auto& globals = rackSpace->getGlobals();

    for (const auto& named : midiMessages)
    {
        if (resolved.contains (named.name))
            continue;

        // A block wins over a device of the same name, in the same order as when the messages are
        // sent.
        if (findMidiBlock (*rackSpace, named.name) == nullptr)
        {
            const juce::ScopedLock sl (globals.getMidiOutputLock());

            if (globals.getMidiOutput (named.name) == nullptr)
                return "Block or device: '" + named.name + "' does not exist in rackspace: '" + rackSpace->getName() + "'";
        }

        resolved.add (named.name);
    }

    return {};
}

void SongPart::activate()
{
    // Outside setlist mode the rackspace stays as it is, and only the time and the MIDI messages
    // take effect. The snapshot is lent; the part keeps ownership.
    if (program().isSetlistMode() && rackspace >= 0)
        if (auto* manager = show())
            manager->switchToRackSpace (rackspace, variation, false, snapshot.get());

    applyTime();
    sendMidiMessages();
}

void SongPart::applyTime() const
{
    auto* manager = show();

    // With neither override set, the show keeps the tempo and signature it has.
    if (manager == nullptr || (! overrideTime && ! song->overrideTime))
        return;

    // A value from a damaged file or an unchecked edit falls back rather than reaching the
    // play head: the song's own time, then the usual 120 bpm in 4/4.
    const auto songTime = song->getTime().orElse ({});
    // The fallback works value by value: a part with bpm 0 and 3/4 in a song at 140 bpm and 4/4
    // gives 140 bpm in 3/4.
    const auto time = overrideTime ? getTime().orElse (songTime) : songTime;

    manager->setTempo (time.bpm);
    manager->setTimeSignatureNumerator (time.sigNum);
    manager->setTimeSignatureDenominator (time.sigDen);
}

void SongPart::sendMidiMessages() const
{
    auto* rackSpace = getRackSpace();

    if (midiMessages.isEmpty() || rackSpace == nullptr)
        return;

    // Blocks found during this call only; the raw pointers are not kept, since blocks can go
    // between activations.
    std::map<juce::String, ObjectWithMIDIProcessCapability*> blocks;
    auto& globals = rackSpace->getGlobals();

    for (const auto& named : midiMessages)
    {
        auto found = blocks.find (named.name);

        if (found == blocks.end())
            if (auto* block = findMidiBlock (*rackSpace, named.name))
                found = blocks.emplace (named.name, block).first;

        // A copy gets the time stamp, so the stored message stays as parsed.
        auto message = named.message;
        message.setTimeStamp (juce::Time::getMillisecondCounterHiRes());

        if (found != blocks.end())
        {
            found->second->processMidiMessage (message, true);
            continue;
        }

        // The lock covers both the lookup and the send, because the output pointer is used in
        // between. A name that fits neither a block nor an output is skipped.
        const juce::ScopedLock sl (globals.getMidiOutputLock());

        if (auto* output = globals.getMidiOutput (named.name))
            output->sendMessageNow (message);
    }
}

void SongPart::rackspaceRemoved (int removedIndex)
{
    // After removing index 3, a part at 5 moves to 4, one at 2 stays, and one at 3 takes the
    // active rackspace below.
    if (rackspace > removedIndex)
    {
        --rackspace;
        return;
    }

    if (rackspace != removedIndex)
        return;

    snapshot.reset();
    auto* manager = show();
    rackspace = manager != nullptr ? manager->getActiveIndex() : -1;

    if (auto* rackSpace = getRackSpace())
        variation = rackSpace->getCurrentVariation();
}

} // namespace vux
