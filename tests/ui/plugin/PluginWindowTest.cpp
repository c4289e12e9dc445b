// Plug-in editor windows: the registry of open windows, titles and header labels, where a
// window opens, the parameter number shown while the user touches a parameter (also when the
// audio thread reports it), and the program list.
#include "engine/AllocationCounter.h"
#include "document/RackSpaceGraph.h"
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"
#include "internal/fileplayer/FilePlayerTestFiles.h"
#include "ui/plugin/PluginWindowTestSupport.h"
#include "plugins/ProgramAudioProcessorEditor.h"
#include "ui/plugin/PluginWindowTestSupport.h"

#include <thread>

namespace vux
{
namespace
{
// Adds only a suite name to the shared fixture. Its TearDown closes the windows after each test,
// so the exact window counts below can start from zero.
struct PluginWindows : test::PluginWindowFixture
{
};

TEST_F (PluginWindows, TheRegistryGivesOneWindowPerBlockAndKind)
{
    auto* node = addTestBlock ("SynthX");
    auto* first = PluginWindow::getWindowFor (node, PluginWindow::normal);
    // Stops the test here on failure, since the next lines use the pointer.
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->getKind(), PluginWindow::generic) << "no editor of its own: the generic one";

    // The request for the normal kind fell back to the generic one, so both kinds must find the
    // window already open instead of adding a second.
    EXPECT_EQ (PluginWindow::getWindowFor (node, PluginWindow::normal), first);
    EXPECT_EQ (PluginWindow::getWindowFor (node, PluginWindow::generic), first);
    auto* second = PluginWindow::getWindowFor (node, PluginWindow::parameters);
    EXPECT_NE (second, first);
    EXPECT_EQ (PluginWindow::getNumWindows(), 2);

    // Kinds outside the known range and a null block yield no window, and the count afterwards
    // shows that nothing was opened on the way.
    EXPECT_EQ (PluginWindow::getWindowFor (node, 4), nullptr);
    EXPECT_EQ (PluginWindow::getWindowFor (node, -1), nullptr);
    EXPECT_EQ (PluginWindow::getWindowFor (nullptr, 0), nullptr);
    EXPECT_EQ (PluginWindow::getNumWindows(), 2);

    // The parameters window was opened last, so it is the one to close, and index 0 still holds
    // the generic one.
    EXPECT_TRUE (PluginWindow::closeLatestWindowFor (node));
    EXPECT_EQ (PluginWindow::getWindow (0), first) << "the newest window of the block went";
}

TEST_F (PluginWindows, TitleAndLabelFollowTheBlockAndPluginNames)
{
    struct Case { const char* nodeName; const char* title; const char* label; };

    // A block name of its own comes first with the plug-in's in brackets, and the label is that
    // name with a space after it. A name that differs from the plug-in's only in case counts as
    // the same: "synthx" gives just "SynthX", in the plug-in's spelling and without the space.
    for (const auto& c : { Case { "Lead", " : Lead (SynthX)", "Lead " }, Case { "synthx", " : SynthX", "SynthX" } })
    {
        auto* node = addTestBlock ("SynthX", 4, {}, c.nodeName);
        ASSERT_EQ (node->properties["nodeName"].toString(), c.nodeName);
        auto* window = PluginWindow::getWindowFor (node, PluginWindow::generic);
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), rackSpace()->getName() + c.title);
        EXPECT_EQ (window->getPlainName(), juce::String (c.label));
        EXPECT_EQ (window->getHeader()->getLabelText(), juce::String (c.label));
    }
}

TEST_F (PluginWindows, AWindowReopensWhereItWasMovedAndANewOneLandsNearTheCorner)
{
    auto* node = addTestBlock ("SynthX");
    auto* window = PluginWindow::getWindowFor (node, PluginWindow::generic);
    const auto first = window->getPosition();
    // The exact spot is left open: both coordinates need only lie from 0 to 499.
    EXPECT_TRUE (juce::isPositiveAndBelow (first.x, 500) && juce::isPositiveAndBelow (first.y, 500)) << first.toString();

    // Moving the window writes its place to the block's properties at once, so the place outlives
    // the window that is closed next.
    window->setTopLeftPosition (123, 234);
    EXPECT_EQ ((int) node->properties["uiLastX"], 123);
    EXPECT_EQ ((int) node->properties["uiLastY"], 234);
    PluginWindow::closeAllWindows();

    // Every kind of the block shares the one place.
    window = PluginWindow::getWindowFor (node, PluginWindow::programs);
    EXPECT_EQ (window->getPosition(), juce::Point<int> (123, 234));
}

