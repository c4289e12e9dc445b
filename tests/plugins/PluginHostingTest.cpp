/*
 * Runs real LV2, VST3 and VST plug-ins through one PluginInstanceFactory and checks their sound,
 * their saved state, the pool of recycled instances and the search for a plug-in that has moved. A
 * test scans a plug-in into a PluginDescription, then hands that description and the fixture's
 * Environment to createPluginInstance. The Environment points at the fixture's own format manager
 * and known list, so a change to either shows at the next creation. An instance given to
 * recycleProcessor waits in the factory's pool under its identifier string until a later creation
 * takes it. A test has to finish its direct work on an instance before moving it into a
 * HostingGraph or the pool.
 */
#include "document/PluginInstanceFactory.h"
#include "document/ProcessorElement.h"
#include "plugins/HostedPluginSupport.h"
#include "plugins/PluginServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace vux
{
namespace
{

/** The voluntary context switches of each of this process's threads, by thread id. */
std::map<juce::String, juce::int64> hostingTestSwitchesByThread()
{
    // Threads are told apart by the name of their folder under /proc/self/task, which is the
    // thread id, so two snapshots can be compared key by key.
    std::map<juce::String, juce::int64> switches;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        juce::StringArray lines;
        // A thread that ends between the listing and this read yields no lines and gets no entry,
        // so callers must not expect a thread of one snapshot in the next.
        task.getChildFile ("status").readLines (lines);

        // The match is on the start of the line, which keeps out "nonvoluntary_ctxt_switches:".
        // From "voluntary_ctxt_switches:" followed by a tab and 150, the part after the colon is
        // trimmed and read as 150.
        for (const auto& line : lines)
            if (line.startsWith ("voluntary_ctxt_switches:"))
                switches[task.getFileName()] = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    }

    return switches;
}

using test::HostingGraph;

/** Instance creation with the three hosted formats and no audio device. */
struct PluginHostingTest : public ::testing::Test
{
    // Members are destroyed in reverse order, so the formats and the known list outlive the
    // factory and whatever instances its pool still holds.
    juce::AudioPluginFormatManager formats;
    KnownPluginList known;
    PluginInstanceFactory factory;
    PluginInstanceFactory::Environment environment;

    PluginHostingTest()
    {
        // The manager takes ownership of the formats. Their getName() results, "LV2", "VST" and
        // "VST3", are what formatNamed compares with.
        formats.addFormat (new juce::LV2PluginFormat());
        formats.addFormat (new juce::VSTPluginFormat());
        formats.addFormat (new juce::VST3PluginFormat());
        environment.formats = &formats;
        environment.knownPlugins = &known;
        environment.sampleRate = HostingGraph::sampleRate;
        environment.blockSize = HostingGraph::blockSize;
    }

    // The name must match exactly. The reference stays valid as long as the fixture, whose manager
    // owns the format.
    juce::AudioPluginFormat& formatNamed (const juce::String& name)
    {
        for (auto* format : formats.getFormats())
            if (format->getName() == name)
                return *format;

        // A reference cannot stand for "not found", so a wrong name ends the test with an
        // exception, which the test framework reports as a failure.
        throw std::runtime_error ("no format");
    }

    // The result is empty when the scan finds no plug-in, so callers test it before dereferencing.
    std::optional<PluginDescription> scan (const juce::String& formatName, const juce::String& fileOrIdentifier)
    {
        return test::scanOne (formatNamed (formatName), fileOrIdentifier);
    }

    /** One audio block, as a running rackspace gives a plug-in: some formats take parameter
        changes over at their next block.
    */
    static void runOneBlock (juce::AudioPluginInstance& instance)
    {
        // One buffer carries input and output, so it needs the larger of the two counts: an
        // instrument with no inputs and two outputs gets two channels.
        juce::AudioBuffer<float> buffer (juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()),
                                         HostingGraph::blockSize);
        // A new AudioBuffer holds undefined samples, which would otherwise reach the plug-in as
        // input.
        buffer.clear();
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
    }

    /** Writes the instance's state as the show would and reads it into a new instance. */
    std::unique_ptr<juce::AudioPluginInstance> throughTheShow (juce::AudioPluginInstance& original,
                                                               PluginDescription description, bool uncompressed)
    {
        // createPluginInstance can rewrite the description it is given, as the tests of moved
        // plug-ins show. Here it works on this method's by-value copy, and the caller's
        // description stays as it was.
        juce::MemoryBlock state;
        original.getStateInformation (state);

        juce::XmlElement processor ("PROCESSOR");
        ProcessorElement::writeState (processor, state, uncompressed);
        // Going through text and the parser, rather than reading the element just written, also
        // covers what XML does to the state on its way to a file and back.
        const auto saved = juce::parseXML (processor.toString());

        // As a node is rebuilt: the graph prepares the new instance, then its state is set.
        auto restored = factory.createPluginInstance (description, environment);

        // The caller gets the null and asserts on it, so a failed creation is reported there and
        // not as a wrong parameter value.
        if (restored == nullptr)
            return nullptr;

        restored->prepareToPlay (HostingGraph::sampleRate, HostingGraph::blockSize);

        // When no state can be read, the new instance keeps the values it started with, and a
        // caller that compares a parameter sees the difference.
        if (const auto block = ProcessorElement::readState (*saved))
            restored->setStateInformation (block->getData(), (int) block->getSize());

        // Without this block, a format that takes changes over while processing could still report
        // the old parameter value to the caller.
        runOneBlock (*restored);
        return restored;
    }
};

