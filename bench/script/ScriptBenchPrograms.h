/*
 * Assembles six small bytecode programs, instruction by instruction, into one ScriptProgram with a
 * named entry for each. The builders append their code in turn to one shared assembler, and all()
 * builds the result once the last has run. The code works on a stack frame: locals lie at offset 0
 * and up, parameters at negative offsets that end at -8, so a last Integer parameter is at -12. A
 * store takes the target address, pushed first, and the value pushed after it. Programs that yield
 * a number leave it in the single global, total, at address 0.
 */
#pragma once

#include "script/runtime/ScriptAssembler.h"

namespace vux::bench
{

/** The benchmark programs as the compiler lays them out: each callback is Enter, body, Leave,
    Stop; user functions are called with a reserved result slot. */
struct ScriptBenchPrograms
{
    /** Callback (note, velocity, channel): three Integer locals, a range test, one host call
        SendNote (n, v, c). */
    static void noteTransform (ScriptAssembler& a)
    {
        // The parameters sit at -20, -16 and -12; the 12 bytes given to Enter, and again to Leave,
        // hold their copies at 0, 4 and 8, the note raised by 12. The range test is on the raised
        // note: 40 becomes 52 and is sent, while 30 becomes 42, below 48, and jumps to note.end.
        // SendNote finds its arguments pushed in the order note, velocity, channel.
        a.entry ("note").emit (op::Enter, { 12 })
         .emit (op::PushLocalVariableAddress, { 0 }).emit (op::PushLocalVariableAddress, { -20 }).emit (op::DerefIntSizeValue)
         .emit (op::PushInt, { 12 }).emit (op::IntPlus).emit (op::StoreIntValue)
         .emit (op::PushLocalVariableAddress, { 4 }).emit (op::PushLocalVariableAddress, { -16 }).emit (op::DerefIntSizeValue).emit (op::StoreIntValue)
         .emit (op::PushLocalVariableAddress, { 8 }).emit (op::PushLocalVariableAddress, { -12 }).emit (op::DerefIntSizeValue).emit (op::StoreIntValue)
         .emit (op::PushLocalVariableAddress, { 0 }).emit (op::DerefIntSizeValue).emit (op::PushInt, { 48 }).emit (op::PushInt, { 72 })
         .emit (op::IntInRange).branch (op::JumpFalse, "note.end")
         .emit (op::PushLocalVariableAddress, { 0 }).emit (op::DerefIntSizeValue)
         .emit (op::PushLocalVariableAddress, { 4 }).emit (op::DerefIntSizeValue)
         .emit (op::PushLocalVariableAddress, { 8 }).emit (op::DerefIntSizeValue)
         .emit (op::CallExternalFunction, { a.external ("SendNote") })
         .branch (op::Jump, "note.end")
         .label ("note.end").emit (op::Leave, { 12 }).emit (op::Stop);
    }

    /** Callback: sum = 0; For i = 0; i < 50; i = i + 1 Do sum = sum + i End; total = sum. The loop's
        test runs once ahead of the body; the body ends with the counted loop's step. */
    static void loop50 (ScriptAssembler& a)
    {
        // i is at 0 and sum at 4. ForLoopStep carries the comparison, the limit 50 and the body's
        // address, so a pass needs no separate load, compare and jump. Its addressOf call can
        // stand inside the chain because C++17 evaluates the calls to its left first, so the
        // body's label is already placed. total ends as 0 + 1 + ... + 49 = 1225.
        a.entry ("loop50").emit (op::Enter, { 8 })
         .emit (op::PushLocalVariableAddress, { 4 }).emit (op::PushInt, { 0 }).emit (op::StoreIntValue)
         .emit (op::PushLocalVariableAddress, { 0 }).emit (op::PushInt, { 0 }).emit (op::StoreIntValue)
         .emit (op::PushLocalVariableAddress, { 0 }).emit (op::DerefIntSizeValue).emit (op::PushInt, { 50 })
         .emit (op::CompareLT_Integer).branch (op::JumpFalse, "loop50.end")
         .label ("loop50.body").emit (op::PushLocalVariableAddress, { 4 })
         .emit (op::PushLocalVariableAddress, { 4 }).emit (op::DerefIntSizeValue)
         .emit (op::PushLocalVariableAddress, { 0 }).emit (op::DerefIntSizeValue)
         .emit (op::IntPlus).emit (op::StoreIntValue)
         .emit (op::ForLoopStep, { 1, 0, 1, op::CompareLT_Integer, 0, 50, a.addressOf ("loop50.body") })
         .label ("loop50.end")
         .emit (op::PushGlobalVariableAddress, { 0 }).emit (op::PushLocalVariableAddress, { 4 }).emit (op::DerefIntSizeValue)
         .emit (op::StoreIntValue)
         .emit (op::Leave, { 8 }).emit (op::Stop);
    }

