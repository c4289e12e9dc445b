// The single-rackspace file: writing and reading back, the root and version checks, and
// that a file that cannot be read leaves the rackspace as it was.
#include "RackSpaceTestBlocks.h"
#include "osc/OSCServer.h"

#include "app/Globals.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "internal/audio/IOAudioProcessor.h"
#include "support/HostileFiles.h"
#include "support/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// Builds rackspaces, writes them to real files and loads those files, or altered copies of them,
// into other rackspaces. Most tests start from the same wired rackspace, turn it into text with
// the save helper and compare names, ids or the whole saved text before and after a load. The
// manager and the virtual channels are shared through singletons, so they are set up before a test
// body builds its first rackspace and the channels go back to zero afterwards. Files live in a
// folder of the fixture's own, which goes with it.
struct RackSpaceFile : ::testing::Test
{
    RackSpaceFile()
    {
        RackSpaceManager::createInstance();
        Globals::getInstance().setVirtualChannels (2, 2, false);
        folder.createDirectory();
    }

    ~RackSpaceFile() override
    {
        folder.deleteRecursively();
        Globals::getInstance().setVirtualChannels (0, 0, false);
    }

    /** A rackspace with a gain block wired between its audio blocks, a handle with OSC,
        a second variation and settings that differ from the defaults. */
    static std::unique_ptr<RackSpace> makeWiredRackSpace()
    {
        auto rackSpace = std::make_unique<RackSpace> ("Lead", Globals::getInstance(), OSCServer::getInstance());
        auto& graph = rackSpace->getGraph();
        auto gain = std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster());
        gain->setParameterValue (GainControlAudioProcessor::gainParameter, 0.3f);
        gain->setParameterValue (GainControlAudioProcessor::balanceParameter, 0.8f);
        // The parameters are set before this line because the move hands the processor over and
        // leaves the local pointer empty; from here on the block is reached by its node id.
        const auto gainId = rackSpace->addNode (std::move (gain))->nodeId;

        // Two channels with one wire into the gain block and one out of it make the four
        // connections that the round trip counts.
        for (int ch = 0; ch < 2; ++ch)
        {
            graph.addConnection (rackSpace->getAudioInputNodeId(), ch, gainId, ch);
            graph.addConnection (gainId, ch, rackSpace->getAudioOutputNodeId(), ch);
        }

        rackSpace->setNodeHandleName (gainId, "level");
        rackSpace->setNodeOSCEnabled (gainId, true);
        rackSpace->getAudioOutput()->setGain (1, 0.5f);
        rackSpace->getAudioInput()->setChannelMuted (2, true);
        // 96.5 and 1.25, like the channel gain of 0.5, are exact in binary, so a trip through text
        // can give back the identical float and plain equality is enough.
        rackSpace->bpm = 96.5f;
        rackSpace->timeNum = 7;
        rackSpace->timeDen = 8;
        rackSpace->usePatchPersist = true;
        rackSpace->maxDeactivationTime = 1.25f;
        rackSpace->scriptText = "On Activate\nEnd";
        rackSpace->getVariations().add (new Preset (rackSpace.get(), "Chorus"));
        // Index 1 is the second variation, so it can be selected only after the line above has
        // added it.
        rackSpace->setCurrentVariation (1);
        return rackSpace;
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // Uses EXPECT because ASSERT needs a function that returns void. A failed save is therefore
    // recorded and the test goes on with whatever the file holds, which is empty text if there is
    // none.
    static juce::String saveToText (RackSpace& rackSpace, const juce::File& destination)
    {
        EXPECT_TRUE (rackSpace.saveDocument (destination).wasOk());
        return destination.loadFileAsString();
    }

    // The random 64-bit suffix keeps runs at the same time out of each other's files. As a member
    // initialiser it is ready before the constructor body creates the folder.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("vux-rackspace-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
};

TEST_F (RackSpaceFile, SaveLoadSaveGivesTheSameFile)
{
    auto original = makeWiredRackSpace();
    const auto first = saveToText (*original, file ("first.rackspace"));
    ASSERT_TRUE (first.contains ("<RACKSPACE")) << first;
    // Narrowed to float before comparing: the float 3.4 written out as a double reads
    // 3.4000000953674316, which differs from the double 3.4 but narrows back to 3.4f.
    EXPECT_EQ ((float) juce::parseXML (first)->getDoubleAttribute ("version"), 3.4f);

    RackSpace copy ("Other", Globals::getInstance(), OSCServer::getInstance());
    ASSERT_TRUE (copy.loadDocument (file ("first.rackspace")).wasOk());
    // Equal text covers what the file holds, but a setting that saving leaves out would be absent
    // from both texts. The checks below therefore read values from the loaded object itself.
    EXPECT_EQ (saveToText (copy, file ("second.rackspace")), first);

    EXPECT_EQ (copy.getName(), "Lead");
    EXPECT_EQ (copy.uid, original->uid);
    EXPECT_EQ (copy.timeNum, 7);
    EXPECT_EQ (copy.getNodeIdForHandleName ("level"), original->getNodeIdForHandleName ("level"));
    EXPECT_EQ (copy.getGraph().getNumConnections(), 4);
    EXPECT_EQ (copy.getAudioInput()->getConnectionCount (1), 1);
    EXPECT_EQ (copy.getAudioOutput()->getGain (1), 0.5f);
    EXPECT_TRUE (copy.getAudioInput()->isChannelMuted (2));
    EXPECT_EQ (copy.getCurrentVariation(), 1);
    EXPECT_EQ (copy.scriptText, "On Activate\nEnd");
}

