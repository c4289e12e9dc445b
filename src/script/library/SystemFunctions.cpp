/*
 * Connects scripts to the host: transport and tempo, the log, windows, shell commands and clocks.
 * Routines pop their arguments first and then look up the show's services, so the stack stays
 * balanced when no show exists; queries then push a default. Work on windows is posted to the
 * message thread with its own copies of what it needs, since it may run after the script has moved
 * on. Time conversion, time formatting and UTF-8 decoding are public members that work without an
 * engine.
 */
#include "script/library/SystemFunctions.h"

#include "app/ModifierKeyState.h"
#include "plugins/ScannerProcess.h"
#include "script/library/MessageThreadCall.h"
#include "script/library/ScriptArguments.h"
#include "script/library/ScriptShowServices.h"
#include "script/runtime/ExternalApplicationManager.h"
#include "script/runtime/VXSRTString.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <sys/time.h>
#include <vector>

namespace vux
{

namespace
{
    using namespace ScriptArguments;

    // Null means that JUCE's high-resolution counter is used. It is atomic so that the clock can
    // be set while another thread reads it.
    std::atomic<SystemFunctions::Clock> monotonicClock { nullptr };

    double readMonotonicClock()
    {
        // Loaded once, so that the test and the call see the same pointer.
        auto clock = monotonicClock.load();
        return clock != nullptr ? clock() : juce::Time::getMillisecondCounterHiRes();
    }

    /** Runs the call with the show's services, when there are any. */
    template <typename Call>
    void withShow (Call&& call)
    {
        // Runs the call at once on the calling thread, and does nothing without a show.
        if (auto* services = ScriptShowServices::getCurrent())
            call (*services);
    }

    /** Posts a call to the window services, which find nothing until the windows exist. */
    template <typename Call>
    void postToWindows (Call&& call)
    {
        callOnMessageThread ([call = std::forward<Call> (call)]
        {
            // Looked up when the posted call runs, not when it is posted, so windows created in
            // between are found.
            if (auto* windows = ScriptWindowServices::getCurrent())
                call (*windows);
        });
    }

    //==============================================================================
    void modifierKeys (RuntimeEngine& engine)
    {
        // Command is Ctrl here: scripts that test the Command bit (8) see the Ctrl key.
        const auto keys = getRecordedModifierKeys();
        // The mask 0x77 clears bit 8 before Ctrl alone decides it. Shift (1) with Ctrl (2) gives
        // 3, and the added 8 makes 11.
        const int flags = (keys.getRawFlags() & 0x77) | (keys.isCtrlDown() ? 8 : 0);
        engine.pushInt (flags);
    }

    void print (RuntimeEngine& engine)
    {
        // The setting is looked up at each call, so a change applies from the next printed line.
        // Without a show the text is printed as it is.
        const auto text = getText (engine.popString());
        auto* services = ScriptShowServices::getCurrent();
        const bool prefix = services != nullptr && services->boolSetting ("VXScript_PrefixLogEntriesWithRackspaceName", false);

        RuntimeEngine::DisplayInLogWindow (prefix ? ScriptShowServices::getOwnRackSpaceName (engine) + ": " + text : text, false);
    }

    void panic (RuntimeEngine&)
    {
        withShow ([] (ScriptShowServices& show) { show.panic(); });
    }

    void setBPM (RuntimeEngine& engine)
    {
        // Limits the tempo to 40 to 300, so 500 sets 300, and rounds it to single precision, as
        // GetBPM does when reading.
        const auto bpm = (float) juce::jlimit (40.0, 300.0, engine.popDouble());
        withShow ([bpm] (ScriptShowServices& show) { show.setTempo ((double) bpm); });
    }

    void getBPM (RuntimeEngine& engine)
    {
        auto* services = ScriptShowServices::getCurrent();
        // Without a show the tempo reads as 120.
        engine.pushDouble (services != nullptr ? (double) (float) services->getTempo() : 120.0);
    }

    void isPlayheadEnabled (RuntimeEngine& engine)
    {
        auto* services = ScriptShowServices::getCurrent();
        // A start that is still waiting counts as enabled, so a script sees true directly after
        // asking for a start that has to wait.
        pushBoolean (engine, services != nullptr && (services->isPlayheadRunning() || services->isPlayheadStartPending()));
    }

