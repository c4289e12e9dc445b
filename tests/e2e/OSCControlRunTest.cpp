// A control surface drives the real Vuxstage executable over OSC: the program runs under
// the test display on a JACK server of the test's own with a three-rackspace show, takes
// messages from the real oscsend and answers to the real oscdump, all on 127.0.0.1; the
// real jack_rec hears the metronome the surface starts and stops, and the tuner it switches on
// names the sox-made tone on the first input.
#include "support/DesktopTools.h"
#include "support/JackRecording.h"
#include "support/JackTestClient.h"
#include "support/OSCPacket.h"
#include "support/OSCProgramRun.h"
#include "support/WidgetTestSupport.h"

#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <tuple>

namespace vux
{
namespace
{
class OSCControlRun : public test::OSCProgramRunOnJack
{
protected:
    /** Piano, Pad (variations Soft and Bright, a knob "Vol") and Organ, Piano active. */
    juce::File writeShow() const
    {
        auto& manager = RackSpaceManager::createInstance();
        manager.prompts.showProgressWindow = false;
        manager.newDocument();
        manager.getRackSpace (0)->name = "Piano";

        auto& pad = *manager.getRackSpace (manager.createNewRackSpace (true));
        pad.name = "Pad";
        pad.renameVariation (0, "Soft");
        pad.addVariation ("Bright");
        auto& vol = test::addWidget (pad);
        vol.setWidgetHandle ("Vol");
        vol.setEnableOSC (true);
        vol.setWidgetValue ({}, 0.1f);

        for (auto* variation : pad.getVariations())
            variation->captureWidgetValues();

        manager.getRackSpace (manager.createNewRackSpace (true))->name = "Organ";

        // Without an audio device here no rackspace became active; the show opens on Piano.
        auto root = manager.createXml (false);
        root->setAttribute ("activeRackSpace", 0);
        const auto show = home.getChildFile ("Three.vux");
        EXPECT_TRUE (root->writeTo (show));
        manager.removeAllRackSpaces (true);
        return show;
    }

    void writeSettings (bool metronome = false, const std::vector<std::pair<juce::String, juce::String>>& more = {}) const
    {
        std::vector<std::pair<juce::String, juce::String>> values { { "metronomeActive", metronome ? "1" : "0" } };
        values.insert (values.end(), more.begin(), more.end());
        writeOscSettings (values);
    }

    static std::function<bool (const juce::String&)> is (const char* line)
    {
        return [line] (const juce::String& l) { return l == line; };
    }

    /** The real oscsend: address, type tags and values as its command line takes them. */
    void oscsend (const juce::StringArray& message) const
    {
        ASSERT_TRUE (test::oscsend (listeningPort, message)) << "oscsend (liblo-tools) is needed";
    }

    /** Sends until the dump has a new line that the condition accepts; that line. */
    juce::String askUntil (const juce::StringArray& message, const std::function<bool (const juce::String&)>& accepted)
    {
        return test::askOverOsc (dump, listeningPort, message, accepted, seen);
    }

    /** Everything that arrived after the line the last question found, up to the marker line. */
    juce::StringArray linesSinceUpTo (const juce::String& last)
    {
        juce::StringArray result;
        const auto lines = dump.getMessages();

        for (int i = seen; i < lines.size(); ++i)
        {
            result.add (lines[i]);

            if (lines[i] == last)
                break;
        }

        seen += result.size();
        return result;
    }

    /** Connects the client's first output to the program's first input alone. */
    static void connectToFirstInput (const test::JackTestClient& player)
    {
        juce::ChildProcess connect;
        ASSERT_TRUE (connect.start (juce::StringArray { "jack_connect", player.getName() + ":tone_1", "Vuxstage:in_1" }));
        ASSERT_TRUE (connect.waitForProcessToFinish (10000));
        ASSERT_EQ (connect.getExitCode(), 0u) << connect.readAllProcessOutput();
    }

    /** One second of a sine at half full scale, mono at the test server's 48 kHz, as sox
        makes it: a whole number of cycles, so it loops without a seam. */
    juce::AudioBuffer<float> makeSine (int frequency) const
    {
        const auto file = home.getChildFile ("sine" + juce::String (frequency) + ".wav");
        test::runTool ({ "sox", "-n", "-r", "48000", "-c", "1", "-b", "32", "-e", "floating-point", file.getFullPathName(),
                         "synth", "1", "sine", juce::String (frequency), "vol", "0.5" });
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> samples (1, (int) reader->lengthInSamples);
        reader->read (&samples, 0, samples.getNumSamples(), 0, true, false);
        return samples;
    }

