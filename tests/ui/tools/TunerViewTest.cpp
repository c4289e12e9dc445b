// The tuner view: the most frequent reading, the labels, the bars over the faceplate,
// switching rackspaces in and out, the OSC messages, and a tone on the null device's inputs.
#include "control/OSCTestSupport.h"
#include "support/ProgramServicesForTests.h"

#include "document/TunerRackSpace.h"
#include "internal/audio/PitchDetectorAudioProcessor.h"
#include "ui/tools/TunerView.h"

#include <cmath>
#include <thread>

namespace vux
{
namespace
{
using Reading = TunerView::TunerReading;

// Starts each test with a rackspace at index 0 made current and the tuner view at a fixed size.
// The view is a single instance reached through tuner(), so what one call sets the next one reads.
struct TunerViewTest : test::OSCFixture
{
    TunerViewTest()
    {
        rackSpace = &addRackSpace (0);
        EXPECT_TRUE (manager.switchToRackSpace (0, -1, false));
        // The expected bars are worked out from this size: a view 700 high leaves a faceplate 600
        // high starting at 50.
        tuner().setSize (1080, 700);
    }

    // Silences the null device before the view goes, then runs what is still queued, so that the
    // next test inherits neither the tone nor old messages.
    ~TunerViewTest() override
    {
        test::NullAudioDeviceType::getProbe().inputAmplitude = 0.0f;
        TunerView::deleteInstance();
        test::runPendingMessages();
    }

    static TunerView& tuner() { return TunerView::createInstance (test::programServices()); }

    /** Plays a sine of that frequency straight into the detector, enough for a window. */
    static void playIntoDetector (double frequency, float amplitude = 0.5f)
    {
        auto& detector = tuner().getTunerRackSpace().getPitchDetector();
        // Falls back to 48000 while the detector reports no sample rate, since the sine below
        // divides by it.
        const auto rate = detector.getSampleRate() > 0.0 ? detector.getSampleRate() : 48000.0;
        juce::AudioBuffer<float> block (1, detector.getBlockSize());
        juce::MidiBuffer midi;

        for (int b = 0; b < 64; ++b)
        {
            // The sample position goes on from the last block, so the blocks join into one
            // unbroken sine; restarting at 0 would put a jump at each block edge.
            for (int i = 0; i < block.getNumSamples(); ++i)
                for (int ch = 0; ch < block.getNumChannels(); ++ch)
                    block.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (phase + i) / rate));

            phase += block.getNumSamples();
            detector.processBlock (block, midi);
        }
    }

    /** Ten timer calls, each after a fresh window of the tone: one display update. */
    static void tenTicks (double frequency)
    {
        // Passes 1000, 1025 and so on up to 1225 to timerTick. The tenth call is the one that
        // updates the labels and sends the messages.
        for (int tick = 0; tick < 10; ++tick)
        {
            playIntoDetector (frequency);
            tuner().timerTick (1000.0 + tick * 25.0);
        }
    }

    // Keeps the order of arrival. Call dump.sync() first, as both users do, so that the messages
    // sent so far are in the dump.
    juce::StringArray tunerMessages()
    {
        juce::StringArray found;

        for (const auto& line : dump.getMessages())
            if (line.startsWith ("/Tuner"))
                found.add (line);

        return found;
    }

    RackSpace* rackSpace = nullptr;
    // Counted in samples and shared by the whole run: a new test goes on where the last tone
    // stopped.
    static inline double phase = 0.0;
};

TEST (TunerViewLogic, TheMostFrequentReadingWinsAndTiesGoToTheLowest)
{
    struct Case { std::vector<int> cents; int shown; };
    // In the first case 2 and 3 both come twice, so the lower one wins; in the last, 5 and -5 come
    // once each and -5 wins. In the third, 4 wins by three to two although -1 is lower.
    for (const auto& c : { Case { { 2, 3, 3, 2 }, 2 }, Case { { 7 }, 7 }, Case { { -1, 4, -1, 4, 4 }, 4 }, Case { { 5, -5 }, -5 } })
    {
        juce::Array<Reading> readings;

        for (auto cents : c.cents)
            readings.add ({ 0.0, cents });

        EXPECT_EQ (TunerView::mostFrequent (readings), c.shown);
    }

    EXPECT_EQ (TunerView::centsText (5), "+5 cents");
    EXPECT_EQ (TunerView::centsText (0), "0 cents");
    EXPECT_EQ (TunerView::centsText (-3), "-3 cents");
}

