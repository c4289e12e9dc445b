// The channel and bus layout editor over real blocks: the MDA LV2 plug-ins of the system and a
// small processor of the test's own whose second output bus has no name and which takes mono
// or stereo.
#include "app/Globals.h"
#include "osc/OSCServer.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "plugins/HostedPluginSupport.h"
#include "support/MessageLoop.h"
#include "support/ModalAnswers.h"
#include "support/NullAudioDevice.h"
#include "ui/wiring/BusArrangementComponent.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
/** Stereo or mono in, two outputs of which the second is unnamed. */
class TwoOutputProcessor final : public juce::AudioProcessor
{
public:
    // All three buses start out stereo. The empty name of the second output is what the editor has
    // to replace with a numbered one.
    TwoOutputProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Main In", juce::AudioChannelSet::stereo())
                                    .withOutput ("Main Out", juce::AudioChannelSet::stereo())
                                    .withOutput ({}, juce::AudioChannelSet::stereo()))
    {
    }

    // Each bus is judged by itself, so mono in with stereo out is accepted. Anything else is
    // refused, a disabled bus included, since its empty set is neither mono nor stereo; that
    // leaves just two choices for the menu.
    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        for (const auto& set : layout.inputBuses)
            if (set != juce::AudioChannelSet::mono() && set != juce::AudioChannelSet::stereo())
                return false;

        for (const auto& set : layout.outputBuses)
            if (set != juce::AudioChannelSet::mono() && set != juce::AudioChannelSet::stereo())
                return false;

        return true;
    }

    const juce::String getName() const override               { return "Two Outputs"; }
    void prepareToPlay (double, int) override                 {}
    void releaseResources() override                          {}
    // Puts out silence; the tests look at the layouts and not at the sound.
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override { b.clear(); }
    double getTailLengthSeconds() const override              { return 0.0; }
    bool acceptsMidi() const override                         { return false; }
    bool producesMidi() const override                        { return false; }
    juce::AudioProcessorEditor* createEditor() override       { return nullptr; }
    bool hasEditor() const override                           { return false; }
    int getNumPrograms() override                             { return 1; }
    int getCurrentProgram() override                          { return 0; }
    void setCurrentProgram (int) override                     {}
    const juce::String getProgramName (int) override          { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override    {}
    void setStateInformation (const void*, int) override      {}
};

// Gives each test an empty rackspace on a silent audio device, and two ways to put a block in it:
// an installed LV2 plug-in or the processor above. The nodes belong to the rackspace, so a
// returned reference is good only until TearDown.
class BusArrangementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RackSpaceManager::createInstance();
        // The device is open before the rackspace is built, and TearDown goes the other way round.
        ASSERT_TRUE (test::NullAudioDeviceType::openOn (Globals::getInstance().getAudioDeviceManager()));
        rackSpace = std::make_unique<RackSpace> ("Buses", Globals::getInstance(), OSCServer::getInstance());
    }

    void TearDown() override
    {
        rackSpace.reset();
        Globals::getInstance().getAudioDeviceManager().closeAudioDevice();
    }

    // Throws when the plug-in cannot be added: the ASSERT macros need a function returning void,
    // and this one returns a reference. GoogleTest reports the exception as a failure, so tests
    // ask mdaInstalled() first and skip.
    AudioProcessorGraph::Node& addLv2 (const char* uri)
    {
        const auto id = test::addLv2Block (*rackSpace, uri);
        auto* node = rackSpace->getGraph().getNodeForId (id);

        if (id == 0 || node == nullptr)
            throw std::runtime_error ("not installed");

        // The last part of the URI becomes the block's name: one ending in "/EPiano" gives
        // "EPiano", which the editor shows.
        node->properties.set ("nodeName", juce::String (uri).fromLastOccurrenceOf ("/", false, false));
        return *node;
    }

    // The rackspace takes ownership of the processor; the fixed name stands in for one taken from
    // a URI.
    AudioProcessorGraph::Node& addOwn()
    {
        auto* node = rackSpace->addNode (std::make_unique<TwoOutputProcessor>());
        node->properties.set ("nodeName", "Splitter");
        return *node;
    }

    // Looks for the bundle in this one folder only; installed anywhere else it counts as missing
    // and the tests skip.
    static bool mdaInstalled() { return juce::File ("/usr/lib/lv2/mda.lv2").isDirectory(); }

    std::unique_ptr<RackSpace> rackSpace;
};

TEST_F (BusArrangementTest, AStereoOnlyEffectShowsNoMenuMarksAndClicksOpenNothing)
{
    if (! mdaInstalled())
        GTEST_SKIP() << "mda-lv2 is not installed";

    auto& node = addLv2 (test::mdaDelay);
    BusArrangementComponent editor (node);
    auto& outputs = editor.getList (false);
    ASSERT_GE (outputs.getNumRows(), 1);
    ASSERT_GE (editor.getList (true).getNumRows(), 1);

    for (bool isInput : { true, false })
        for (int row = 0; row < editor.getList (isInput).getNumRows(); ++row)
            EXPECT_FALSE (editor.getList (isInput).hasMenuMark (row)) << (isInput ? "input " : "output ") << row;

    int menusOpened = 0;
    // Stands in for the popup menu. It would pick the first entry, so a menu opened by mistake
    // shows up both in the count and in the pending layout.
    outputs.chooseFromMenu = [&menusOpened] (const juce::PopupMenu&) { ++menusOpened; return 1; };
    // Twenty pixels from the right edge lies in the layout column, where a click opens the menu if
    // a row has choices.
    outputs.clickRow (0, outputs.getWidth() - 20);
    EXPECT_EQ (menusOpened, 0);
    EXPECT_TRUE (editor.getPendingLayout() == node.getProcessor()->getBusesLayout()) << "the layout as it is";
    // Eight pixels are left on both sides: 8 + 384 + 8 makes the editor's width of 400.
    EXPECT_EQ (editor.getList (true).getBounds(), juce::Rectangle<int> (8, 64, 384, 72));
}

