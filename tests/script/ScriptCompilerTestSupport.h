#pragma once

#include "ScriptRuntimeTestSupport.h"

#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/ScriptMidiValue.h"
#include "script/runtime/VXSDynamicArrayInstance.h"
#include "script/runtime/VXSRTString.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vux::script::test
{

/** The prelude the compiler tests put ahead of their scripts, as a host would: the built-in
    object types, then a few built-in functions that the tests' engines provide. */
inline juce::String testPrelude()
{
    return ScriptCompiler::getBuiltinTypePrelude()
         + "function Twice(x : Integer) returns Integer system\n"
           "function Size(a : Array) autotype returns Integer system\n"
           "function Note(s : String) system\n";
}

// Wraps round as the machine's own integers do, instead of overflowing.
inline void twice (RuntimeEngine& engine) { engine.pushInt ((int) (2u * (unsigned) engine.popInt())); }

inline void size (RuntimeEngine& engine)
{
    auto* array = engine.popArray();
    engine.pushInt (array != nullptr ? array->count : 0);
}

inline void note (RuntimeEngine& engine) { engine.popString(); }

/** A script the compiler refuses, with the position and text the user is shown. */
struct CompileErrorCase
{
    const char* script;
    int line;
    int column; // 0-based
    const char* message;
};

inline void PrintTo (const CompileErrorCase& c, std::ostream* os) { *os << c.script; }

/** Compiles the case's script with the test prelude and checks the error it gives. */
inline void expectCompileError (const CompileErrorCase& c)
{
    const auto outcome = ScriptCompiler::compile (testPrelude(), c.script);

    ASSERT_FALSE (outcome.compiled) << c.script;
    EXPECT_EQ (outcome.message, "Semantic error: Line " + juce::String (c.line) + ", Col " + juce::String (c.column + 1)
                                    + ": " + juce::String::fromUTF8 (c.message)) << c.script;
    EXPECT_TRUE (outcome.hasPosition);
    EXPECT_EQ (outcome.line, c.line);
    EXPECT_EQ (outcome.column, c.column);
}

/** What a compiled test script runs with: the prelude ahead of it, the built-in functions its
    engine offers, and optionally a host for its engine (blocks, generators). */
struct ScriptSetup
{
    juce::String prelude;
    std::function<void (RuntimeEngine&)> registerFunctions;
    std::function<std::unique_ptr<ScriptEngineOwner> (RuntimeEngine&)> makeOwner;
};

/** The test prelude's functions and no host. */
inline ScriptSetup testSetup()
{
    return { testPrelude(), [] (RuntimeEngine& engine)
    {
        engine.registerSystemFunction ("Twice", twice);
        engine.registerSystemFunction ("Size", size);
        engine.registerSystemFunction ("Note", note);
    }, {} };
}

/** A script compiled with a prelude (the test prelude unless given) and, when it compiled,
    loaded into an engine with its global variables set up. Functions without parameters can
    then be called by name. */
class CompiledScript
{
public:
    explicit CompiledScript (const juce::String& text, const ScriptSetup& setup = testSetup())
        : outcome (ScriptCompiler::compile (setup.prelude, text))
    {
        setup.registerFunctions (engine);
        engine.RegisterDynamicObjects();

        if (setup.makeOwner)
        {
            owner = setup.makeOwner (engine);
            engine.setOwner (owner.get());
        }

        if (outcome.compiled)
        {
            engine.loadProgram (outcome.program);
            engine.executeFromStackBase (entry ("$sysinit"));
        }
    }

    ~CompiledScript()
    {
        if (outcome.compiled)
            engine.executeFromStackBase (entry ("$sysclean"));
    }

    int entry (const juce::String& name) const
    {
        int address = -1;
        engine.GetFunctionAddress (name, address);
        return address;
    }

    const SymbolInfo* global (const juce::String& name) const
    {
        auto* scope = outcome.generator->getGlobalScope();
        return scope != nullptr ? scope->Find (name) : nullptr;
    }

    /** Runs a function that takes no parameters and returns nothing, as its caller would,
        and checks that it leaves the stack as it found it. */
    void call (const juce::String& function)
    {
        auto* symbol = global (function);
        ASSERT_NE (symbol, nullptr) << function;
        engine.setSP (engine.getStackBase());
        engine.pushInt (-1);
        engine.Execute (symbol->functionAddress);
        EXPECT_EQ (engine.getSP(), engine.getStackBase()) << "the call left the stack unbalanced";
    }

    int globalAddress (const juce::String& name) const
    {
        auto* symbol = global (name);
        return engine.getGlobalBase() + (symbol != nullptr ? symbol->address : 0);
    }

    /** A global's value as text, whatever its type (Boolean as 0 or 1). */
    juce::String valueOf (const juce::String& name) const
    {
        auto* symbol = global (name);

        if (symbol == nullptr)
            return "<no such global>";

        const int address = globalAddress (name);

        if (isMidiMessageType (symbol->type))
            return describeMessage (ScriptMidiValue::toMidiMessage (engine.getMemory() + address));

        switch (symbol->type)
        {
            case ST_Integer: case ST_Boolean: return juce::String (vux::test::readInt (engine, address));
            case ST_Double: return juce::String (vux::test::readDouble (engine, address));
            case ST_String: case ST_SysexMessage: return getText (vux::test::readPointer<VXSRTString> (engine, address));
            case ST_A_Integer: return describeArray<int> (address);
            case ST_A_Double: return describeArray<double> (address);
            case ST_A_Boolean: return describeArray<bool> (address);
            case ST_A_String: return describeArray<VXSRTString*> (address);
            case ST_A_MidiMessage: case ST_A_Note: return describeArray<juce::MidiMessage> (address);
            default: return "<unreadable>";
        }
    }

    /** A message as its bytes in hexadecimal, "90 3c 40". */
    static juce::String describeMessage (const juce::MidiMessage& message)
    {
        return juce::String::toHexString (message.getRawData(), message.getRawDataSize(), 1);
    }

    /** An array's elements in use, joined with commas. */
    template <typename T>
    juce::String describeArray (int address) const
    {
        auto* array = vux::test::readPointer<VXSDynamicArrayInstance<T>> (engine, address);

        if (array == nullptr)
            return "<no array>";

        juce::StringArray items;

        for (int i = 0; i < juce::jmin (array->count, VXSDynamicArray::capacity); ++i)
        {
            if constexpr (std::is_same_v<T, VXSRTString*>)
                items.add (getText (array->items[i]));
            else if constexpr (std::is_same_v<T, juce::MidiMessage>)
                items.add (describeMessage (array->items[i]));
            else if constexpr (std::is_same_v<T, bool>)
                items.add (array->items[i] ? "1" : "0");
            else
                items.add (juce::String (array->items[i]));
        }

        return items.joinIntoString (",");
    }

    ScriptCompiler::Outcome outcome;
    vux::test::CapturingLogSink log;
    RuntimeEngine engine;
    std::unique_ptr<ScriptEngineOwner> owner;
};

} // namespace vux::script::test