    /** Callback (x : Double): var s : String; s = "Value: " + x. */
    static void doubleToString (ScriptAssembler& a)
    {
        // A Double takes 8 bytes, so x starts at -16 and still ends at -8. The string is allocated
        // before s is first stored to. The constant is pushed ahead of the converted number, which
        // puts "Value: " on the left of the concatenation. This program leaves total untouched.
        a.entry ("text").emit (op::Enter, { 8 }).emit (op::AllocateString, { 1, 0 })
         .emit (op::PushLocalVariableAddress, { 0 }).emit (op::PushStringConstant, { a.addStringConstant ("Value: ") })
         .emit (op::PushLocalVariableAddress, { -16 }).emit (op::DerefDoubleValue).emit (op::DoubleToString)
         .emit (op::StringConcat).emit (op::StoreStringValue)
         .emit (op::Leave, { 8 }).emit (op::Stop);
    }

    /** Callback: i = 0; While i < 2000000 Do i = i + 1 End; total = i. */
    static void whileLoop (ScriptAssembler& a)
    {
        // Unlike loop50, every pass goes back to while.top and runs the whole test as separate
        // instructions, so this measures plain instruction dispatch. The test runs 2,000,001
        // times, the last one failing, and total ends as 2000000.
        a.entry ("while").emit (op::Enter, { 4 })
         .emit (op::PushLocalVariableAddress, { 0 }).emit (op::PushInt, { 0 }).emit (op::StoreIntValue)
         .label ("while.top").emit (op::PushLocalVariableAddress, { 0 }).emit (op::DerefIntSizeValue).emit (op::PushInt, { 2000000 })
         .emit (op::CompareLT_Integer).branch (op::JumpFalse, "while.end")
         .emit (op::PushLocalVariableAddress, { 0 }).emit (op::PushLocalVariableAddress, { 0 }).emit (op::DerefIntSizeValue)
         .emit (op::PushInt, { 1 }).emit (op::IntPlus).emit (op::StoreIntValue)
         .branch (op::Jump, "while.top")
         .label ("while.end")
         .emit (op::PushGlobalVariableAddress, { 0 }).emit (op::PushLocalVariableAddress, { 0 }).emit (op::DerefIntSizeValue)
         .emit (op::StoreIntValue)
         .emit (op::Leave, { 4 }).emit (op::Stop);
    }

