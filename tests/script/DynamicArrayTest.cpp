/*
 * Checks the script runtime's dynamic arrays at two levels. The first tests call
 * VXSDynamicArrayInstance directly through ArrayRef, which owns one array, and contents, which
 * copies out the counted elements for comparison. The ArrayInstructionTest cases assemble small
 * programs, run them in a RuntimeEngine and then inspect global memory, the stack, the log or the
 * thrown error. Programs that use an array keep its pointer at global offset 0, which is where
 * globalArray looks. The last test covers how released object blocks are reused.
 */
#include "ScriptRuntimeTestSupport.h"

#include "script/runtime/ScriptMidiValue.h"
#include "script/runtime/VXSDynamicArrayInstance.h"

#include <stdexcept>

namespace vux::test
{
namespace
{

// Owns one array from create() and releases it in the destructor, so a failed ASSERT_ that leaves
// a test early still gives it back. Pass it by reference: a copy would hold the same pointer and
// release it a second time.
template <typename T>
struct ArrayRef
{
    ArrayRef() : array (VXSDynamicArrayInstance<T>::create()) {}
    ~ArrayRef() { VXSRTBaseObject::release (array); }

    // Replaces the elements and returns the reference, so a call can follow at once, as in with ({
    // 3, 1, 1 })->IndexOfMin(). It writes straight into items without a bounds check, so the list
    // must not be longer than VXSDynamicArray::capacity.
    ArrayRef& with (std::initializer_list<T> values)
    {
        array->count = 0;

        for (auto v : values)
            array->items[array->count++] = v;

        return *this;
    }

    VXSDynamicArrayInstance<T>* operator->() const { return array; }

    VXSDynamicArrayInstance<T>* array;
};

template <typename T>
std::vector<T> contents (const ArrayRef<T>& a)
{
    return std::vector<T> (a->items, a->items + a->count);
}

TEST (DynamicArrayTest, NewArraysHoldTheirStartingValues)
{
    ArrayRef<int> ints;
    ints->count = 3;
    ints->ResetElements();
    EXPECT_EQ (contents (ints), (std::vector<int> { 0, 0, 0 }));
    // The reset touches only the counted elements: slots past the count, sampled here at 3 and
    // 127, still hold -1.
    EXPECT_EQ (ints->items[3], -1);
    EXPECT_EQ (ints->items[127], -1);

    ArrayRef<double> doubles;
    doubles->count = 0;
    doubles->ResetElements();
    EXPECT_EQ (doubles->items[0], -1.0);

    ArrayRef<juce::MidiMessage> midi;
    // A default-constructed juce::MidiMessage is an empty two-byte sysex, so an unused slot
    // already holds a proper message object.
    EXPECT_TRUE (midi->items[127].isSysEx());
    EXPECT_EQ (midi->items[5].getRawDataSize(), 2);
    EXPECT_EQ (midi->ToString(), "VXSRTBaseObject");
}

TEST (DynamicArrayTest, MinimumMaximumAndTheirErrors)
{
    // Ties go to the first position: the minimum 1 stands at indices 1 and 2 and the answer is 1.
    // The doubled maximum 9.0 below follows the same rule.
    EXPECT_EQ (ArrayRef<int>().with ({ 3, 1, 1 })->IndexOfMin(), 1);
    EXPECT_EQ (ArrayRef<int>().with ({ 1, 5, 7 })->IndexOfMin(), 0);
    EXPECT_EQ (ArrayRef<int>().with ({ 4 })->IndexOfMin(), 0);
    EXPECT_EQ (ArrayRef<double>().with ({ 2.5, 9.0, 9.0 })->IndexOfMax(), 1);

    ArrayRef<int> empty;
    empty->count = 0;

    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // three closures would have three different types and the list could not be deduced.
    for (auto operation : { +[] (VXSDynamicArray& a) { a.IndexOfMin(); },
                            +[] (VXSDynamicArray& a) { a.IndexOfMax(); },
                            +[] (VXSDynamicArray& a) { a.RemoveLast(); } })
    {
        try
        {
            operation (*empty.array);
            ADD_FAILURE() << "expected an error";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ (e.what(), "Array has no elements");
        }
    }

    // A refused RemoveLast must not have lowered the count to -1.
    EXPECT_EQ (empty->count, 0);
}

TEST (DynamicArrayTest, SortReverseRemoveAndCopy)
{
    ArrayRef<bool> bools;
    bools.with ({ true, false, true })->SortAscending();
    EXPECT_EQ (contents (bools), (std::vector<bool> { false, true, true }));

    ArrayRef<int> ints;
    ints.with ({ 1, 3, 2 })->SortDescending();
    EXPECT_EQ (contents (ints), (std::vector<int> { 3, 2, 1 }));

    ints.with ({ 1, 2, 3, 4 })->Reverse();
    EXPECT_EQ (contents (ints), (std::vector<int> { 4, 3, 2, 1 }));

    ints.with ({ 4, 5 });
    // The result is 1, not the removed value 5.
    EXPECT_EQ (ints->RemoveLast(), 1);
    EXPECT_EQ (ints->count, 1);

    // Stable by time stamp: the two messages stamped 10 keep their order.
    ArrayRef<juce::MidiMessage> midi;
    midi->count = 3;
    midi->items[0] = juce::MidiMessage::noteOn (1, 1, (juce::uint8) 100).withTimeStamp (30);
    midi->items[1] = juce::MidiMessage::noteOn (1, 2, (juce::uint8) 100).withTimeStamp (10);
    midi->items[2] = juce::MidiMessage::noteOn (1, 3, (juce::uint8) 100).withTimeStamp (10);
    midi->SortAscending();
    EXPECT_EQ (midi->items[0].getNoteNumber(), 2);
    EXPECT_EQ (midi->items[1].getNoteNumber(), 3);
    EXPECT_EQ (midi->items[2].getNoteNumber(), 1);

    ArrayRef<int> source, target;
    source.with ({ 7, 8 });
    target.with ({ 1, 2, 3, 4, 5 })->CopyFrom (*source.array);
    // Changed only after the copy, so the 7 still found in the target shows that the elements were
    // copied, not shared. The target's count must also have dropped from 5 to 2.
    source->items[0] = 99;
    EXPECT_EQ (contents (target), (std::vector<int> { 7, 8 }));
}

TEST (DynamicArrayTest, LargeRandomSortMatchesAStableSort)
{
    juce::Random random (1234);
    ArrayRef<int> ints;
    ints->count = VXSDynamicArray::capacity;

    // nextInt (20) gives 0 to 19, so a full array is bound to hold duplicates. Equal ints cannot
    // be told apart, so this checks order and content, while the time-stamped messages above check
    // stability.
    for (auto& v : ints->items)
        v = random.nextInt (20);

    auto expected = contents (ints);
    std::stable_sort (expected.begin(), expected.end());
    ints->SortAscending();
    EXPECT_EQ (contents (ints), expected);
}

//==============================================================================
class ArrayInstructionTest : public ::testing::Test
{
protected:
    // Runs the code at address 0, which is what was emitted before the first entry(). Tests that
    // need a later entry call executeFromStackBase again without reloading, because they rely on
    // the globals this run set up.
    void run (ScriptAssembler& a)
    {
        engine.loadProgram (a.build());
        engine.executeFromStackBase (0);
    }

