// Scripts that lean on the built-in functions, compiled with the real prelude, against the same
// work in Lua 5.4: building text, transforming MIDI notes, and array arithmetic. The Lua side
// gets the MIDI and array helpers as C functions (messages packed into integers) and uses its own
// string library. Also: the heap allocations of the MIDI functions once warmed up, and the time
// to compile an empty script with the prelude.

#include "AllocationCounter.h"

#include "script/compiler/ScriptCompiler.h"
#include "script/library/SystemFunctionRegistry.h"
#include "script/runtime/RuntimeEngine.h"
#include "script/runtime/VXSDynamicArrayInstance.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vux::bench
{
namespace
{

// Each function leaves a number in r for comparison with its Lua twin. buildText joins 0 to 99
// into 190 characters; the 20 nines grow by 3 each to make 250, and the cut leaves r = 200. In
// arrayMath, 77 is at index 111, since 333 % 128 = 77, and the extremes of the sorted array are at
// its two ends, so r = 127 + 111 = 238.
const char* const vxPrograms = R"VX(
var s : String
var r : Integer
var x : Double
var notes : MidiMessage Array
var d : Double Array
var a : Integer Array

Function buildText()
    Var i : Integer
    s = ""
    For i = 0; i < 100; i = i + 1 Do
        s = s + IntToString(i)
    End
    s = ReplaceString(s, "9", "nine", True)
    s = CopySubstring(s, 10, 200)
    r = Length(s)
    s = s + DoubleToString(3.14159, 3)
End

Function transformNotes()
    Var i, k : Integer
        m : NoteMessage
        c : MidiMessage
    r = 0
    For k = 0; k < 10; k = k + 1 Do
        For i = 0; i < 100; i = i + 1 Do
            m = ReinterpretAsNoteOnMessage(notes[i])
            If IsNoteOn(m) And BetweenNotes(36, m, 96) Then
                m = Transpose(m, 12)
                m = WithVelocity(m, ScaleRange(MidiToParam(GetVelocity(m)), 20, 127))
                c = WithChannel(m, 2)
                r = r + GetNoteNumber(m)
            End
        End
    End
End

Function arrayMath()
    Var i : Integer
        t : Double
    ClearArray(d)
    ClearArray(a)
    t = 0.0
    For i = 0; i < 128; i = i + 1 Do
        d[i] = Scale(Sin(t), -1, 1, 0, 100)
        a[i] = (i * 3) % 128
        t = t + 0.1
    End
    Sort(d, True)
    r = iMin(d) + iMax(d) + IndexOf(a, 77)
    x = SmallestDouble(d) + LargestDouble(d)
End
)VX";

// These must stay in step with the programs above, with indices moved up by one: sub (11, 210)
// takes 200 characters, as CopySubstring (s, 10, 200) does. The functions and tables are globals
// because the fixture reaches them by name. d and a are not cleared, but each run overwrites the
// same 128 slots, so their lengths stay the same.
const char* const luaPrograms = R"LUA(
r = 0
x = 0
notes = {}
d = {}
a = {}

function buildText()
  local s = ""
  for i = 0, 99 do s = s .. tostring(i) end
  s = string.gsub(s, "9", "nine")
  s = string.sub(s, 11, 210)
  r = #s
  s = s .. string.format("%.3f", 3.14159)
end

function transformNotes()
  r = 0
  for k = 0, 9 do
    for i = 1, 100 do
      local m = ReinterpretAsNoteOnMessage(notes[i])
      if IsNoteOn(m) and BetweenNotes(36, m, 96) then
        m = Transpose(m, 12)
        m = WithVelocity(m, ScaleRange(MidiToParam(GetVelocity(m)), 20, 127))
        local c = WithChannel(m, 2)
        r = r + GetNoteNumber(m)
      end
    end
  end
end

function arrayMath()
  local t = 0.0
  for i = 0, 127 do
    d[i + 1] = Scale(math.sin(t), -1, 1, 0, 100)
    a[i + 1] = (i * 3) % 128
    t = t + 0.1
  end
  table.sort(d)
  r = iMin(d) + iMax(d) + IndexOf(a, 77)
  x = SmallestDouble(d) + LargestDouble(d)
end
)LUA";