TEST_F (TunerViewTest, BarsGrowFromTheCentreAndTurnGreenWithinTheTolerance)
{
    const auto plate = tuner().getFaceplateArea();
    const auto note = tuner().getNoteLabelBounds();
    const auto nh = note.getHeight();
    // The pixels for one cent. The cast comes before the division, so the remainder is dropped: a
    // note label 100 high would give 540 - 100 = 440, and 440 / 50 = 8.
    const auto u = (int) (plate.getWidth() / 2.0f - (float) nh) / 50;
    const auto centre = (int) (1080.0f / 2.0f + (float) nh / 2.0f) - nh / 2;
    ASSERT_EQ (plate, juce::Rectangle<float> (0.0f, 50.0f, 1080.0f, 600.0f));
    // With a unit of 0 the widths below would no longer depend on the cents.
    ASSERT_GT (u, 0);

    const auto sharp = TunerView::computeMarks (plate, note, 1080, 49, 3, true);
    ASSERT_TRUE (sharp.has_value());
    ASSERT_EQ (sharp->bars.size(), 1);
    EXPECT_EQ (sharp->colour, juce::Colour (TunerView::outOfTuneColour));
    EXPECT_EQ (sharp->bars[0].getX(), centre);
    // With a label 100 high this is 49 * 8 + 50 = 442 pixels, starting at the centre, 540.
    EXPECT_EQ (sharp->bars[0].getWidth(), 49 * u + nh / 2);

    EXPECT_FALSE (TunerView::computeMarks (plate, note, 1080, 51, 3, true).has_value()) << "beyond 50 cents: no bar";
    EXPECT_FALSE (TunerView::computeMarks (plate, note, 1080, 0, 3, false).has_value()) << "no pitch: no bar";

    // Exactly at the tolerance still counts as in tune; -6 below is the first value outside it.
    const auto inTune = TunerView::computeMarks (plate, note, 1080, -5, 5, true);
    ASSERT_TRUE (inTune.has_value());
    EXPECT_EQ (inTune->colour, juce::Colour (TunerView::inTuneColour));
    EXPECT_EQ (inTune->bars.size(), 2) << "the whole scale lights";

    const auto flat = TunerView::computeMarks (plate, note, 1080, -6, 5, true);
    ASSERT_TRUE (flat.has_value());
    EXPECT_EQ (flat->colour, juce::Colour (TunerView::outOfTuneColour));
    ASSERT_EQ (flat->bars.size(), 1);
    const auto left = (int) (plate.getX() + (float) nh / 2.0f);
    const auto a = (int) (plate.getWidth() / 2.0f - (float) nh);
    // A flat bar has its left end moved and its right end fixed: -6 cents starts at 50 - 6 = 44
    // units. With a label 100 high it runs from 50 + 352 = 402 to 50 + 440 + 50 = 540.
    EXPECT_EQ (flat->bars[0].getX(), left + 44 * u);
    EXPECT_EQ (flat->bars[0].getRight(), left + a + nh / 2) << "ends where the left half of the scale ends";
    EXPECT_EQ (flat->circle.getCentre(), juce::Point<float> (540.0f, (float) (note.getY() + nh / 2)));
}

TEST_F (TunerViewTest, SwitchingTakesTheRackspacesOutAndGivesThemBack)
{
    configure (true);
    juce::Component panel;
    // The view is given no pointer to this button; the shared parent and the name are what link
    // them.
    juce::ToggleButton button ("btnTuner");
    panel.addAndMakeVisible (button);
    panel.addChildComponent (tuner());

    ASSERT_TRUE (rackSpace->isActive());
    tuner().setTunerActive (true);
    EXPECT_TRUE (tuner().isActive());
    EXPECT_TRUE (tuner().isVisible());
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (tuner().getTunerRackSpace().isActive());
    // The rackspace stays active while it fades, so this needs the message loop, whereas the
    // checks above hold as soon as the call returns.
    EXPECT_TRUE (test::dispatchUntil ([this] { return ! rackSpace->isActive(); })) << "faded out";

    // Switching on twice and off once must end switched off: the calls are not counted, though the
    // second one still sends its message.
    tuner().setTunerActive (true);
    tuner().setTunerActive (false);
    EXPECT_FALSE (tuner().isVisible());
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (tuner().getTunerRackSpace().isActive());
    EXPECT_TRUE (rackSpace->isActive());

    ASSERT_TRUE (dump.sync());
    const auto messages = tunerMessages();
    EXPECT_EQ (messages.size(), 5) << test::lines (messages);   // on, the view shown, on again, the view hidden, off
    EXPECT_TRUE (messages[0].contains ("/TunerView/SetValue f 1")) << test::lines (messages);
    EXPECT_TRUE (messages[messages.size() - 1].contains ("/TunerView/SetValue f 0")) << test::lines (messages);

    // Switching off must also work once the view has no parent, and so no button beside it.
    tuner().setTunerActive (true);
    panel.removeChildComponent (&tuner());
    tuner().setTunerActive (false);
}

TEST_F (TunerViewTest, ASwitchFromTheMidiThreadIsPostedAndNeverWaitsForTheMessageThread)
{
    juce::CriticalSection midiLock;
    juce::WaitableEvent locked;

    // Holds the lock across the switch, as a MIDI callback would. If setTunerActive waited for the
    // message thread, the two threads would block each other for good.
    std::thread midi ([&] {
        const juce::ScopedLock sl (midiLock);
        locked.signal();
        juce::Thread::sleep (50);            // the message thread is waiting for the lock now
        tuner().setTunerActive (true);
    });

    // Makes sure that the other thread owns the lock before this one asks for it.
    locked.wait();
    {
        const juce::ScopedLock sl (midiLock);   // would never be granted if the switch waited for this thread
        EXPECT_FALSE (tuner().isActive()) << "not switched yet: it was posted";
    }
    // Joins before messages are dispatched, which shows that the call returned without their help.
    midi.join();

    EXPECT_TRUE (test::dispatchUntil ([] { return tuner().isActive(); }));
    tuner().setTunerActive (false);
}