    /** Callback: var a : Integer array[128]; For i = 0; i < 128; i = i + 1 Do a[i] = (i * 7919 + 13) % 1000 End;
        Sort (a, true); total = a[127]. */
    static void fillAndSort (ScriptAssembler& a)
    {
        // i is at 0 and the array's 8-byte reference at 4, which makes the 12 bytes of the frame.
        // An element store takes the address of the array variable, the index and the value; a
        // read or a call first turns that address into the object with RecallObject. The values
        // are scattered so that the sort has work to do: i = 0, 1, 2 give 13, 932, 851. The
        // largest product, 127 * 7919, is far from overflowing an Integer.
        a.entry ("sort").emit (op::Enter, { 12 }).emit (op::AllocateDynamicArray, { 29, 128, 1, 4 })
         .emit (op::PushLocalVariableAddress, { 0 }).emit (op::PushInt, { 0 }).emit (op::StoreIntValue)
         .emit (op::PushLocalVariableAddress, { 0 }).emit (op::DerefIntSizeValue).emit (op::PushInt, { 128 })
         .emit (op::CompareLT_Integer).branch (op::JumpFalse, "sort.end")
         .label ("sort.body").emit (op::PushLocalVariableAddress, { 4 })
         .emit (op::PushLocalVariableAddress, { 0 }).emit (op::DerefIntSizeValue)
         .emit (op::PushLocalVariableAddress, { 0 }).emit (op::DerefIntSizeValue).emit (op::PushInt, { 7919 }).emit (op::IntMultiply)
         .emit (op::PushInt, { 13 }).emit (op::IntPlus).emit (op::PushInt, { 1000 }).emit (op::IntModulo)
         .emit (op::StoreIntArrayValue)
         .emit (op::ForLoopStep, { 1, 0, 1, op::CompareLT_Integer, 0, 128, a.addressOf ("sort.body") })
         .label ("sort.end")
         .emit (op::PushLocalVariableAddress, { 4 }).emit (op::RecallObject).emit (op::PushInt, { 1 })
         .emit (op::CallExternalFunction, { a.external ("Sort") })
         .emit (op::PushGlobalVariableAddress, { 0 })
         .emit (op::PushLocalVariableAddress, { 4 }).emit (op::RecallObject).emit (op::PushInt, { 127 }).emit (op::RecallIntArrayValue)
         .emit (op::StoreIntValue)
         .emit (op::Leave, { 12 }).emit (op::Stop);
    }

    /** Function fib (n : Integer) returns Integer; the callback stores fib (20) in total. */
    static void fibonacci (ScriptAssembler& a)
    {
        // The caller reserves 4 bytes for the result and then pushes n, so inside the function the
        // result is at -16 and n at -12. Return takes the 4 bytes of n off the stack and leaves
        // the result on top, where IntPlus finds both halves. The result's address is pushed
        // before the two inner calls and waits beneath them for the final store.
        a.label ("fib").emit (op::Enter, { 0 })
         .emit (op::PushLocalVariableAddress, { -12 }).emit (op::DerefIntSizeValue).emit (op::PushInt, { 2 })
         .emit (op::CompareLT_Integer).branch (op::JumpFalse, "fib.else")
         .emit (op::PushLocalVariableAddress, { -16 }).emit (op::PushLocalVariableAddress, { -12 }).emit (op::DerefIntSizeValue)
         .emit (op::StoreIntValue).branch (op::Jump, "fib.end").branch (op::Jump, "fib.end")
         .label ("fib.else").emit (op::PushLocalVariableAddress, { -16 })
         .emit (op::IncrementSP, { 4 }).emit (op::PushLocalVariableAddress, { -12 }).emit (op::DerefIntSizeValue)
         .emit (op::PushInt, { 1 }).emit (op::IntMinus).branch (op::CallInternalFunction, "fib")
         .emit (op::IncrementSP, { 4 }).emit (op::PushLocalVariableAddress, { -12 }).emit (op::DerefIntSizeValue)
         .emit (op::PushInt, { 2 }).emit (op::IntMinus).branch (op::CallInternalFunction, "fib")
         .emit (op::IntPlus).emit (op::StoreIntValue)
         .label ("fib.end").emit (op::Leave, { 0 }).emit (op::Return, { 4 });

        // The address of total goes on the stack before the reserved slot and the argument, so the
        // returned value lies right above it for the store. fib (20) is 6765 and takes 21,891
        // calls in all, which makes this a test of call and return cost.
        a.entry ("fib20").emit (op::Enter, { 0 }).emit (op::PushGlobalVariableAddress, { 0 })
         .emit (op::IncrementSP, { 4 }).emit (op::PushInt, { 20 }).branch (op::CallInternalFunction, "fib")
         .emit (op::StoreIntValue).emit (op::Leave, { 0 }).emit (op::Stop);
    }

    // All programs share one assembler and so one set of names. A new program needs labels of its
    // own, as note.end and loop50.end have, or its branches could meet another's.
    static ScriptProgram all()
    {
        ScriptAssembler a;
        // Every program that stores a result writes to global address 0, so each run overwrites
        // the total of the one before. A second global would need a larger size here.
        a.setDataSize (4); // total : Integer
        noteTransform (a);
        loop50 (a);
        doubleToString (a);
        whileLoop (a);
        fillAndSort (a);
        fibonacci (a);
        return a.build();
    }
};

} // namespace vux::bench