//==============================================================================
// The VXScript side: the programs compiled once with the real prelude into an engine that has
// every built-in function.
struct VXLibraryFixture
{
    // The built-ins are registered first because that call also yields the prelude the programs
    // are compiled with. $sysinit runs after loading and before the notes global is read as an
    // array.
    VXLibraryFixture()
    {
        const auto prelude = SystemFunctionRegistry::registerSystemFunctions (engine);
        outcome = script::ScriptCompiler::compile (prelude, vxPrograms);

        // Leaving the constructor this way means the destructor, which would run $sysclean, is not
        // called for an engine that has no program.
        if (! outcome.compiled)
            throw std::runtime_error (outcome.message.toStdString());

        engine.RegisterDynamicObjects();
        engine.loadProgram (outcome.program);
        int init = -1;
        engine.GetFunctionAddress ("$sysinit", init);
        engine.executeFromStackBase (init);

        // The cast is unchecked, so the element type has to match the script's declaration of
        // notes as a MidiMessage Array.
        auto& noteArray = *static_cast<VXSDynamicArrayInstance<juce::MidiMessage>*> (global<VXSDynamicArray*> ("notes"));

        // These are the messages the Lua fixture packs; channels count from 1 here and from 0
        // there. For i = 5 both give the third channel, note 57 and velocity 65.
        for (int i = 0; i < 100; ++i)
            noteArray.items[i] = juce::MidiMessage::noteOn (1 + i % 3, (i * 37) % 128, (juce::uint8) ((i * 13) % 128));

        // The elements were written straight into the storage, so the count is set by hand.
        noteArray.count = 100;
    }

    // The engine is a member and still alive while this body runs, so the script's own clean-up
    // can use it.
    ~VXLibraryFixture()
    {
        int clean = -1;
        engine.GetFunctionAddress ("$sysclean", clean);
        engine.executeFromStackBase (clean);
    }

    // T must have the size of the script's variable, such as int for Integer, and the name must be
    // one the programs declare, as the lookup is not checked. Copying the bytes avoids any demand
    // on their alignment.
    template <typename T>
    T global (const char* name) const
    {
        T value;
        std::memcpy (&value, engine.getMemory() + engine.getGlobalBase() + outcome.generator->getGlobalScope()->Find (name)->address, sizeof (T));
        return value;
    }

    int function (const char* name) const
    {
        return outcome.generator->getGlobalScope()->Find (name)->functionAddress;
    }

    /** Calls a function without parameters as a caller would: the return marker, then its code. */
    void call (int address)
    {
        // Starting from the stack base each time keeps repeated calls from building up on what an
        // earlier one left. No result slot is reserved, as these functions return nothing.
        engine.setSP (engine.getStackBase());
        engine.pushInt (-1);
        engine.Execute (address);
    }

    RuntimeEngine engine;
    // Kept as long as the engine, because global() and function() look names up in its generator's
    // scope.
    script::ScriptCompiler::Outcome outcome;
};

//==============================================================================
// The Lua side: MIDI messages packed as status | data1 << 8 | data2 << 16.
int byteOf (lua_Integer m, int index) { return (int) ((m >> (8 * index)) & 0xFF); }
// The parts are not masked, so each must fit a byte or it spills into the next. Status 0x91, note
// 37 and velocity 13 give 0x0D2591.
lua_Integer pack (int status, int data1, int data2) { return status | (data1 << 8) | (data2 << 16); }

// A sounding note-on passes unchanged; anything else keeps its channel and data and gets a note-on
// status, so 0x83 becomes 0x93. A velocity of 0 stays 0, and such a note still fails IsNoteOn. As
// in the functions below, the return value tells Lua how many results were pushed.
int luaReinterpretAsNoteOn (lua_State* L)
{
    const auto m = luaL_checkinteger (L, 1);
    const bool noteOn = (byteOf (m, 0) & 0xF0) == 0x90 && byteOf (m, 2) != 0;
    lua_pushinteger (L, noteOn ? m : pack (0x90 | (byteOf (m, 0) & 0x0F), byteOf (m, 1) & 0x7F, byteOf (m, 2) & 0x7F));
    return 1;
}

