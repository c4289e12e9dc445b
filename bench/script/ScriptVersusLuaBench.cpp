// The same small programs in VXScript byte code and in Lua 5.4, so that the execution loop can be
// compared with a widely used interpreter on equal work.

#include "ScriptBenchPrograms.h"

#include "script/runtime/RuntimeEngine.h"
#include "script/runtime/VXSDynamicArray.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstring>

namespace vux::bench
{
namespace
{

// Sums the arguments of the host calls instead of counting them: a note of 60 at velocity 100 on
// channel 1 adds 161. Both languages' SendNote add to it, so their host work is alike.
int64_t hostCalls = 0;

void sendNote (RuntimeEngine& engine)
{
    // Arguments come off the stack last one first, so the channel is popped before the velocity
    // and the note.
    const int channel = engine.popInt();
    const int velocity = engine.popInt();
    const int note = engine.popInt();
    hostCalls += note + velocity + channel;
}

void sortArray (RuntimeEngine& engine)
{
    // The direction flag lies above the array on the stack and has to be popped first; zero or
    // less sorts downwards.
    const bool ascending = engine.popInt() > 0;
    auto* array = engine.popArray();

    if (ascending)
        array->SortAscending();
    else
        array->SortDescending();
}

/** One engine with all the programs loaded; callbacks are started the way the callback thread
    starts them: values at the stack base, the -1 marker, then Execute. */
struct VXScriptFixture
{
    VXScriptFixture()
    {
        engine.registerSystemFunction ("SendNote", sendNote);
        engine.registerSystemFunction ("Sort", sortArray);
        engine.loadProgram (ScriptBenchPrograms::all());
    }

    // The VXScript benchmarks call this once before their timed loop, so finding the function is
    // not measured, whereas LuaFixture::run looks its function up by name on every call.
    int entry (const char* name) const
    {
        int address = -1;
        engine.GetFunctionAddress (name, address);
        return address;
    }

    // The values are packed without padding in argument order, so their C++ types must match the
    // script function's parameters. Three ints lie at base, base + 4 and base + 8, the marker at
    // base + 12, and the stack pointer becomes base + 16; one double puts the marker at base + 8
    // and the pointer at base + 12.
    template <typename... Values>
    void run (int address, Values... values)
    {
        int offset = engine.getStackBase();
        auto* memory = engine.getMemory();
        ((std::memcpy (memory + offset, &values, sizeof (values)), offset += (int) sizeof (values)), ...);

        // A call without values writes no marker and starts with the stack pointer at the base
        // itself.
        if constexpr (sizeof... (Values) > 0)
        {
            const int marker = -1;
            std::memcpy (memory + offset, &marker, 4);
            offset += 4;
        }

        engine.setSP (offset);
        engine.Execute (address);
    }

    // Reads the first four bytes of the global area, so a program that is to be verified has to
    // leave its result in the global stored there.
    int total() const
    {
        int value;
        std::memcpy (&value, engine.getMemory() + engine.getGlobalBase(), 4);
        return value;
    }

    RuntimeEngine engine;
};

// The functions are globals because run finds them by name, and results go to the global total,
// which LuaFixture::total reads back. Only fib is local, as nothing but fib20 and fib itself calls
// it.
const char* const luaPrograms = R"LUA(
total = 0
function note(note, vel, ch)
  local n = note + 12
  local v = vel
  local c = ch
  if n >= 48 and n <= 72 then SendNote(n, v, c) end
end
function loop50()
  local sum = 0
  for i = 0, 49 do sum = sum + i end
  total = sum
end
function loop50while()
  local sum = 0
  local i = 0
  while i < 50 do sum = sum + i; i = i + 1 end
  total = sum
end
function text(x)
  local s = "Value: " .. x
end
function whileloop()
  local i = 0
  while i < 2000000 do i = i + 1 end
  total = i
end
function sort()
  local a = {}
  for i = 1, 128 do a[i] = ((i - 1) * 7919 + 13) % 1000 end
  table.sort(a)
  total = a[128]
end
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
function fib20() total = fib(20) end
)LUA";

// Lua numbers the arguments from 1 in call order and discards them after the return, so nothing is
// popped here; returning 0 means there are no results.
int luaSendNote (lua_State* L)
{
    hostCalls += lua_tointeger (L, 1) + lua_tointeger (L, 2) + lua_tointeger (L, 3);
    return 0;
}

struct LuaFixture
{
    LuaFixture()
    {
        luaL_openlibs (L);
        lua_register (L, "SendNote", luaSendNote);

        // Running the chunk is what defines the global functions, so this has to succeed before
        // run can find any of them.
        if (luaL_dostring (L, luaPrograms) != LUA_OK)
            throw std::runtime_error (lua_tostring (L, -1));
    }

    ~LuaFixture() { lua_close (L); }

    template <typename... Values>
    void run (const char* name, Values... values)
    {
        // Lua expects the function below its arguments. The call removes both and keeps no
        // results, so the stack is as high after a run as before it, however many iterations
        // follow.
        lua_getglobal (L, name);
        (push (values), ...);
        lua_call (L, (int) sizeof... (Values), 0);
    }

    // The overloads keep Lua's two number kinds apart: 48 arrives as an integer and 3.25 as a
    // float.
    void push (int value) { lua_pushinteger (L, value); }
    void push (double value) { lua_pushnumber (L, value); }

    int total()
    {
        lua_getglobal (L, "total");
        const auto value = (int) lua_tointeger (L, -1);
        lua_pop (L, 1);
        return value;
    }