// One row of the instrument table. The string means different things by format: an LV2 plug-in is
// found by its URI, a VST3 one by the path of its bundle.
struct HostedInstrument
{
    const char* what;
    const char* formatName;
    std::function<juce::String()> fileOrIdentifier;
};

// The order matters: both round trips read the state of the running instance, and the graph takes
// that instance over for the sound check at the end.
TEST_F (PluginHostingTest, ScannedInstrumentsSoundOnANoteAndKeepTheirStateThroughTheShow)
{
    const HostedInstrument instruments[] = {
        { "LV2 MDA ePiano", "LV2", [] { return juce::String (test::mdaEPiano); } },
        { "VST3 test instrument", "VST3", [] { return test::getTestVst3Bundle().getFullPathName(); } },
    };

    for (const auto& instrument : instruments)
    {
        // Names the instrument in any failure reported from this turn of the loop.
        SCOPED_TRACE (instrument.what);
        auto description = scan (instrument.formatName, instrument.fileOrIdentifier());

        if (! description.has_value())
        {
            // A missing package fails the test but lets the other instrument still be checked,
            // whereas an ASSERT would leave the test here.
            ADD_FAILURE() << "not found by the scanner (is mda-lv2 installed?)";
            continue;
        }

        EXPECT_TRUE (description->isInstrument);
        auto instance = factory.createPluginInstance (*description, environment);
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2) << "output buses are made stereo";

        // A parameter moved on the running plug-in must come back after save and load.
        instance->prepareToPlay (HostingGraph::sampleRate, HostingGraph::blockSize);
        // Indexing a juce::Array out of range gives a null pointer here, so the next check also
        // catches a plug-in without parameters.
        auto* parameter = instance->getParameters()[0];
        ASSERT_NE (parameter, nullptr);
        parameter->setValueNotifyingHost (0.25f);
        runOneBlock (*instance);
        // The value is read back instead of assuming 0.25, since a plug-in may round what it is
        // given. The restored instance has to match what this one really holds.
        const auto movedValue = parameter->getValue();

        // Both ways of writing the state must survive, and both start from the same unchanged
        // original.
        for (bool uncompressed : { false, true })
        {
            auto restored = throughTheShow (*instance, *description, uncompressed);
            ASSERT_NE (restored, nullptr);
            EXPECT_NEAR (restored->getParameters()[0]->getValue(), movedValue, 1.0e-4f) << (uncompressed ? "plain" : "compressed");
        }

        // The local pointer is null from here on.
        HostingGraph graph (std::move (instance));
        // The silent run comes first: after a note, a ringing tail could hide a plug-in that
        // sounds without being played. The two bounds, 0.0001 and 0.001, lie a factor of ten
        // apart.
        EXPECT_LT (graph.play ({}, 8), 1.0e-4f) << "silent before a note";
        EXPECT_GT (graph.play (HostingGraph::noteOn(), 40), 1.0e-3f) << "sounds on a note";
    }
}

TEST_F (PluginHostingTest, DebianVst2EffectIsHostedAndPassesAudio)
{
    if (! test::lspStereoDelay.existsAsFile())
        GTEST_SKIP() << "lsp-plugins-vst is not installed";

    auto description = scan ("VST", test::lspStereoDelay.getFullPathName());
    ASSERT_TRUE (description.has_value());

    auto instance = factory.createPluginInstance (*description, environment);
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);

    // Done while the test still owns the instance. Here the round trip only has to yield an
    // instance; no parameter values are compared.
    auto restored = throughTheShow (*instance, *description, false);
    ASSERT_NE (restored, nullptr);

    HostingGraph graph (std::move (instance));
    // The floor of 0.05 tells passed audio from silence and says nothing about the length of the
    // delay.
    EXPECT_GT (graph.play ({}, 200, true), 0.05f);
}