// By MIDI convention a note-on with velocity 0 means note-off, so it does not count. The first
// note of the test data is such a one.
int luaIsNoteOn (lua_State* L)
{
    const auto m = luaL_checkinteger (L, 1);
    lua_pushboolean (L, (byteOf (m, 0) & 0xF0) == 0x90 && byteOf (m, 2) != 0);
    return 1;
}

// The message is the middle argument, and both bounds are included.
int luaBetweenNotes (lua_State* L)
{
    const auto note = byteOf (luaL_checkinteger (L, 2), 1);
    lua_pushboolean (L, luaL_checkinteger (L, 1) <= note && note <= luaL_checkinteger (L, 3));
    return 1;
}

// The note stops at the ends of the MIDI range: 120 raised by 12 gives 127.
int luaTranspose (lua_State* L)
{
    const auto m = luaL_checkinteger (L, 1);
    const int note = (int) std::clamp<lua_Integer> (byteOf (m, 1) + luaL_checkinteger (L, 2), 0, 127);
    lua_pushinteger (L, pack (byteOf (m, 0), note, byteOf (m, 2)));
    return 1;
}

// The velocity wraps instead of being limited: 130 becomes 2.
int luaWithVelocity (lua_State* L)
{
    const auto m = luaL_checkinteger (L, 1);
    lua_pushinteger (L, pack (byteOf (m, 0), byteOf (m, 1), (int) (luaL_checkinteger (L, 2) & 0x7F)));
    return 1;
}

// Channels are numbered from 1 for the caller and from 0 in the status byte, so channel 2 on a
// note-on gives 0x91. The limit to 1..16 keeps the result within the low four bits.
int luaWithChannel (lua_State* L)
{
    const auto m = luaL_checkinteger (L, 1);
    const int channel = (int) std::clamp<lua_Integer> (luaL_checkinteger (L, 2) % 128, 1, 16);
    lua_pushinteger (L, pack ((byteOf (m, 0) & 0xF0) | (channel - 1), byteOf (m, 1), byteOf (m, 2)));
    return 1;
}

int luaGetVelocity (lua_State* L)
{
    const auto m = luaL_checkinteger (L, 1);
    lua_pushinteger (L, (byteOf (m, 0) & 0xF0) == 0x90 ? byteOf (m, 2) : 0);
    return 1;
}

int luaGetNoteNumber (lua_State* L)
{
    lua_pushinteger (L, byteOf (luaL_checkinteger (L, 1), 1));
    return 1;
}

int luaMidiToParam (lua_State* L)
{
    lua_pushnumber (L, std::clamp<lua_Integer> (luaL_checkinteger (L, 1), 0, 127) / 127.0);
    return 1;
}

// Limiting the value first keeps the result between low and high. Velocity 13 is 13 / 127, about
// 0.102, which in the range 20 to 127 gives 30.95 and rounds to 31.
int luaScaleRange (lua_State* L)
{
    const double value = std::clamp (luaL_checknumber (L, 1), 0.0, 1.0);
    const auto low = luaL_checkinteger (L, 2), high = luaL_checkinteger (L, 3);
    lua_pushinteger (L, (lua_Integer) std::round ((double) (high - low) * value + (double) low));
    return 1;
}

// A straight line through both ranges, without limiting: 0.5 in -1..1 becomes 1.5 * 100 / 2 = 75
// in 0..100.
int luaScale (lua_State* L)
{
    const double v = luaL_checknumber (L, 1), x0 = luaL_checknumber (L, 2), x1 = luaL_checknumber (L, 3);
    const double y0 = luaL_checknumber (L, 4), y1 = luaL_checknumber (L, 5);
    lua_pushnumber (L, (v - x0) * (y1 - y0) / (x1 - x0) + y0);
    return 1;
}