TEST_F (PluginWindows, RemovingOrReplacingABlockClosesItsWindows)
{
    // The window of a second block shows that only the removed block's windows close: three are
    // open before the removal, and one remains after it.
    auto* kept = addTestBlock ("Other");
    auto* node = addTestBlock ("SynthX");
    PluginWindow::getWindowFor (node, PluginWindow::generic);
    PluginWindow::getWindowFor (node, PluginWindow::programs);
    PluginWindow::getWindowFor (kept, PluginWindow::generic);
    ASSERT_EQ (PluginWindow::getNumWindows(), 3);

    ASSERT_TRUE (rackSpace()->removeNode (node->nodeId));
    ASSERT_EQ (PluginWindow::getNumWindows(), 1);
    EXPECT_EQ (PluginWindow::getWindow (0)->getNode(), kept);

    // A rackspace that goes takes its windows with it.
    const auto index = manager.createNewRackSpace (true);
    auto* other = manager.getRackSpace (index);
    auto* otherNode = other->addNode (std::make_unique<test::NamedTestInstance> ("Pad", 2));
    // The window of the new rackspace's block is opened with that rackspace current, which brings
    // the count from one to two.
    ASSERT_TRUE (manager.switchToRackSpace (index, -1, true));
    PluginWindow::getWindowFor (otherNode, PluginWindow::generic);
    ASSERT_EQ (PluginWindow::getNumWindows(), 2);
    manager.removeRackSpace (index);
    EXPECT_EQ (PluginWindow::getNumWindows(), 1);
}

TEST_F (PluginWindows, TheParameterNumberShowsAfterAMomentAndTheNameReturns)
{
    auto* node = addTestBlock ("SynthX", 20, {}, "Lead");
    auto* window = PluginWindow::getWindowFor (node, PluginWindow::generic);
    auto& header = *window->getHeader();
    // Clears whatever the setup left behind, so that the flag checked below can only come from the
    // parameter.
    rackSpace()->setChangedFlag (false);

    // Taken before the touch, so the measured time can only be longer than the real wait, not
    // shorter.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    node->getProcessor()->getParameters()[12]->setValueNotifyingHost (0.8f);
    // Handles the touch now instead of waiting for the message loop. The changed flag is thus set
    // at once, while the label still shows the name because its delay has not run out.
    window->handlePendingParameterTouches();
    EXPECT_TRUE (rackSpace()->hasChangedSinceSaved()) << "a moved parameter marks the rackspace changed";
    EXPECT_EQ (header.getLabelText(), "Lead ");

    // Both times are counted from the touch: the loop that looks at the label can only see a
    // change late, by however long a busy machine keeps it from running.
    ASSERT_TRUE (test::dispatchUntil ([&] { return header.getLabelText() == "Param# 12"; }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, PluginWindow::parameterShowDelayMs - 5);

    ASSERT_TRUE (test::dispatchUntil ([&] { return header.getLabelText() == "Lead "; }));
    // The name returns only after both delays in a row, counted from the touch, again with 5 ms of
    // leeway.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start,
               PluginWindow::parameterShowDelayMs + PluginWindow::labelRestoreDelayMs - 5);

    // A gesture that begins shows the number too, without marking anything changed.
    rackSpace()->setChangedFlag (false);
    // No value is set between the beginning and the end of the gesture, so the gesture alone must
    // bring up the number and the flag must stay clear.
    node->getProcessor()->getParameters()[3]->beginChangeGesture();
    ASSERT_TRUE (test::dispatchUntil ([&] { return header.getLabelText() == "Param# 3"; }));
    node->getProcessor()->getParameters()[3]->endChangeGesture();
    EXPECT_FALSE (rackSpace()->hasChangedSinceSaved());
}

