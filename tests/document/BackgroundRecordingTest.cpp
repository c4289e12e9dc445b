// Takes recorded through the background rackspace on the running null device: the recorder
// list, the folder and file names, what the files hold, "MSG_REC", a second take in the same
// minute, and starts that fail.
#include "midi/MIDIControlListener.h"
#include "document/ShowFixture.h"

#include "app/NotificationNames.h"
#include "document/BackgroundRackspace.h"
#include "internal/audio/IOAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <thread>

namespace vux
{
namespace
{
// Registered from construction to destruction, it counts MSG_REC broadcasts. JUCE delivers action
// messages through the message queue, so the count stands still until pending messages are run,
// which messagesAfter does before reading it.
struct RecordCounter : juce::ActionListener
{
    RecordCounter()  { Globals::getInstance().getActionBroadcaster().addActionListener (this); }
    ~RecordCounter() override { Globals::getInstance().getActionBroadcaster().removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override
    {
        if (message == MSG_REC)
            ++count;
    }

    int count = 0;
};

struct BackgroundRecording : test::ShowFixture
{
    BackgroundRecording()
    {
        recordFolder = file ("Recordings");
        recordFolder.createDirectory();
        settings().setValue ("recordFolder", recordFolder.getFullPathName());
        // Read like a binary number, with the rightmost digit for input 0: "10" leaves getRecorder
        // (0) null and gives input 1 a recorder, while the "11" used further down gives both
        // inputs one.
        settings().setValue ("recordChannels", "10"); // the second input only
        settings().setValue ("recordBitDepth", 16);
        test::NullAudioDeviceType::getProbe().inputAmplitude = 0.25f;

        // background() dereferences the pointer unchecked, so a rackspace has to exist before a
        // test body runs.
        if (manager.getBackgroundRackspace() == nullptr)
            manager.recreateBackgroundRackspace();
    }

    // Stopping comes first, so a test that left early through a failed ASSERT does not leave a
    // take running while its settings are taken away. The probe is shared by the tests, hence the
    // amplitude goes back to zero.
    ~BackgroundRecording() override
    {
        background().stopRecording();
        test::NullAudioDeviceType::getProbe().inputAmplitude = 0.0f;
        for (auto* key : { "recordFolder", "recordChannels", "recordBitDepth" })
            settings().removeValue (key);
    }

    BackgroundRackspace& background() { return *manager.getBackgroundRackspace(); }

    // The result is the total since the counter was made, not the number since the last call. That
    // is why the first test expects 1, 1, 2 and 2 in turn.
    int messagesAfter (RecordCounter& counter)
    {
        test::runPendingMessages();
        return counter.count;
    }

    // The released stream belongs to createReaderFor, which also deletes it when no reader can be
    // made because of the true argument. Content that is not a readable WAV gives -1, which no
    // real sample count can equal.
    static juce::int64 lengthOf (const juce::File& wavFile)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.createInputStream().release(), true));
        return reader != nullptr ? reader->lengthInSamples : -1;
    }

    juce::File recordFolder;
};

