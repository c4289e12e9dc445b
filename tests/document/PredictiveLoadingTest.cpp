// Predictive loading: the neighbourhood kept loaded around the active rackspace, the steps
// and their pace, switching the option off, a show read with loading put off, and a real
// hosted plug-in unloaded and loaded again.
#include "ShowFixture.h"

#include "internal/audio/ChameleonAudioProcessor.h"
#include "plugins/PluginServices.h"

namespace vux
{
namespace
{
using test::ShowFixture;

// Holds a show of twenty rackspaces with the option on and seven allowed in memory. Loading
// advances on a timer while the message loop runs; each step calls the progress callback, which
// notes the step with its time, and the tests then compare the steps and the resulting string of
// states.
struct PredictiveLoading : ShowFixture
{
    PredictiveLoading()
    {
        settings().setValue ("dynamicLoading", true);
        settings().setValue ("dynamicMaxRackspaces", 7);

        // Starts at 1 because the show already has one rackspace, which makes twenty in all.
        for (int i = 1; i < 20; ++i)
            manager.createNewRackSpace (true);

        manager.dynamicLoadingProgressCallback = [this] (bool active, double progress)
        {
            steps.push_back ({ active, progress, juce::Time::getMillisecondCounterHiRes() });
        };
    }

    ~PredictiveLoading() override
    {
        // The callback holds a pointer to this fixture and writes to steps, so it is removed
        // before either is gone.
        manager.dynamicLoadingProgressCallback = nullptr;
        settings().setValue ("dynamicLoading", false);
    }

    // One digit per rackspace in order: 0 for loaded, 1 for placeholders waiting. "0011" means
    // that the first two of four are loaded.
    juce::String states() const
    {
        juce::String text;

        for (int i = 0; i < manager.getNumRackSpaces(); ++i)
            text << manager.getRackSpace (i)->getLoadingState();

        return text;
    }

    // Changes only the recorded state and replaces no plug-in. With -1 no index matches, so all
    // are marked, the active one included.
    void unloadAllBut (int keep)
    {
        for (int i = 0; i < manager.getNumRackSpaces(); ++i)
            if (i != keep)
                manager.getRackSpace (i)->setLoadingState (RackSpace::placeholdersWaiting);
    }

    struct Step { bool active; double progress; double time; };
    std::vector<Step> steps;
};

TEST (Neighbourhood, WindowAroundTheActiveRackspace)
{
    // Each side of the centre gets (maxLoaded - 1) / 2 rackspaces, rounded down: 3 for 7, 2 for 6
    // and 0 for 1. An even limit therefore loads one fewer than it allows. The window is cut at
    // both ends and not shifted, so centre 0 gives only four. With no active rackspace the centre
    // is -1, and -4 to 2 leaves 0, 1 and 2.
    const struct { int centre, count, maxLoaded; std::vector<int> expected; } cases[] = {
        { 0, 20, 7, { 0, 1, 2, 3 } },
        { 10, 20, 7, { 7, 8, 9, 10, 11, 12, 13 } },
        { 10, 20, 6, { 8, 9, 10, 11, 12 } },
        { 19, 20, 7, { 16, 17, 18, 19 } },
        { 10, 20, 1, { 10 } },
        { -1, 20, 7, { 0, 1, 2 } },
    };

    for (const auto& c : cases)
    {
        const auto wanted = RackSpaceManager::getNeighbourhood (c.centre, c.count, c.maxLoaded);
        EXPECT_EQ (std::vector<int> (wanted.begin(), wanted.end()), c.expected) << c.centre << " of " << c.count << ", M " << c.maxLoaded;
    }
}

TEST_F (PredictiveLoading, LoadsTheNeighboursOnePerStepAtThePartsPace)
{
    ASSERT_TRUE (manager.switchToRackSpace (0, -1, true));
    unloadAllBut (0);
    steps.clear();

    const auto start = juce::Time::getMillisecondCounterHiRes();
    manager.restartDynamicLoading();
    ASSERT_TRUE (test::dispatchUntil ([this] { return ! steps.empty() && steps.back().progress == 1.0; }));

    // Rackspaces 1, 2 and 3 need loading, one per step, and a fourth step finds nothing left and
    // reports 1.0.
    ASSERT_EQ (steps.size(), 4u);
    // Each step reports the work it found before doing its own part: 3, 2, 1 and then 0
    // rackspaces, divided by 14, twice the limit of seven.
    const double expected[] = { 1.0 - 3.0 / 14.0, 1.0 - 2.0 / 14.0, 1.0 - 1.0 / 14.0, 1.0 };

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (steps[i].active);
        EXPECT_DOUBLE_EQ (steps[i].progress, expected[i]);
    }

