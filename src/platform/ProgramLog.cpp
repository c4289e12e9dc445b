#include "platform/ProgramLog.h"

#include <cerrno>
#include <cstring>
#include <csignal>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vux
{

namespace
{
std::atomic<ProgramLog*> currentLog { nullptr };

// A runaway plug-in printing in a loop must not fill the disk that the shows are saved on.
constexpr juce::int64 maximumFileSize = 64 * 1024 * 1024;

constexpr int crashSignals[] { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
struct sigaction previousCrashActions[std::size (crashSignals)] {};

void writeAll (int handle, const char* data, size_t size) noexcept
{
    while (size > 0)
    {
        const auto written = ::write (handle, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return;

        data += written;
        size -= (size_t) written;
    }
}

void writeText (int handle, const char* text) noexcept
{
    size_t size = 0;

    while (text[size] != 0)
        ++size;

    writeAll (handle, text, size);
}

/** "HH:MM:SS.mmm " of the local time, from the offset taken when the log started. */
void formatTimeOfDay (char (&stamp)[14], long utcOffsetSeconds) noexcept
{
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    const auto secondsOfDay = (((long long) now.tv_sec + utcOffsetSeconds) % 86400 + 86400) % 86400;
    const auto milliseconds = (int) (now.tv_nsec / 1000000);
    const auto hours = (int) (secondsOfDay / 3600), minutes = (int) (secondsOfDay / 60 % 60), seconds = (int) (secondsOfDay % 60);
    const char text[14] { (char) ('0' + hours / 10), (char) ('0' + hours % 10), ':',
                          (char) ('0' + minutes / 10), (char) ('0' + minutes % 10), ':',
                          (char) ('0' + seconds / 10), (char) ('0' + seconds % 10), '.',
                          (char) ('0' + milliseconds / 100), (char) ('0' + milliseconds / 10 % 10),
                          (char) ('0' + milliseconds % 10), ' ', 0 };

    for (size_t i = 0; i < sizeof (text); ++i)
        stamp[i] = text[i];
}

/** Kept in a file name: letters, digits and a few marks; anything else as %XX, so that a
    name can never make one instance's file look like another's. */
juce::String fileNamePartFor (const juce::String& instanceName)
{
    juce::String part;

    for (const auto* p = instanceName.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;

        if (juce::CharacterFunctions::isLetterOrDigit ((char) c) || c == '-' || c == '_' || c == ' ')
            part << (char) c;
        else
            part << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }

    return part;
}

juce::String baseNameFor (const juce::String& instanceName)
{
    // Only the exact default name is the default instance, as for its settings file.
    return instanceName == "settings" ? juce::String ("Vuxstage") : "Vuxstage-" + fileNamePartFor (instanceName);
}
} // namespace

//==============================================================================
juce::File ProgramLog::getFolder()
{
    // A relative value is to be ignored, as the XDG base directory rules say.
    const auto stateHome = juce::SystemStats::getEnvironmentVariable ("XDG_STATE_HOME", {});
    const auto base = juce::File::isAbsolutePath (stateHome)
                        ? juce::File (stateHome)
                        : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/state");
    return base.getChildFile ("Vuxstage");
}

juce::File ProgramLog::getFileFor (const juce::String& instanceName)
{
    return getFolder().getChildFile (baseNameFor (instanceName) + ".log");
}

juce::File ProgramLog::getPreviousFileFor (const juce::String& instanceName)
{
    return getFolder().getChildFile (baseNameFor (instanceName) + ".previous.log");
}

int ProgramLog::getOriginalErrorHandle() noexcept
{
    const auto* log = currentLog.load();
    return log != nullptr ? log->originalError : STDERR_FILENO;
}

void ProgramLog::flush()
{
    if (auto* log = currentLog.load())
        log->drain (true);
}

//==============================================================================
ProgramLog::ProgramLog (const juce::File& file, const juce::File& previousFile, const juce::String& header)
{
    jassert (currentLog.load() == nullptr);

    // Started without a standard error, the log file would be given its number and then be
    // replaced by the pipe; /dev/null stands in for the terminal instead.
    if (::fcntl (STDERR_FILENO, F_GETFD) < 0)
        if (const auto nowhere = ::open ("/dev/null", O_WRONLY); nowhere >= 0 && nowhere != STDERR_FILENO)
        {
            ::dup2 (nowhere, STDERR_FILENO);
            ::close (nowhere);
        }

    const auto folder = file.getParentDirectory();

    // The folder is the user's own, as the XDG base directory rules ask.
    if (! folder.isDirectory())
    {
        folder.getParentDirectory().createDirectory();
        ::mkdir (folder.getFullPathName().toRawUTF8(), 0700);
    }

    if (! folder.isDirectory())
    {
        error = "the folder " + folder.getFullPathName() + " cannot be made";
        return;
    }

    if (file.existsAsFile())
        file.moveFileTo (previousFile);

    int pipeEnds[2] { -1, -1 };
    const auto handle = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (handle < 0 || ::pipe2 (pipeEnds, O_CLOEXEC) != 0 || ::pipe2 (wakeEnds, O_CLOEXEC) != 0)
    {
        error = file.getFullPathName() + " cannot be written (" + juce::String (std::strerror (errno)) + ")";

        for (auto h : { handle, pipeEnds[0], pipeEnds[1], wakeEnds[0], wakeEnds[1] })
            if (h >= 0)
                ::close (h);

        wakeEnds[0] = wakeEnds[1] = -1;
        return;
    }

    // Room for a burst of lines while the disk is slow; a writer waits only once it is full.
    ::fcntl (pipeEnds[0], F_SETPIPE_SZ, 1024 * 1024);
    ::fcntl (pipeEnds[0], F_SETFL, ::fcntl (pipeEnds[0], F_GETFL) | O_NONBLOCK);

    const auto now = std::time (nullptr);
    std::tm local {};
    ::localtime_r (&now, &local);
    utcOffsetSeconds = local.tm_gmtoff;

    fileHandle = handle;
    pipeReadEnd = pipeEnds[0];
    const auto headerText = header.endsWith ("\n") ? header : header + "\n";
    writeAll (fileHandle, headerText.toRawUTF8(), headerText.getNumBytesAsUTF8());

    std::fflush (stderr);
    originalError = ::fcntl (STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    ::dup2 (pipeEnds[1], STDERR_FILENO);
    ::close (pipeEnds[1]);

    currentLog = this;
    reader = std::thread ([this] { run(); });
    installCrashHandlers();
}

ProgramLog::~ProgramLog()
{
    if (fileHandle < 0)
        return;

    removeCrashHandlers();

    // Standard error goes back first, so that nothing more enters the pipe.
    std::fflush (stderr);

    if (originalError >= 0)
        ::dup2 (originalError, STDERR_FILENO);

    const char stop = 1;
    writeAll (wakeEnds[1], &stop, 1);
    reader.join();
    drain (true);
    currentLog = nullptr;

    for (auto h : { pipeReadEnd, wakeEnds[0], wakeEnds[1], originalError, fileHandle })
        if (h >= 0)
            ::close (h);
}

void ProgramLog::run()
{
    for (;;)
    {
        pollfd handles[] { { pipeReadEnd, POLLIN, 0 }, { wakeEnds[0], POLLIN, 0 } };

        if (::poll (handles, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;

            return;
        }

        drain (true);

        // Told to stop, or every writer is gone (standard error was closed).
        if (handles[1].revents != 0 || (handles[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return;
    }
}

void ProgramLog::drain (bool patient) noexcept
{
    // A spin rather than a mutex: a crash handler may take it too. A crash inside the reader
    // itself leaves it held; the handler then goes on after a moment.
    for (int attempt = 0; busy.exchange (true, std::memory_order_acquire); ++attempt)
    {
        if (! patient && attempt > 2000)
            break;

        ::sched_yield();
    }

    char buffer[4096];

    for (;;)
    {
        const auto numRead = ::read (pipeReadEnd, buffer, sizeof (buffer));

        if (numRead < 0 && errno == EINTR)
            continue;

        if (numRead <= 0)
            break;

        forward (buffer, (size_t) numRead);
    }

    busy.store (false, std::memory_order_release);
}

void ProgramLog::forward (const char* data, size_t size) noexcept
{
    if (originalError >= 0)
        writeAll (originalError, data, size);

    writeToFile (data, size);
}

void ProgramLog::writeToFile (const char* data, size_t size) noexcept
{
    const auto before = bytesInFile.load();

    if (before >= maximumFileSize)
        return;

    // Each line of the file starts with the time of day.
    char out[8192];
    size_t used = 0;

    const auto put = [&] (const char* bytes, size_t count)
    {
        if (used + count > sizeof (out))
        {
            writeAll (fileHandle, out, used);
            used = 0;
        }

        for (size_t i = 0; i < count; ++i)
            out[used++] = bytes[i];
    };

    for (size_t i = 0; i < size; ++i)
    {
        if (atLineStart)
        {
            char stamp[14];
            formatTimeOfDay (stamp, utcOffsetSeconds);
            put (stamp, 13);
            atLineStart = false;
        }

        put (data + i, 1);
        atLineStart = data[i] == '\n';
    }

    writeAll (fileHandle, out, used);
    bytesInFile += (juce::int64) size;

    if (bytesInFile.load() >= maximumFileSize)
        writeText (fileHandle, "\nVuxstage: the log has reached its largest size; nothing more is written to it in this run.\n");
}

//==============================================================================
void ProgramLog::installCrashHandlers()
{
    // The first backtrace loads the unwinder, which a crash handler must not have to do.
    void* frames[4];
    ::backtrace (frames, 4);

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = 0;

    for (size_t i = 0; i < std::size (crashSignals); ++i)
        ::sigaction (crashSignals[i], &action, &previousCrashActions[i]);
}

void ProgramLog::removeCrashHandlers()
{
    for (size_t i = 0; i < std::size (crashSignals); ++i)
        ::sigaction (crashSignals[i], &previousCrashActions[i], nullptr);
}

void ProgramLog::onFatalSignal (int signalNumber)
{
    const auto savedErrno = errno;

    if (auto* log = currentLog.exchange (nullptr))
    {
        log->writeCrashReport (signalNumber);
        log->removeCrashHandlers();
    }

    // Delivered once this handler returns, with the handling there was before (the system's
    // own, or a sanitizer's): a fault repeats, an abort or a sent signal ends the process.
    ::raise (signalNumber);
    errno = savedErrno;
}

void ProgramLog::writeCrashReport (int signalNumber) noexcept
{
    drain (false);

    // What follows the crash (a sanitizer's report, the system's) goes straight to the
    // terminal: the reader that empties the pipe may be the thread that crashed.
    if (originalError >= 0)
        ::dup2 (originalError, STDERR_FILENO);

    char number[4] { (char) ('0' + signalNumber / 10 % 10), (char) ('0' + signalNumber % 10), ')', 0 };

    if (number[0] == '0')
        for (int i = 0; i < 3; ++i)
            number[i] = number[i + 1];
    const char* name = signalNumber == SIGSEGV ? " (SIGSEGV, signal "
                     : signalNumber == SIGBUS  ? " (SIGBUS, signal "
                     : signalNumber == SIGILL  ? " (SIGILL, signal "
                     : signalNumber == SIGFPE  ? " (SIGFPE, signal "
                                               : " (SIGABRT, signal ";

    if (! atLineStart)
        writeText (fileHandle, "\n");

    char stamp[14];
    formatTimeOfDay (stamp, utcOffsetSeconds);
    writeText (fileHandle, stamp);
    writeText (fileHandle, "Vuxstage crashed");
    writeText (fileHandle, name);
    writeText (fileHandle, number);
    writeText (fileHandle, "; the backtrace of the thread that crashed:\n");

    void* frames[64];
    const auto numFrames = ::backtrace (frames, (int) std::size (frames));
    ::backtrace_symbols_fd (frames, numFrames, fileHandle);
    ::fsync (fileHandle);
}

} // namespace vux
