// Script texts as a user or a damaged show file gives them: compiled with the built-in functions'
// prelude, written as a compiled image, read back, linked and started by a script host, then
// unloaded. Whatever the text, this must end with a result, never a crash, a hang or memory
// left behind.

#include "script/library/SystemFunctionRegistry.h"
#include "script/runtime/FunctionGeneratorManager.h"
#include "script/runtime/VXScriptManager.h"

#include <cstddef>
#include <cstdint>

namespace
{
class FuzzHost : public vux::VXScriptManager
{
public:
    FuzzHost() : generators (getEngine()) { getEngine().setInstructionBudget (100000); }
    ~FuzzHost() override { UnloadScript(); }

    juce::String getName() const override { return "Fuzz"; }
    juce::String registerSystemFunctions() override { return vux::SystemFunctionRegistry::registerSystemFunctions (getEngine()); }
    void registerScriptListeners() override {}
    void bindFunctionGeneratorCallbacks() override {}
    void removeScriptListeners() override { generators.DeleteAllGenerators(); }
    void resolveCallbackAddresses() override {}
    bool isRackspaceHost() const override { return true; }
    vux::FunctionGeneratorManager* getFunctionGeneratorManager() override { return &generators; }

    vux::FunctionGeneratorManager generators;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzHost host;
    host.scriptText = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
    host.CompileAndRun();
    return 0;
}