    lua_State* L = luaL_newstate();
};

// Checks once that both sides computed the same thing.
template <typename Fixture, typename Run>
bool verify (benchmark::State& state, Fixture& fixture, Run run, int expected)
{
    // This run comes before the caller's timed loop and is not measured. On a wrong total the
    // caller must return without entering that loop.
    run();

    if (fixture.total() != expected)
    {
        state.SkipWithError ("wrong result");
        return false;
    }

    return true;
}

void BM_VXScript_NoteTransform (benchmark::State& state)
{
    VXScriptFixture vx;
    const int entry = vx.entry ("note");

    // The note 48 is the case that reaches the host: in the Lua twin 48 + 12 = 60 lies within 48
    // to 72, so SendNote is called. Neither note benchmark checks a total.
    for (auto _ : state)
        vx.run (entry, 48, 100, 1);
}
BENCHMARK (BM_VXScript_NoteTransform);

void BM_Lua_NoteTransform (benchmark::State& state)
{
    LuaFixture lua;

    for (auto _ : state)
        lua.run ("note", 48, 100, 1);
}
BENCHMARK (BM_Lua_NoteTransform);

void BM_VXScript_Loop50 (benchmark::State& state)
{
    VXScriptFixture vx;
    const int entry = vx.entry ("loop50");

    // The sum of 0 to 49 is 49 * 50 / 2 = 1225.
    if (! verify (state, vx, [&] { vx.run (entry); }, 1225))
        return;

    for (auto _ : state)
        vx.run (entry);
}
BENCHMARK (BM_VXScript_Loop50);

void BM_Lua_Loop50 (benchmark::State& state)
{
    LuaFixture lua;

    if (! verify (state, lua, [&] { lua.run ("loop50"); }, 1225))
        return;

    for (auto _ : state)
        lua.run ("loop50");
}
BENCHMARK (BM_Lua_Loop50);

// The VXScript For statement tests, steps and jumps like this Lua while loop, where Lua's numeric
// for has a dedicated loop instruction.
void BM_Lua_Loop50AsWhile (benchmark::State& state)
{
    LuaFixture lua;

    if (! verify (state, lua, [&] { lua.run ("loop50while"); }, 1225))
        return;

    for (auto _ : state)
        lua.run ("loop50while");
}
BENCHMARK (BM_Lua_Loop50AsWhile);

void BM_VXScript_DoubleToString (benchmark::State& state)
{
    VXScriptFixture vx;
    const int entry = vx.entry ("text");

    // The literal has to stay a double, since run copies the eight bytes of the value as they are.
    for (auto _ : state)
        vx.run (entry, 3.25);
}
BENCHMARK (BM_VXScript_DoubleToString);

void BM_Lua_DoubleToString (benchmark::State& state)
{
    LuaFixture lua;

    for (auto _ : state)
        lua.run ("text", 3.25);
}
BENCHMARK (BM_Lua_DoubleToString);

void BM_VXScript_While2M (benchmark::State& state)
{
    VXScriptFixture vx;
    // The Lua twin is named whileloop because while is a reserved word there.
    const int entry = vx.entry ("while");

    if (! verify (state, vx, [&] { vx.run (entry); }, 2000000))
        return;

    for (auto _ : state)
        vx.run (entry);
}
BENCHMARK (BM_VXScript_While2M)->Unit (benchmark::kMillisecond);

void BM_Lua_While2M (benchmark::State& state)
{
    LuaFixture lua;

    if (! verify (state, lua, [&] { lua.run ("whileloop"); }, 2000000))
        return;

    for (auto _ : state)
        lua.run ("whileloop");
}
BENCHMARK (BM_Lua_While2M)->Unit (benchmark::kMillisecond);

void BM_VXScript_FillAndSort128 (benchmark::State& state)
{
    VXScriptFixture vx;
    const int entry = vx.entry ("sort");

    if (! verify (state, vx, [&] { vx.run (entry); }, 994))
        return;

    for (auto _ : state)
        vx.run (entry);
}
BENCHMARK (BM_VXScript_FillAndSort128);

void BM_Lua_FillAndSort128 (benchmark::State& state)
{
    LuaFixture lua;

    // Element 100 is the largest of the 128: (99 * 7919 + 13) % 1000 = 994. Unsorted, the last
    // element would be 726, so the check also notices a sort that did nothing.
    if (! verify (state, lua, [&] { lua.run ("sort"); }, 994))
        return;

    for (auto _ : state)
        lua.run ("sort");
}
BENCHMARK (BM_Lua_FillAndSort128);

void BM_VXScript_Fib20 (benchmark::State& state)
{
    VXScriptFixture vx;
    const int entry = vx.entry ("fib20");

    if (! verify (state, vx, [&] { vx.run (entry); }, 6765))
        return;

    for (auto _ : state)
        vx.run (entry);
}
BENCHMARK (BM_VXScript_Fib20)->Unit (benchmark::kMicrosecond);

void BM_Lua_Fib20 (benchmark::State& state)
{
    LuaFixture lua;

    // The twentieth Fibonacci number is 6765, and reaching it takes 21,891 calls of fib, so this
    // measures call and return more than arithmetic.
    if (! verify (state, lua, [&] { lua.run ("fib20"); }, 6765))
        return;

    for (auto _ : state)
        lua.run ("fib20");
}
BENCHMARK (BM_Lua_Fib20)->Unit (benchmark::kMicrosecond);

} // namespace
} // namespace vux::bench