TEST_F (PluginWindows, APlayingFilePlayerKeepsItsNameInTheHeaderAndLeavesTheShowUnchanged)
{
    auto player = std::make_unique<AudioFilePlayerAudioProcessor> (false);
    // The block takes over the player below, so the test keeps a plain pointer to drive it.
    auto* raw = player.get();
    raw->prepareToPlay (48000.0, 512);
    // Four seconds of silence, 192000 samples or 375 blocks of 512: the test looks at the reported
    // position, not at the sound.
    juce::AudioBuffer<float> tone (2, 48000 * 4);
    tone.clear();
    // The last argument makes the stream keep its own copy of the image, which is a temporary
    // here.
    ASSERT_TRUE (raw->loadWavFromMemory (std::make_unique<juce::MemoryInputStream> (test::wavImage (tone, 48000.0), true)));

    auto* node = addBlock (std::move (player), "Backing");
    auto* window = PluginWindow::getWindowFor (node, PluginWindow::normal);
    ASSERT_NE (window, nullptr);
    auto& header = *window->getHeader();
    rackSpace()->setChangedFlag (false);

    // The player reports its play position while it plays: that is no touch by the user.
    raw->startPlayback();
    juce::AudioBuffer<float> buffer (8, 512);
    juce::MidiBuffer midi;
    // The condition doubles as the audio callback: each check plays another 512 samples between
    // the dispatched messages. Success means that it stays false, so this waits for the whole time
    // limit.
    const auto headerShowedANumber = test::dispatchUntil ([&]
    {
        raw->processBlock (buffer, midi);
        return header.getLabelText().startsWith ("Param# ");
    }, 1200);

    // Without this the test would also pass if the player had stood still and reported nothing.
    EXPECT_GT (raw->getPlayPositionSeconds(), 0.0);
    EXPECT_FALSE (headerShowedANumber) << header.getLabelText();
    EXPECT_EQ (header.getLabelText(), "Backing ");
    EXPECT_FALSE (rackSpace()->hasChangedSinceSaved());

    // A parameter the user moves is still shown by its number.
    raw->getParameters()[AudioFilePlayerAudioProcessor::firstLaneVolumeParameter]->setValueNotifyingHost (0.5f);
    // The header shows the parameter's index, so this line also fixes firstLaneVolumeParameter at
    // 25. Inserting parameters before it changes the number.
    EXPECT_TRUE (test::dispatchUntil ([&] { return header.getLabelText() == "Param# 25"; }));
    EXPECT_TRUE (rackSpace()->hasChangedSinceSaved());
}

TEST_F (PluginWindows, ChangesReportedOnTheAudioThreadAllocateNothingThere)
{
    if (! test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "the sanitizer owns the allocator";

    auto* node = addTestBlock ("SynthX", 64);
    auto* window = PluginWindow::getWindowFor (node, PluginWindow::generic);
    auto* processor = node->getProcessor();
    // Counting is switched on inside the thread, so that creating the thread is not included.
    const auto before = test::AllocationCounter::getCount();

    // The lambda holds plain pointers, which stay valid because the thread is joined before the
    // test ends.
    std::thread audio ([window, processor]
    {
        test::AllocationCounter::startCounting();

        // Calls the window's listener method directly, as a plug-in would from its audio thread,
        // going round all 64 parameters many times before the message thread can collect anything.
        for (int i = 0; i < 10000; ++i)
            window->audioProcessorParameterChanged (processor, i % 64, (float) (i % 100) / 100.0f);

        test::AllocationCounter::stopCounting();
    });
    // Once the thread is joined, the count is final and the last report is known: 9999 % 64 is 15,
    // so the label must come to "Param# 15".
    audio.join();

    EXPECT_EQ (test::AllocationCounter::getCount() - before, 0);

    // The message thread picks the last of them up.
    ASSERT_TRUE (test::dispatchUntil ([&] { return window->getHeader()->getLabelText() == "Param# " + juce::String (9999 % 64); }));
}

TEST_F (PluginWindows, TheProgramListIsSizedByItsRowsAndNamesEmptyPrograms)
{
    // Entry 4 consists of spaces only, to show that a blank name is treated like an empty one.
    juce::StringArray thirty;

    for (int i = 0; i < 30; ++i)
        thirty.add (i == 4 ? juce::String ("   ") : "Program " + juce::String (i));

    struct Case { juce::StringArray programs; int height; };

    // Each row is 25 high: two programs make 50, thirty would make 750 but stop at the limit of
    // 400, and an empty list keeps the height of one row.
    for (const auto& c : { Case { thirty, 400 }, Case { {}, 25 }, Case { { "One", "Two" }, 50 } })
    {
        auto* node = addTestBlock ("SynthX", 2, c.programs);
        auto* window = PluginWindow::getWindowFor (node, PluginWindow::programs);
        ASSERT_NE (window, nullptr);
        auto* editor = dynamic_cast<ProgramAudioProcessorEditor*> (window->getHeader()->getContent());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 400);
        EXPECT_EQ (editor->getHeight(), c.height);
        // The header component holds the top strip and the list, so its height is the sum of the
        // two.
        EXPECT_EQ (window->getHeader()->getHeight(), PluginWindowComponent::topHeight + c.height);
    }

    auto* named = addTestBlock ("SynthX", 2, thirty);
    EXPECT_EQ (ProgramAudioProcessorEditor::getRowName (*named->getProcessor(), 4), "Unnamed");
    EXPECT_EQ (ProgramAudioProcessorEditor::getRowName (*named->getProcessor(), 5), "Program 5");
}

} // namespace
} // namespace vux
