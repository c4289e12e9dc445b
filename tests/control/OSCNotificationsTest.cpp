// What a control surface hears without asking: the song and its parts on a song switch,
// the neighbouring songs, views, transpose and tempo, and MIDI forwarded as OSC; names
// narrowed to what the surface shows. Seen by the real oscdump.
#include "OSCTestSupport.h"

#include "app/NotificationNames.h"
#include "osc/OSCSendQueue.h"
#include "control/OSCUtils.h"
#include "osc/OSCShowMessages.h"
#include "setlist/SetlistManager.h"

namespace vux
{
namespace
{
struct OSCNotifications : test::OSCFixture
{
    OSCNotifications()
    {
        settings().setValue ("defaultParts", "Intro,Verse,Chorus");
        setlists.clear();
        OSCUtils::getInstance();
        Globals::getInstance().setSetlistMode (false);
        test::runPendingMessages();
        takeArrived();
    }

    ~OSCNotifications() override
    {
        Globals::getInstance().setSetlistMode (false);
        setlists.clear();
    }

    void broadcast (const char* message)
    {
        Globals::getInstance().getActionBroadcaster().sendActionMessage (message);
        test::runPendingMessages();
    }

    /** The messages that arrived since the last call, each with the time tag of its packet. */
    juce::StringArray takeArrived()
    {
        EXPECT_TRUE (dump.sync());
        const auto messages = dump.getMessages();
        const auto tags = dump.getTimeTags();
        juce::StringArray result;

        for (int i = seen; i < messages.size(); ++i)
            result.add (tags[i] + " " + messages[i]);

        seen = messages.size();
        return result;
    }

    /** Only the messages, without their time tags. */
    static juce::StringArray withoutTags (const juce::StringArray& arrived)
    {
        juce::StringArray result;

        for (const auto& line : arrived)
            result.add (line.fromFirstOccurrenceOf (" ", false, false));

        return result;
    }

    SetlistManager& setlists = SetlistManager::createInstance();
    /** Looked up at each use: clearing the setlists makes a new master list. */
    Setlist& master() { return setlists.getMasterList(); }
};

TEST_F (OSCNotifications, ASongSwitchSendsTheSongBundleThenTheNeighbours)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";

    for (auto* name : { "Alpha", "Beta", "Gamma" })
        master().createSong (name);

    test::runPendingMessages();
    takeArrived();
    master().selectSong (1, 2);
    test::runPendingMessages();

    const auto arrived = takeArrived();
    const juce::StringArray expected {
        "/SelectSongPart i 2",
        "/CurrentSongName s \"Beta\"", "/CurrentSongIndex i 1", "/SongPartsStart", "/SongPart0Name s \"Intro\"",
        "/SongPart1Name s \"Verse\"", "/SongPart2Name s \"Chorus\"", "/SongPartsEnd", "/SelectSongPart i 2",
        "/NextSongName s \"Gamma\"", "/PrevSongName s \"Alpha\""
    };
    EXPECT_EQ (test::lines (withoutTags (arrived)), test::lines (expected));

    // Two bundles (their messages arrive together): the song's, then the neighbours'.
    ASSERT_EQ (arrived.size(), expected.size());
    const auto tagOf = [&arrived] (int i) { return arrived[i].upToFirstOccurrenceOf (" ", false, false); };

    for (int i = 2; i < 9; ++i)
        EXPECT_EQ (tagOf (i), tagOf (1)) << i;

    EXPECT_EQ (tagOf (10), tagOf (9));

    // The first song has no previous one, the last no next one.
    master().selectSong (0, 0);
    test::runPendingMessages();
    EXPECT_TRUE (withoutTags (takeArrived()).contains ("/PrevSongName s \"\""));

    master().selectSong (2, 0);
    test::runPendingMessages();
    EXPECT_TRUE (withoutTags (takeArrived()).contains ("/NextSongName s \"\""));

    // As the datagram carries it: a bundle with the time tag 1, "immediately".
    juce::DatagramSocket client;
    ASSERT_TRUE (client.bindToPort (0, "127.0.0.1"));
    settings().setValue ("OSCRemoteClientListeningPort", client.getBoundPort());
    OSCServer::getInstance().applySettings();
    master().selectSong (0, 0);
    test::runPendingMessages();

    char packet[4096] = {};
    ASSERT_EQ (client.waitUntilReady (true, 5000), 1);
    ASSERT_GT (client.read (packet, sizeof (packet), false), 16);

    if (juce::String (packet) == "/SelectSongPart")   // the single message sent first
    {
        ASSERT_GT (client.read (packet, sizeof (packet), false), 16);
    }