TEST_F (TunerViewTest, TicksShowTheNoteTheCentsAndSendThemEveryTenthCall)
{
    configure (true);

    // The tuner is not switched on here, so no "/TunerView" message mixes with the six counted
    // below.
    tenTicks (440.0);
    EXPECT_EQ (tuner().getNoteText(), "A4");
    EXPECT_NEAR (tuner().getCentsOffset(), 0, 1);
    EXPECT_TRUE (tuner().getCentsLabelText().endsWith (" cents"));

    // 12 cents up is 440 * 2^(12/1200), about 443.06 Hz.
    tenTicks (440.0 * std::pow (2.0, 12.0 / 1200.0));
    EXPECT_NEAR (tuner().getCentsOffset(), 12, 1);
    // Compared with the offset actually shown, as 11 and 13 are accepted too.
    EXPECT_EQ (tuner().getCentsLabelText(), TunerView::centsText (tuner().getCentsOffset()));
    EXPECT_TRUE (tuner().getCentsLabelText().startsWith ("+"));

    // The pitch goes: the readings go with it, the next tenth call shows "-".
    for (int tick = 0; tick < 10; ++tick)
    {
        playIntoDetector (440.0, 0.0f);
        tuner().timerTick (5000.0);
    }

    EXPECT_TRUE (tuner().getReadings().isEmpty());
    EXPECT_EQ (tuner().getNoteText(), "-");
    EXPECT_EQ (tuner().getCentsLabelText(), "");

    ASSERT_TRUE (dump.sync());
    const auto messages = tunerMessages();
    // Three display updates of two messages each, the note before the cents: A4, the sharp A4,
    // then no pitch. A cents value of 0.5 stands for the centre.
    ASSERT_EQ (messages.size(), 6) << test::lines (messages);
    EXPECT_EQ (messages[0], "/TunerNoteName s \"A4\"");
    EXPECT_TRUE (messages[1].startsWith ("/TunerCentsOffset/SetValue f 0.5")) << messages[1];
    EXPECT_EQ (messages[4], "/TunerNoteName s \"-\"");
    EXPECT_EQ (messages[5], "/TunerCentsOffset/SetValue f 0.500000");
}

TEST_F (TunerViewTest, ATolerancePickedWhileOnWaitsForTheNextSwitch)
{
    settings().setValue ("tunerAccuracy", 3);
    tuner().setTunerActive (true);
    EXPECT_EQ (tuner().getAccuracy(), 3);

    // The tolerance is read when the tuner goes on, so the running tuner keeps 3 until it has been
    // off and on again.
    settings().setValue ("tunerAccuracy", 5);
    EXPECT_EQ (tuner().getAccuracy(), 3);

    tuner().setTunerActive (false);
    tuner().setTunerActive (true);
    EXPECT_EQ (tuner().getAccuracy(), 5);
    tuner().setTunerActive (false);
}

TEST_F (TunerViewTest, ARackspaceSwitchSwitchesTheTunerOff)
{
    manager.createNewRackSpace (true);
    addRackSpace (1);
    tuner().setTunerActive (true);
    ASSERT_TRUE (manager.switchToRackSpace (1, -1, false));
    // The tuner hears of the switch through a message, so it goes off a little after
    // switchToRackSpace returns.
    EXPECT_TRUE (test::dispatchUntil ([] { return ! tuner().isActive(); }));
    EXPECT_FALSE (tuner().getTunerRackSpace().isActive());
    // The new rackspace must end up active and not stay taken out by the tuner.
    EXPECT_TRUE (manager.getCurrentRackSpace (false)->isActive());
}

TEST_F (TunerViewTest, AToneOnTheInputsShowsItsNote)
{
    // The null device plays 1 kHz into both inputs: B5 and 21 cents sharp.
    test::NullAudioDeviceType::getProbe().inputAmplitude = 0.5f;
    // No timerTick here: the tone comes through the device and the view's own timer reads it. B5
    // is 987.77 Hz, and 1200 * log2 (1000 / 987.77) is about 21.3 cents.
    tuner().setTunerActive (true);

    // Waits for ten readings as well as the note, so that the cents checked next come from a full
    // set.
    ASSERT_TRUE (test::dispatchUntil ([] { return tuner().getNoteText() == "B5" && tuner().getReadings().size() == 10; }))
        << tuner().getNoteText();
    EXPECT_NEAR (tuner().getCentsOffset(), 21, 1);
    tuner().setTunerActive (false);
}

} // namespace
} // namespace vux