    // The message loop's timers may fire somewhat early after a nested loop: a loose lower bound, none above.
    EXPECT_GE (steps[0].time - start, 800.0);

    // The steps after the first follow at a shorter interval than the delay before it.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_GE (steps[i].time - steps[i - 1].time, 300.0);

    EXPECT_EQ (states(), "00001111111111111111");
    EXPECT_FALSE (manager.isDynamicLoadingTimerRunning());
}

TEST_F (PredictiveLoading, FollowsTheActiveRackspaceUnloadingFirst)
{
    // Shortens the wait between a switch and the first step, which the test above measures at its
    // normal length.
    manager.restartDelay = 10;
    ASSERT_TRUE (manager.switchToRackSpace (0, -1, true));
    manager.getRackSpace (0)->deactivationMode = 0;  // no fade: it can be unloaded at once
    ASSERT_TRUE (manager.switchToRackSpace (10, -1, true));

    ASSERT_TRUE (test::dispatchUntil ([this] { return ! steps.empty() && steps.back().progress == 1.0; }));
    // Rackspaces 7 to 13 are the window around 10. Rackspace 0, active until the switch, has been
    // unloaded with the other far ones.
    EXPECT_EQ (states(), "11111110000000111111");

    // Finds the first step that reports the work as done. It has to be the final one, so no step
    // claimed completion while rackspaces were still to be handled.
    const auto firstLoad = std::find_if (steps.begin(), steps.end(), [] (const Step& s) { return s.progress > 0.99; });
    EXPECT_EQ (firstLoad, steps.end() - 1) << "every step but the last one still had work";
    EXPECT_GT (steps.front().progress, 0.0);
    EXPECT_LT (steps.front().progress, 1.0);
}

TEST_F (PredictiveLoading, SwitchingTheOptionOffLoadsEverythingBack)
{
    manager.switchToRackSpace (0, -1, true);
    // Marks all twenty as waiting, so each of them has to be loaded back.
    unloadAllBut (-1);
    manager.afterLoadDelay = 20;
    settings().setValue ("dynamicLoading", false);
    steps.clear();

    // Changing the setting alone starts nothing; this call reads it and begins loading everything
    // back.
    manager.updateDynamicLoading();
    ASSERT_TRUE (test::dispatchUntil ([this] { return ! manager.isDynamicLoadingTimerRunning(); }));

    EXPECT_EQ (states(), "00000000000000000000");
    ASSERT_EQ (steps.size(), 21u) << "one step per rackspace and a last one that finds nothing";

    // While the option is off, each step reports inactive and complete, although rackspaces are
    // still being loaded.
    for (const auto& step : steps)
        EXPECT_TRUE (! step.active && step.progress == 1.0);
}

TEST_F (PredictiveLoading, AShowReadWithTheOptionOnPutsOffTheFarRackspaces)
{
    auto show = manager.createXml (false);
    // Rackspace 10 is made the active one in the saved XML, so the window is placed by what the
    // file says and not by the rackspace active now.
    show->setAttribute ("activeRackSpace", 10);
    const auto target = file ("twenty.vux");
    ASSERT_TRUE (show->writeTo (target));

    ASSERT_TRUE (manager.loadFrom (target, false).wasOk());
    EXPECT_EQ (manager.getActiveIndex(), 10);
    // Checked without running the message loop: the far rackspaces were put off during the read
    // itself and not unloaded afterwards.
    EXPECT_EQ (states(), "11111110000000111111");

    // A limit of 1 leaves no neighbours, so only the active rackspace is loaded.
    settings().setValue ("dynamicMaxRackspaces", 1);
    ASSERT_TRUE (manager.loadFrom (target, false).wasOk());
    EXPECT_EQ (states(), "11111111110111111111");
}

//==============================================================================
struct HostedUnloading : ShowFixture
{
    /** An LV2 plug-in takes parameter changes and a new state in its next block. */
    static void runOneBlock (juce::AudioProcessor& processor)
    {
        juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumOutputChannels()), 256);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // Returns null when there is no LV2 format, when the plug-in isn't found or when it can't be
    // created; the test then skips itself.
    std::unique_ptr<juce::AudioPluginInstance> createMdaDelay()
    {
        auto& formats = Globals::getInstance().getPluginServices().getFormatManager();

        for (auto* format : formats.getFormats())
        {
            if (format->getName() != "LV2")
                continue;

            juce::OwnedArray<juce::PluginDescription> found;
            // LV2 plug-ins are identified by a URI, which takes the place of a file path here.
            format->findAllTypesForFile (found, "http://drobilla.net/plugins/mda/Delay");
            juce::String error;

            if (! found.isEmpty())
                return formats.createPluginInstance (*found[0], 48000.0, 256, error);
        }

        return nullptr;
    }
};

