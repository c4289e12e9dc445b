// A show from a newer major version places its blocks for a zoomable wiring view: opened here,
// the blocks are spread anew over the diagram view.
#include "app/Globals.h"
#include "support/MainWindowFixture.h"
#include "support/MessageLoop.h"

#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/GainControlAudioProcessor.h"

namespace vux
{
namespace
{
class NewerShowLayout : public test::MainWindowFixture
{
protected:
    /** A show of one rackspace with the audio blocks and two gain blocks at these places,
        saved with the given version and opened again; the places read back, in node order. */
    std::vector<std::pair<double, double>> openWithVersion (const juce::String& version)
    {
        show().prompts.showProgressWindow = false;
        show().prompts.showWarning = [] (const juce::String&, const juce::String&) {};
        show().newDocument();

        auto& rackSpace = *show().getCurrentRackSpace (false);
        auto& graph = rackSpace.getGraph();

        for (int i = 0; i < 2; ++i)
            rackSpace.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()));

        // The audio blocks' places are not saved: a new rackspace's are theirs.
        for (int i = 0; i < 2; ++i)
            freshAudioBlockPlaces[i] = placeOf (*graph.getNode (i));

        // A new rackspace's MIDI In block, then the two gain blocks.
        EXPECT_EQ (graph.getNumNodes(), 5);

        for (int i = 2; i < graph.getNumNodes(); ++i)
        {
            graph.getNode (i)->properties.set ("x", places[i - 2][0]);
            graph.getNode (i)->properties.set ("y", places[i - 2][1]);
        }

        auto root = show().createXml (false);
        root->setAttribute ("version", version);

        const juce::TemporaryFile file (".vux");
        EXPECT_TRUE (root->writeTo (file.getFile()));
        EXPECT_TRUE (show().loadFrom (file.getFile(), false).wasOk());
        test::runPendingMessages();

        std::vector<std::pair<double, double>> read;
        auto& loaded = show().getCurrentRackSpace (false)->getGraph();

        for (int i = 0; i < loaded.getNumNodes(); ++i)
            read.push_back (placeOf (*loaded.getNode (i)));

        return read;
    }

    static std::pair<double, double> placeOf (const AudioProcessorGraph::Node& node)
    {
        const auto coordinate = [&node] (const char* axis)
        {
            const auto& value = node.properties[axis];
            return value.isVoid() ? 0.0 : (double) value;
        };

        return { coordinate ("x"), coordinate ("y") };
    }

    std::pair<double, double> freshAudioBlockPlaces[2];
    static constexpr double places[3][2] = { { 0.5, 0.1 }, { 0.25, 0.5 }, { 0.75, 0.25 } };
};

TEST_F (NewerShowLayout, BlocksOfANewerMajorVersionAreSpreadOverTheDiagramView)
{
    const auto area = window->getDiagramViewArea();
    ASSERT_FALSE (area.isEmpty());
    const double w = area.getWidth(), h = area.getHeight();

    const auto read = openWithVersion ("4.5");
    ASSERT_EQ (read.size(), 5u);

    // Boxes of 320 by 60 around every position, the audio blocks' among them.
    const double xs[] = { freshAudioBlockPlaces[0].first, freshAudioBlockPlaces[1].first, places[0][0], places[1][0], places[2][0] };
    const double ys[] = { freshAudioBlockPlaces[0].second, freshAudioBlockPlaces[1].second, places[0][1], places[1][1], places[2][1] };
    int minLeft = (int) w + 1, maxRight = 0, minTop = (int) h + 1, maxBottom = 0;

    for (int i = 0; i < 5; ++i)
    {
        minLeft = std::min (minLeft, (int) (xs[i] * w - 160.0));
        maxRight = std::max (maxRight, (int) (xs[i] * w - 160.0) + 320);
        minTop = std::min (minTop, (int) (ys[i] * h - 30.0));
        maxBottom = std::max (maxBottom, (int) (ys[i] * h - 30.0) + 60);
    }

    // The audio blocks are sent to the corner, where the wiring view puts them back in
    // their own places; the other blocks fill the view.
    for (int i = 2; i < 5; ++i)
    {
        EXPECT_NEAR (read[(size_t) i].first, (xs[i] * w - minLeft) / (maxRight - minLeft), 1.0e-9) << i;
        EXPECT_NEAR (read[(size_t) i].second, (ys[i] * h - minTop) / (maxBottom - minTop), 1.0e-9) << i;
    }
}

TEST_F (NewerShowLayout, ShowsOfThisAndOlderMinorVersionsKeepTheirPlaces)
{
    for (const auto* version : { "3.4", "3.9", "4.0" })
    {
        const auto read = openWithVersion (version);
        ASSERT_EQ (read.size(), 5u) << version;

        for (int i = 2; i < 5; ++i)
            EXPECT_EQ (read[(size_t) i], std::make_pair (places[i - 2][0], places[i - 2][1])) << version << " " << i;
    }
}

} // namespace
} // namespace vux