    // Returns the text of the exception, or an empty string if the run ended normally, so
    // comparing with an expected message also fails when nothing was thrown.
    juce::String failureOf (ScriptAssembler& a)
    {
        try
        {
            run (a);
        }
        catch (const std::exception& e)
        {
            return e.what();
        }

        return {};
    }

    // Reads the pointer kept in the first global, so call it only after a run that allocated its
    // array at offset 0.
    VXSDynamicArray* globalArray() const { return readPointer<VXSDynamicArray> (engine, engine.getGlobalBase()); }

    // Declared before the engine and therefore destroyed after it.
    CapturingLogSink log;
    RuntimeEngine engine;
};

// A global Integer array of 3 elements at global 0, then the given element instructions.
ScriptAssembler withIntegerArray (int count)
{
    // The program is returned open: callers append their own instructions and the closing Stop.
    // The 8 bytes of data hold just the array pointer.
    ScriptAssembler a;
    a.setDataSize (8);
    a.emit (op::AllocateDynamicArray, { 29, count, 2, 0 });
    return a;
}

ScriptAssembler& storeInt (ScriptAssembler& a, int index, int value)
{
    // A store takes the variable's address, then the index, then the value. Reading an element
    // differs: there RecallObject first turns the address into the array itself.
    return a.emit (op::PushGlobalVariableAddress, { 0 }).emit (op::PushInt, { index }).emit (op::PushInt, { value })
            .emit (op::StoreIntArrayValue);
}

TEST_F (ArrayInstructionTest, StoresAppendAtTheEndOnly)
{
    auto a = withIntegerArray (3);
    // Index 3 equals the count, the one position past the last element that a store accepts, so
    // the array grows to 4.
    storeInt (a, 3, 30);
    a.emit (op::PushGlobalVariableAddress, { 0 }).emit (op::RecallObject).emit (op::PushInt, { 3 })
     .emit (op::RecallIntArrayValue).emit (op::Stop);
    run (a);

    EXPECT_EQ (globalArray()->count, 4);
    EXPECT_EQ (readInt (engine, engine.getStackBase()), 30);

    // Each case pairs a starting count with an access that must fail. With 3 elements, a store at
    // 5 would leave a gap; with 128, there is no room to append; a read at 3 must not grow the
    // array as a store does. A count of 129 already fails in the allocation, so its access does
    // nothing.
    struct Case { int count; std::function<void (ScriptAssembler&)> access; };
    const Case failures[] = {
        { 3, [] (ScriptAssembler& s) { storeInt (s, 5, 1); } },
        { 128, [] (ScriptAssembler& s) { storeInt (s, 128, 1); } },
        { -1, [] (ScriptAssembler& s) { storeInt (s, 0, 1); } },
        { 3, [] (ScriptAssembler& s) { s.emit (op::PushGlobalVariableAddress, { 0 }).emit (op::RecallObject)
                                          .emit (op::PushInt, { 3 }).emit (op::RecallIntArrayValue); } },
        { 3, [] (ScriptAssembler& s) { s.emit (op::PushGlobalVariableAddress, { 0 }).emit (op::RecallObject)
                                          .emit (op::PushInt, { -1 }).emit (op::RecallIntArrayValue); } },
        { 129, [] (ScriptAssembler&) {} },
    };

    for (const auto& c : failures)
    {
        auto s = withIntegerArray (c.count);
        c.access (s);
        s.emit (op::Stop);
        EXPECT_EQ (failureOf (s), "Array index out of bounds") << "count " << c.count;
        // The cases share one engine, so a failed run must not leave operands behind for the next.
        EXPECT_EQ (engine.getSP(), engine.getStackBase()) << "the operands are gone";
    }

    EXPECT_TRUE (log.contains ("Array index out of bounds"));
}

TEST_F (ArrayInstructionTest, LiteralsAssignmentAndTypeChecks)
{
    ScriptAssembler a;
    a.setDataSize (16);
    // The literal keeps push order: 1, 2, 3. StoreObjectReversed takes the value below the
    // address, while AssignArray takes the target's address first and the source array on top. The
    // assignment also cuts the target from 5 elements to 3.
    a.emit (op::AllocateDynamicArray, { 29, 5, 2, 0 })
     .emit (op::PushInt, { 1 }).emit (op::PushInt, { 2 }).emit (op::PushInt, { 3 })
     .emit (op::AllocateAndPushIntegerArray, { 3 })
     .emit (op::PushGlobalVariableAddress, { 8 }).emit (op::StoreObjectReversed)
     .emit (op::PushGlobalVariableAddress, { 0 })
     .emit (op::PushGlobalVariableAddress, { 8 }).emit (op::RecallObject)
     .emit (op::AssignArray).emit (op::Stop);
    run (a);

    auto* target = static_cast<VXSDynamicArrayInstance<int>*> (globalArray());
    EXPECT_EQ (target->count, 3);
    EXPECT_EQ (target->items[0], 1);
    EXPECT_EQ (target->items[2], 3);

    // Writing a double into an Integer array is refused, not done with the wrong width.
    auto wrongType = withIntegerArray (1);
    wrongType.emit (op::PushGlobalVariableAddress, { 0 }).emit (op::PushInt, { 0 }).pushDouble (1.0)
             .emit (op::StoreDoubleArrayValue).emit (op::Stop);
    EXPECT_TRUE (failureOf (wrongType).contains ("wrong element type"));

    ScriptAssembler tooLong;
    // No values are pushed for the 129 elements, so the bounds error has to come from the length
    // alone.
    tooLong.emit (op::AllocateAndPushIntegerArray, { 129 }).emit (op::Stop);
    EXPECT_EQ (failureOf (tooLong), "Array index out of bounds");
}

TEST_F (ArrayInstructionTest, StringElementsKeepTheirTextAfterTheRun)
{
    // A temporary string stored into a global String array must outlive the run that made it.
    ScriptAssembler a;
    a.setDataSize (8);
    // With the count operand -2 the store at index 0 succeeds and leaves one element, whereas -1
    // in the bounds test above ends in an error.
    a.emit (op::AllocateDynamicArray, { 28, -2, 2, 0 })
     .emit (op::PushGlobalVariableAddress, { 0 }).emit (op::PushInt, { 0 })
     .emit (op::PushInt, { 12345 }).emit (op::IntToString)
     .emit (op::StoreStringArrayValue).emit (op::Stop);
    run (a);

    auto* strings = static_cast<VXSDynamicArrayInstance<VXSRTString*>*> (globalArray());
    ASSERT_EQ (strings->count, 1);
    EXPECT_EQ (getText (strings->items[0]), "12345");
    EXPECT_EQ (engine.getNumTemporaries(), 0u);
}

TEST_F (ArrayInstructionTest, LongMidiElementsAreCopiedInAndOut)
{
    // globals: array at 0, a MIDI message variable at 8. Storing the 20-byte message twice into
    // element 0 replaces the first copy; recalling gives an independent copy that is stored back
    // into the variable.
    ScriptAssembler a;
    a.setDataSize (32);
    a.emit (op::AllocateDynamicArray, { 37, 1, 2, 0 }).emit (op::ConstructMidiMessage, { 11, 2, 8 }).emit (op::Stop);
    // A second entry behind the first Stop lets the test fill the variable from C++ after its
    // construction and before the stores.
    a.entry ("store");

    for (int i = 0; i < 2; ++i)
        a.emit (op::PushGlobalVariableAddress, { 0 }).emit (op::PushInt, { 0 })
         .emit (op::PushGlobalVariableAddress, { 8 }).emit (op::DerefMidiMessageValue)
         .emit (op::StoreMidiMessageArrayValue);

    // The variable's address is pushed first and waits under the recalled message until
    // StoreMidiMessageValue takes both.
    a.emit (op::PushGlobalVariableAddress, { 8 })
     .emit (op::PushGlobalVariableAddress, { 0 }).emit (op::RecallObject).emit (op::PushInt, { 0 })
     .emit (op::RecallMidiMessageArrayValue).emit (op::StoreMidiMessageValue).emit (op::Stop);
    run (a);

    auto* variable = engine.getMemory() + engine.getGlobalBase() + 8;
    uint8_t sysex[20] = { 0xF0 };
    sysex[10] = 0x33;
    sysex[19] = 0xF7;
    // The constructed value is released before it is overwritten, so that nothing it may own is
    // lost.
    ScriptMidiValue::release (variable);
    ScriptMidiValue::write (variable, sysex, 20, 2.0);

    int entry = -1;
    engine.GetFunctionAddress ("store", entry);
    engine.executeFromStackBase (entry);

    auto* midi = static_cast<VXSDynamicArrayInstance<juce::MidiMessage>*> (globalArray());
    ASSERT_EQ (midi->items[0].getRawDataSize(), 20);
    EXPECT_EQ (midi->items[0].getRawData()[10], 0x33);
    EXPECT_EQ (ScriptMidiValue::getSize (variable), 20);
    EXPECT_NE (ScriptMidiValue::getData (variable), midi->items[0].getRawData());
    // The variable lies in raw global memory and has its own copy of the bytes, so the test
    // releases it by hand.
    ScriptMidiValue::release (variable);
}

TEST_F (ArrayInstructionTest, DynamicObjectsComeFromTheirFactories)
{
    engine.registerObjectFactory ("Thing", [] () -> VXSRTBaseObject* { return VXSRTString::create ("thing"); });

    ScriptAssembler a;
    a.setDataSize (8);
    a.emit (op::CreateAndAssociateDynamicObjectAddress, { a.addStringConstant ("Thing"), 2, 0 }).emit (op::Stop);
    // Destroying twice in a row must be harmless: the run has to finish and leave the variable
    // null.
    a.entry ("destroy").emit (op::DestroyDynamicObject, { 2, 0 }).emit (op::DestroyDynamicObject, { 2, 0 }).emit (op::Stop);
    a.entry ("unknown").emit (op::CreateAndAssociateDynamicObjectAddress, { a.addStringConstant ("Nothing"), 2, 0 }).emit (op::Stop);
    run (a);
    EXPECT_EQ (readPointer<VXSRTBaseObject> (engine, engine.getGlobalBase())->ToString(), "thing");

    int entry = -1;
    engine.GetFunctionAddress ("destroy", entry);
    engine.executeFromStackBase (entry);
    EXPECT_EQ (readPointer<VXSRTBaseObject> (engine, engine.getGlobalBase()), nullptr);

    engine.GetFunctionAddress ("unknown", entry);
    // No factory is registered under this name, and std::bad_function_call is what calling an
    // empty std::function throws.
    EXPECT_THROW (engine.executeFromStackBase (entry), std::bad_function_call);
}

TEST (ObjectPoolTest, ReleasedBlocksAreReusedByTheirOwnClassOnly)
{
    auto* first = VXSRTString::create ("a");
    VXSRTBaseObject::release (first);
    // Created between the release and the second string on purpose: if the classes shared a pool,
    // the array could take the freed block.
    auto* array = VXSDynamicArrayInstance<int>::create();
    auto* second = VXSRTString::create ("b");

    EXPECT_EQ (static_cast<void*> (second), static_cast<void*> (first));
    EXPECT_NE (static_cast<void*> (array), static_cast<void*> (first));

    VXSRTBaseObject::release (second);
    VXSRTBaseObject::release (array);

    // The process-wide constants are never released into a pool.
    const int freeBefore = VXSRTString::getPool().getNumFreeBlocks();
    VXSRTBaseObject::release (&VXSRTString::getTrueConstant());
    EXPECT_EQ (VXSRTString::getPool().getNumFreeBlocks(), freeBefore);
    EXPECT_EQ (VXSRTString::getTrueConstant().text, "true");
}

} // namespace
} // namespace vux::test
