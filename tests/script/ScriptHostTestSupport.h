#pragma once

#include "ScriptRuntimeTestSupport.h"

#include "app/Globals.h"
#include "engine/AudioProcessorGraph.h"
#include "engine/PlainAudioProcessor.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/FunctionGeneratorManager.h"
#include "script/runtime/ScriptCallbackScheduler.h"
#include "script/runtime/VXSRTString.h"
#include "script/runtime/VXScriptManager.h"

#include <juce_events/juce_events.h>

#include <map>
#include <mutex>
#include <sstream>

namespace vux::test
{

/** What the scripts of the host tests call: Note (s) writes the text into a log that every host
    shares, in the order the calls happened, on whatever thread the script runs. */
struct ScriptNotes
{
    static ScriptNotes& get()
    {
        static ScriptNotes notes;
        return notes;
    }

    void add (const juce::String& text)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        lines.add (text);
    }

    juce::StringArray getLines()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return lines;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        lines.clear();
    }

    bool waitForLines (int count)
    {
        return waitFor ([this, count] { return getLines().size() >= count; });
    }

    static void note (RuntimeEngine& engine) { get().add (getText (engine.popString())); }

    /** NoteValue (s, v): the text, a space and the number. */
    static void noteValue (RuntimeEngine& engine)
    {
        const double value = engine.popDouble();
        get().add (getText (engine.popString()) + " " + juce::String (value));
    }

    static void sample (RuntimeEngine& engine)
    {
        const double y = engine.popDouble();
        const int x = engine.popInt();
        std::ostringstream text;
        text << x << " " << y;
        get().add (text.str());
    }

    /** Holds the callback thread until the gate file is released (the test releases it). */
    static void hold (RuntimeEngine&)
    {
        auto& notes = get();
        notes.held.signal();
        notes.release.wait (20000);
    }

    std::mutex mutex;
    juce::StringArray lines;
    juce::WaitableEvent held, release;
};

/** A plug-in block of a host test's graph: a name, nothing else. */
class TestBlockProcessor : public PlainAudioProcessor<juce::AudioProcessor>
{
public:
    explicit TestBlockProcessor (const juce::String& blockName) : name (blockName) {}

    const juce::String getName() const override                                 { return name; }
    void prepareToPlay (double, int) override                                   {}
    void releaseResources() override                                            {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override   {}
    bool acceptsMidi() const override                                           { return true; }
    bool producesMidi() const override                                          { return false; }

    using PlainAudioProcessor<juce::AudioProcessor>::processBlock;

private:
    const juce::String name;
};

/** A script host as a rackspace would be, over its own engine and generators, with a small
    table of built-in functions. It counts what the script manager asks of it. */
class TestScriptHost : public VXScriptManager
{
public:
    explicit TestScriptHost (ScriptCallbackScheduler& scheduler, const juce::String& hostName = "RS1")
        : VXScriptManager (&scheduler), name (hostName), generators (getEngine())
    {
    }

    ~TestScriptHost() override { UnloadScript(); }

    static juce::String prelude()
    {
        return script::ScriptCompiler::getBuiltinTypePrelude()
             + "function Note(s : String) system\n"
               "function Sample(x : Integer, y : Double) system\n"
               "function Hold() system\n";
    }

    juce::String getName() const override { return name; }

    juce::String registerSystemFunctions() override
    {
        getEngine().registerSystemFunction ("Note", ScriptNotes::note);
        getEngine().registerSystemFunction ("Sample", ScriptNotes::sample);
        getEngine().registerSystemFunction ("Hold", ScriptNotes::hold);
        return prelude();
    }

    void registerScriptListeners() override { ++listenersRegistered; }
    void bindFunctionGeneratorCallbacks() override { generators.BindCallbacks(); }
    void removeScriptListeners() override { ++listenersRemoved; generators.DeleteAllGenerators(); }

    void resolveCallbackAddresses() override
    {
        for (auto* entry : { "$activate", "$deactivate", "$variation" })
        {
            int address = -1;
            getEngine().GetFunctionAddress (entry, address);
            callbacks[entry] = address;
        }
    }

    void clearCallbackAddresses() override { callbacks.clear(); }

    FunctionGeneratorManager* getFunctionGeneratorManager() override { return &generators; }

    bool isRackspaceHost() const override { return true; }

    bool findBlockForScript (const juce::String& handle, BlockForScript& block) override
    {
        const auto found = blocks.find (handle);

        if (found == blocks.end())
            return false;

        block = found->second;
        return true;
    }

    void* findWidgetForScript (const juce::String& handle) override
    {
        return widgets.count (handle) > 0 ? &widgets[handle] : nullptr;
    }

    /** A block of the host's graph: a MIDI In block or a plug-in. */
    void addBlock (const juce::String& handle, bool isMidiIn, bool scriptEnabled = true)
    {
        std::unique_ptr<juce::AudioProcessor> processor;

        if (isMidiIn)
            processor = std::make_unique<MIDIMessageReceiver> ("OSC", Globals::getInstance());
        else
            processor = std::make_unique<TestBlockProcessor> ("Synth " + handle);

        auto& block = blocks[handle];
        block.processorName = processor->getName();
        block.handle = ScriptBlockHandle (*graph.addNode (std::move (processor)));
        block.isMidiInBlock = isMidiIn;
        block.scriptEnabled = scriptEnabled;
    }

    int callback (const juce::String& entry) const
    {
        const auto found = callbacks.find (entry);
        return found != callbacks.end() ? found->second : -1;
    }

    ScriptCompileResult compile (const juce::String& text)
    {
        scriptText = text;
        return CompileAndRun();
    }

    juce::String name;
    FunctionGeneratorManager generators;
    AudioProcessorGraph graph;
    std::map<juce::String, BlockForScript> blocks;
    std::map<juce::String, int> widgets;
    std::map<juce::String, int> callbacks;
    int listenersRegistered = 0;
    int listenersRemoved = 0;
};

/** The blocks in use, by pool name, of every pool that has any. */
inline std::map<juce::String, int> poolsInUse()
{
    std::map<juce::String, int> inUse;

    Allocator::forEachPool ([&inUse] (const Allocator& pool)
    {
        if (pool.getNumBlocksInUse() != 0)
            inUse[pool.getName()] += pool.getNumBlocksInUse();
    });

    return inUse;
}

} // namespace vux::test