TEST_F (HostedUnloading, UnloadThenLoadKeepsIdHandleStateAndConnections)
{
    auto delay = createMdaDelay();

    if (delay == nullptr)
        GTEST_SKIP() << "the MDA LV2 plug-ins are not installed";

    auto& rackSpace = *manager.getRackSpace (manager.createNewRackSpace (true));
    auto* parameter = delay->getParameters()[1];
    delay->prepareToPlay (48000.0, 256);
    parameter->setValueNotifyingHost (0.8f);
    // The new value reaches the plug-in only in its next block, so the state read below would
    // still hold the old one without this.
    runOneBlock (*delay);
    ASSERT_NEAR (parameter->getValue(), 0.8f, 1.0e-4f);
    juce::MemoryBlock stateBefore;
    delay->getStateInformation (stateBefore);

    // The rackspace owns the plug-in from here on. The pointer in parameter belongs to this
    // instance, so after the unload the value has to be read from the new one.
    const auto id = rackSpace.addNode (std::move (delay))->nodeId;
    ASSERT_TRUE (rackSpace.setNodeHandleName (id, "echo").wasOk());
    rackSpace.setNodeOSCEnabled (id, true);
    auto& graph = rackSpace.getGraph();
    // The output goes to channel 1 and not 0, so a reload that merely rewired channels in order
    // would not restore the same connections.
    graph.addConnection (rackSpace.getAudioInputNodeId(), 0, id, 0);
    graph.addConnection (id, 0, rackSpace.getAudioOutputNodeId(), 1);
    const auto connections = graph.getNumConnections();

    // The plug-in is swapped for a placeholder under the same node id, which is why connections,
    // handle name and properties can be looked up by that id before and after.
    rackSpace.unloadPlugins();
    EXPECT_EQ (rackSpace.getLoadingState(), RackSpace::placeholdersWaiting);
    auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (graph.getNodeForId (id)->getProcessor());
    ASSERT_NE (placeholder, nullptr);
    EXPECT_TRUE (placeholder->isDelayedLoading());
    juce::MemoryBlock stateHeld;
    placeholder->getStateInformation (stateHeld);
    EXPECT_EQ (stateHeld, stateBefore) << "the placeholder keeps the plug-in's state";
    EXPECT_EQ (graph.getNumConnections(), connections);
    EXPECT_EQ (rackSpace.getNodeHandleName (id), "echo");

    // With false the plug-ins are loaded before the call returns, so the state can be checked at
    // once.
    rackSpace.loadDelayedPlugins (false);
    EXPECT_EQ (rackSpace.getLoadingState(), RackSpace::loaded);
    auto* reloaded = dynamic_cast<juce::AudioPluginInstance*> (graph.getNodeForId (id)->getProcessor());
    ASSERT_NE (reloaded, nullptr);
    // Makes sure that the node holds the real plug-in again and not a placeholder.
    EXPECT_EQ (dynamic_cast<ChameleonAudioProcessor*> (reloaded), nullptr);
    // The restored state, like a parameter change, takes effect in the next block.
    runOneBlock (*reloaded);
    EXPECT_NEAR (reloaded->getParameters()[1]->getValue(), 0.8f, 1.0e-4f);
    EXPECT_EQ (graph.getNumConnections(), connections);
    EXPECT_EQ (rackSpace.getNodeHandleName (id), "echo");
    EXPECT_TRUE ((bool) graph.getNodeForId (id)->properties["nodeOSCEnabled"]);
}

TEST_F (HostedUnloading, TheActiveRackspaceIsNeverUnloaded)
{
    auto& active = *manager.getRackSpace (0);
    ASSERT_TRUE (deviceOpen);
    // Without an active rackspace the unload below would be allowed, and the test would say
    // nothing about the rule.
    ASSERT_TRUE (active.isActive());
    active.unloadPlugins();
    EXPECT_EQ (active.getLoadingState(), RackSpace::loaded);

    auto& other = *manager.getRackSpace (manager.createNewRackSpace (true));
    // Only the state is set, which is enough to show that unloadPlugins() acts on a loaded
    // rackspace alone.
    other.setLoadingState (RackSpace::placeholdersWaiting);
    other.unloadPlugins();
    EXPECT_EQ (other.getLoadingState(), RackSpace::placeholdersWaiting) << "a call in the wrong state does nothing";

    // With true the loading finishes later on the message loop. The second request comes while the
    // first may still be pending, and the rackspace must end up loaded all the same.
    other.loadDelayedPlugins (true);
    other.loadDelayedPlugins (true);
    ASSERT_TRUE (test::dispatchUntil ([&] { return other.getLoadingState() == RackSpace::loaded; }));
}

} // namespace
} // namespace vux
