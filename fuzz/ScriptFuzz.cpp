// The VXScript compiler, with the host's built-in types ahead of the text, then a run of what
// it compiled: set-up, every function without parameters, clean-up, each with a small
// instruction budget. Run-time errors end only their run.
#include "FuzzSupport.h"

#include "app/Utf8Text.h"
#include "script/compiler/ArgTypeList.h"
#include "script/compiler/KSCodeGenerator.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/RuntimeEngine.h"
#include "script/runtime/ScriptLogSink.h"

#include <exception>

namespace
{
/** Scripts print; the fuzzer keeps no log. */
struct DiscardingLogSink : vux::ScriptLogSink
{
    void displayText (const juce::String&, bool) override {}
    void clear() override {}
    void open() override {}
    void close() override {}
};

void run (vux::RuntimeEngine& engine, int entry, bool asCall)
{
    if (entry < 0)
        return;

    try
    {
        engine.setSP (engine.getStackBase());

        if (asCall)
            engine.pushInt (-1);

        engine.Execute (entry);
    }
    catch (const std::exception&) {}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace vux;
    using namespace vux::script;
    fuzz::initialiseProcess();
    static DiscardingLogSink log;
    ScriptLogSink::setCurrent (&log);

    static const auto prelude = ScriptCompiler::getBuiltinTypePrelude();
    auto outcome = ScriptCompiler::compile (prelude, vux::Utf8Text::fromData (data, size));

    if (! outcome.compiled)
        return 0;

    RuntimeEngine engine;
    engine.setInstructionBudget (2000);

    try
    {
        engine.loadProgram (outcome.program);
    }
    catch (const std::exception&)
    {
        return 0;
    }

    int address = -1;
    engine.GetFunctionAddress ("$sysinit", address);
    run (engine, address, false);

    for (auto* symbol : outcome.generator->getGlobalScope()->orderedSymbols)
        if (symbol->kind == SK_Function && ! symbol->isExternal && symbol->type == ST_Void
            && ArgTypeList (*symbol->parameterScope).arguments.isEmpty())
            run (engine, symbol->functionAddress, true);

    address = -1;
    engine.GetFunctionAddress ("$sysclean", address);
    run (engine, address, false);
    return 0;
}