/** Index (0-based) of the first element that the comparison puts before all others. */
template <typename Before>
int extremeIndex (lua_State* L, Before before)
{
    // The first element is the starting best. For an empty table it reads as nil, which converts
    // to 0, the loop does not run and the result is index 0.
    const auto n = (lua_Integer) lua_rawlen (L, 1);
    lua_Integer best = 1;
    lua_rawgeti (L, 1, 1);
    double bestValue = lua_tonumber (L, -1);
    lua_pop (L, 1);

    for (lua_Integer i = 2; i <= n; ++i)
    {
        lua_rawgeti (L, 1, i);
        const double v = lua_tonumber (L, -1);
        // Every value read is popped again, so the Lua stack does not grow with the length of the
        // table.
        lua_pop (L, 1);

        // With a strict comparison an equal value does not replace the best, so the first of
        // equals wins.
        if (before (v, bestValue))
        {
            best = i;
            bestValue = v;
        }
    }

    // Lua tables start at 1, the script's arrays at 0; the indices add into r, so both sides must
    // count alike.
    return (int) best - 1;
}

int luaIMin (lua_State* L) { lua_pushinteger (L, extremeIndex (L, std::less<double>())); return 1; }
int luaIMax (lua_State* L) { lua_pushinteger (L, extremeIndex (L, std::greater<double>())); return 1; }

int luaSmallestDouble (lua_State* L)
{
    // The index goes back to Lua's count from 1. The element pushed here is itself the result.
    lua_rawgeti (L, 1, extremeIndex (L, std::less<double>()) + 1);
    return 1;
}

int luaLargestDouble (lua_State* L)
{
    lua_rawgeti (L, 1, extremeIndex (L, std::greater<double>()) + 1);
    return 1;
}

int luaIndexOf (lua_State* L)
{
    // The key is reduced to the range of the stored values, so 205 would look for 77.
    const auto key = luaL_checkinteger (L, 2) % 128;
    const auto n = (lua_Integer) lua_rawlen (L, 1);

    for (lua_Integer i = 1; i <= n; ++i)
    {
        lua_rawgeti (L, 1, i);
        const auto v = lua_tointeger (L, -1);
        lua_pop (L, 1);

        if (v == key)
        {
            lua_pushinteger (L, i - 1);
            return 1;
        }
    }

    // No element matched; -1 cannot be mistaken for an index.
    lua_pushinteger (L, -1);
    return 1;
}

// Owns one Lua state with the helpers, the programs and the test notes. The notes are filled in
// after the program text has run, because that text sets notes to a new, empty table.
struct LuaLibraryFixture
{
    LuaLibraryFixture()
    {
        luaL_openlibs (L);

        const std::pair<const char*, lua_CFunction> functions[] = {
            { "ReinterpretAsNoteOnMessage", luaReinterpretAsNoteOn }, { "IsNoteOn", luaIsNoteOn }, { "BetweenNotes", luaBetweenNotes }, { "Transpose", luaTranspose },
            { "WithVelocity", luaWithVelocity }, { "WithChannel", luaWithChannel }, { "GetVelocity", luaGetVelocity },
            { "GetNoteNumber", luaGetNoteNumber }, { "MidiToParam", luaMidiToParam }, { "ScaleRange", luaScaleRange },
            { "Scale", luaScale }, { "iMin", luaIMin }, { "iMax", luaIMax }, { "SmallestDouble", luaSmallestDouble },
            { "LargestDouble", luaLargestDouble }, { "IndexOf", luaIndexOf },
        };

        for (const auto& [name, function] : functions)
            lua_register (L, name, function);

        if (luaL_dostring (L, luaPrograms) != LUA_OK)
            throw std::runtime_error (lua_tostring (L, -1));

        lua_getglobal (L, "notes");

        for (int i = 0; i < 100; ++i)
        {
            lua_pushinteger (L, pack (0x90 + i % 3, (i * 37) % 128, (i * 13) % 128));
            // Takes the message off the stack and stores it in the table below it, which therefore
            // stays on top for the next pass.
            lua_rawseti (L, -2, i + 1);
        }

        lua_pop (L, 1);
    }

    ~LuaLibraryFixture() { lua_close (L); }

    void call (const char* name)
    {
        lua_getglobal (L, name);
        // The call is unprotected: a Lua error inside the program would end the process rather
        // than return here.
        lua_call (L, 0, 0);
    }