TEST_F (BackgroundRecording, RecordsTheChosenInputsIntoAFolderPerTake)
{
    ASSERT_TRUE (deviceOpen);
    RecordCounter counter;
    auto& input = *background().getAudioInput();
    // Index 1 matches the input chosen by "10"; the take's WAV file is expected to carry this
    // name, made legal for the file system.
    const auto inputName = Globals::getInstance().getAudioDeviceManager().getCurrentAudioDevice()->getInputChannelNames()[1];

    ASSERT_TRUE (background().startRecording());
    EXPECT_EQ (messagesAfter (counter), 1);
    EXPECT_TRUE (background().startRecording()) << "recording runs already";
    EXPECT_EQ (messagesAfter (counter), 1) << "nothing announced for a start while recording";

    EXPECT_EQ (input.getRecorder (0), nullptr);
    ASSERT_NE (input.getRecorder (1), nullptr);
    EXPECT_TRUE (input.getRecorder (1)->isRecording());

    // With no show file set, the folder for the show is called "Untitled", and the take's own
    // folder inside it is named after the current minute.
    const auto take = background().getTakeFolder();
    EXPECT_EQ (take.getParentDirectory(), recordFolder.getChildFile ("Untitled"));
    EXPECT_EQ (take.getFileName(), juce::Time::getCurrentTime().formatted ("%Y-%m-%d at %H%M")) << "unless the minute just turned";

    ASSERT_TRUE (test::NullAudioDeviceType::waitForBlocks (40));
    const auto summaries = background().stopRecording();
    EXPECT_EQ (messagesAfter (counter), 2);
    EXPECT_FALSE (background().isRecording());

    ASSERT_EQ (summaries.size(), 1u);
    const auto wav = take.getChildFile (juce::File::createLegalFileName (inputName + ".wav"));
    EXPECT_EQ (summaries[0].path, wav.getFullPathName());
    EXPECT_FALSE (summaries[0].lostAnything());
    // A lower bound, since more blocks may pass between the end of the wait and the stop. The
    // exact count is checked against the file's own length.
    EXPECT_GE (summaries[0].samplesWritten, 40 * test::NullAudioDeviceType::blockSize);
    EXPECT_EQ (lengthOf (wav), summaries[0].samplesWritten);
    EXPECT_EQ (take.getNumberOfChildFiles (juce::File::findFiles), 1);

    EXPECT_TRUE (background().stopRecording().empty());
    EXPECT_EQ (messagesAfter (counter), 2) << "stopping when idle announces nothing";

    // A second take in the same minute gets its own folder and keeps the first one's file.
    ASSERT_TRUE (background().startRecording());
    background().stopRecording();
    // getTakeFolder still names the latest take after it has stopped, so it can be compared with
    // the first one here.
    EXPECT_NE (background().getTakeFolder(), take);
    EXPECT_TRUE (wav.existsAsFile());
    EXPECT_EQ (lengthOf (wav), summaries[0].samplesWritten);
}

TEST_F (BackgroundRecording, TheShowsTitleNeverTakesATakeOutOfTheRecordFolder)
{
    ASSERT_TRUE (deviceOpen);
    // The folder comes from the file name without its extension. "...vux" leaves "..", which as a
    // folder would mean the parent of the record folder, and "..vux" leaves ".", the record folder
    // itself; the dots must therefore become underscores.
    const std::pair<const char*, const char*> cases[] = {
        { "...vux", "__" }, { "..vux", "_" }, { "My Show.vux", "My_Show" },
    };

    for (const auto& [showName, folderName] : cases)
    {
        SCOPED_TRACE (showName);
        const auto showFile = file (showName);
        ASSERT_TRUE (showFile.replaceWithText ("<VUXSTAGE/>"));
        manager.setFile (showFile);

        ASSERT_TRUE (background().startRecording());
        const auto take = background().getTakeFolder();
        background().stopRecording();

        // A take placed directly in the record folder would still pass isAChildOf, so the parent
        // is compared as well.
        EXPECT_EQ (take.getParentDirectory(), recordFolder.getChildFile (folderName));
        EXPECT_TRUE (take.isAChildOf (recordFolder)) << take.getFullPathName();
    }

    manager.setFile ({});
}