TEST_F (BusArrangementTest, AnInstrumentWithoutInputsShowsOnlyTheOutputListMovedUp)
{
    if (! mdaInstalled())
        GTEST_SKIP() << "mda-lv2 is not installed";

    BusArrangementComponent editor (addLv2 (test::mdaEPiano));
    EXPECT_EQ (editor.getList (true).getNumRows(), 0);
    EXPECT_EQ (editor.getList (true).getX(), -1000) << "the input list is out of sight";
    // It starts at y 64, where the input list sits when there is one, and is 384 by 296 pixels.
    EXPECT_EQ (editor.getList (false).getBounds(), juce::Rectangle<int> (8, 64, 400 - 16, 400 - 104));

    // The labels are found by their component names; with no inputs, the heading of the outputs
    // moves up along with its list.
    for (auto* child : editor.getChildren())
        if (child->getName() == "lblOutputs")
            EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (8, 40, 120, 16));
        else if (child->getName() == "lblBlockName")
            EXPECT_EQ (dynamic_cast<juce::Label*> (child)->getText(), "EPiano");
}

TEST_F (BusArrangementTest, AnUnnamedBusIsNumberedAndAChosenLayoutStaysPendingUntilApply)
{
    auto& node = addOwn();
    auto* processor = node.getProcessor();
    BusArrangementComponent editor (node);
    auto& outputs = editor.getList (false);

    // The number is the bus index counted from zero, so the second output is #1.
    EXPECT_EQ (outputs.getBusNames(), juce::StringArray ({ "Main Out", "Output #1" }));
    EXPECT_TRUE (outputs.hasMenuMark (1)) << "mono is offered";

    juce::StringArray offered;
    outputs.chooseFromMenu = [&offered] (const juce::PopupMenu& menu)
    {
        // Writes down each entry the menu offers, with a star after the ticked one.
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            offered.add (items.getItem().text + (items.getItem().isTicked ? " *" : ""));

        return 1;   // mono
    };

    outputs.clickRow (1, 10);
    EXPECT_TRUE (offered.isEmpty()) << "the name column opens nothing";

    outputs.clickRow (1, outputs.getWidth() - 20);
    juce::StringArray expected;
    expected.add (juce::AudioChannelSet::mono().getDescription());
    // Stereo carries the tick because it is the bus's present layout.
    expected.add (juce::AudioChannelSet::stereo().getDescription() + " *");
    EXPECT_EQ (offered, expected);
    // The choice goes into the editor's pending layout, while the processor keeps its own.
    EXPECT_EQ (editor.getPendingLayout().outputBuses[1], juce::AudioChannelSet::mono());
    EXPECT_EQ (processor->getBus (false, 1)->getCurrentLayout(), juce::AudioChannelSet::stereo()) << "nothing applied yet";

    // "Cancel" ends the dialog with 0, "Apply" with 1; only the caller applies.
    for (const auto& [buttonText, expected] : { std::pair<const char*, int> { "Cancel", 0 }, { "Apply", 1 } })
    {
        test::ModalAnswers answers;
        // Both start as true, so the checks below fail if the modal component turns out not to be
        // a window and nothing is read.
        bool nativeTitleBar = true, resizable = true;
        // The text is copied into the lambda under a new name, because C++ before C++20 does not
        // let a lambda capture a structured binding.
        answers.then ([&, text = juce::String (buttonText)] (juce::Component& modal)
        {
            if (auto* window = dynamic_cast<juce::ResizableWindow*> (&modal))
            {
                nativeTitleBar = window->isUsingNativeTitleBar();
                resizable = window->isResizable();
            }

            // The click ends the dialog, so the window's properties are read before it.
            test::ModalAnswers::clickButton (modal, text);
        });
        EXPECT_EQ (BusArrangementComponent::runModal (editor, nullptr), expected) << buttonText;
        EXPECT_EQ (answers.getTitlesSeen()[0], "Channel and Bus Layout");
        EXPECT_FALSE (nativeTitleBar) << "the dialog draws its own title bar";
        EXPECT_FALSE (resizable);
    }

    // Still stereo after "Apply": runModal() only returns the number.
    EXPECT_EQ (processor->getBus (false, 1)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    // The mono choice outlived both dialogs, "Cancel" included, and reaches the processor only
    // through this call.
    rackSpace->setNodeBusesLayout (&node, editor.getPendingLayout());
    EXPECT_EQ (processor->getBus (false, 1)->getCurrentLayout(), juce::AudioChannelSet::mono());
}

} // namespace
} // namespace vux
