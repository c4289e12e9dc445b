#pragma once

#include "internal/midi/MidiBlockTestSupport.h"
#include "osc/OSCServer.h"
#include "app/Globals.h"
#include "script/ScriptCompilerTestSupport.h"
#include "script/ScriptHostTestSupport.h"

#include "internal/midi/MIDIMessageSender.h"
#include "engine/PlainAudioProcessor.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "script/library/SystemFunctionRegistry.h"
#include "script/runtime/FunctionGeneratorManager.h"
#include "script/runtime/ScriptBoundWidget.h"

#include <algorithm>
#include <cstdint>

namespace vux::test
{

/** The MIDI blocks of a library test's rackspace, nodes of a real graph as a rackspace has them:
    "keys" is a MIDI IN block (listening to no device), "port" a MIDI OUT block at a virtual
    output of its own, and "gone" a declared block that is missing. */
class LibraryTestBlocks
{
public:
    LibraryTestBlocks()
    {
        addMidiOutput (outputName);

        keysNode = graph.addNode (std::make_unique<MIDIMessageReceiver> ("OSC", Globals::getInstance()));
        portNode = graph.addNode (std::make_unique<MIDIMessageSender> (outputName, Globals::getInstance()));
        midiIn = static_cast<MIDIMessageReceiver*> (keysNode->getProcessor());
        midiOut = static_cast<MIDIMessageSender*> (portNode->getProcessor());

        // After the graph, which prepares what it is given at its own (unset) rate.
        midiIn->prepareToPlay (48000.0, 256);
        midiOut->prepareToPlay (48000.0, 256);
    }

    /** Besides the three: "notIn" (a MIDI IN variable bound to the MIDI OUT block) and "notOut" (the
        other way round) resolve to no block; any handle starting "gone" is missing. */
    bool find (const juce::String& handle, ScriptEngineOwner::BlockForScript& block) const
    {
        block.scriptEnabled = true;

        if (handle.startsWith ("gone"))
        {
            block.handle = ScriptBlockHandle::fromScriptValue (reinterpret_cast<void*> (~std::uintptr_t (0)));
            block.isMidiInBlock = true;
            return true;
        }

        if (handle == "keys" || handle == "notOut")
        {
            block.handle = ScriptBlockHandle (*keysNode);
            block.isMidiInBlock = true;
            block.processorName = midiIn->getName();
            return true;
        }

        if (handle == "port" || handle == "notIn")
        {
            block.handle = ScriptBlockHandle (*portNode);
            block.processorName = midiOut->getName();
            return true;
        }

        return false;
    }

    /** What the MIDI IN block puts out in its next audio block, each message once, sorted (the
        block gives no order among messages due at the same time). */
    juce::String takeMidiInOutput()
    {
        juce::AudioBuffer<float> audio (0, 256);
        juce::MidiBuffer midi;
        midiIn->processBlock (audio, midi);

        juce::StringArray texts;

        for (const auto event : midi)
            texts.add (hexOf (event.getMessage()));

        texts.sort (false);
        return texts.joinIntoString (", ");
    }

    /** What the MIDI OUT block's device received since the last look. */
    juce::String takeSent() { return sent.takeNew(); }

    const juce::String outputName = "Library" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
    OutputWatcher sent { outputName };
    AudioProcessorGraph graph;
    AudioProcessorGraph::Node* keysNode = nullptr;
    AudioProcessorGraph::Node* portNode = nullptr;
    MIDIMessageReceiver* midiIn = nullptr;
    MIDIMessageSender* midiOut = nullptr;
};

/** A front-panel widget as scripts reach it, keeping what they set. */
class LibraryTestWidget : public ScriptBoundWidget
{
public:
    explicit LibraryTestWidget (const juce::String& widgetHandle) : handle (widgetHandle) {}

    float getValueForScript() const override                       { return value; }
    juce::String getHandleForScript() const override               { return handle; }
    void setValueFromScript (float newValue) override              { value = newValue; }
    void moveFromScript (float newValue) override                  { value = newValue; moves.add (newValue); }
    void setCaptionFromScript (const juce::String& text) override  { caption = text; }
    juce::String getCaptionForScript() const override              { return caption; }

    const juce::String handle;
    float value = 0.25f;
    juce::String caption { "Volume" };
    juce::Array<float> moves;   ///< the values taken as user moves, in order
};

/** A plug-in with two parameters and three programs, as a hosted one answers scripts. */
class LibraryTestPlugin : public PlainAudioProcessor<juce::AudioProcessor>
{
public:
    LibraryTestPlugin()
    {
        addParameter (new juce::AudioParameterFloat ({ "cutoff", 1 }, "Cutoff", 0.0f, 1.0f, 0.5f));
        addParameter (new juce::AudioParameterFloat ({ "gain", 1 }, "Gain", 0.0f, 1.0f, 0.75f));
    }