TEST_F (RackSpaceFile, TheRootMustBeARackspaceElementInAnyLetterCase)
{
    auto original = makeWiredRackSpace();
    const auto text = saveToText (*original, file ("a.rackspace"));

    // Both tags change together, since XML needs the closing name to match the opening one in case
    // too.
    file ("lower.rackspace").replaceWithText (text.replace ("<RACKSPACE", "<rackspace").replace ("</RACKSPACE>", "</rackspace>"));
    RackSpace lower ("Lower", Globals::getInstance(), OSCServer::getInstance());
    EXPECT_TRUE (lower.loadDocument (file ("lower.rackspace")).wasOk());
    EXPECT_EQ (lower.getName(), "Lead");

    // In order: sound XML with a rackspace only below another root, XML cut off inside an
    // attribute, no content, and bytes that are not XML.
    const std::pair<const char*, const char*> refused[] = {
        { "show.rackspace", "<?xml version=\"1.0\"?>\n<VUXRACK><RACKSPACE name=\"Inside\"/></VUXRACK>" },
        { "damaged.rackspace", "<?xml version=\"1.0\"?>\n<RACKSPACE name=\"Half\" bpm=\"9" },
        { "empty.rackspace", "" },
        { "binary.rackspace", "\x01\x02\x03 not xml" },
    };

    for (const auto& [name, content] : refused)
    {
        // A new rackspace for each case, so a change made by one refused file cannot pass into the
        // next comparison.
        auto untouched = makeWiredRackSpace();
        const auto before = saveToText (*untouched, file ("before.rackspace"));
        file (name).replaceWithText (content);

        const auto result = untouched->loadDocument (file (name));
        EXPECT_TRUE (result.failed()) << name;
        EXPECT_EQ (result.getErrorMessage(), "Not a valid Rack Space file") << name;
        EXPECT_EQ (saveToText (*untouched, file ("after.rackspace")), before) << name << " changed nothing";
    }

    RackSpace missing ("Missing", Globals::getInstance(), OSCServer::getInstance());
    EXPECT_EQ (missing.loadDocument (file ("no-such.rackspace")).getErrorMessage(), "Not a valid Rack Space file");
}

TEST_F (RackSpaceFile, DeepFilesFoldersAndPipesAreRefusedWithoutBlockingAndChangeNothing)
{
    // One rackspace serves every case here, so the state taken once below must still hold after
    // each refusal in turn.
    auto rackSpace = makeWiredRackSpace();
    const auto before = rackSpace->createXml (false)->toString();
    const auto refused = test::makeRefusedFiles (folder, "RACKSPACE", ".rackspace", "Not a valid Rack Space file");

    for (const auto& [target, expected] : refused)
    {
        // Opening a named pipe for reading waits until something opens it for writing, so the load
        // runs inside a helper that is also given the pipe. The capture gives target a name of its
        // own because a structured binding cannot be captured directly before C++20.
        const auto result = test::returnsWithoutBlocking<juce::Result> ([&rackSpace, &target = target] { return rackSpace->loadDocument (target); },
                                                                        test::pipeOf (refused));
        EXPECT_EQ (result.getErrorMessage(), expected);
        EXPECT_EQ (rackSpace->createXml (false)->toString(), before);
    }
}

TEST_F (RackSpaceFile, ABlockThatClaimsTheIdOfAnAudioBlockDoesNotReplaceIt)
{
    auto original = makeWiredRackSpace();
    auto element = juce::parseXML (saveToText (*original, file ("a.rackspace")));
    auto* gain = element->getChildByName ("PROCESSOR");

    // Walks the PROCESSOR siblings until a node name starts with "Gain". The null test comes
    // first, so a file without such a block ends the loop and fails the assertion below instead of
    // being dereferenced.
    while (gain != nullptr && ! gain->getStringAttribute ("prop_str_nodeName").startsWith ("Gain"))
        gain = gain->getNextElementWithTagName ("PROCESSOR");

    ASSERT_NE (gain, nullptr);
    // Two blocks in the file now carry the audio input's id.
    gain->setAttribute ("id", (int) original->getAudioInputNodeId());
    element->writeTo (file ("clash.rackspace"));

    RackSpace loaded ("Loaded", Globals::getInstance(), OSCServer::getInstance());
    ASSERT_TRUE (loaded.loadDocument (file ("clash.rackspace")).wasOk());
    ASSERT_NE (loaded.getAudioInput(), nullptr);
    // Compares pointers: the node found under the id must hold the very processor that the
    // rackspace uses as its audio input.
    EXPECT_EQ (loaded.getGraph().getNodeForId (loaded.getAudioInputNodeId())->getProcessor(), loaded.getAudioInput());
    EXPECT_EQ (loaded.getGraph().getNumNodes(), 4) << "the gain block came in under a new id";

    // Nothing is checked after this; the test only needs the loaded rackspace to start and stop
    // without crashing.
    loaded.activate();
    loaded.deactivate (true, false);
}

