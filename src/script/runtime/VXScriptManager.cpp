/*
 * Takes a script from source text to a running program and back to an empty engine. Text is
 * compiled to an image, the image is linked into the engine, and the program is started; a
 * ready-made image enters at the link step. Each route begins by unloading what was there.
 * Exceptions caught in these steps end in one failure routine, which records the message and
 * unloads again, so half-started programs are cleaned up by the same code as finished ones.
 */
#include "script/runtime/VXScriptManager.h"

#include "app/GuardedXmlReader.h"
#include "script/compiler/CompiledScriptImage.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/VXRuntimeException.h"

#include <iostream>

namespace vux
{

namespace
{
    const char* const compileFailedText = "Errors found during compilation.";
} // namespace

VXScriptManager::VXScriptManager (ScriptCallbackScheduler* scheduler) : engine (scheduler)
{
    engine.setOwner (this);
}

// Repeats only the engine's part of UnloadScript: the host's overrides are gone by now, and
// removeScriptListeners is pure virtual here.
VXScriptManager::~VXScriptManager()
{
    // The host has unbound its listeners already; what is left is the program itself.
    engine.discardQueuedCallbacks();
    releaseScriptObjects();
    engine.Reset();
}

//==============================================================================
void VXScriptManager::UnloadScript()
{
    engine.discardQueuedCallbacks();
    // Must come before the reset, because "$sysclean" is code of the loaded program and needs its
    // variables.
    releaseScriptObjects();
    resetEngine();
    // Runs with the program already unloaded. It is also reached when nothing was bound, as on a
    // first compile or after a failed link, so a host's override must cope with that.
    removeScriptListeners();
    resetEngine();
}

void VXScriptManager::resetEngine()
{
    engine.Reset();
    sysinitAddress = syscleanAddress = initializationAddress = -1;
    imageLoaded = running = false;
    clearCallbackAddresses();
}

void VXScriptManager::releaseScriptObjects()
{
    // "$sysclean" gives back the objects "$sysinit" made: built-in objects end what they started
    // (external programs, sustained notes). Slots "$sysinit" never reached are skipped by it.
    if (! objectsMade)
        return;

    // Cleared before the code runs, so a "$sysclean" that throws is not run a second time by a
    // later unload.
    objectsMade = false;
    int address = -1;

    if (! engine.GetFunctionAddress ("$sysclean", address))
        return;

    try
    {
        engine.executeFromStackBase (address);
    }
    catch (...)
    {
        // Reported by the engine; the unload goes on.
    }
}

//==============================================================================
ScriptCompileResult VXScriptManager::CompileAndRun()
{
    ScriptCompileResult result;
    result.message = compileFailedText;

    UnloadScript();

    if (scriptText.isEmpty())
    {
        result.status = ScriptCompileResult::nothingToCompile;
        result.message = "Nothing to compile, but the answer is 42 :)";
        return result;
    }

    // The result keeps its initial status, failed, together with the general compile text.
    if (! compileAllowed)
        return result;

    compiledScriptText = scriptText;

    if (compiledScriptText.trim().isEmpty() || ! compileToImage (result) || ! link (compiledImageText, result))
        return result;

    start (result);
    return result;
}

ScriptCompileResult VXScriptManager::LoadAndRunImage (const juce::String& imageText)
{
    ScriptCompileResult result;
    result.message = compileFailedText;

    UnloadScript();

    if (link (imageText, result))
        start (result);

    return result;
}

bool VXScriptManager::compileToImage (ScriptCompileResult& result)
{
    try
    {
        const auto outcome = script::ScriptCompiler::compile (registerSystemFunctions(), compiledScriptText);

        if (! outcome.compiled || outcome.image == nullptr)
        {
            // The general text stays in place when the compiler gives no message, and the line and
            // column stay at -1 when it gives no position.
            if (outcome.message.isNotEmpty())
                result.message = outcome.message;

            if (outcome.hasPosition)
            {
                result.errorLine = outcome.line;
                result.errorColumn = outcome.column;
            }

            return false;
        }

        // Replaced only on success, so a failed compile leaves the previous image text available.
        compiledImageText = outcome.image->toString();
        return true;
    }
    catch (const std::exception& e)
    {
        fail (result, juce::String::fromUTF8 (e.what()));
        return false;
    }
}

bool VXScriptManager::link (const juce::String& imageText, ScriptCompileResult& result)
{
    imageLoaded = false;

    try
    {
        ScriptProgram program;
        juce::String rejection;
        const auto root = GuardedXmlReader::parseText (imageText);

        if (! script::CompiledScriptImage::read (root.get(), program, rejection))
        {
            fail (result, rejection);
            return false;
        }

        engine.RegisterDynamicObjects();
        engine.loadProgram (program);
        // Set only after loadProgram returns; an exception before this point leaves it false.
        imageLoaded = true;
        return true;
    }
    catch (const std::exception& e)
    {
        // A built-in function the host does not offer, a program too large: nothing is left loaded.
        std::cout << e.what() << "\n" << std::flush;
        fail (result, juce::String::fromUTF8 (e.what()));
        return false;
    }
}

void VXScriptManager::start (ScriptCompileResult& result)
{
    try
    {
        registerScriptListeners();

        engine.GetFunctionAddress ("$sysinit", sysinitAddress);
        engine.GetFunctionAddress ("$sysclean", syscleanAddress);
        engine.GetFunctionAddress ("$initialization", initializationAddress);

        if (sysinitAddress >= 0)
        {
            // Set before the call: if "$sysinit" throws halfway, the unload in fail still runs
            // "$sysclean" for the objects made so far.
            objectsMade = true;
            engine.executeFromStackBase (sysinitAddress);
        }

        bindFunctionGeneratorCallbacks();

        if (initializationAddress >= 0)
            engine.RunInitialization (initializationAddress);

        resolveCallbackAddresses();

        // Reached only when each earlier step has returned without throwing, so isRunning stays
        // false while listeners are bound and "$sysinit" runs.
        running = true;
        result.status = ScriptCompileResult::compiledAndStarted;
        result.message = juce::Time::getCurrentTime().toString (true, true, true, false) + ": Compilation successful.";
    }
    catch (const std::exception& e)
    {
        fail (result, RuntimeEngine::getRunTimeErrorText (e));
    }
    catch (...)
    {
        fail (result, "Unrecognized VX Script runtime error");
    }
}

void VXScriptManager::fail (ScriptCompileResult& result, const juce::String& message)
{
    result.status = ScriptCompileResult::failed;

    // An empty message keeps the text already in the result, so the user still sees something.
    if (message.isNotEmpty())
        result.message = message;

    UnloadScript();
}

} // namespace vux
