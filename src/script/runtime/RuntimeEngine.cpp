/*
 * Loads a compiled script into the machine's memory, runs it from given addresses and turns host
 * events into queued script callbacks. An event method packs its arguments into a record and hands
 * it to the scheduler; later runQueuedCallback finds the engine by id, and runRecord puts the
 * arguments on the stack and calls Execute. Loading, resetting and running hold the recursive
 * engineLock, so a program is not replaced by another thread while it runs. Records carry a
 * generation number, and raising the engine's own number makes those already queued worthless.
 * Objects made during a run are kept alive in temporaryObjects until it ends.
 */
#include "script/runtime/RuntimeEngine.h"

#include "script/runtime/AutoSustainer.h"
#include "script/runtime/ChordRecognizer.h"
#include "script/runtime/ExternalApplicationManager.h"
#include "script/runtime/ExternalWidget.h"
#include "script/runtime/FunctionGeneratorManager.h"
#include "script/runtime/MidiSequence.h"
#include "script/runtime/NoteTracker.h"
#include "script/runtime/OSCMessageContainer.h"
#include "script/runtime/Opcode.h"
#include "script/runtime/ScriptCallbackScheduler.h"
#include "script/runtime/ScriptLogSink.h"

#include <algorithm>
#include <cstring>
#include "script/runtime/ScriptMidiValue.h"
#include "script/runtime/SysexManager.h"
#include "script/runtime/VXRuntimeException.h"
#include "script/runtime/VXSDynamicArray.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <thread>
#include <unordered_map>

#include <set>

namespace vux
{

namespace
{
    // Queued records name their engine by an id that is never reused, so the scheduler thread can
    // tell whether the engine still exists before it touches it.
    struct EngineRegistry
    {
        // Guards the map only; nextId is atomic and is drawn without the lock.
        juce::CriticalSection lock;
        std::unordered_map<uint64_t, RuntimeEngine*> engines;
        // Counting starts at 1, so no engine has the id 0.
        std::atomic<uint64_t> nextId { 1 };
    };

    EngineRegistry& getRegistry()
    {
        static EngineRegistry registry;
        return registry;
    }

