/*
 * Implements the script calls that configure and control an external program. Each function pops
 * its arguments from the engine's stack, last declared first, so the ExternalApplicationManager,
 * which is declared first, comes off last. Setting the name or the arguments changes only that
 * object's fields; starting and stopping are left to its own methods.
 */
#include "script/library/ExternalApplicationFunctions.h"

#include "script/library/ScriptArguments.h"
#include "script/runtime/ExternalApplicationManager.h"
#include "script/runtime/VXSRTString.h"

namespace vux
{

namespace
{
    using namespace ScriptArguments;

    ExternalApplicationManager& popApplication (RuntimeEngine& engine)
    {
        return popObject<ExternalApplicationManager> (engine);
    }

    void setProgramName (RuntimeEngine& engine)
    {
        // The name lies above the application on the stack, so it must be popped first.
        const auto name = getText (engine.popString());
        popApplication (engine).programName = name;
    }

    void addArgument (RuntimeEngine& engine)
    {
        // Kept as a separate statement: written inside add(), this pop would run after
        // popApplication and take the values in the wrong order.
        const auto argument = getText (engine.popString());
        popApplication (engine).arguments.add (argument);
    }

    void clearAllArgs (RuntimeEngine& engine)
    {
        // Popped once and kept as a reference, because both calls below need the same object.
        auto& application = popApplication (engine);
        application.arguments.clear();
        application.arguments.minimiseStorageOverheads();
    }

    void start (RuntimeEngine& engine) { popApplication (engine).start(); }
    void stop (RuntimeEngine& engine)  { popApplication (engine).stop(); }
} // namespace

const SystemFunctionTable& ExternalApplicationFunctions::getTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const SystemFunctionTable table {
        { "EA_SetProgramName", "function EA_SetProgramName(ea : ExternalApplication, name : string) system",
          "(<ea : ExternalApplication>, <name : string>)", "Set the name of the program to be run", setProgramName, "External Application" },
        { "EA_AddArgument", "function EA_AddArgument(ea : ExternalApplication, arg : string) system",
          "(<ea : ExternalApplication>, <arg : string>)", "Add an argument to an external application manager", addArgument, "External Application" },
        { "EA_ClearAllArgs", "function EA_ClearAllArgs(ea : ExternalApplication) system",
          "(<ea : ExternalApplication>)", "Clear the list of arguments so you can start again", clearAllArgs, "External Application" },
        { "EA_Start", "function EA_Start(ea : ExternalApplication) system",
          "(<ea : ExternalApplication>)", "Open or run the external application", start, "External Application" },
        { "EA_Stop", "function EA_Stop(ea : ExternalApplication) system",
          "(<ea : ExternalApplication>)", "Close or terminate the external application - not guaranteed to work", stop, "External Application" },
    };

    return table;
}

} // namespace vux
