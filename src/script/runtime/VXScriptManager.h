#pragma once

#include "script/runtime/RuntimeEngine.h"

#include <juce_core/juce_core.h>

namespace vux
{

class ScriptCallbackScheduler;
struct ScriptProgram;

/** The outcome of compiling and starting a script. */
struct ScriptCompileResult
{
    enum Status
    {
        nothingToCompile = 0,
        failed = 1,
        compiledAndStarted = 2
    };

    juce::String message;   ///< text for the user
    int status = failed;    ///< callers treat 0 and 2 as success
    int errorLine = -1;     ///< line of the error in the user's text, -1 when none is known
    int errorColumn = -1;   ///< 0-based column of the error, -1 when none is known
};

/**
    The script host: keeps a script's text, compiles it, loads it into the host's own engine,
    starts it and stops it. Everything that depends on what the host is (its widgets, blocks,
    OSC addresses, generators, its own callbacks, the built-in functions it offers) comes from
    the host through the virtual operations below.

    Compiling, loading and unloading run on the message thread. Every compile starts from an
    unloaded engine: a failed compile leaves no program running. Unloading drops only this
    host's waiting callbacks, waits for one of its callbacks that is running, releases the
    objects the script made (the "$sysclean" code) and unbinds the host's listeners.

    A host calls UnloadScript in its own destructor, while its overrides still exist.
*/
class VXScriptManager : public ScriptEngineOwner
{
public:
    /** With no scheduler given, callbacks go to the process-wide one. */
    explicit VXScriptManager (ScriptCallbackScheduler* scheduler = nullptr);
    ~VXScriptManager() override;

    /** Compiles scriptText and starts the program: "$sysinit" runs before this returns, the
        Initialization block is queued. Never throws; a failure is status 1 with its text, and
        no program is left loaded. */
    ScriptCompileResult CompileAndRun();

    /** Loads a compiled image (the text CompileAndRun makes) in place of the running program and
        starts it, as CompileAndRun does after compiling. */
    ScriptCompileResult LoadAndRunImage (const juce::String& imageText);

    /** Stops and unloads the running program. */
    void UnloadScript();

    //==============================================================================
    // What the host supplies.

    /** The host's name, used in the script's messages. */
    juce::String getName() const override = 0;

    /** Registers the built-in functions the host offers in the engine and returns the prelude
        compiled ahead of the script (its line feeds are not counted in messages). */
    virtual juce::String registerSystemFunctions() = 0;

    /** Binds the loaded program's widget, parameter and OSC callbacks (before "$sysinit"). */
    virtual void registerScriptListeners() = 0;

    /** Binds the generators' callbacks and the timer tick (after "$sysinit"). */
    virtual void bindFunctionGeneratorCallbacks() = 0;

    /** Undoes the two bindings above and deletes the generators. */
    virtual void removeScriptListeners() = 0;

    /** Looks up the callbacks the host starts itself (after a successful compile). */
    virtual void resolveCallbackAddresses() = 0;

    /** Forgets them again. */
    virtual void clearCallbackAddresses() {}

    /** Marks the host's document as changed. */
    virtual void scriptChanged() {}

    //==============================================================================
    RuntimeEngine& getEngine() noexcept { return engine; }
    const RuntimeEngine& getEngine() const noexcept { return engine; }

    /** True from a successful start until the next unload. */
    bool isRunning() const noexcept { return running; }

    /** True from loading a program until it is unloaded: while the host binds its listeners
        the program is loaded, though not yet running. */
    bool isProgramLoaded() const noexcept { return imageLoaded; }

    /** The image of the last compile that produced one. */
    const juce::String& getCompiledImageText() const noexcept { return compiledImageText; }

    /** The script source, stored with the host's document. */
    juce::String scriptText;

    /** The script editor window's placement, stored with the host's document. */
    juce::String scriptWindowPos;

    /** While false, CompileAndRun unloads the program but compiles nothing (the host clears it
        while it restores itself from a document). */
    bool compileAllowed = true;

protected:
    int sysinitAddress = -1;
    int syscleanAddress = -1;
    int initializationAddress = -1;

private:
    bool compileToImage (ScriptCompileResult& result);
    bool link (const juce::String& imageText, ScriptCompileResult& result);
    void start (ScriptCompileResult& result);
    void fail (ScriptCompileResult& result, const juce::String& message);
    void releaseScriptObjects();
    void resetEngine();

    RuntimeEngine engine;
    juce::String compiledScriptText;
    juce::String compiledImageText;
    bool imageLoaded = false;
    bool objectsMade = false;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXScriptManager)
};

} // namespace vux