TEST_F (PluginHostingTest, SwitchedOffPluginsAreNeverCreatedNotEvenFromThePool)
{
    auto description = scan ("VST3", test::getTestVst3Bundle().getFullPathName());
    ASSERT_TRUE (description.has_value());

    auto instance = factory.createPluginInstance (*description, environment);
    ASSERT_NE (instance, nullptr);
    // With an instance waiting in the pool, the refusal below cannot be explained by a failed
    // creation; the factory has to look at the known list before the pool.
    factory.recycleProcessor (std::move (instance));

    // Only the listed copy is switched off. The description handed to the factory still says
    // enabled, so the refusal comes from the list.
    auto off = *description;
    off.isEnabled = false;
    known.addType (off);

    EXPECT_EQ (factory.createPluginInstance (*description, environment), nullptr);
    // The refused request must also leave the pooled instance where it is.
    EXPECT_EQ (factory.getPool().getNumInstances(), 1);

    // Index 0 is the one type in this list, and the call switches it on again.
    known.setTypeFlags (0, true, false);
    EXPECT_NE (factory.createPluginInstance (*description, environment), nullptr);
    EXPECT_EQ (factory.getPool().getNumInstances(), 0) << "the pooled instance was reused";
}

TEST_F (PluginHostingTest, PoolHandsOutTheFirstInstanceAndKeepsTheRest)
{
    auto description = scan ("VST3", test::getTestVst3Bundle().getFullPathName());
    ASSERT_TRUE (description.has_value());

    // Both are created before either is recycled; otherwise the second request would take the
    // first instance back out of the pool.
    auto first = factory.createPluginInstance (*description, environment);
    auto second = factory.createPluginInstance (*description, environment);
    ASSERT_TRUE (first != nullptr && second != nullptr);

    // Kept because the move below empties the pointer. The address stays meaningful, as the pool
    // keeps the object alive.
    auto* firstAddress = first.get();
    factory.recycleProcessor (std::move (first));
    factory.recycleProcessor (std::move (second));

    auto reused = factory.createPluginInstance (*description, environment);
    EXPECT_EQ (reused.get(), firstAddress);
    // Two went in and one came out, so the second still waits under the same key.
    EXPECT_EQ (factory.getPool().getNumInstances (description->createIdentifierString()), 1);
}

TEST_F (PluginHostingTest, PoolWaitsUntilNoRenderingSequenceRunsTheInstance)
{
    auto description = scan ("VST3", test::getTestVst3Bundle().getFullPathName());
    ASSERT_TRUE (description.has_value());

    HostingGraph graph (factory.createPluginInstance (*description, environment));
    graph.play (HostingGraph::noteOn(), 2); // the audio side now runs a sequence with the plug-in

    // Unloading: the node leaves the graph and its instance goes to the pool.
    AudioProcessorGraph::Node::Ptr node (graph.graph.getNodeForId (graph.pluginId));
    // The processor leaves the node while the local Ptr keeps the node itself alive, so the node
    // can still be handed to the pool below.
    auto processor = node->detachProcessor();
    ASSERT_TRUE (graph.graph.removeNode (graph.pluginId));
    // The graph hands back a plain AudioProcessor, hence the cast. The node goes along with the
    // instance, which lets the pool tell whether a rendering sequence still refers to it.
    factory.recycleProcessor (std::unique_ptr<juce::AudioPluginInstance> (dynamic_cast<juce::AudioPluginInstance*> (processor.release())),
                              node);
    // This reference has to go too, or it would keep the node alive after the last sequence has
    // let go of it.
    node = nullptr;
    // Builds a sequence without the plug-in. The audio side has played no block since, so it still
    // holds the earlier one.
    graph.graph.buildRenderingSequence();

    const auto key = description->createIdentifierString();
    EXPECT_EQ (factory.getPool().take (key), nullptr) << "the sequence the audio side runs still uses the instance";
    // A refused take leaves the instance in the pool, which is what makes asking again in the loop
    // below harmless.
    EXPECT_EQ (factory.getPool().getNumInstances (key), 1);

    // The audio side moves on to the new sequence; the old one is collected later.
    EXPECT_TRUE (test::pumpMessagesUntil ([&]
    {
        // Playing a block lets the audio side pick up the new sequence, and the message loop
        // around this call gives the old one the chance to be collected. Both are needed.
        graph.play ({}, 1);
        return factory.getPool().take (key) != nullptr;
    }, 30000));
}