    void enablePlayhead (RuntimeEngine& engine)
    {
        const bool play = popBoolean (engine);

        withShow ([play] (ScriptShowServices& show)
        {
            // A start while one waits for the Link bar, and a stop while stopped, change
            // nothing; a stop cancels a waiting start.
            const bool unchanged = show.isPlayheadRunning() ? play : play == show.isPlayheadStartPending();

            // With the playhead stopped and no start waiting, true is applied and false is not;
            // with a start waiting it is the other way round.
            if (! unchanged)
                show.applyPlayheadState (play);
        });
    }

    void recordInputs (RuntimeEngine& engine)
    {
        const bool record = popBoolean (engine);

        withShow ([record] (ScriptShowServices& show)
        {
            // Only a change is passed on, so asking twice for the same state does not reach the
            // recorder again.
            if (record != show.isRecording())
                show.setRecording (record);
        });
    }

    void setGlobalTranspose (RuntimeEngine& engine)
    {
        const int semitones = engine.popInt();
        withShow ([semitones] (ScriptShowServices& show) { show.setGlobalTranspose (semitones); });
    }

    void getGlobalTranspose (RuntimeEngine& engine)
    {
        auto* services = ScriptShowServices::getCurrent();
        engine.pushInt (services != nullptr ? services->getGlobalTranspose() : 0);
    }

    void setMetronomeVolume (RuntimeEngine& engine)
    {
        const auto volume = engine.popDouble();

        // NaN would pass through the limiting below, and converting it to an integer is undefined.
        // The argument is already popped, so returning here leaves the stack balanced.
        if (std::isnan (volume))
            return;

        // Truncates to whole percent: 0.5 gives 50 and 0.999 gives 99.
        const int percent = (int) (juce::jlimit (0.0, 1.0, volume) * 100.0);
        withShow ([percent] (ScriptShowServices& show) { show.setMetronomeVolume (percent); });
    }

    void enableMetronome (RuntimeEngine& engine)
    {
        const bool on = popBoolean (engine);
        withShow ([on] (ScriptShowServices& show) { show.setMetronomeActive (on); });
    }

    void notify (RuntimeEngine& engine)
    {
        // The closure holds its own copy of the text, as it may run after this routine has
        // returned.
        postToWindows ([text = getText (engine.popString())] (ScriptWindowServices& windows) { windows.notify (text); });
    }

    void setWindowTitle (RuntimeEngine& engine)
    {
        postToWindows ([title = getText (engine.popString())] (ScriptWindowServices& windows) { windows.setWindowTitle (title); });
    }

    /** Starts the shell with the command, its output going where the stream says and its
        error to the host's; false when it did not start. */
    bool startShell (ScannerProcess& shell, const juce::String& command, ScannerProcess::Stream output)
    {
        ScannerProcess::Options options;
        options.output = output;
        options.error = ScannerProcess::Stream::inherit;
        // The command is a single argument after -c, so the shell itself interprets quotes, pipes
        // and variables in it.
        return shell.start ({ "/bin/sh", "-c", command }, options);
    }

    // Blocks the script until the command ends. A command that is refused never reaches
    // startShell, because && stops at the first false; a refusal and a failed start both push -1.
    void shell (RuntimeEngine& engine)
    {
        const auto command = getText (engine.popString());
        ScannerProcess shell;

        // The wait status as the C library's system gives it (an exit code n is n * 256).
        const bool started = ExternalApplicationManager::mayRunExternalProgram (command)
                          && startShell (shell, command, ScannerProcess::Stream::inherit);
        engine.pushInt (started ? shell.waitForExit() : -1);
    }