    EXPECT_EQ (juce::String (packet), "#bundle");
    const juce::uint8 immediately[] { 0, 0, 0, 0, 0, 0, 0, 1 };
    EXPECT_EQ (std::memcmp (packet + 8, immediately, 8), 0);
}

TEST_F (OSCNotifications, NamesAreNarrowedToLatin1AndTo255Characters)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";

    const auto longName = juce::String::repeatedString ("x", 300);
    EXPECT_EQ (OSCShowMessages::narrow (longName).length(), 255);
    EXPECT_EQ (OSCShowMessages::narrow (juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9")),
               juce::String::fromUTF8 ("Caf\xc3\xa9 ? ?")) << "beyond Latin-1 each character becomes \"?\", none ends the name";

    auto& song = *master().createSong (longName);
    song.parts[0]->songPartName = juce::String::fromUTF8 ("\xc4\x80nfang");  // U+0100: low byte 0
    test::runPendingMessages();
    takeArrived();
    master().selectSong (0, 0);
    test::runPendingMessages();

    const auto arrived = withoutTags (takeArrived());
    EXPECT_TRUE (arrived.contains ("/CurrentSongName s \"" + juce::String::repeatedString ("x", 255) + "\"")) << test::lines (arrived);
    EXPECT_TRUE (arrived.contains ("/SongPart0Name s \"?nfang\"")) << test::lines (arrived);
}

TEST_F (OSCNotifications, ViewsPartsTransposeAndTempoEachSendTheirMessage)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    takeArrived();

    broadcast (MSG_SWITCH_TO_SETLIST_VIEW);
    broadcast (MSG_SWITCH_TO_RACKSPACE_VIEW);
    broadcast (MSG_SETLIST_CHANGED);
    broadcast (MSG_SONG_PART_CHANGED);      // outside setlist mode, and without a song
    broadcast (MSG_RACK_SPACE_SWITCHED);    // not one of its notifications
    manager.setGlobalTranspose (-3, false);
    manager.setTempo (120.9f);

    EXPECT_EQ (test::lines (withoutTags (takeArrived())),
               test::lines ({ "/SwitchedToSetlistView", "/SwitchedToRackspaceView", "/SetListChanged",
                              "/PartOverridesRackspace i 0", "/CurrentGlobalTranspose i -3", "/CurrentBPM f 120.900002" }));

    // In setlist mode, a current part holding a snapshot overrides its rackspace.
    master().createSong ("Song");
    master().selectSong (0, 0);
    Globals::getInstance().setSetlistMode (true);
    ASSERT_TRUE (master().getActiveSong()->parts[0]->takeSnapshot());
    test::runPendingMessages();
    takeArrived();
    broadcast (MSG_SONG_PART_CHANGED);
    EXPECT_EQ (test::lines (withoutTags (takeArrived())), test::lines ({ "/PartOverridesRackspace i 1" }));

    // Off in the settings: no notification at all.
    settings().setValue ("OSCEnabled", false);
    broadcast (MSG_SWITCH_TO_SETLIST_VIEW);
    broadcast (MSG_SONG_OR_PART_SWITCHED);
    OSCShowMessages::sendSelectSongPart (OSCServer::getInstance(), 1);
    OSCUtils::getInstance().sendSongPartList();
    settings().setValue ("OSCEnabled", true);
    EXPECT_TRUE (takeArrived().isEmpty());
}

TEST_F (OSCNotifications, MidiGoesOutAsOneInt32PerByteToItsOwnTarget)
{
    test::OscDump target;
    ASSERT_TRUE (target.isReady()) << "oscdump (liblo-tools) is needed";

    const auto sendAsOSC = [&] (const juce::MidiMessage& message)
    {
        OSCSendQueue::sendMidiMessageAsOSC (message.getRawData(), message.getRawDataSize(), "/keys/out", "127.0.0.1", target.getPort());
    };

    sendAsOSC (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    const juce::uint8 sysex[] { 0xf0, 0x43, 0x10, 0xf7 };
    sendAsOSC (juce::MidiMessage (sysex, 4));

    // Muted (a show being read): nothing, the forwarding included.
    OSCServer::getInstance().setMuted (true);
    sendAsOSC (juce::MidiMessage::noteOff (1, 60));
    OSCServer::getInstance().setMuted (false);

    OSCServer::getInstance().getSendQueue().waitUntilSent();
    ASSERT_TRUE (target.waitForMessages (2));
    ASSERT_TRUE (target.sync());
    EXPECT_EQ (test::lines (target.getMessages()), test::lines ({ "/keys/out iii 144 60 100", "/keys/out iiii 240 67 16 247" }));
    EXPECT_TRUE (takeArrived().isEmpty()) << "the remote client hears nothing of it";
}

} // namespace
} // namespace vux