TEST_F (PluginHostingTest, MovedPluginIsFoundAgainAmongTheMakersKnownPlugins)
{
    auto description = scan ("VST3", test::getTestVst3Bundle().getFullPathName());
    ASSERT_TRUE (description.has_value());
    known.addType (*description);
    // The tree is a snapshot, so the type has to be in the list first. The environment keeps a
    // bare pointer to it, and the local has to outlive the creations below.
    const auto tree = known.createTree (juce::KnownPluginList::sortByManufacturer);

    // The path leads nowhere and the name differs, which leaves the maker and the uid as the link
    // to the known plug-in.
    auto moved = *description;
    moved.fileOrIdentifier = "/nowhere/VuxTestTone.vst3";
    moved.name = "Renamed";

    environment.pluginTree = tree.get();
    EXPECT_EQ (factory.createPluginInstance (moved, environment), nullptr) << "no fallback without an audio device";

    // With the same description and tree, this flag alone turns the refusal above into a find.
    environment.deviceOpen = true;
    auto instance = factory.createPluginInstance (moved, environment);
    ASSERT_NE (instance, nullptr) << "the same maker and id find the plug-in";
    EXPECT_EQ (moved.fileOrIdentifier, description->fileOrIdentifier) << "the caller now stores the new location";
    EXPECT_EQ (moved.name, "VuxTestTone");

    // Name and uid still agree with the known plug-in, so the refusal shows that the search stays
    // within one maker.
    auto otherMaker = *description;
    otherMaker.fileOrIdentifier = "/nowhere/VuxTestTone.vst3";
    otherMaker.manufacturerName = "Someone Else";
    EXPECT_EQ (factory.createPluginInstance (otherMaker, environment), nullptr);
}

TEST_F (PluginHostingTest, EachNameRuleFindsAMovedPluginOfTheSameFormatAndItKeepsTheUsersFlags)
{
    auto description = scan ("VST3", test::getTestVst3Bundle().getFullPathName());
    ASSERT_TRUE (description.has_value());
    // The known entry gets a descriptive name and a flag that the scanned description lacks, so
    // that either one found in a result can be traced to the list.
    auto listed = *description;
    listed.descriptiveName = "Test Tone Deluxe";
    listed.useDelayedLoading = true;   // the user's choice in the plug-in manager
    known.addType (listed);
    const auto tree = known.createTree (juce::KnownPluginList::sortByManufacturer);
    environment.pluginTree = tree.get();
    environment.deviceOpen = true;

    // The names are those stored in the show, to be compared with the known entry's "VuxTestTone"
    // and "Test Tone Deluxe".
    struct Case { const char* what; const char* format; const char* name; const char* descriptiveName; bool found; };
    // In the second row "Stored" matches nothing, but the stored descriptive name equals the known
    // name. The third row is the reverse: its name equals the known descriptive name. The last row
    // has a matching name and fails on the format alone.
    const Case cases[] {
        { "the same name",                                  "VST3", "VuxTestTone",      "Stored",           true },
        { "its name is the stored descriptive name",        "VST3", "Stored",           "VuxTestTone",      true },
        { "its descriptive name is the stored name",        "VST3", "Test Tone Deluxe", "Stored",           true },
        { "no name in common",                              "VST3", "Stored",           "Stored Too",       false },
        { "the same name in another format",                "LV2",  "VuxTestTone",      "VuxTestTone",      false },
    };

    for (const auto& c : cases)
    {
        // A fresh copy for each case, because a successful search overwrites the description.
        auto moved = *description;
        moved.pluginFormatName = c.format;
        moved.fileOrIdentifier = "/nowhere/VuxTestTone.vst3";
        // An id one too high defeats the search by maker and id, so the names have to decide.
        moved.setUid (description->getUid() + 1);
        moved.name = c.name;
        moved.descriptiveName = c.descriptiveName;
        moved.useDelayedLoading = false;

        // The instance is destroyed at the end of the turn and not recycled, so the pool stays
        // empty and cannot answer a later case.
        const auto instance = factory.createPluginInstance (moved, environment);
        EXPECT_EQ (instance != nullptr, c.found) << c.what;

        if (! c.found)
        {
            EXPECT_EQ (moved.fileOrIdentifier, "/nowhere/VuxTestTone.vst3") << c.what << ": the description is left alone";
            continue;
        }

        EXPECT_EQ (moved.fileOrIdentifier, description->fileOrIdentifier) << c.what;
        EXPECT_EQ (moved.getUid(), description->getUid()) << c.what;
        EXPECT_EQ (moved.descriptiveName, "Test Tone Deluxe") << c.what;
        EXPECT_TRUE (moved.useDelayedLoading) << c.what << ": the show stores the known plug-in as the user set it";
    }
}

