#include "plugins/VuxRackPluginScanner.h"

#include "app/AppSettings.h"
#include "app/GuardedXmlReader.h"
#include "app/Utf8Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vux
{

namespace
{
/** The per-call result file: created exclusively (never through a link planted under the
    same name) and readable by the user only; deleted when the call ends.
*/
class ScanResultFile
{
public:
    ScanResultFile()
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
        juce::Random random;

        for (int attempt = 0; attempt < 100 && ! created; ++attempt)
        {
            const auto candidate = folder.getChildFile ("temp_" + juce::String::toHexString ((int) random.nextInt())
                                                        + ".vxscn");
            const auto handle = ::open (candidate.getFullPathName().toRawUTF8(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);

            if (handle < 0)
            {
                if (errno == EEXIST)
                    continue;

                break;
            }

            static constexpr char startLine[] = "-start-\r\n";
            const auto written = ::write (handle, startLine, sizeof (startLine) - 1);
            ::close (handle);
            file = candidate;
            created = written == (ssize_t) (sizeof (startLine) - 1);
        }
    }

    ~ScanResultFile()
    {
        if (file != juce::File())
            file.deleteFile();
    }

    bool isValid() const noexcept           { return created; }
    const juce::File& getFile() const       { return file; }

private:
    juce::File file;
    bool created = false;
};

juce::StringArray splitLines (const juce::String& text)
{
    return juce::StringArray::fromLines (text);
}
} // namespace

//==============================================================================
VuxRackPluginScanner::ScannerMonitorThread::ScannerMonitorThread (ScannerProcess& processToWatch, int timeoutSecondsToUse)
    : juce::Thread ("scanner"), process (processToWatch), timeoutSeconds (timeoutSecondsToUse)
{
    restartTimeout();
}

VuxRackPluginScanner::ScannerMonitorThread::~ScannerMonitorThread()
{
    stopThread (1000);
}

void VuxRackPluginScanner::ScannerMonitorThread::restartTimeout() noexcept
{
    deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutSeconds * 1000u;
}

void VuxRackPluginScanner::ScannerMonitorThread::run()
{
    // Watches until the output ends (the reader then stops this thread), not merely until
    // the program exits: a helper the program left behind can keep the output open.
    while (! threadShouldExit())
    {
        wait (100);

        // Unsigned difference: the counter may wrap during a scan.
        if ((juce::int32) (juce::Time::getMillisecondCounter() - deadline.load()) >= 0)
        {
            process.kill();
            return;
        }
    }
}

//==============================================================================
VuxRackPluginScanner::VuxRackPluginScanner (juce::File program, Reporter reporterToUse)
    : scannerProgram (std::move (program)), reporter (std::move (reporterToUse))
{
}

juce::File VuxRackPluginScanner::getDefaultScannerProgram()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("vrplscn");
}

int VuxRackPluginScanner::getTimeoutSeconds()
{
    auto* settings = AppSettings::getInstance().userSettings;
    const auto seconds = settings != nullptr ? settings->getIntValue ("pluginScannerTimeoutSec", 59) : 59;
    return juce::jmax (1, seconds);
}

bool VuxRackPluginScanner::canScan()
{
    if (! unavailable && ! (scannerProgram.existsAsFile() && scannerProgram.hasReadAccess()
                            && ::access (scannerProgram.getFullPathName().toRawUTF8(), X_OK) == 0))
        reportUnavailable ("The plug-in scanner program is missing: " + scannerProgram.getFullPathName());

    return ! unavailable;
}

void VuxRackPluginScanner::reportUnavailable (const juce::String& message)
{
    unavailable = true;

    if (reported.exchange (true))
        return;

    juce::Logger::writeToLog (message);

    if (reporter)
        reporter (message);
}

juce::String VuxRackPluginScanner::runScanner (const juce::StringArray& arguments)
{
    ScannerProcess process;

    if (! process.start (arguments))
    {
        reportUnavailable ("The plug-in scanner program could not be started: " + scannerProgram.getFullPathName()
                           + " (" + process.getLastError() + ")");
        return {};
    }

    juce::MemoryOutputStream output (256);

    {
        ScannerMonitorThread monitor (process, getTimeoutSeconds());
        monitor.startThread();
        char chunk[99];

        for (;;)
        {
            const auto numRead = process.read (chunk, (int) sizeof (chunk));

            if (numRead <= 0)
                break;

            output.write (chunk, (size_t) numRead);
            monitor.restartTimeout();
        }
    }

    return Utf8Text::fromData (output.getData(), output.getDataSize());
}

bool VuxRackPluginScanner::findPluginTypesFor (juce::AudioPluginFormat& format,
                                               juce::OwnedArray<PluginDescription>& result,
                                               const juce::String& fileOrIdentifier)
{
    if (! canScan())
        return false;

    ScanResultFile resultFile;
    const auto resultPath = resultFile.isValid() ? resultFile.getFile().getFullPathName() : juce::String ("-");

    const auto text = runScanner ({ scannerProgram.getFullPathName(), launchToken, format.getName(),
                                    resultPath, fileOrIdentifier });

    auto lines = splitLines (text);

    if (resultFile.isValid() && ! text.contains (completionMarker))
    {
        // A killed or crashed program may still have its last lines in flight to the file.
        juce::Thread::sleep (1000);
        lines = splitLines (resultFile.getFile().loadFileAsString());
    }

    return readDescriptions (lines, result);
}

bool VuxRackPluginScanner::readDescriptions (const juce::StringArray& lines,
                                             juce::OwnedArray<PluginDescription>& result)
{
    bool foundAny = false;

    for (auto& line : lines)
    {
        if (! line.startsWith ("<?xml"))
            continue;

        const auto xml = GuardedXmlReader::parseText (line);

        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("DESCRIPTIONS"))
            continue;

        for (auto* child : xml->getChildIterator())
        {
            auto desc = std::make_unique<PluginDescription>();

            if (desc->loadFromXml (*child))
                result.add (desc.release());
        }

        foundAny = ! result.isEmpty();
    }

    return foundAny;
}

} // namespace vux
