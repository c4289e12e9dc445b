/*
 * Keeps a song's parts, moves the current one and turns the song into XML and back. Selecting and
 * stepping go through makeCurrent, which activates the part, broadcasts and may tell the OSC
 * remote; adding and removing parts do this for themselves. While an import runs, all of these
 * skip activation and broadcasts. createXml writes a part's rackspace both as index and as uid,
 * and restorePart uses the pair to find the rackspace again or to check it.
 */
#include "setlist/Song.h"

#include "app/AppSettings.h"
#include "document/RackSpace.h"
#include "setlist/SetlistManager.h"
#include "setlist/SetlistServices.h"
#include "setlist/SetlistXml.h"

namespace vux
{

using namespace setlist;

namespace
{

/** Splits at every "," and ";" without trimming, so two separators in a row make an empty
    name and an empty text makes no names. */
juce::StringArray splitPartNames (const juce::String& text)
{
    juce::StringArray names;

    if (text.isEmpty())
        return names;

    juce::String current;

    for (auto c : text)
    {
        if (c == ',' || c == ';')
        {
            names.add (current);
            current.clear();
        }
        else
        {
            current += juce::String::charToString (c);
        }
    }

    // The text after the last separator counts as a name too: "A,,B" gives "A", "" and "B", and
    // "A;" gives "A" and "".
    names.add (current);
    return names;
}
} // namespace

Song::Song (const juce::String& name)
    : songName (name), uid (createUid())
{
    // Each part keeps a reference to this song, so parts are made for one song and stay with it.
    for (const auto& partName : splitPartNames (settings().getDefaultParts()))
        parts.add (new SongPart (*this, partName));
}

Song::~Song()
{
    // Members are destroyed in reverse order of declaration, so uid and others would go before the
    // parts. Clearing here destroys the parts while the song they refer to is still whole.
    parts.clear (true);
}

juce::String Song::getRootNoteName (int note)
{
    static const char* const names[] = { "C", "C#/Db", "D", "D#/Eb", "E", "F", "F#/Gb", "G", "G#/Ab", "A", "A#/Bb", "B" };
    return juce::isPositiveAndBelow (note, 12) ? names[note] : "C";
}

juce::String Song::createUid()
{
    return juce::Uuid().toString().toLowerCase();
}

//==============================================================================
SongPart* Song::addPart (const juce::String& name)
{
    auto part = std::make_unique<SongPart> (*this, name);

    // A new part starts with the rackspace and variation of the last part, not of the current one.
    // This must come before the part is added, or getLast() would give the new part itself.
    if (auto* last = parts.getLast())
        part->setRackspaceAndVariation (last->rackspace, last->variation, false);

    auto* added = parts.add (part.release());
    const auto previous = currentPart;
    // The new part becomes current even during an import; only its activation and the messages are
    // left out then.
    currentPart = parts.size() - 1;

    if (! isImporting())
    {
        added->activate();
        markShowChanged();
        broadcast (MSG_SONG_OR_PART_SWITCHED);

        // The first part of an empty song keeps index 0 as current, so the remote has no change to
        // hear of.
        if (currentPart != previous)
            tellRemoteSelectedPart (currentPart);
    }

    return added;
}

bool Song::removeCurrentPart()
{
    // A song keeps at least one part, so the last one cannot be removed.
    if (parts.size() <= 1 || currentPart < 0)
        return false;

    // The manager is told before the removal, while the index still points at the part that goes.
    if (auto* manager = setlists())
        manager->partRemoved (this, currentPart);

    parts.remove (currentPart);

    // Removing index 2 of three parts leaves a size of 2, so the current part becomes 1. In other
    // places the index stays and now means the part that followed.
    if (currentPart == parts.size())
        --currentPart;

    if (! isImporting())
    {
        if (auto* part = parts[currentPart])
            part->activate();

        markShowChanged();
        broadcast (MSG_SONG_OR_PART_SWITCHED);
    }

    return true;
}

void Song::movePart (int from, int to)
{
    if (! juce::isPositiveAndBelow (from, parts.size()) || ! juce::isPositiveAndBelow (to, parts.size()) || from == to)
        return;

    // The current part is remembered by pointer, because a move can shift its index even when
    // another part is moved. With A, B, C and B current, moving 0 to 2 gives B, C, A and
    // currentPart goes from 1 to 0. The same part stays current, so nothing is activated.
    auto* current = parts[currentPart];
    parts.move (from, to);
    currentPart = current != nullptr ? parts.indexOf (current) : currentPart;
    markShowChanged();

    // The setlist hears of the move after it is done, with the indexes as they were asked for.
    if (auto* manager = setlists())
        if (auto* setlist = manager->getActiveSetlist())
            setlist->partMoved (this, from, to);
}

void Song::collectRackspaces (juce::Array<RackSpace*>& list) const
{
    for (auto* part : parts)
        if (auto* rackSpace = part->getRackSpace())
            list.addIfNotAlreadyThere (rackSpace);
}

//==============================================================================
void Song::selectPart (int index)
{
    // Choosing the current part again activates and broadcasts it once more, but the remote is
    // told only when the index differs.
    if (juce::isPositiveAndBelow (index, parts.size()))
        makeCurrent (index, index != currentPart);
}

void Song::nextPart()
{
    // Stepping stops at the last part and does not wrap round.
    if (currentPart < parts.size() - 1)
        makeCurrent (currentPart + 1, true);
}

void Song::previousPart()
{
    if (currentPart > 0)
        makeCurrent (currentPart - 1, true);
}

void Song::makeCurrent (int index, bool tellOSC)
{
    // The index is stored before the import check, so an import still moves the current part,
    // silently. Callers must pass a valid index, as the part is fetched unchecked below.
    currentPart = index;

    if (isImporting())
        return;

    // The current part is not stored with the show; the rackspace, variation and time the
    // part brings mark the show changed themselves where they differ.
    parts.getUnchecked (index)->activate();
    broadcast (MSG_SONG_OR_PART_SWITCHED);

    if (tellOSC)
        tellRemoteSelectedPart (index);
}

void Song::sendProgramChange() const
{
    if (! sendPC)
        return;

    auto& userSettings = *settings().userSettings;
    const auto deviceName = userSettings.getValue ("songMidiOutDev", {});
    const auto channelSetting = userSettings.getIntValue ("songMidiOutCh", 1);
    // Channels count from 1 to 16; a setting of 0 or 17 falls back to channel 1.
    const auto channel = juce::isPositiveAndBelow (channelSetting - 1, 16) ? channelSetting : 1;

    auto& globals = program();
    // The lock is held from the lookup of the output to the last message, as the pointer is used
    // all that time.
    const juce::ScopedLock sl (globals.getMidiOutputLock());
    auto* output = globals.getMidiOutput (deviceName);

    if (output == nullptr)
        return;

    // Bank select is controller 0 for the high seven bits and controller 32 for the low seven, and
    // must go out before the program change, which is what makes a receiver apply it. Bank 300 is
    // sent as 2 and 44, since 2 * 128 + 44 = 300.
    output->sendMessageNow (juce::MidiMessage::controllerEvent (channel, 0, (bankToSend / 128) & 0x7f));
    output->sendMessageNow (juce::MidiMessage::controllerEvent (channel, 32, bankToSend & 0x7f));
    output->sendMessageNow (juce::MidiMessage::programChange (channel, pcToSend & 0x7f));
    globals.flashMidiOutActivity();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> Song::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("SONG");
    element->setAttribute ("songName", songName);
    element->setAttribute ("songArtist", songArtist);
    element->setAttribute ("overrideTime", overrideTime ? 1 : 0);
    element->setAttribute ("bpm", (double) bpm);
    element->setAttribute ("sigNum", sigNum);
    element->setAttribute ("sigDen", sigDen);
    element->setAttribute ("rootNote", rootNote);
    element->setAttribute ("usesMinorKey", usesMinorKey ? 1 : 0);
    element->setAttribute ("transpose", transpose);
    element->setAttribute ("backingTrack", backingTrack);
    element->setAttribute ("uid", uid);
    element->setAttribute ("locked", locked ? 1 : 0);
    element->setAttribute ("sendPC", sendPC ? 1 : 0);
    element->setAttribute ("pcToSend", pcToSend);
    element->setAttribute ("bankToSend", bankToSend);
    element->setAttribute ("songCordsLyrics", songCordsLyrics);

    // A part's key depends on the song's place in the master list. A song that is not in it, or a
    // missing manager, leaves position at -1, and the parts are then written without partPC.
    const Setlist* master = nullptr;
    int position = -1;

    if (auto* manager = setlists())
    {
        master = &manager->getMasterList();
        position = master->songs.indexOf (const_cast<Song*> (this));
    }

    for (int i = 0; i < parts.size(); ++i)
        element->addChildElement (createPartXml (*parts.getUnchecked (i),
                                                 position >= 0 ? master->getPartProgram (position, i) : -1).release());

    return element;
}

std::unique_ptr<juce::XmlElement> Song::createPartXml (const SongPart& part, int key) const
{
    auto element = std::make_unique<juce::XmlElement> ("SONG_PART");
    element->setAttribute ("songPartName", part.songPartName);
    element->setAttribute ("overrideTime", part.overrideTime ? 1 : 0);
    element->setAttribute ("bpm", (double) part.bpm);
    element->setAttribute ("sigNum", part.sigNum);
    element->setAttribute ("sigDen", part.sigDen);
    element->setAttribute ("rackspace", part.rackspace);

    // The uid is written only for a rackspace that exists; the index above is written in any case.
    if (auto* rackSpace = part.getRackSpace())
        element->setAttribute ("rackspaceID", rackSpace->uid);

    element->setAttribute ("variation", part.variation);

    if (key >= 0)
        element->setAttribute ("partPC", key);

    element->setAttribute ("midiOut", part.midiOut);

    if (part.snapshot != nullptr)
        element->addChildElement (part.snapshot->createXml().release());

    return element;
}

std::unique_ptr<Song> Song::restoreFromXml (const juce::XmlElement& element, bool importing,
                                            const std::map<juce::String, juce::String>* importMap)
{
    auto song = std::make_unique<Song> (element.getStringAttribute ("songName"));
    // The constructor made the default parts of the settings; they must go, or they would stand in
    // front of the parts from the file.
    song->parts.clear (true);

    song->songArtist = element.getStringAttribute ("songArtist");
    song->overrideTime = SetlistXml::readBool (element, "overrideTime", false);
    song->bpm = SetlistXml::readFloat (element, "bpm", 120.0f);
    song->sigNum = SetlistXml::readInt (element, "sigNum", 4);
    song->sigDen = SetlistXml::readInt (element, "sigDen", 4);
    song->rootNote = SetlistXml::readInt (element, "rootNote", 0);
    song->usesMinorKey = SetlistXml::readBool (element, "usesMinorKey", false);
    song->transpose = SetlistXml::readInt (element, "transpose", 0);
    song->backingTrack = element.getStringAttribute ("backingTrack");
    song->locked = SetlistXml::readBool (element, "locked", false);
    song->sendPC = SetlistXml::readBool (element, "sendPC", false);
    song->pcToSend = SetlistXml::readInt (element, "pcToSend", 0);
    song->bankToSend = SetlistXml::readInt (element, "bankToSend", 0);
    song->songCordsLyrics = element.getStringAttribute ("songCordsLyrics");

    // A damaged file's tempo or time signature must not reach the play head later.
    const auto time = song->getTime().orElse ({});
    song->bpm = time.bpm;
    song->sigNum = time.sigNum;
    song->sigDen = time.sigDen;

    // Without this the song keeps the fresh uid from its constructor, which is what an import
    // wants: the copy must not share a uid with a song already in the show.
    if (! importing && element.hasAttribute ("uid"))
        song->uid = element.getStringAttribute ("uid");

    // The parts come after the song's time is settled, since restorePart falls back on getTime().
    SetlistXml::forEachChild (element, "SONG_PART", [&] (const juce::XmlElement& partElement)
    {
        song->restorePart (partElement, importing, importMap);
    });

    song->currentPart = 0;
    return song;
}

void Song::restorePart (const juce::XmlElement& element, bool importing,
                        const std::map<juce::String, juce::String>* importMap)
{
    auto part = std::make_unique<SongPart> (*this, element.getStringAttribute ("songPartName"));
    part->overrideTime = SetlistXml::readBool (element, "overrideTime", false);

    // Absent values are read as 0, and the song's time serves as the fallback for them.
    const auto time = SongTime { SetlistXml::readFloat (element, "bpm", 0.0f),
                                 SetlistXml::readInt (element, "sigNum", 0),
                                 SetlistXml::readInt (element, "sigDen", 0) }.orElse (getTime());
    part->bpm = time.bpm;
    part->sigNum = time.sigNum;
    part->sigDen = time.sigDen;

    part->rackspace = SetlistXml::readInt (element, "rackspace", -1);
    part->variation = SetlistXml::readInt (element, "variation", -1);
    auto rackspaceId = element.getStringAttribute ("rackspaceID");
    auto* manager = show();

    // On import the index in the file belongs to another show, so it is replaced by the index of
    // the rackspace found by uid.
    if (rackspaceId.isNotEmpty() && importing)
    {
        // A mapped uid takes the place of the file's own when the rackspace was imported again
        // beside one that already had that uid.
        if (importMap != nullptr)
            if (auto mapped = importMap->find (rackspaceId); mapped != importMap->end() && mapped->second.isNotEmpty())
                rackspaceId = mapped->second;

        auto* rackSpace = manager != nullptr ? manager->getRackSpaceByUid (rackspaceId) : nullptr;
        part->rackspace = rackSpace != nullptr ? manager->indexOfRackSpace (rackSpace) : -1;

        // Without a rackspace the variation means nothing and is cleared. A variation the
        // rackspace does not have becomes 0, and the snapshot is then left out, as it was taken
        // for another variation.
        if (rackSpace == nullptr)
            part->variation = -1;
        else if (! juce::isPositiveAndBelow (part->variation, rackSpace->getVariations().size()))
            part->variation = 0;
        else
            part->restoreSnapshot (element);
    }
    else if (rackspaceId.isNotEmpty() && part->rackspace >= 0 && part->variation >= 0)
    {
        // In the show's own file, index and uid must lead to the same rackspace and the variation
        // must exist. If one of these fails, the part loses its rackspace rather than pointing at
        // a wrong one. The manager is not null where it is used, because byIndex came from it.
        auto* byIndex = getShowRackSpace (part->rackspace);
        const auto confirmed = byIndex != nullptr && byIndex == manager->getRackSpaceByUid (rackspaceId)
                                 && juce::isPositiveAndBelow (part->variation, byIndex->getVariations().size());

        if (confirmed)
        {
            part->restoreSnapshot (element);
        }
        else
        {
            part->rackspace = -1;
            part->variation = -1;
        }
    }

    // A part without a rackspaceID reaches this point with its index and variation as read, and
    // with no snapshot restored.
    part->setMidiOut (element.getStringAttribute ("midiOut"));
    parts.add (part.release());
}

} // namespace vux