TEST_F (PluginHostingTest, LV2NamesAreReadAsUtf8AndAListStoredWithTheOldSpellingStillFindsThePlugin)
{
    const juce::String uri ("http://plugin.org.uk/swh-plugins/ulaw");
    // The bytes ce bc are one character in UTF-8 but two when each byte is taken as a character,
    // so the same bytes make a name of 16 characters here and of 17 in oldSpelling.
    const juce::String expected (juce::CharPointer_UTF8 ("\xce\xbc-Law Compressor"));
    const juce::String oldSpelling (juce::CharPointer_ASCII ("\xce\xbc-Law Compressor"));

    auto description = scan ("LV2", uri);

    if (! description.has_value())
        GTEST_SKIP() << "swh-lv2 is not installed";

    EXPECT_EQ (description->name, expected) << "as the scanner program reports it";
    EXPECT_EQ (description->descriptiveName, expected);

    // This asks the format directly, without the scanner program, so the name must come out right
    // on both routes.
    juce::OwnedArray<juce::PluginDescription> inProcess;
    formatNamed ("LV2").findAllTypesForFile (inProcess, uri);
    ASSERT_EQ (inProcess.size(), 1);
    EXPECT_EQ (PluginDescription (*inProcess[0]).name, expected) << "as a scan inside the program finds it";

    auto instance = factory.createPluginInstance (*description, environment);
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (getProcessorName (*instance), expected) << "as a block is named after its plug-in";

    // The pool files the instance under the name its own description gives.
    factory.recycleProcessor (std::move (instance));
    // A different spelling in the instance's own description would file it under another key, and
    // this count would be 0.
    EXPECT_EQ (factory.getPool().getNumInstances (description->createIdentifierString()), 1);

    // A list stored before: the old spelling is read as the name it stood for.
    auto stored = *description;
    stored.name = stored.descriptiveName = oldSpelling;
    juce::XmlElement list ("KNOWNPLUGINS");
    // The parent element takes over the released child.
    list.addChildElement (stored.createXml().release());
    KnownPluginList restored;
    ASSERT_TRUE (PluginServices::readStoredList (list.toString(), restored));
    const auto found = restored.getTypeForFile (uri);
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->name, expected);

    PluginDescription fromShow;
    ASSERT_TRUE (fromShow.loadFromXml (*stored.createXml()));
    EXPECT_EQ (fromShow.name, expected) << "as a show's block reads its plug-in";
    EXPECT_NE (factory.createPluginInstance (fromShow, environment), nullptr) << "the pooled instance is found by it";
    // An empty pool proves that the creation above reused the instance and did not load the
    // plug-in again.
    EXPECT_EQ (factory.getPool().getNumInstances(), 0);
}

TEST_F (PluginHostingTest, TheWorkerThreadOfTheFirstLV2InstanceWakesRarelyWhileNoPluginGivesItWork)
{
    auto description = scan ("LV2", test::mdaEPiano);
    ASSERT_TRUE (description.has_value()) << "is mda-lv2 installed?";

    // Taken before the creation, so that threads already running can be left out below.
    const auto before = hostingTestSwitchesByThread();
    auto instance = factory.createPluginInstance (*description, environment);
    ASSERT_NE (instance, nullptr);

    // Starts with all present threads. Removing those known from before leaves the ones that
    // creating the instance started, with their counts at that moment.
    auto started = hostingTestSwitchesByThread();

    for (const auto& thread : before)
        started.erase (thread.first);

    if (started.empty())
        GTEST_SKIP() << "an LV2 instance of an earlier test still holds the worker thread";

    const auto period = std::chrono::milliseconds (500);
    std::this_thread::sleep_for (period);
    // A thread that has ended meanwhile is missing here and is passed over. One that went from 3
    // to 15 counts as 12 wakes; the bound of 100 in 500 ms allows one about every 5 ms.
    const auto after = hostingTestSwitchesByThread();

    // Polling every millisecond it would wake some 500 times in the period.
    for (const auto& thread : started)
        if (after.count (thread.first) != 0)
            EXPECT_LT (after.at (thread.first) - thread.second, 100) << "thread " << thread.first;
}

} // namespace
} // namespace vux