    const juce::String getName() const override                 { return "Synth"; }
    void prepareToPlay (double, int) override                   {}
    void releaseResources() override                            {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override                           { return true; }
    bool producesMidi() const override                          { return false; }
    int getNumPrograms() override                               { return 3; }
    int getCurrentProgram() override                            { return program; }
    void setCurrentProgram (int index) override                 { program = index; }
    const juce::String getProgramName (int index) override      { return "Program " + juce::String (index + 1); }

    using PlainAudioProcessor<juce::AudioProcessor>::processBlock;

    int program = 1;
};

/** The host a library test's script runs in, as a rackspace would be: it has generators, a
    widget "Level" and a script-enabled block "Synth" in the graph of a rackspace "RS1" that
    is not part of any show ("Hidden" is declared but not enabled for scripts), and the MIDI
    blocks of LibraryTestBlocks. */
class LibraryTestHost : public ScriptEngineOwner
{
public:
    explicit LibraryTestHost (RuntimeEngine& engine) : generators (engine)
    {
        synth = rackSpace->getGraph().addNode (std::make_unique<LibraryTestPlugin>());
    }

    bool isRackspaceHost() const override { return true; }
    juce::String getName() const override { return "RS1"; }
    FunctionGeneratorManager* getFunctionGeneratorManager() override { return &generators; }
    ScriptRackSpace* getScriptRackSpace() override { return &rackSpace->getScriptAccess(); }

    bool findBlockForScript (const juce::String& handle, BlockForScript& block) override
    {
        if (handle != "Synth" && handle != "Hidden")
            return blocks.find (handle, block);

        block.handle = ScriptBlockHandle (*synth);
        block.scriptEnabled = handle == "Synth";
        block.processorName = "Synth";
        return true;
    }

    void* findWidgetForScript (const juce::String& handle) override
    {
        return handle == knob.handle ? &knob : nullptr;
    }

    LibraryTestPlugin& plugin() const { return *static_cast<LibraryTestPlugin*> (synth->getProcessor()); }

    FunctionGeneratorManager generators;
    LibraryTestBlocks blocks;
    LibraryTestWidget knob { "Level" };
    std::unique_ptr<RackSpace> rackSpace = std::make_unique<RackSpace> ("RS1", Globals::getInstance(), OSCServer::getInstance());
    AudioProcessorGraph::Node* synth = nullptr;
};

/** A script host as the host tests have it (Note, Sample and Hold write to ScriptNotes), whose
    compiles use the real prelude and every built-in function. */
class LibraryScriptHost : public TestScriptHost
{
public:
    using TestScriptHost::TestScriptHost;

    juce::String registerSystemFunctions() override
    {
        const auto prelude = SystemFunctionRegistry::registerSystemFunctions (getEngine());
        TestScriptHost::registerSystemFunctions();
        return prelude + "function Note(s : String) system\nfunction Sample(x : Integer, y : Double) system\nfunction Hold() system\n";
    }

    bool findBlockForScript (const juce::String& handle, BlockForScript& block) override
    {
        return midiBlocks.find (handle, block) || TestScriptHost::findBlockForScript (handle, block);
    }

    LibraryTestBlocks midiBlocks;
};

/** Scripts compiled with the real prelude, their engines given every built-in function. */
inline script::test::ScriptSetup librarySetup()
{
    return { SystemFunctionRegistry::getPrelude(),
             [] (RuntimeEngine& engine) { SystemFunctionRegistry::registerSystemFunctions (engine); },
             [] (RuntimeEngine& engine) { return std::make_unique<LibraryTestHost> (engine); } };
}

/** A script of the library tests: compiled with the real prelude, run in a LibraryTestHost. */
class LibraryScript : public script::test::CompiledScript
{
public:
    explicit LibraryScript (const juce::String& text) : CompiledScript (text, librarySetup()) {}

    LibraryTestHost& host() { return static_cast<LibraryTestHost&> (*owner); }

    /** The object a global variable refers to (a tracker, a sequence, a generator...). */
    template <typename ObjectType>
    ObjectType& object (const juce::String& name) const
    {
        auto* o = readPointer<ObjectType> (engine, globalAddress (name));
        EXPECT_NE (o, nullptr) << name;
        return *o;
    }

    /** Calls the function; a run-time error is caught and its text returned (empty when none). */
    juce::String callCatching (const juce::String& function)
    {
        try
        {
            call (function);
        }
        catch (const std::exception& e)
        {
            return RuntimeEngine::getRunTimeErrorText (e);
        }

        return {};
    }
};

/** One statement list run in main() after the declarations, and the value of a global after it.
    The texts are UTF-8. */
struct ScriptCase
{
    const char* declarations;
    const char* body;
    const char* global;
    const char* expected;  ///< the global's value, or the error's text when the run fails
};

inline void PrintTo (const ScriptCase& c, std::ostream* os) { *os << c.body; }

/** Runs the case: the global's value, or the text of the run-time error that ended the run, or
    the compiler's message when the script does not compile. */
inline juce::String evaluate (const ScriptCase& c)
{
    LibraryScript script (juce::String::fromUTF8 (c.declarations) + "\nFunction main()\n" + juce::String::fromUTF8 (c.body) + "\nEnd\n");

    if (! script.outcome.compiled)
        return "compile error: " + script.outcome.message;

    const auto error = script.callCatching ("main");
    return error.isNotEmpty() ? error : script.valueOf (c.global);
}

/** Runs every case and compares each result with its expected text. */
template <size_t n>
void expectCases (const ScriptCase (&cases)[n])
{
    for (const auto& c : cases)
        EXPECT_EQ (evaluate (c), juce::String::fromUTF8 (c.expected)) << c.declarations << " | " << c.body;
}

} // namespace vux::test