TEST_F (RackSpaceFile, NewerVersionsAreLoadedAfterAWarning)
{
    auto original = makeWiredRackSpace();
    const auto text = saveToText (*original, file ("a.rackspace"));

    // An empty version stands for a file without the attribute, and an empty warningStart for no
    // warning at all.
    struct Case
    {
        const char* version;
        const char* warningStart;
    };

    // The first version is the float 3.4 as a double, so it counts as current. 3.5 is newer within
    // the same whole number, while 4 and 12.1 have a higher one. 12.1 would also show up a
    // comparison as text, where it sorts before 3.4.
    const Case cases[] = {
        { "3.4000000953674316", "" },
        { "", "" },
        { "3.5", "This file was created with a newer version of Vuxstage.\n" },
        { "4", "This file was created with a MAJOR new version of Vuxstage.\n" },
        { "12.1", "This file was created with a MAJOR new version of Vuxstage.\n" },
    };

    for (const auto& c : cases)
    {
        auto element = juce::parseXML (text);
        element->removeAttribute ("version");

        if (juce::String (c.version).isNotEmpty())
            element->setAttribute ("version", c.version);

        element->writeTo (file ("v.rackspace"));

        RackSpace target ("Target", Globals::getInstance(), OSCServer::getInstance());
        juce::StringArray shown;
        // Set before loading, because the warning is raised during the load; it is collected here
        // instead of being shown.
        target.showNewerVersionWarning = [&] (const juce::String& warning) { shown.add (warning); };

        ASSERT_TRUE (target.loadDocument (file ("v.rackspace")).wasOk()) << c.version;
        EXPECT_EQ (target.getName(), "Lead") << "loading goes on";
        // The loaded version belongs to the shared manager, so one left at 12.1, say, would
        // outlast this rackspace.
        EXPECT_EQ (RackSpaceManager::getInstance()->getLoadedVersion(), 3.4f) << "back to the current version afterwards";

        if (juce::String (c.warningStart).isEmpty())
            EXPECT_TRUE (shown.isEmpty()) << c.version;
        else
            EXPECT_TRUE (shown.size() == 1 && shown[0].startsWith (c.warningStart)) << c.version << ": " << shown.joinIntoString ("|");
    }
}

TEST_F (RackSpaceFile, AnUnwritableFileIsReportedAndTheOldFileKept)
{
    auto rackSpace = makeWiredRackSpace();
    const auto target = file ("kept.rackspace");
    target.replaceWithText ("old content");

    // The parent folder does not exist, which is what makes the write fail.
    const auto result = rackSpace->saveDocument (folder.getChildFile ("no-such-folder").getChildFile ("x.rackspace"));
    EXPECT_EQ (result.getErrorMessage(), "Couldn't write to the file");
    EXPECT_EQ (target.loadFileAsString(), "old content");
    // A failed save must not be remembered as the last document, so the value is still the empty
    // file.
    EXPECT_EQ (rackSpace->getLastDocumentOpened(), juce::File());
}

TEST_F (RackSpaceFile, ExportOfOneRackspaceProposesAFileInTheDocumentsFolderWhateverItsName)
{
    const auto home = file ("home");
    ASSERT_TRUE (home.getChildFile ("Documents").createDirectory());
    const test::ScopedEnvironmentVariable homeVariable ("HOME", home.getFullPathName());
    const auto documents = home.getChildFile ("Documents");

    // Each dot of a leading ".." and each slash becomes an underscore: "../../etc/x" gives two,
    // one, two and one, six in all, then "etc_x".
    const std::pair<const char*, const char*> cases[] = {
        { "..", "__.rackspace" }, { ".", "_.rackspace" }, { "...", "___.rackspace" }, { "../../etc/x", "______etc_x.rackspace" },
    };

    for (const auto& [name, proposed] : cases)
    {
        RackSpace rackSpace (name, Globals::getInstance(), OSCServer::getInstance());
        // As the class library's "Save As" makes it: the legal name beside the last file.
        const auto classLibraryDefault = documents.getChildFile (juce::File::createLegalFileName (name));
        // The default alone cannot give these results: createLegalFileName drops slashes instead
        // of replacing them, and for ".." the child of Documents is its parent folder. The
        // proposal must come from the rackspace's own name and still lie in Documents.
        EXPECT_EQ (rackSpace.getSuggestedSaveAsFile (classLibraryDefault), documents.getChildFile (proposed)) << name;
    }
}

} // namespace
} // namespace vux