    // Limit for code and global data together; the stack area comes on top of it.
    constexpr int maxProgramBytes = 64 * 1024 * 1024;
} // namespace

// Each engine draws its own id, even when several are constructed at once on different threads.
// From the moment it is in the registry, runQueuedCallback can find it.
RuntimeEngine::RuntimeEngine (ScriptCallbackScheduler* schedulerToUse)
    : scheduler (schedulerToUse), engineId (getRegistry().nextId.fetch_add (1))
{
    auto& registry = getRegistry();
    const juce::ScopedLock sl (registry.lock);
    registry.engines[engineId] = this;
}

// The order matters: unregistering stops new pins, discarding makes a pinned record that has not
// started yet return early, and only then does the wait for the pins end reliably. The engine must
// not be destroyed from inside one of its own queued callbacks, since that callback's pin would
// keep the wait going forever.
RuntimeEngine::~RuntimeEngine()
{
    {
        // The inner scope gives the registry lock back before the wait below, so callbacks of
        // other engines can go on meanwhile.
        auto& registry = getRegistry();
        const juce::ScopedLock sl (registry.lock);
        registry.engines.erase (engineId);
    }

    discardQueuedCallbacks();

    // The scheduler thread may have found this engine just before it was unregistered.
    while (schedulerPins.load() > 0)
        std::this_thread::yield();

    // Also waits for a run that another thread started directly, which holds the lock but no pin.
    const std::lock_guard<std::recursive_mutex> sl (engineLock);
    temporaryObjects.clear();
    globalObjects.clear();
    hostReferences.clear();
}

// Notes that the program's memory holds a host pointer at this byte offset, so that
// replaceHostReference can find and change it later.
void RuntimeEngine::rememberHostReference (int address, const void* object)
{
    if (object != nullptr)
        hostReferences.emplace_back (address, object);
}

// Swaps a host object for another in the places the program keeps it: the remembered memory
// addresses and the arrays among the global objects. A null replacement clears the references, so
// the script finds null there instead of a pointer to an object that is gone.
void RuntimeEngine::replaceHostReference (const void* object, const void* replacement)
{
    if (object == nullptr || object == replacement)
        return;

    const std::lock_guard<std::recursive_mutex> sl (engineLock);

    for (auto& [address, referenced] : hostReferences)
        if (referenced == object && getMemory() != nullptr)
        {
            std::memcpy (getMemory() + address, &replacement, sizeof (replacement));
            // Keeping the entry up to date lets replacements follow one another: after A became B,
            // a later call for B still finds this address.
            referenced = replacement;
        }

    // Arrays of blocks, widgets and generators the program keeps hold copies of their own.
    for (auto& owned : globalObjects)
        if (auto* array = dynamic_cast<VXSDynamicArray*> (owned.get()))
            for (int i = 0; i < juce::jlimit (0, VXSDynamicArray::capacity, array->count); ++i)
                if (array->getReference (i) == object)
                    array->setReference (i, const_cast<void*> (replacement));

    // Entries that became null can go, since a call with a null object returns at the top and
    // would never match them.
    hostReferences.erase (std::remove_if (hostReferences.begin(), hostReferences.end(),
                                          [] (const auto& entry) { return entry.second == nullptr; }),
                          hostReferences.end());
}

//==============================================================================
void RuntimeEngine::Reset()
{
    // loadProgram calls this with the lock already held, which works because the mutex is
    // recursive.
    const std::lock_guard<std::recursive_mutex> sl (engineLock);
    // Queued records hold entry addresses of the old code, which would point to the wrong place in
    // the next program.
    discardQueuedCallbacks();
    freeProgram();
    ip = 0;
    sp = fp = stackBase = 0;
    codeSize = 0;
    codeImage.clear();
    dispatch.clear();
    threadedDispatch.clear();
    externalFunctionTable.clear();

    // The global variables' strings and arrays belong to the program: a recompile must not
    // leave the old program's objects behind.
    globalObjects.clear();
}

// Lays out the memory as code, then global data, then stack. With 1000 bytes of code and 200 of
// data, the globals start at 1000 and the stack at 1200. The old program is dropped before the new
// one is checked, so a refused program does not bring the old one back.
void RuntimeEngine::loadProgram (const ScriptProgram& program)
{
    const std::lock_guard<std::recursive_mutex> sl (engineLock);
    Reset();

    // Held in 64 bits so that the sum with dataSize below cannot overflow before it is compared
    // with the limit.
    const auto newCodeSize = static_cast<int64_t> (program.code.size());

    if (program.dataSize < 0 || newCodeSize + program.dataSize > maxProgramBytes)
        throw VXScriptRuntimeException ("The program's sizes are out of range");

    codeSize = static_cast<int> (newCodeSize);
    VirtualMachine::Reset (codeSize + program.dataSize + stackAreaBytes);
    globalVariableSpace = program.dataSize;
    globalBase = codeSize;
    stackBase = sp = fp = codeSize + program.dataSize;

    // An empty code vector may give a null data pointer, which memcpy must not receive.
    if (codeSize > 0)
        std::memcpy (memory.get(), program.code.data(), static_cast<size_t> (codeSize));

    // An entry outside 0 to codeSize - 1 is left out, so a lookup by name cannot lead to an
    // address beyond the code.
    for (const auto& entry : program.entries)
        if (juce::isPositiveAndBelow (entry.address, codeSize))
            functionAddresses.set (entry.name, entry.address);

    for (const auto& text : program.stringConstants)
        addStringConstant (text);

    buildDispatchTable();

    // Slot i belongs to the i-th name in the program's list, so the order must be kept. Names are
    // resolved once, here: a missing function stops the load rather than a later call, and the
    // functions must be registered before the program is loaded.
    externalFunctionTable.assign (static_cast<size_t> (program.externalFunctions.size()), nullptr);

    for (int i = 0; i < program.externalFunctions.size(); ++i)
    {
        const auto& name = program.externalFunctions[i];
        const auto found = systemFunctions.find (name);

        if (found == systemFunctions.end())
            throw VXScriptRuntimeException (("External function '" + name + "' does not exist").toRawUTF8());

        externalFunctionTable[(size_t) i] = found->second;
    }
}

// Runs at once on the calling thread instead of going through the scheduler. Setting sp back drops
// whatever an earlier run left on the stack.
void RuntimeEngine::executeFromStackBase (int startAddress)
{
    const std::lock_guard<std::recursive_mutex> sl (engineLock);
    sp = stackBase;
    Execute (startAddress);
}

//==============================================================================
void RuntimeEngine::Execute (int startAddress)
{
    const std::lock_guard<std::recursive_mutex> sl (engineLock);

    // A negative address means that there is nothing to run; leftover temporaries are still
    // released.
    if (startAddress < 0)
    {
        releaseTemporaries();
        return;
    }

    try
    {
        runLoop (startAddress);
    }
    catch (const std::exception& e)
    {
        // Reporting releases the temporaries too, so they go on failure as well as on success. The
        // bare throw passes the original exception on, which runRecord needs in order to discard
        // the waiting callbacks.
        reportRunTimeError (getRunTimeErrorText (e), true);
        throw;
    }
    catch (...)
    {
        reportRunTimeError ("Unrecognized VX Script runtime error", false);
        throw;
    }

    releaseTemporaries();
}

// The system function type is tested first, so an error that matches both types gets that prefix.
// A "Stack overflow" from throwStackError becomes "VXScript Runtime Exception: Stack overflow".
juce::String RuntimeEngine::getRunTimeErrorText (const std::exception& error)
{
    const auto text = juce::String::fromUTF8 (error.what());

    if (dynamic_cast<const VXScriptSystemFunctionRuntimeException*> (&error) != nullptr)
        return "VXScript System Function Exception: " + text;

    if (dynamic_cast<const VXScriptRuntimeException*> (&error) != nullptr)
        return "VXScript Runtime Exception: " + text;

    return text;
}

void RuntimeEngine::reportRunTimeError (const juce::String& message, bool toStandardOutput)
{
    if (toStandardOutput)
        std::cout << message << "\n" << std::flush;

    DisplayInLogWindow (message, true);
    releaseTemporaries();
}

// Ends the lifetime that temporaryObjects gave to the run's objects. Stack slots hold bare
// pointers to them, so this belongs at the end of a run, not in the middle.
void RuntimeEngine::releaseTemporaries() noexcept
{
    temporaryObjects.clear();
}

void RuntimeEngine::throwError (const char* text)
{
    throw VXScriptRuntimeException (text);
}

// Builds texts such as "Bad opcode 50 at address 1200" from "Bad opcode", 50 and 1200.
void RuntimeEngine::throwErrorAt (const char* what, int32_t value, int address)
{
    const auto text = juce::String (what) + " " + juce::String (value) + " at address " + juce::String (address);
    throw VXScriptRuntimeException (text.toRawUTF8());
}

//==============================================================================
void RuntimeEngine::throwStackError (bool overflow)
{
    throwError (overflow ? "Stack overflow" : "Stack underflow");
}

// The cast is unchecked, so the instruction that calls this must know that the top of the stack is
// an array reference. Null stands for an array that was never allocated and ends the run with an
// error.
VXSDynamicArray* RuntimeEngine::popArray()
{
    auto* array = static_cast<VXSDynamicArray*> (popReference());

    if (array == nullptr)
        throwError ("Array not allocated");

    return array;
}

juce::MidiMessage RuntimeEngine::popMidiMessage()
{
    return takeMidiMessage().toMidiMessage();
}

void RuntimeEngine::pushMidiMessage (const juce::MidiMessage& message)
{
    pushMidiMessage (message.getRawData(), message.getRawDataSize(), message.getTimeStamp());
}

// The caller has already moved sp past the slot. If writing fails, sp goes back by one slot, so
// that no half-made message stays on the stack.
void RuntimeEngine::pushLongMidiMessage (uint8_t* slot, const uint8_t* data, int size, double timeStamp)
{
    try
    {
        ScriptMidiValue::writeLong (slot, data, size, timeStamp);
    }
    catch (...)
    {
        sp -= ScriptMidiValue::slotBytes;
        throw;
    }
}

// Called before a string is made. The length limit holds for every string, but the total is worked
// out only for those of 1 MB (1 << 20 bytes) or more, because getHeldStringBytes walks through all
// the kept objects.
void RuntimeEngine::checkNewString (size_t bytes) const
{
    if (bytes > maxStringBytes)
        throw VXScriptRuntimeException (("A string of " + juce::String ((juce::uint64) bytes) + " bytes is longer than the "
                                         + juce::String ((int) (maxStringBytes >> 20)) + " MB a script's string may be; the run was stopped").toRawUTF8());

    if (bytes >= ((size_t) 1 << 20) && getHeldStringBytes() + bytes > maxHeldStringBytes)
        throw VXScriptRuntimeException (("The script's strings would hold more than " + juce::String ((int) (maxHeldStringBytes >> 20))
                                         + " MB; the run was stopped").toRawUTF8());
}

// Adds up the texts of the global and temporary objects, including those inside arrays. Copies of
// a juce::String share one buffer, so buffers are told apart by address: three copies of a 2 MB
// text count as 2 MB.
size_t RuntimeEngine::getHeldStringBytes() const
{
    std::set<const void*> counted;
    size_t total = 0;

    const auto add = [&] (const juce::String& text)
    {
        if (counted.insert (text.getCharPointer().getAddress()).second)
            total += text.getNumBytesAsUTF8();
    };

    for (const auto* objects : { &globalObjects, &temporaryObjects })
        for (const auto& object : *objects)
        {
            if (const auto* string = dynamic_cast<const VXSRTString*> (object.get()))
                add (string->text);
            else if (const auto* array = dynamic_cast<const VXSDynamicArray*> (object.get()))
                array->forEachText (add);
        }

    return total;
}

// The stack gets only a bare pointer, while temporaryObjects owns the string until the run ends.
// The length is checked first, so a string that is too long leaves the stack untouched.
void RuntimeEngine::PushString (const juce::String& text)
{
    checkNewString (text.getNumBytesAsUTF8());
    auto* slot = checkedStackPush (8);
    ObjectRef object (VXSRTString::create (text));
    // Must be read before the move below, which hands the reference over.
    auto* raw = object.get();
    temporaryObjects.push_back (std::move (object));
    std::memcpy (slot, &raw, 8);
}

//==============================================================================
namespace
{
    // Gives the create functions of different classes one common signature, so that they fit into
    // a single table.
    template <typename ObjectType>
    VXSRTBaseObject* makeObject()
    {
        return ObjectType::create();
    }
} // namespace

// The texts are the names the factories are looked up by and need not match the class:
// "OSCMessage" makes an OSCMessageContainer. Clearing first lets this be called again.
void RuntimeEngine::RegisterDynamicObjects()
{
    dynamicObjectFactories.clear();
    dynamicObjectFactories.set ("SysexManager", makeObject<SysexManager>);
    dynamicObjectFactories.set ("MidiSequence", makeObject<MidiSequence>);
    dynamicObjectFactories.set ("AutoSustainer", makeObject<AutoSustainer>);
    dynamicObjectFactories.set ("NoteTracker", makeObject<NoteTracker>);
    dynamicObjectFactories.set ("ChordRecognizer", makeObject<ChordRecognizer>);
    dynamicObjectFactories.set ("ExternalApplication", makeObject<ExternalApplicationManager>);
    dynamicObjectFactories.set ("ExternalWidget", makeObject<ExternalWidget>);
    dynamicObjectFactories.set ("OSCMessage", makeObject<OSCMessageContainer>);
}

// Throws the caller's own text when the owner is gone or is no rackspace, so the returned
// reference needs no null test.
ScriptEngineOwner& RuntimeEngine::getRackspaceHost (const char* refusal) const
{
    auto* host = owner.get();

    if (host == nullptr || ! host->isRackspaceHost())
        throw VXScriptRuntimeException (refusal);

    return *host;
}

void* RuntimeEngine::createGeneratorForScript (const juce::String& name, int typeCode)
{
    std::cout << "Creating generator '" << name << "'" << std::endl;

    auto* generators = getRackspaceHost ("Cannot create generator outside a rackspace").getFunctionGeneratorManager();

    // Even a rackspace host may have no generator manager, which is refused with the same text.
    if (generators == nullptr)
        throw VXScriptRuntimeException ("Cannot create generator outside a rackspace");

    return generators->createGenerator (typeCode, name);
}

// A block that is missing or not enabled for scripts throws and so ends the run. A block of the
// wrong kind for typeCode 13 is only logged and gives an empty handle, with which the script goes
// on.
ScriptBlockHandle RuntimeEngine::bindBlockForScript (const juce::String& handle, int typeCode)
{
    auto& host = getRackspaceHost ("Cannot refer to plugin from outside a rackspace");
    ScriptEngineOwner::BlockForScript block;

    if (! host.findBlockForScript (handle, block))
    {
        const auto message = "Plugin '" + handle + "' not found in rackspace '" + host.getName() + "'";
        DisplayInLogWindow (message, true);
        throw VXPluginBlockRuntimeException (message.toRawUTF8());
    }

    if (! block.scriptEnabled)
        throw VXPluginBlockRuntimeException (("Plugin '" + handle + "' in rackspace '" + host.getName()
                                              + "' is not VXScript enabled").toRawUTF8());

    if (typeCode == 13 && ! block.isMidiInBlock)
    {
        DisplayInLogWindow (block.processorName + " is not a MidiIn Block", true);
        return {};
    }

    return block.handle;
}

// Unlike a missing block, a missing widget is only logged; the null result goes back to the caller
// and the script continues.
void* RuntimeEngine::bindWidgetForScript (const juce::String& handle)
{
    auto& host = getRackspaceHost ("Cannot refer to a widget from outside a rackspace");
    auto* widget = host.findWidgetForScript (handle);

    if (widget == nullptr)
        DisplayInLogWindow ("The widget '" + handle + "' is declared in a script but does not exist in the rackspace called '"
                                + host.getName() + "'",
                            true);

    return widget;
}

// Replaces a function of the same name. A loaded program keeps the pointers it resolved, so the
// change reaches it only at the next loadProgram.
void RuntimeEngine::registerSystemFunction (const juce::String& name, SystemFunction function)
{
    const std::lock_guard<std::recursive_mutex> sl (engineLock);
    systemFunctions[name] = function;
}

// Exchanges the whole map, so functions registered singly before this call are lost unless the new
// map has them.
void RuntimeEngine::setSystemFunctions (const SystemFunctionMap& functions)
{
    const std::lock_guard<std::recursive_mutex> sl (engineLock);
    systemFunctions = functions;
}

//==============================================================================
void RuntimeEngine::DisplayInLogWindow (const juce::String& text, bool open)
{
    // The local stays alive until the sink's call has returned. Without a sink the text is
    // dropped.
    const ScriptLogSink::InUse log;

    if (auto* sink = log.get())
        sink->displayText (text, open);
}

void RuntimeEngine::ClearLogWindow()
{
    const ScriptLogSink::InUse log;

    if (auto* sink = log.get())
        sink->clear();
}

void RuntimeEngine::OpenLogWindow()
{
    const ScriptLogSink::InUse log;

    if (auto* sink = log.get())
        sink->open();
}

void RuntimeEngine::CloseLogWindow()
{
    const ScriptLogSink::InUse log;

    if (auto* sink = log.get())
        sink->close();
}

//==============================================================================
ScriptCallbackRecord RuntimeEngine::makeRecord (int entry) const noexcept
{
    ScriptCallbackRecord record;
    record.engine = const_cast<RuntimeEngine*> (this);
    record.engineId = engineId;
    // Stamped when the event happens, not when it runs: a record made at generation 5 is dropped
    // once a Reset has raised the number to 6.
    record.engineGeneration = queueGeneration.load (std::memory_order_acquire);
    record.entry = entry;
    return record;
}

// False means that nothing was queued: the script has no such handler (a negative entry), there is
// no scheduler, or the scheduler refused the record. A scheduler given to the constructor goes
// before the shared one.
bool RuntimeEngine::schedule (ScriptCallbackRecord& record)
{
    if (record.entry < 0)
        return false;

    auto* target = scheduler != nullptr ? scheduler : ScriptCallbackScheduler::getInstance();
    return target != nullptr && target->Schedule (record);
}

namespace
{
    // Packs values without padding, since runRecord copies them to the stack as one block. A
    // parameter change puts its int at byte 0 and its double at byte 4, 12 bytes in all. The size
    // check is a debug assertion, so callers must keep within the space of the record.
    template <typename T>
    void appendValue (ScriptCallbackRecord& record, T value) noexcept
    {
        static_assert (std::is_trivially_copyable_v<T>);
        jassert (record.valueBytes + (int) sizeof (T) <= (int) sizeof (record.values));
        std::memcpy (record.values + record.valueBytes, &value, sizeof (T));
        record.valueBytes = static_cast<int8_t> (record.valueBytes + (int) sizeof (T));
    }