    void shellEx (RuntimeEngine& engine)
    {
        const auto command = getText (engine.popString());
        ScannerProcess shell;

        // A refused command gives an empty text, whereas one that fails to start gives an error
        // text.
        if (! ExternalApplicationManager::mayRunExternalProgram (command))
            return engine.PushString ({});

        if (! startShell (shell, command, ScannerProcess::Stream::pipe))
            return engine.PushString ("VXError: Pipe failed");

        juce::MemoryBlock output;
        char chunk[4096];

        while (output.getSize() < (size_t) SystemFunctions::maxShellOutputBytes)
        {
            // Asks for no more than the room left: with 100 bytes to go, 100 are requested rather
            // than 4096, so the output never exceeds the limit.
            const auto wanted = juce::jmin ((int) sizeof (chunk), SystemFunctions::maxShellOutputBytes - (int) output.getSize());
            const int numRead = shell.read (chunk, wanted);

            // Zero or less means that no more output can be read; what has arrived so far is kept.
            if (numRead <= 0)
                break;

            output.append (chunk, (size_t) numRead);
        }

        // What is past the limit is never read: the command gets a broken pipe if it writes on.
        shell.closeOutput();
        shell.waitForExit();

        // The limit can cut a multi-byte character in half; decoding turns the stray bytes into
        // replacement characters. The exit status is not passed to the script.
        engine.PushString (SystemFunctions::decodeUTF8 (static_cast<const char*> (output.getData()), output.getSize()));
    }

    void tap (RuntimeEngine&)
    {
        if (auto* services = ScriptShowServices::getCurrent())
            services->tapTempo();
    }

    void clearLogWindow (RuntimeEngine&)   { RuntimeEngine::ClearLogWindow(); }
    void openLogWindow (RuntimeEngine&)    { RuntimeEngine::OpenLogWindow(); }
    void closeLogWindow (RuntimeEngine&)   { RuntimeEngine::CloseLogWindow(); }

    void openScriptWindow (RuntimeEngine& engine)
    {
        // Holds the owner weakly because the host may be gone by the time the call runs; in that
        // case nothing is opened.
        postToWindows ([owner = getWeakOwner (engine)] (ScriptWindowServices& windows)
        {
            if (auto* host = owner.get())
                windows.showScriptEditor (*host);
        });
    }

    void closeScriptWindow (RuntimeEngine& engine)
    {
        postToWindows ([owner = getWeakOwner (engine)] (ScriptWindowServices& windows)
        {
            if (auto* host = owner.get())
                windows.hideScriptEditor (*host);
        });
    }

    // Reads the same clock as TimeSinceStartup but pushes it as a 32-bit integer, which wraps
    // round.
    void timeNow (RuntimeEngine& engine)          { engine.pushInt (SystemFunctions::toTimeNow (readMonotonicClock())); }
    void timeSinceStartup (RuntimeEngine& engine) { engine.pushDouble (readMonotonicClock()); }

    void clockTime (RuntimeEngine& engine)
    {
        // This is wall-clock time since 1970, which jumps when the system clock is set, so
        // intervals are better measured with the monotonic clock.
        timeval now {};
        ::gettimeofday (&now, nullptr);
        // Seconds are widened to 64 bits before multiplying. The division drops part milliseconds:
        // 5 s and 250,999 µs give 5250.
        engine.pushDouble ((double) ((juce::int64) now.tv_sec * 1000 + (juce::int64) now.tv_usec / 1000));
    }