    lua_Integer integer (const char* name)
    {
        lua_getglobal (L, name);
        const auto value = lua_tointeger (L, -1);
        lua_pop (L, 1);
        return value;
    }

    // Set before the constructor's body runs, which uses it from its first statement.
    lua_State* L = luaL_newstate();
};

/** Runs one program on both sides once and checks that they agree on its result. */
bool sameResult (benchmark::State& state, VXLibraryFixture& vx, LuaLibraryFixture& lua, const char* name)
{
    // Only r is compared, not x or the built text. These calls also serve as a warm-up of both
    // sides before any timing.
    vx.call (vx.function (name));
    lua.call (name);

    if (vx.global<int> ("r") != (int) lua.integer ("r"))
    {
        state.SkipWithError ("VXScript and Lua disagree");
        return false;
    }

    return true;
}

// Both fixtures are made whichever side is timed, so no figure is reported for programs that
// disagree. The side is a template argument, which leaves no choice to make inside the timed loop.
template <bool vxSide>
void runProgram (benchmark::State& state, const char* name)
{
    VXLibraryFixture vx;
    LuaLibraryFixture lua;

    if (! sameResult (state, vx, lua, name))
        return;

    // The script's address is found once, outside the timing; the Lua side looks its function up
    // by name in each pass.
    const int address = vx.function (name);

    for (auto _ : state)
    {
        if constexpr (vxSide)
            vx.call (address);
        else
            lua.call (name);
    }
}

// The name must exist in both program texts, as each benchmark runs the two sides once for the
// comparison.
void BM_VXScript_StringBuilding (benchmark::State& state) { runProgram<true> (state, "buildText"); }
void BM_Lua_StringBuilding (benchmark::State& state) { runProgram<false> (state, "buildText"); }
void BM_VXScript_MidiTransforms (benchmark::State& state) { runProgram<true> (state, "transformNotes"); }
void BM_Lua_MidiTransforms (benchmark::State& state) { runProgram<false> (state, "transformNotes"); }
void BM_VXScript_ArrayMath (benchmark::State& state) { runProgram<true> (state, "arrayMath"); }
void BM_Lua_ArrayMath (benchmark::State& state) { runProgram<false> (state, "arrayMath"); }

BENCHMARK (BM_VXScript_StringBuilding);
BENCHMARK (BM_Lua_StringBuilding);
BENCHMARK (BM_VXScript_MidiTransforms);
BENCHMARK (BM_Lua_MidiTransforms);
BENCHMARK (BM_VXScript_ArrayMath);
BENCHMARK (BM_Lua_ArrayMath);

// The MIDI program makes about 6 built-in calls per note; after a warm-up run none of them may
// allocate.
void BM_VXScript_MidiCallAllocations (benchmark::State& state)
{
    VXLibraryFixture vx;
    const int address = vx.function ("transformNotes");
    // The warm-up run lets storage that is made on first use and then kept stay out of the count.
    vx.call (address);

    uint64_t allocations = 0;
    int64_t runs = 0;

    for (auto _ : state)
    {
        // The counter covers all threads of the program, so it is read right before and after the
        // call, which keeps the fixture's own allocations out.
        const auto before = getAllocationCount();
        vx.call (address);
        allocations += getAllocationCount() - before;
        ++runs;
    }

    // 1000 notes a run; IsNoteOn, BetweenNotes and, for the notes that pass, six more calls.
    state.counters["allocs_per_run"] = runs > 0 ? double (allocations) / double (runs) : 0.0;
}
BENCHMARK (BM_VXScript_MidiCallAllocations);

void BM_CompileEmptyScriptWithPrelude (benchmark::State& state)
{
    // The prelude is fetched ahead of the loop, so its making is not timed; releasing each outcome
    // at the end of a pass is.
    const auto& prelude = SystemFunctionRegistry::getPrelude();

    for (auto _ : state)
    {
        auto outcome = script::ScriptCompiler::compile (prelude, "var x : Integer\n");
        benchmark::DoNotOptimize (outcome.compiled);
    }
}
BENCHMARK (BM_CompileEmptyScriptWithPrelude)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace vux::bench