    // The fold appends from left to right, so the first argument lies lowest on the stack.
    template <typename... Values>
    ScriptCallbackRecord& withValues (ScriptCallbackRecord& record, Values... values) noexcept
    {
        (appendValue (record, values), ...);
        record.pushReturnMarker = true;
        return record;
    }
} // namespace

// Here and in the methods below, the C++ types of the values fix the stack layout. Turning a
// double into an int would shift what the handler reads.
bool RuntimeEngine::RunOnWidgetChange (int entry, double value)
{
    auto record = makeRecord (entry);
    return schedule (withValues (record, value));
}

bool RuntimeEngine::RunOnParameterChange (int entry, int parameterNumber, double value)
{
    auto record = makeRecord (entry);
    return schedule (withValues (record, parameterNumber, value));
}

bool RuntimeEngine::RunOnVariation (int entry, int oldVariation, int newVariation)
{
    auto record = makeRecord (entry);
    return schedule (withValues (record, oldVariation, newVariation));
}

bool RuntimeEngine::RunOnBeatChanged (int entry, int bar, int beat, int tick)
{
    auto record = makeRecord (entry);
    return schedule (withValues (record, bar, beat, tick));
}

// This is queued as well: true means that the record was accepted, not that the handler has run.
bool RuntimeEngine::RunOnBeatChangedSync (int entry, int bar, int beat, int tick)
{
    return RunOnBeatChanged (entry, bar, beat, tick);
}

bool RuntimeEngine::RunOnTempoChanged (int entry, double tempo)
{
    auto record = makeRecord (entry);
    return schedule (withValues (record, tempo));
}

bool RuntimeEngine::RunSystemEventCallback (int entry, double value)
{
    auto record = makeRecord (entry);
    return schedule (withValues (record, value));
}

bool RuntimeEngine::RunOnTimerTick (int entry, double time)
{
    auto record = makeRecord (entry);
    return schedule (withValues (record, time));
}

bool RuntimeEngine::RunOnTimePassing (int entry, int x, double y)
{
    auto record = makeRecord (entry);
    return schedule (withValues (record, x, y));
}

// The message travels in a field of its own instead of the packed values; runRecord turns it into
// a stack slot.
bool RuntimeEngine::RunOnMidiMessage (int entry, const juce::MidiMessage& message)
{
    auto record = makeRecord (entry);
    record.midiMessage = message;
    record.hasMidiMessage = true;
    record.pushReturnMarker = true;
    return schedule (record);
}

// The record takes the container over, and the script receives its bare pointer as the argument.
// If queuing fails, even for lack of a handler, the container is released here, so the caller must
// not release it again.
bool RuntimeEngine::RunOnOSCMessageReceived (int entry, OSCMessageContainer* container)
{
    auto record = makeRecord (entry);
    record.ownedObject = container;

    if (schedule (withValues (record, static_cast<const void*> (container))))
        return true;

    record.releaseOwnedObject();
    return false;
}

// No return marker is pushed for this run. The flag makes runRecord tell the owner when the run
// has succeeded.
bool RuntimeEngine::RunInitialization (int entry)
{
    auto record = makeRecord (entry);
    record.isInitialization = true;
    return schedule (record);
}

bool RuntimeEngine::RunNoArgs (int entry)
{
    auto record = makeRecord (entry);
    return schedule (record);
}

// Leaves the scheduler's queue alone and only raises the number; outdated records are dropped when
// their turn comes in runRecord. It takes no lock, so it does not wait for a running script.
void RuntimeEngine::discardQueuedCallbacks() noexcept
{
    queueGeneration.fetch_add (1, std::memory_order_acq_rel);
}

void RuntimeEngine::runQueuedCallback (const ScriptCallbackRecord& record)
{
    RuntimeEngine* engine = nullptr;

    {
        auto& registry = getRegistry();
        const juce::ScopedLock sl (registry.lock);
        const auto found = registry.engines.find (record.engineId);

        // The engine was destroyed after the event was queued, so there is nothing left to run.
        if (found == registry.engines.end())
            return;

        engine = found->second;
        // The pin is set while the registry is still locked. The destructor therefore either
        // removes the engine before the lookup or sees the pin and waits.
        engine->schedulerPins.fetch_add (1);
    }

    // A destructor takes the pin back, so it also goes when runRecord throws; a pin left behind
    // would block the engine's destruction.
    struct Unpin
    {
        RuntimeEngine& e;
        ~Unpin() { e.schedulerPins.fetch_sub (1); }
    } unpin { *engine };

    engine->runRecord (record);
}

void RuntimeEngine::runRecord (const ScriptCallbackRecord& record)
{
    const std::lock_guard<std::recursive_mutex> sl (engineLock);

    // Tested under engineLock, so no other thread can load a different program between this test
    // and the run.
    if (record.engineGeneration != queueGeneration.load() || memory == nullptr)
        return;

    sp = stackBase;
    // Declared outside the try block so that both the normal and the failing path can release the
    // slot.
    uint8_t* midiSlot = nullptr;

    try
    {
        if (record.hasMidiMessage)
        {
            midiSlot = checkedStackPush (ScriptMidiValue::slotBytes);
            ScriptMidiValue::write (midiSlot, record.midiMessage);
        }

        if (record.valueBytes > 0)
            std::memcpy (checkedStackPush (record.valueBytes), record.values, (size_t) record.valueBytes);

        // The marker goes on last, above the arguments.
        if (record.pushReturnMarker)
            pushInt (-1);

        Execute (record.entry);
    }
    catch (...)
    {
        if (midiSlot != nullptr)
            ScriptMidiValue::release (midiSlot);

        // Only this engine's waiting callbacks go: another rackspace's note-offs must still run.
        discardQueuedCallbacks();
        throw;
    }

    if (midiSlot != nullptr)
        ScriptMidiValue::release (midiSlot);

    // Reached only after a run without an error, so a failed initialization is not announced as
    // completed.
    if (record.isInitialization)
        postInitializationCompleted();
}

// The owner is told through the message queue, so its code runs on the message thread and not
// inside this callback with engineLock held. Without a message manager nothing is posted.
void RuntimeEngine::postInitializationCompleted()
{
    if (owner == nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    // The owner may be deleted before the message is delivered, so a weak reference is captured
    // and tested again there.
    juce::MessageManager::callAsync ([weakOwner = owner]
    {
        if (auto* o = weakOwner.get())
            o->initializationCompleted();
    });
}

// SP and FP are byte offsets into the machine's memory, not pointers. Just after loading 1000
// bytes of code and 200 of data, both read 1200.
juce::String RuntimeEngine::getDumpText() const
{
    return VirtualMachine::getDumpText() + "SP: " + juce::String (sp) + "\n" + "FP: " + juce::String (fp) + "\n";
}

} // namespace vux
