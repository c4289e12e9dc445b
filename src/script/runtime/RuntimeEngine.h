#pragma once

#include "script/runtime/ScriptBlockHandle.h"
#include "script/runtime/ScriptCallbackRecord.h"
#include "script/runtime/ScriptMidiValue.h"
#include "script/runtime/ScriptProgram.h"
#include "script/runtime/VirtualMachine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstring>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vux
{

class FunctionGeneratorManager;
class OSCMessageContainer;
class ScriptCallbackScheduler;
class ScriptRackSpace;
class VXSDynamicArray;

/** The script host that owns an engine: what the engine's binding instructions ask of it, and
    the notice that a script's initialisation has run. */
class ScriptEngineOwner
{
public:
    virtual ~ScriptEngineOwner() = default;

    /** Called on the message thread after an Initialization callback ended normally. */
    virtual void initializationCompleted() {}

    //==============================================================================
    // What the binding instructions of a script's system initialisation ask of the host. Only a
    // rackspace's script may refer to blocks, widgets and generators; any other host keeps
    // these defaults, and such variables then fail with a run-time error.

    /** A block of the host's graph, as a script variable sees it. */
    struct BlockForScript
    {
        ScriptBlockHandle handle;       ///< what the variable holds
        bool scriptEnabled = false;     ///< the block lets scripts refer to it
        bool isMidiInBlock = false;
        juce::String processorName;
    };

    virtual bool isRackspaceHost() const { return false; }

    /** The host's name, used in the script's messages. */
    virtual juce::String getName() const { return {}; }

    /** Finds the block whose handle is the name; false when none has it. */
    virtual bool findBlockForScript (const juce::String& handle, BlockForScript& block)
    {
        juce::ignoreUnused (handle, block);
        return false;
    }

    /** The widget whose handle is the name, as a script variable refers to it (for a
        rackspace, the widget as a ScriptBoundWidget), or null. */
    virtual void* findWidgetForScript (const juce::String& handle)
    {
        juce::ignoreUnused (handle);
        return nullptr;
    }

    /** The host's function generators. */
    virtual FunctionGeneratorManager* getFunctionGeneratorManager() { return nullptr; }

    /** The rackspace whose script this is, which the built-in functions act on; null for a
        host that is not a rackspace. */
    virtual ScriptRackSpace* getScriptRackSpace() { return nullptr; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptEngineOwner)
};

/** The script machine of one script host: runs the loaded program's code, owns the run's
    temporaries and the global objects, links built-in functions, and queues callbacks on the
    script callback thread.

    Running, loading, unloading and resetting are serialised by the engine's lock, so a reset never
    frees memory that a running callback uses. A run is bounded by an instruction budget, counted
    at every jump and call, so no script loop can hang the thread that runs it. */
class RuntimeEngine : public VirtualMachine
{
public:
    using SystemFunction = void (*) (RuntimeEngine&);
    using SystemFunctionMap = std::map<juce::String, SystemFunction>;
    using ObjectFactory = VXSRTBaseObject* (*)();

    static constexpr int64_t defaultInstructionBudget = 100'000'000;

    /** The longest string a script may make, and what all the strings its globals and the
        run's temporaries hold may reach together: far beyond any real script, well below
        what would take the machine's memory. Reaching either is a run-time error. */
    static constexpr size_t maxStringBytes = (size_t) 64 << 20;
    static constexpr size_t maxHeldStringBytes = (size_t) 256 << 20;

    /** Throws the run-time error of a string of `bytes` that may not be made. The strings
        held are counted only for a new string of a megabyte or more. */
    void checkNewString (size_t bytes) const;

    /** Bytes of text the globals (strings and string arrays) and the run's temporaries hold,
        a text shared by several of them counted once. */
    size_t getHeldStringBytes() const;

    /** With no scheduler given, callbacks go to the process-wide one. */
    explicit RuntimeEngine (ScriptCallbackScheduler* scheduler = nullptr);
    ~RuntimeEngine() override;

    //==============================================================================
    /** Unloads the program: frees the buffer, the constants and the global variables' strings
        and arrays, clears the entry names and sets IP, SP, FP and the stack base to 0. Waits for a
        running callback of this engine. */
    void Reset();

    /** Loads a program: unloads the old one, lays out CodeSize + DataSize + 10000 bytes, copies the
        code, the entry names and the constants, and links the built-in functions by name. Throws
        VXScriptRuntimeException "External function '<name>' does not exist" when the engine does
        not offer one; the rest of the program is loaded at that point. Queued callbacks of this
        engine are discarded first. */
    void loadProgram (const ScriptProgram& program);

    /** Runs from the address until the code stops. A run-time error is reported (standard output
        and the script log) and rethrown. The run's temporaries are released either way. */
    void Execute (int startAddress);

    /** SP = the stack base, then Execute: how a script's system initialisation is started. */
    void executeFromStackBase (int startAddress);

    /** Fills the factory map with the eight built-in object types (replacing what it held). */
    void RegisterDynamicObjects();

    /** The text a run-time error is reported with: "VXScript System Function Exception: ",
        "VXScript Runtime Exception: " or nothing, followed by the error's own text. */
    static juce::String getRunTimeErrorText (const std::exception& error);

    //==============================================================================
    /** Callback entry points. Each only queues the callback with copies of its values on the
        scheduler thread; none runs script code on the caller's thread. Lock-free and, apart from
        MIDI messages of more than 8 bytes, allocation-free, so they may be called from the audio
        thread. Return false when the callback was refused (queue full or suspended). */
    bool RunOnWidgetChange (int entry, double value);
    bool RunOnParameterChange (int entry, int parameterNumber, double value);
    bool RunOnVariation (int entry, int oldVariation, int newVariation);
    bool RunOnBeatChanged (int entry, int bar, int beat, int tick);
    bool RunOnBeatChangedSync (int entry, int bar, int beat, int tick);
    bool RunOnTempoChanged (int entry, double tempo);
    bool RunSystemEventCallback (int entry, double value);
    bool RunOnTimerTick (int entry, double time);
    bool RunOnTimePassing (int entry, int x, double y);
    bool RunOnMidiMessage (int entry, const juce::MidiMessage& message);

    /** Queues an OSC callback with the container, which the queue owns from here on: it goes
        back to its pool after the run, after a failed run, when the run is dropped, and at
        once when the callback is refused. */
    bool RunOnOSCMessageReceived (int entry, OSCMessageContainer* container);
    bool RunInitialization (int entry);
    bool RunNoArgs (int entry);

    /** Drops this engine's waiting callbacks (never another engine's). Any thread; lock-free. */
    void discardQueuedCallbacks() noexcept;

    /** Runs a queued record on the scheduler thread (skips it when its engine is gone or its
        callbacks were discarded after it was queued). */
    static void runQueuedCallback (const ScriptCallbackRecord& record);

    //==============================================================================
    /** Stack access for built-in functions; each checks the stack bounds and throws a run-time
        error rather than leave the stack area. */
    void pushInt (int value)                { std::memcpy (checkedStackPush (4), &value, 4); }
    void pushDouble (double value)          { std::memcpy (checkedStackPush (8), &value, 8); }
    void pushReference (const void* object) { std::memcpy (checkedStackPush (8), &object, 8); }

    int popInt()
    {
        int value;
        std::memcpy (&value, checkedStackPop (4), 4);
        return value;
    }

    double popDouble()
    {
        double value;
        std::memcpy (&value, checkedStackPop (8), 8);
        return value;
    }

    void* popReference()
    {
        void* object;
        std::memcpy (&object, checkedStackPop (8), 8);
        return object;
    }

    VXSRTString* popString() { return static_cast<VXSRTString*> (popReference()); }

    /** A block argument (MidiInBlock, MidiOutBlock, PluginBlock, Block). */
    ScriptBlockHandle popBlock() { return ScriptBlockHandle::fromScriptValue (popReference()); }
    VXSDynamicArray* popArray();

    /** Pops a 24-byte MIDI message slot, read where it lies; the separate bytes of a message
        longer than 8 bytes pass to the returned value, which releases them. */
    ScriptMidiValue::Taken takeMidiMessage() { return ScriptMidiValue::Taken (checkedStackPop (ScriptMidiValue::slotBytes)); }

    /** The same as a class-library message (a copy of its own). */
    juce::MidiMessage popMidiMessage();

    /** Pushes a message as a new 24-byte slot that owns its bytes. */
    void pushMidiMessage (const juce::MidiMessage& message);

    void pushMidiMessage (const uint8_t* data, int size, double timeStamp)
    {
        auto* slot = checkedStackPush (ScriptMidiValue::slotBytes);

        if (size > ScriptMidiValue::inlineBytes)
            return pushLongMidiMessage (slot, data, size, timeStamp);

        ScriptMidiValue::write (slot, data, size, timeStamp);
    }

    /** Pushes a new string that lives until the end of the run (a built-in's String result). */
    void PushString (const juce::String& text);

    //==============================================================================
    /** The script log: each goes to the installed ScriptLogSink, if any. */
    static void DisplayInLogWindow (const juce::String& text, bool open);
    static void ClearLogWindow();
    static void OpenLogWindow();
    static void CloseLogWindow();

    //==============================================================================
    /** Adds one built-in function, or replaces the one of that name. Under the engine's lock,
        so a host may register while another of its threads loads or runs. */
    void registerSystemFunction (const juce::String& name, SystemFunction function);

    /** Replaces every built-in function, under the engine's lock. */
    void setSystemFunctions (const SystemFunctionMap& functions);

    /** The built-in functions; read it only where no registration can run at the same time. */
    const SystemFunctionMap& getSystemFunctions() const noexcept { return systemFunctions; }

    void registerObjectFactory (const juce::String& typeName, ObjectFactory factory) { dynamicObjectFactories.set (typeName, factory); }

    void setOwner (ScriptEngineOwner* newOwner) noexcept { owner = newOwner; }
    ScriptEngineOwner* getOwner() const noexcept { return owner.get(); }

    int getNumObjectFactories() const noexcept { return dynamicObjectFactories.size(); }

    /** Empties every global variable of the program that refers to the host's block, widget or
        generator (a variable then reads as unbound), before the host deletes it. Waits for a
        running callback of this engine. */
    void forgetHostReference (const void* object) { replaceHostReference (object, nullptr); }

    /** Points every global variable that refers to the object at its replacement instead (the
        same block with another plug-in); null empties them. */
    void replaceHostReference (const void* object, const void* replacement);

    /** Units a run may spend (one per jump taken and per call); a run that spends them all ends
        with a run-time error. */
    void setInstructionBudget (int64_t units) noexcept { instructionBudget = units; }
    int64_t getInstructionBudget() const noexcept { return instructionBudget; }

    /** The lock that serialises runs, loads, unloads and resets of this engine (recursive). */
    std::recursive_mutex& getLock() const noexcept { return engineLock; }

    int getSP() const noexcept { return sp; }
    int getFP() const noexcept { return fp; }
    int getStackBase() const noexcept { return stackBase; }
    int getGlobalBase() const noexcept { return globalBase; }
    int getCodeSize() const noexcept { return codeSize; }
    void setSP (int newSP) noexcept { sp = newSP; }
    void setIP (int newIP) noexcept { ip = newIP; }

    size_t getNumTemporaries() const noexcept { return temporaryObjects.size(); }
    size_t getNumGlobalObjects() const noexcept { return globalObjects.size(); }

    juce::String getDumpText() const override;

private:
    using ObjectRef = std::unique_ptr<VXSRTBaseObject, ScriptObjectReleaser>;

    void runLoop (int startAddress);
    void buildDispatchTable();
    void releaseTemporaries() noexcept;
    void reportRunTimeError (const juce::String& message, bool toStandardOutput);
    bool schedule (ScriptCallbackRecord& record);
    ScriptCallbackRecord makeRecord (int entry) const noexcept;
    void runRecord (const ScriptCallbackRecord& record);
    void postInitializationCompleted();
    void* createGeneratorForScript (const juce::String& name, int typeCode);
    ScriptBlockHandle bindBlockForScript (const juce::String& handle, int typeCode);
    void* bindWidgetForScript (const juce::String& handle);
    void rememberHostReference (int address, const void* object);
    ScriptEngineOwner& getRackspaceHost (const char* refusal) const;

    [[noreturn]] void throwError (const char* text);
    [[noreturn]] void throwErrorAt (const char* what, int32_t value, int address);

    [[noreturn]] void throwStackError (bool overflow);
    void pushLongMidiMessage (uint8_t* slot, const uint8_t* data, int size, double timeStamp);

    uint8_t* checkedStackPush (int bytes)
    {
        if (memory == nullptr || sp < stackBase || sp + bytes > stackBase + stackAreaBytes)
            throwStackError (true);

        auto* slot = memory.get() + sp;
        sp += bytes;
        return slot;
    }

    uint8_t* checkedStackPop (int bytes)
    {
        if (memory == nullptr || sp - bytes < stackBase || sp > stackBase + stackAreaBytes)
            throwStackError (false);

        sp -= bytes;
        return memory.get() + sp;
    }

    ScriptCallbackScheduler* const scheduler;
    const uint64_t engineId;
    std::atomic<uint32_t> queueGeneration { 0 };
    std::atomic<int> schedulerPins { 0 };

    mutable std::recursive_mutex engineLock;

    std::vector<ObjectRef> globalObjects;
    std::vector<ObjectRef> temporaryObjects;

    // Where the binding instructions put the host's objects: (global address, object).
    std::vector<std::pair<int, const void*>> hostReferences;

    int stackBase = 0;
    int sp = 0;
    int fp = 0;
    int globalBase = 0;
    int codeSize = 0;

    // A private copy of the code with a guard at its end, and the handler of every code word,
    // so that dispatch needs no range test and running off the end is an error.
    std::vector<uint8_t> codeImage;
    std::vector<uint16_t> dispatch;

    // The same table as the addresses of the handlers, filled by the first run of a program.
    std::vector<const void*> threadedDispatch;

    SystemFunctionMap systemFunctions;
    std::vector<SystemFunction> externalFunctionTable;
    juce::HashMap<juce::String, ObjectFactory> dynamicObjectFactories { 101 };

    juce::WeakReference<ScriptEngineOwner> owner;
    int64_t instructionBudget = defaultInstructionBudget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RuntimeEngine)
};

} // namespace vux