    int seen = 0;
};

TEST_F (OSCControlRun, AControlSurfaceSwitchesSetsAndHearsBack)
{
    const auto show = writeShow();
    writeSettings();
    test::AppProcess app ({ show.getFullPathName() }, home);
    ASSERT_TRUE (app.isStarted());

    // The show is up once it answers with its three rackspaces (the empty show that stands
    // until start-up has read the file may answer first).
    ASSERT_EQ (askUntil ({ "/Vuxstage/ListAllRackspaces" }, is ("/RackspaceCount i 3")), "/RackspaceCount i 3") << app.getOutput();
    EXPECT_EQ (test::lines (linesSinceUpTo ("/RackspaceListEnd")),
               test::lines ({ "/Rackspace is 0 \"Piano\"", "/Rackspace is 1 \"Pad\"", "/Rackspace is 2 \"Organ\"",
                              "/RackspaceListEnd" }));

    oscsend ({ "/Vuxstage/SwitchToRack", "s", "pad" });
    EXPECT_EQ (askUntil ({ "/Vuxstage/ListAllVariations" }, is ("/Variation s \"Soft\"")), "/Variation s \"Soft\"");
    EXPECT_EQ (test::lines (linesSinceUpTo ("/VariationListEnd")), test::lines ({ "/Variation s \"Bright\"", "/VariationListEnd" }));

    oscsend ({ "/SetBPM", "f", "97.5" });
    EXPECT_EQ (askUntil ({ "/GetCurrentBPM" }, is ("/CurrentBPM i 97")), "/CurrentBPM i 97");
    EXPECT_TRUE (dump.getMessages().contains ("/CurrentBPM f 97.500000")) << "the tempo change was announced";

    oscsend ({ "/Vol/SetValue", "f", "0.5" });
    EXPECT_EQ (askUntil ({ "/Vol/GetValue" }, [] (const juce::String& l) { return l.startsWith ("/Vol/GetValue"); }),
               "/Vol/GetValue f 0.500000");

    // Hostile datagrams change nothing and leave it answering.
    juce::DatagramSocket socket;

    for (auto* address : { "/Vol/SetValue", "/Vuxstage/SwitchToRack", "/RackSpace/SetVariation" })
        for (const auto& packet : test::OSCPacket::hostileTable (address))
            socket.write ("127.0.0.1", listeningPort, packet.bytes.getData(), (int) packet.bytes.getSize());

    EXPECT_EQ (askUntil ({ "/Vol/GetValue" }, [] (const juce::String& l) { return l.startsWith ("/Vol/GetValue"); }),
               "/Vol/GetValue f 0.500000");
    EXPECT_EQ (askUntil ({ "/Vuxstage/ListAllRackspaces" }, is ("/RackspaceListEnd")), "/RackspaceListEnd");

    // Away and back: the knob keeps what the surface set instead of the variation's 0.1.
    oscsend ({ "/Vuxstage/SwitchToRack", "s", "Piano" });
    EXPECT_EQ (askUntil ({ "/Vuxstage/ListAllVariations" }, is ("/Variation s \"Default\"")), "/Variation s \"Default\"");
    oscsend ({ "/Vuxstage/SwitchToRack", "s", "Pad" });
    EXPECT_EQ (askUntil ({ "/Vuxstage/ListAllVariations" }, is ("/Variation s \"Soft\"")), "/Variation s \"Soft\"");
    EXPECT_EQ (askUntil ({ "/Vol/GetValue" }, [] (const juce::String& l) { return l.startsWith ("/Vol/GetValue"); }),
               "/Vol/GetValue f 0.500000");

    // The surface changed the show, so quitting would ask whether to save it: the process
    // is ended when the test's handle on it goes.
}

TEST_F (OSCControlRun, ASongIsSwitchedToThePartNamedOrNumbered)
{
    // Two rackspaces of two variations and the songs "Autumn Leaves" and "Blue Bossa" of
    // three parts each; the program starts in the setlist view, where the song commands act.
    juce::XmlElement root ("VUXRACK");
    root.setAttribute ("version", 3.4);
    root.setAttribute ("activeRackSpace", 0);
    for (auto* name : { "Piano", "Organ" })
    {
        auto* rackSpace = root.createNewChildElement ("RACKSPACE");
        rackSpace->setAttribute ("name", name);
        rackSpace->setAttribute ("uid", juce::String (name) + "-uid");
        rackSpace->createNewChildElement ("PRESET")->setAttribute ("name", "Soft");
        rackSpace->createNewChildElement ("PRESET")->setAttribute ("name", "Bright");
    }

    auto* setlists = root.createNewChildElement ("SETLISTS");

    for (auto* name : { "Autumn Leaves", "Blue Bossa" })
    {
        auto* song = setlists->createNewChildElement ("SONG");
        song->setAttribute ("songName", name);
        song->setAttribute ("uid", juce::String (name).removeCharacters (" "));

        // Each part plays another rackspace or variation.
        for (const auto& [partName, rack, variation] : { std::tuple<const char*, int, int> { "Intro", 0, 0 }, { "Verse", 1, 0 },
                                                          { "Bridge", 0, 1 } })
        {
            auto* part = song->createNewChildElement ("SONG_PART");
            part->setAttribute ("songPartName", partName);
            part->setAttribute ("rackspace", rack);
            part->setAttribute ("rackspaceID", rack == 0 ? "Piano-uid" : "Organ-uid");
            part->setAttribute ("variation", variation);
        }
    }

    const auto show = home.getChildFile ("Bossa.vux");
    ASSERT_TRUE (root.writeTo (show));
    writeSettings (false, { { "songViewStart", "1" } });
    test::AppProcess app ({ show.getFullPathName() }, home);
    ASSERT_TRUE (app.isStarted());
    // The show is up once the song's part list names its last part.
    ASSERT_TRUE (askUntil ({ "/SetList/GetSongParts" }, [] (const juce::String& l) { return l.contains ("\"Bridge\""); }).isNotEmpty())
        << app.getOutput() << test::lines (dump.getMessages());

    // Each request, from the other song or within the song, is announced with the part it
    // selected, and nothing selects another part after it.
    const struct { juce::StringArray message; const char* announced; } requests[] = {
        { { "/Vuxstage/SwitchToSong", "ss", "Blue Bossa", "Verse" }, "/SelectSongPart i 1" },
        { { "/Vuxstage/SwitchToSong", "si", "autumn leaves", "2" }, "/SelectSongPart i 2" },
        { { "/Vuxstage/SwitchToSong", "si", "Blue Bossa", "1" }, "/SelectSongPart i 1" },
        { { "/Vuxstage/SwitchToSong", "s", "Autumn Leaves" }, "/SelectSongPart i 0" },
        { { "/Vuxstage/SwitchToSong", "ss", "Autumn Leaves", "Bridge" }, "/SelectSongPart i 2" },
    };

    for (const auto& request : requests)
    {
        SCOPED_TRACE (request.message.joinIntoString (" "));
        const auto from = dump.getMessages().size();
        oscsend (request.message);
        EXPECT_TRUE (test::waitFor ([&]
        {
            dump.sync();
            const auto lines = dump.getMessages();
            juce::String last;

            for (int i = from; i < lines.size(); ++i)
                if (lines[i].startsWith ("/SelectSongPart"))
                    last = lines[i];

            return last == request.announced;
        }, 10000)) << test::lines (dump.getMessages());

        // Whatever the setlist view does in answer comes within a moment.
        EXPECT_TRUE (test::holdsThroughout ([&]
        {
            const auto lines = dump.getMessages();
            for (int i = lines.size(); --i >= from;)
                if (lines[i].startsWith ("/SelectSongPart"))
                    return lines[i] == request.announced;
            return false;
        }, 500)) << test::lines (dump.getMessages());
    }
}

TEST_F (OSCControlRun, TheFirstTempoASurfaceSendsAfterStartIsTaken)
{
    // A surface sends its tempo once, as soon as the show answers: start-up may not be over.
    const auto show = writeShow();
    writeSettings (true);

    for (int start = 0; start < 4; ++start)
    {
        SCOPED_TRACE ("start " + juce::String (start + 1));
        test::AppProcess app ({ show.getFullPathName() }, home);
        ASSERT_TRUE (app.isStarted());
        ASSERT_EQ (askUntil ({ "/Vuxstage/ListAllRackspaces" }, is ("/RackspaceCount i 3")), "/RackspaceCount i 3") << app.getOutput();

        juce::Thread::sleep (1000);
        dump.sync();
        const auto before = dump.getMessages().size();
        oscsend ({ "/SetBPM", "f", "101" });

        const auto announced = [&]
        {
            dump.sync();
            const auto lines = dump.getMessages();

            for (int i = before; i < lines.size(); ++i)
                if (lines[i] == "/CurrentBPM f 101.000000")
                    return true;

            return false;
        };

        EXPECT_TRUE (test::waitFor (announced, 10000)) << "the tempo change was announced\n" << test::lines (dump.getMessages());
        EXPECT_EQ (askUntil ({ "/GetCurrentBPM" }, is ("/CurrentBPM i 101")), "/CurrentBPM i 101");
    }
}

TEST_F (OSCControlRun, PlayStartsTheMetronomeOnTheBeatAndStopsIt)
{
    const auto show = writeShow();
    writeSettings (true);
    test::AppProcess app ({ show.getFullPathName() }, home);
    ASSERT_TRUE (app.isStarted());
    ASSERT_EQ (askUntil ({ "/Vuxstage/ListAllRackspaces" }, is ("/RackspaceCount i 3")), "/RackspaceCount i 3") << app.getOutput();

    oscsend ({ "/SetBPM", "f", "120" });
    EXPECT_TRUE (test::waitFor ([&] { dump.sync(); return dump.getMessages().contains ("/CurrentBPM f 120.000000"); }, 10000))
        << test::lines (dump.getMessages());

    constexpr double rate = 48000.0; // the test server's
    const auto playing = test::recordJackPort ("Vuxstage:out_1", 4, [&] { oscsend ({ "/Play", "i", "1" }); });
    ASSERT_GT (playing.getNumSamples(), (int) (3.5 * rate)) << "jack_rec recorded nothing";
    const auto clicks = test::findClicks (playing, rate);
    ASSERT_GE (clicks.size(), 6u);

    // Each click starts with the block its beat falls in, so two of them lie within a block
    // of half a second either way; a loaded machine may cost jack_rec another block. A server
    // running late can also drop whole cycles between us and jack_rec, which only ever
    // shortens what it records: no gap may be longer, and most must be right. (The spacing
    // itself is measured inside the process by the metronome's own JACK test.)
    size_t onTime = 0;

    for (size_t i = 1; i < clicks.size(); ++i)
    {
        const auto gap = clicks[i].start - clicks[i - 1].start;
        EXPECT_LE (gap, rate / 2.0 + 2 * 256) << "click " << i << " came late";
        EXPECT_GT (gap, rate / 4.0) << "click " << i << " came twice";
        onTime += std::abs (gap - rate / 2.0) <= 2 * 256 ? 1 : 0;
    }

    EXPECT_GE (onTime * 2, clicks.size() - 1) << "most clicks half a second apart";

    for (size_t i = 0; i < clicks.size(); ++i)
        EXPECT_EQ (clicks[i].peak > 0.45f, i % 4 == 0) << "click " << i << " peaks at " << clicks[i].peak;

    const auto stopped = test::recordJackPort ("Vuxstage:out_1", 2, [&] { oscsend ({ "/Play", "i", "0" }); });
    ASSERT_GT (stopped.getNumSamples(), (int) rate);
    const auto afterStop = (int) (0.8 * rate); // oscsend has ended by then
    EXPECT_LT (stopped.getMagnitude (0, afterStop, stopped.getNumSamples() - afterStop), 1.0e-4f) << "silent once stopped";

    quit (app);
}

TEST_F (OSCControlRun, RecordInputsTakesTheInputsIntoWavFiles)
{
    const auto show = writeShow();
    const auto recordings = home.getChildFile ("Recordings");
    ASSERT_TRUE (recordings.createDirectory());
    writeSettings (false, { { "recordFolder", recordings.getFullPathName() }, { "recordChannels", "11" }, { "recordBitDepth", "16" } });

    test::AppProcess app ({ show.getFullPathName() }, home);
    ASSERT_TRUE (app.isStarted());
    ASSERT_EQ (askUntil ({ "/Vuxstage/ListAllRackspaces" }, is ("/RackspaceCount i 3")), "/RackspaceCount i 3") << app.getOutput();

    // A tone of half full scale into the program's first input alone.
    test::JackTestClient tone;
    ASSERT_TRUE (tone.open (0.5f));
    ASSERT_NO_FATAL_FAILURE (connectToFirstInput (tone));

    oscsend ({ "/RecordInputs", "i", "1" });
    ASSERT_EQ (askUntil ({ "/GetRecordStatus" }, is ("/RecordStatus i 1")), "/RecordStatus i 1") << app.getOutput();

    // Three seconds of the inputs, counted on the audio server's clock.
    tone.resetMeasurements();
    EXPECT_TRUE (test::waitFor ([&tone] { return tone.getFramesMeasured() >= 3 * 48000; }, 30000))
        << "the server ran " << tone.getFramesMeasured() << " frames";
    oscsend ({ "/RecordInputs", "i", "0" });
    ASSERT_EQ (askUntil ({ "/GetRecordStatus" }, is ("/RecordStatus i 0")), "/RecordStatus i 0") << app.getOutput();

    const auto takes = recordings.findChildFiles (juce::File::findDirectories, true, "* at *");
    ASSERT_EQ (takes.size(), 1) << "one take folder";
    auto files = takes[0].findChildFiles (juce::File::findFiles, false, "*.wav");
    files.sort();
    ASSERT_EQ (files.size(), 2) << takes[0].getFullPathName();

    for (int i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE (files[i].getFileName());
        juce::ChildProcess soxi;
        ASSERT_TRUE (soxi.start (juce::StringArray { "soxi", files[i].getFullPathName() }));
        const auto report = soxi.readAllProcessOutput();
        EXPECT_TRUE (report.contains ("Sample Rate    : 48000")) << report;
        EXPECT_TRUE (report.contains ("Channels       : 1")) << report;
        EXPECT_TRUE (report.contains ("Precision      : 16-bit")) << report;
        const auto seconds = report.fromFirstOccurrenceOf ("Duration       : 00:00:", false, false).getDoubleValue();
        EXPECT_NEAR (seconds, 3.0, 1.0) << report;

        juce::ChildProcess stat;
        ASSERT_TRUE (stat.start (juce::StringArray { "sox", files[i].getFullPathName(), "-n", "stat" }, juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut));
        const auto statistics = stat.readAllProcessOutput();
        const auto peak = statistics.fromFirstOccurrenceOf ("Maximum amplitude:", false, false).trim().getDoubleValue();

        if (i == 0)
            EXPECT_NEAR (peak, 0.5, 0.01) << "the first input carries the tone\n" << statistics;
        else
            EXPECT_EQ (peak, 0.0) << "the second input is silent\n" << statistics;
    }

    quit (app);
}

TEST_F (OSCControlRun, TheTunerItSwitchesOnNamesTheToneOnTheFirstInput)
{
    const auto show = writeShow();
    writeSettings();
    test::AppProcess app ({ show.getFullPathName() }, home);
    ASSERT_TRUE (app.isStarted());
    ASSERT_EQ (askUntil ({ "/Vuxstage/ListAllRackspaces" }, is ("/RackspaceCount i 3")), "/RackspaceCount i 3") << app.getOutput();

    const auto sine = makeSine (440);
    ASSERT_EQ (sine.getNumSamples(), 48000) << "sox made no tone";
    test::JackTestClient player;
    ASSERT_TRUE (player.openPlaying (sine));
    ASSERT_NO_FATAL_FAILURE (connectToFirstInput (player));

    // The tuner names what it hears every tenth of its timer calls, about four times a second,
    // and sends the offset right after the name.
    oscsend ({ "/TunerView/SetValue", "f", "1" });
    juce::StringArray heard;
    int offset = -1;
    const auto named = test::waitFor ([&]
    {
        dump.sync();
        heard = dump.getMessages();

        for (int i = heard.indexOf ("/TunerNoteName s \"A4\""); i >= 0 && i < heard.size(); ++i)
        {
            if (heard[i].startsWith ("/TunerCentsOffset/SetValue f "))
            {
                offset = i;
                return true;
            }
        }

        return false;
    }, 30000);
    ASSERT_TRUE (named) << test::lines (heard) << app.getOutput();

    EXPECT_TRUE (heard.contains ("/TunerView/SetValue f 1.000000")) << "the switch is announced";
    EXPECT_NEAR (heard[offset].fromLastOccurrenceOf (" ", false, false).getDoubleValue(), 0.5, 0.015)
        << "within a cent or so of A4: " << heard[offset];

    oscsend ({ "/TunerView/SetValue", "f", "0" });
    EXPECT_TRUE (test::waitFor ([&] { dump.sync(); return dump.getMessages().contains ("/TunerView/SetValue f 0.000000"); }, 10000))
        << test::lines (dump.getMessages());

    quit (app);
}

} // namespace
} // namespace vux