    // Pops the format before the time, as it is declared last.
    void formatTimeOnStack (RuntimeEngine& engine)
    {
        const auto format = getText (engine.popString());
        const auto milliseconds = engine.popDouble();
        engine.PushString (SystemFunctions::formatTime (milliseconds, format));
    }
} // namespace

//==============================================================================
void SystemFunctions::setMonotonicClock (Clock clock) noexcept
{
    monotonicClock = clock;
}

// Rounds to whole milliseconds and keeps the low 32 bits, so the result turns negative after
// 2,147,483,647 ms, roughly 24.8 days: 3,000,000,000 gives -1,294,967,296.
int SystemFunctions::toTimeNow (double milliseconds) noexcept
{
    // The bound lies below the largest 64-bit integer, about 9.22e18, so llround cannot overflow;
    // beyond it, and for NaN or infinity, the result is 0.
    if (! std::isfinite (milliseconds) || std::abs (milliseconds) >= 9.0e18)
        return 0;

    // Unsigned arithmetic wraps where the signed 32-bit result cannot hold the time.
    return (int) (uint32_t) (uint64_t) std::llround (milliseconds);
}

juce::String SystemFunctions::formatTime (double milliseconds, const juce::String& format)
{
    // About 270,000 years either side of 1970: every calendar the C library knows.
    constexpr double limit = 8.64e15;
    // A time that is not finite or lies out of range is formatted as 0, the start of 1970, instead
    // of failing.
    const auto millis = std::isfinite (milliseconds) && std::abs (milliseconds) <= limit ? (juce::int64) milliseconds : 0;
    // strftime works in whole seconds, so the milliseconds are dropped: 1999 becomes 1. The result
    // is shown in the local time zone.
    const auto seconds = (time_t) (millis / 1000);

    std::tm local {};

    if (::localtime_r (&seconds, &local) == nullptr)
        local = std::tm {};

    if (format.isEmpty())
        return {};

    // strftime gives 0 both for a result that does not fit and for an empty one: the buffer
    // grows to a bound, past which the result counts as empty.
    const auto pattern = format.toStdString();
    // The bound grows with the pattern, since a short specifier can expand to a long name. "%H:%M"
    // has 5 bytes and allows 4416, so sizes 256 to 4096 are tried and 8192 is not.
    const size_t maxSize = 4096 + pattern.size() * 64;

    for (size_t size = 256; size <= maxSize; size *= 2)
    {
        juce::HeapBlock<char> buffer (size);

        if (const auto length = std::strftime (buffer, size, pattern.c_str(), &local); length > 0)
            return decodeUTF8 (buffer, length);
    }

    return {};
}

// Turns bytes into a text without ever failing: what is not valid UTF-8 becomes U+FFFD. Shell
// output and strftime results both pass through here.
juce::String SystemFunctions::decodeUTF8 (const char* data, size_t size)
{
    // Indexed by the number of continuation bytes; a smaller code point had a shorter encoding and
    // is rejected as overlong.
    static constexpr juce::uint32 smallestOfLength[] = { 0, 0x80, 0x800, 0x10000 };
    const auto* bytes = reinterpret_cast<const juce::uint8*> (data);

    std::vector<juce::juce_wchar> characters;
    // Each byte yields at most one character, and one place is added for the terminator.
    characters.reserve (size + 1);

    for (size_t i = 0; i < size;)
    {
        const auto lead = bytes[i];
        // The leading bits give the number of bytes that follow. A stray continuation byte gives
        // -1, which makes valid false, and the tests below then stop before using it as a table
        // index.
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xe ? 2 : (lead >> 3) == 0x1e ? 3 : -1;
        // Requires the whole sequence to lie within the data, so the inner loop cannot read past
        // the end.
        bool valid = extra >= 0 && i + (size_t) extra < size;
        // The mask keeps the payload bits: 0x1f, 0x0f or 0x07 for one, two or three extra bytes.
        // C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9, which is "é".
        auto codePoint = (juce::uint32) (extra > 0 ? lead & (0x3f >> extra) : lead);

        for (int k = 1; valid && k <= extra; ++k)
        {
            const auto next = bytes[i + (size_t) k];
            valid = (next & 0xc0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        // Overlong forms, surrogates and values past Unicode are as malformed as a cut sequence.
        valid = valid && codePoint >= smallestOfLength[extra] && codePoint <= 0x10ffff
             && (codePoint < 0xd800 || codePoint > 0xdfff);

        if (! valid)
            characters.push_back (0xfffd);
        else if (codePoint != 0)    // a text holds no NUL
            characters.push_back ((juce::juce_wchar) codePoint);

        // After a malformed sequence only one byte is skipped, so a good character right behind it
        // survives: E2 41 gives U+FFFD and then "A".
        i += valid ? (size_t) extra + 1 : 1;
    }

    // The string is read up to the first zero, which is also why a NUL inside the data is left out
    // above: it would cut the text short.
    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

const SystemFunctionTable& SystemFunctions::getTable()
{
    // Made on the first call and then only read. Each routine must pop exactly the parameters its
    // declaration lists and push a value only if it declares a result.
    static const SystemFunctionTable table {
        { "ModifierKeys", "function ModifierKeys() returns integer system",
          "()", "Returns the state of the various modifier keys - up or down", modifierKeys, "System" },
        { "Print", "function Print(s : String) Autotype system",
          "(<s : String>)", "Displays the string in the VXScript Logger window", print, "System" },
        { "Panic", "function Panic() system", "()", "Stop all notes in the current rackspace", panic, "System" },
        { "SetBPM", "function SetBPM(bpm : double) Autotype system", "(<bpm : double>)", "Set the global BPM value", setBPM, "System" },
        { "GetBPM", "function GetBPM() returns double system", "()", "Returns the current global BPM value", getBPM, "System" },
        { "IsPlayheadEnabled", "function IsPlayheadEnabled() returns Boolean system",
          "()", "Indicates whether the playhead is running", isPlayheadEnabled, "System" },
        { "EnablePlayhead", "function EnablePlayhead(enable : boolean) system",
          "(<enable : boolean>)", "Start or stop the global playhead", enablePlayhead, "System" },
        { "RecordInputs", "function RecordInputs(enable : boolean) system",
          "(<enable : boolean>)", "Start or stop recording audio input to file", recordInputs, "System" },
        { "SetGlobalTranspose", "function SetGlobalTranspose( semitones : integer) system",
          "( <semitones : integer>)", "Transpose all incoming MIDI messages by semitones amount", setGlobalTranspose, "System" },
        { "GetGlobalTranspose", "function GetGlobalTranspose( ) returns integer system",
          "()", "Get the current transpose value", getGlobalTranspose, "System" },
        { "SetMetronomeVolume", "function SetMetronomeVolume(volume : double) system",
          "(<volume : double>)", "Set the metronome volume", setMetronomeVolume, "System" },
        { "EnableMetronome", "function EnableMetronome(enable : boolean) system",
          "(<enable : boolean>)", "Turn the metronome on or off", enableMetronome, "System" },
        { "Notify", "function Notify(s : string) system",
          "(<s : string>)", "Displays a message on main window that will fade out", notify, "System" },
        { "SetWindowTitle", "function SetWindowTitle(title : string) system",
          "(<title : string>)", "Changes the default rackspace title to the title", setWindowTitle, "System" },
        { "Shell", "function Shell(command : String) returns integer system",
          "(<command : String>)", "Run an OS Shell command (Mac only) returning an integer indicating success or failure", shell, "System" },
        { "ShellEx", "function ShellEx(command : String) returns String system",
          "(<command : String>)", "Run an OS Shell command (Mac only) that returns the output of the command", shellEx, "System" },
        { "Tap", "function Tap() system", "()", "Simulates tap tempo command", tap, "System" },
        { "ClearLogWindow", "function ClearLogWindow() system", "()", "Clear the script log window - duh!", clearLogWindow, "System" },
        { "OpenLogWindow", "function OpenLogWindow() system", "()", "Open the script log window - duh!", openLogWindow, "System" },
        { "CloseLogWindow", "function CloseLogWindow() system", "()", "Close the script log window - duh!", closeLogWindow, "System" },
        { "OpenScriptWindow", "function OpenScriptWindow() system",
          "()", "Open the script editor window for the current rackspace", openScriptWindow, "System" },
        { "CloseScriptWindow", "function CloseScriptWindow() system",
          "()", "Close the script editor window - if open - for the current rackspace", closeScriptWindow, "System" },
        { "TimeNow", "function TimeNow() returns integer system",
          "()", "Gets the current time in milliseconds - deprecated", timeNow, "System" },
        { "TimeSinceStartup", "function TimeSinceStartup() returns double system",
          "()", "Gets the time since computer was started in milliseconds", timeSinceStartup, "System" },
        { "ClockTime", "function ClockTime() returns double system",
          "()", "Gets the current time in milliseconds", clockTime, "System" },
        { "FormatTime", "function FormatTime(timeInMS : double, format : String) returns String system",
          "(<timeInMilliseconds : double>, <formatString : String)",
          "Returns a formatted timestamp from a given time in milliseconds", formatTimeOnStack, "System" },
    };

    return table;
}

} // namespace vux