TEST_F (BackgroundRecording, AStartThatFailsLeavesNothingAndCanBeRetried)
{
    ASSERT_TRUE (deviceOpen);
    RecordCounter counter;
    // Both inputs are chosen, so the failure has to be undone for more than one recorder.
    settings().setValue ("recordChannels", "11");
    settings().setValue ("recordBitDepth", 12); // no WAV writer for this depth

    EXPECT_FALSE (background().startRecording());
    EXPECT_EQ (messagesAfter (counter), 1);
    EXPECT_FALSE (background().isRecording());
    // A folder that does not exist also counts zero children, so this holds whether or not
    // "Untitled" itself remains.
    EXPECT_EQ (recordFolder.getChildFile ("Untitled").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
        << "the failed take's folder and files are removed";

    settings().setValue ("recordBitDepth", 24);
    ASSERT_TRUE (background().startRecording()) << "a failed start does not block the next one";
    EXPECT_NE (background().getAudioInput()->getRecorder (0), nullptr);
    EXPECT_NE (background().getAudioInput()->getRecorder (1), nullptr);
    background().stopRecording();
}

TEST_F (BackgroundRecording, ATakeWithMidiWritesWhatTheDevicesSentAndTheTempoChanges)
{
    ASSERT_TRUE (deviceOpen);
    settings().setValue ("recordMIDI", true);
    // Set before the start, this tempo must open the file. MIDI stores microseconds per quarter
    // note: 60,000,000 / 120 = 500000, and the later 60 bpm gives 1000000.
    manager.setTempo (120.0);

    ASSERT_TRUE (background().startRecording());
    auto* recorder = background().getMidiRecorder();
    ASSERT_NE (recorder, nullptr);

    auto& listener = Globals::getInstance().getMidiControlListener();
    // The messages come from a thread other than the message thread, and the join ensures both
    // were handed over before the tempo changes and the stop.
    std::thread midiThread ([&]
    {
        listener.handleIncomingMidiMessage ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        listener.handleIncomingMidiMessage ("", juce::MidiMessage::controllerEvent (2, 64, 127));
    });
    midiThread.join();

    manager.setTempo (60.0);
    manager.setTempo (60.0);
    const auto summaries = background().stopRecording();
    // The fixture's destructor does not clear this key, so the test does it.
    settings().removeValue ("recordMIDI");
    EXPECT_EQ (background().getMidiRecorder(), nullptr);

    const auto file = background().getTakeFolder().getChildFile ("2_MIDI_Tracks.mid");
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_EQ (summaries.size(), 2u) << "the input's file and the MIDI file";
    EXPECT_EQ (summaries[1].path, file.getFullPathName());
    EXPECT_FALSE (summaries[1].lostAnything());

    // An external program reads the file back, so the check does not depend on the code that wrote
    // it. The start fails where midicsv is not installed.
    juce::ChildProcess midicsv;
    ASSERT_TRUE (midicsv.start (juce::StringArray { "midicsv", file.getFullPathName() }));
    const auto csv = midicsv.readAllProcessOutput();
    // Format 1, three tracks, 480 ticks per quarter note: one track for the tempo and one for each
    // of the two sources.
    EXPECT_TRUE (csv.contains ("Header, 1, 3, 480")) << csv;
    EXPECT_TRUE (csv.contains ("Title_t, \"Keys\"")) << csv;
    EXPECT_TRUE (csv.contains ("Title_t, \"Unknown\"")) << csv;
    EXPECT_TRUE (csv.contains ("Note_on_c, 0, 60, 100")) << csv;
    EXPECT_TRUE (csv.contains ("Tempo, 1000000")) << "the change to 60 bpm, once\n" << csv;
    // indexOf compares whole lines, so the opening tempo must be exactly the fourth line, in track
    // 1 at tick 0.
    EXPECT_EQ (juce::StringArray::fromLines (csv).indexOf ("1, 0, Tempo, 500000"), 3) << csv;

    // Messages after the take reach no recorder.
    listener.handleIncomingMidiMessage ("Keys", juce::MidiMessage::noteOff (1, 60));
    EXPECT_EQ (background().getTakeFolder().getNumberOfChildFiles (juce::File::findFiles, "*.mid"), 1);
}

TEST_F (BackgroundRecording, AFolderThatCannotBeMadeFailsTheStart)
{
    ASSERT_TRUE (deviceOpen);
    RecordCounter counter;
    // A plain file occupies the path the show's folder needs, so the directory cannot be created.
    const auto blocker = recordFolder.getChildFile ("Untitled");
    ASSERT_TRUE (blocker.replaceWithText ("a file where the show's folder would go"));

    EXPECT_FALSE (background().startRecording());
    EXPECT_EQ (messagesAfter (counter), 1);
    EXPECT_FALSE (background().isRecording());
    EXPECT_TRUE (blocker.existsAsFile()) << "nothing of the user's is removed";
    blocker.deleteFile();
}

} // namespace
} // namespace vux
