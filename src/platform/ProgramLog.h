#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

namespace vux
{

/** The program's log file, which a musician can send after a bad night.

    While it exists, everything written to the process's standard error goes on to where it
    went before (the terminal, the session's journal) and also into the file, each line with
    the time of day: the program's own messages, the class library's log (which writes to
    standard error), and the lines of the audio, MIDI and window libraries. Starting a log
    keeps the file of the run before under the previous file's name.

    Standard error becomes a pipe that a thread of this class empties into the file, so a
    writer never waits for the disk. The audio thread writes nothing at all. When the
    process is ended by a crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT), what is still in
    the pipe, the signal and a backtrace are written before the crash takes its usual course;
    the program's own quick exits call flush() first.

    One log per process.
*/
class ProgramLog
{
public:
    /** Starts logging into `file`, after moving an existing one to `previousFile`. The header
        is written into the file only. isLogging() says whether it worked. */
    ProgramLog (const juce::File& file, const juce::File& previousFile, const juce::String& header);

    /** Gives standard error back and writes what is left. */
    ~ProgramLog();

    bool isLogging() const noexcept { return fileHandle >= 0; }

    /** Why the log could not be started. */
    const juce::String& getError() const noexcept { return error; }

    /** $XDG_STATE_HOME/Vuxstage (by default ~/.local/state/Vuxstage). */
    static juce::File getFolder();

    /** The log of the default instance ("settings") is "Vuxstage.log", a named one's
        "Vuxstage-<name>.log", so that instances running side by side never share one; the
        run before is "....previous.log". */
    static juce::File getFileFor (const juce::String& instanceName);
    static juce::File getPreviousFileFor (const juce::String& instanceName);

    /** Writes what is waiting in the pipe to the file now, before the process ends without
        tearing down. Does nothing without a log. Any thread but the audio thread. */
    static void flush();

    /** Where a child process that outlives this one should send its standard error: the
        stream this process had before its log took it over. (The log's pipe would be
        left without a reader once this process ends.) */
    static int getOriginalErrorHandle() noexcept;

private:
    /** Writes these bytes to both places, stamping the starts of lines. Signal-safe. */
    void forward (const char* data, size_t size) noexcept;

    /** Reads the pipe until it is empty, forwarding what it read. Signal-safe; `patient`
        waits for a reader that is busy, otherwise it is waited for only briefly. */
    void drain (bool patient) noexcept;

    /** The crash report: what is left, the signal, a backtrace. Signal-safe. */
    void writeCrashReport (int signalNumber) noexcept;
    static void onFatalSignal (int signalNumber);

    void run();
    void writeToFile (const char* data, size_t size) noexcept;
    void installCrashHandlers();
    void removeCrashHandlers();

    int fileHandle = -1;
    int pipeReadEnd = -1;
    int wakeEnds[2] { -1, -1 };
    int originalError = -1;
    long utcOffsetSeconds = 0;
    bool atLineStart = true;
    std::atomic<bool> busy { false };
    std::atomic<juce::int64> bytesInFile { 0 };
    juce::String error;
    std::thread reader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramLog)
};

} // namespace vux
