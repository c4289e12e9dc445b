/*
 * Runs the scanner program for a plug-in and turns the XML lines it prints into plug-in
 * descriptions. A call checks that the program can be run, starts it, gathers its output while a
 * second thread watches for silence, logs the readable lines, and parses the report from the
 * output or from the result file. LV2 calls first pass through a state and a map shared under
 * keptMutex, so that one run can answer later calls; scanFinished() resets both between scans.
 * Once the program has proved unusable, a flag makes the later calls return early for the life of
 * the scanner object.
 */
#include "plugins/VuxRackPluginScanner.h"

#include "app/GuardedXmlReader.h"
#include "app/Utf8Text.h"
#include "platform/ProgramFiles.h"
#include "plugins/LV2BundlePluginFormat.h"
#include "plugins/ScannerTemporaryFolder.h"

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

        // Only a name that is already taken is worth another random try. Any other failure to open
        // would meet the next name too, so it ends the loop and leaves the object invalid.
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
            // The array holds 10 bytes with its terminating zero, of which 9 are written. The line
            // does not begin with "<?xml", so a file holding nothing else yields no descriptions.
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

/** Each line that is a whole XML document with the given root (letter case aside). */
void forEachReportDocument (const juce::StringArray& lines, const char* tag,
                            const std::function<void (const juce::XmlElement&)>& use)
{
    // A document spread over several lines is not recognised, since each line is parsed by itself.
    // Text printed by a plug-in between the documents is passed over.
    for (auto& line : lines)
    {
        if (! line.startsWith ("<?xml"))
            continue;

        if (const auto xml = GuardedXmlReader::parseText (line); xml != nullptr && xml->getTagName().equalsIgnoreCase (tag))
            use (*xml);
    }
}
} // namespace

//==============================================================================
VuxRackPluginScanner::ScannerMonitorThread::ScannerMonitorThread (ScannerProcess& processToWatch, int timeoutSecondsToUse)
    : juce::Thread ("scanner"), process (processToWatch), timeoutSeconds (timeoutSecondsToUse)
{
    // The deadline has to be set before the thread starts, because run() compares against it
    // without checking that it was set.
    restartTimeout();
}

VuxRackPluginScanner::ScannerMonitorThread::~ScannerMonitorThread()
{
    stopThread (1000);
}

void VuxRackPluginScanner::ScannerMonitorThread::restartTimeout() noexcept
{
    // The sum may wrap past 32 bits. With the counter at 4294960000 and 59 seconds, the deadline
    // becomes 51704; at 4294967000 the difference in run(), taken as signed, is -52000, so 52
    // seconds remain.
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
            // Killing the group closes its ends of the pipe, which makes the blocked read() in
            // runScanner() return 0. The child is not collected while this thread runs, so its
            // process id still belongs to it.
            process.kill();
            return;
        }
    }
}

//==============================================================================
VuxRackPluginScanner::VuxRackPluginScanner (juce::File program, juce::PropertiesFile* settingsToUse, Reporter reporterToUse)
    : scannerProgram (std::move (program)), settings (settingsToUse), reporter (std::move (reporterToUse))
{
}

juce::File VuxRackPluginScanner::getDefaultScannerProgram()
{
    return ProgramFiles::getScannerProgram();
}

int VuxRackPluginScanner::getTimeoutSeconds() const
{
    const auto seconds = settings != nullptr ? settings->getIntValue ("pluginScannerTimeoutSec", 59) : 59;
    // A setting of 0 or less becomes 1 second; otherwise the deadline would have passed as soon as
    // it was set.
    return juce::jmax (1, seconds);
}

bool VuxRackPluginScanner::canScan()
{
    // The file is checked again on each call until a check or a start fails. From then on the flag
    // alone decides, even if the program appears later.
    if (! unavailable && ! (scannerProgram.existsAsFile() && scannerProgram.hasReadAccess()
                            && ::access (scannerProgram.getFullPathName().toRawUTF8(), X_OK) == 0))
        reportUnavailable ("The plug-in scanner program is missing: " + scannerProgram.getFullPathName());

    return ! unavailable;
}

void VuxRackPluginScanner::reportUnavailable (const juce::String& message)
{
    unavailable = true;

    // The exchange hands back the old value, so when several threads fail at once just one of them
    // gets past this point to log and report.
    if (reported.exchange (true))
        return;

    juce::Logger::writeToLog (message);

    if (reporter)
        reporter (message);
}

juce::String VuxRackPluginScanner::runScanner (const juce::StringArray& arguments, const juce::StringArray& environment)
{
    ScannerProcess process;
    ScannerProcess::Options options;
    options.environment = environment;

    if (! process.start (arguments, options))
    {
        reportUnavailable ("The plug-in scanner program could not be started: " + scannerProgram.getFullPathName()
                           + " (" + process.getLastError() + ")");
        return {};
    }

    juce::MemoryOutputStream output (256);

    {
        // Declared after the process and in an inner block, so the thread is stopped before the
        // process it refers to is destroyed. The process destructor then kills a child that is
        // still running after its output ended, and collects it.
        ScannerMonitorThread monitor (process, getTimeoutSeconds());
        monitor.startThread();
        char chunk[99];

        for (;;)
        {
            const auto numRead = process.read (chunk, (int) sizeof (chunk));

            if (numRead <= 0)
                break;

            // The bytes are gathered undecoded, because a 99-byte chunk can end in the middle of a
            // UTF-8 character.
            output.write (chunk, (size_t) numRead);
            monitor.restartTimeout();
        }
    }

    return Utf8Text::fromData (output.getData(), output.getDataSize());
}

void VuxRackPluginScanner::logScannerOutput (const juce::String& fileOrIdentifier, const juce::String& text)
{
    // What the plug-in (or the class library) printed while it was examined; the report's
    // own lines are not for reading.
    for (const auto& line : splitLines (text))
        if (line.trim().isNotEmpty() && ! line.startsWith ("<?xml") && line != completionMarker)
            juce::Logger::writeToLog ("vrplscn " + fileOrIdentifier + ": " + line);

    if (! unavailable && ! text.contains (completionMarker))
        juce::Logger::writeToLog ("vrplscn " + fileOrIdentifier + ": ended before its report was complete (it crashed, "
                                  "was killed or took longer than " + juce::String (getTimeoutSeconds()) + " s)");
}

juce::StringArray VuxRackPluginScanner::examine (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier,
                                                const juce::StringArray& environment)
{
    ScanResultFile resultFile;
    // The program still gets five arguments when no file could be made: "-" fills the place of the
    // path, and the piped output is then the sole source of the report.
    const auto resultPath = resultFile.isValid() ? resultFile.getFile().getFullPathName() : juce::String ("-");

    // Gone, with whatever the program left in it, before the result is looked at.
    const ScannerTemporaryFolder runFolder ("vrplscn-");
    auto fullEnvironment = environment;

    // An entry given here replaces the host's own TMPDIR in the child. Without a folder the child
    // keeps the host's value.
    if (runFolder.getFolder() != juce::File())
        fullEnvironment.add ("TMPDIR=" + runFolder.getFolder().getFullPathName());

    const auto text = runScanner ({ scannerProgram.getFullPathName(), launchToken, format.getName(),
                                    resultPath, fileOrIdentifier },
                                  fullEnvironment);
    logScannerOutput (fileOrIdentifier, text);

    if (resultFile.isValid() && ! text.contains (completionMarker))
    {
        // A killed or crashed program may still have its last lines in flight to the file.
        juce::Thread::sleep (1000);
        return splitLines (resultFile.getFile().loadFileAsString());
    }

    return splitLines (text);
}

bool VuxRackPluginScanner::findPluginTypesFor (juce::AudioPluginFormat& format,
                                               juce::OwnedArray<PluginDescription>& result,
                                               const juce::String& fileOrIdentifier)
{
    if (! canScan())
        return false;

    if (auto* lv2 = dynamic_cast<LV2BundlePluginFormat*> (&format))
        return findLV2Types (*lv2, result, fileOrIdentifier);

    return readDescriptions (examine (format, fileOrIdentifier, {}), result);
}

bool VuxRackPluginScanner::findLV2Types (LV2BundlePluginFormat& format, juce::OwnedArray<PluginDescription>& result,
                                         const juce::String& uri)
{
    juce::StringArray folders;

    for (auto& folder : format.getSearchedFolders())
        folders.add (folder.getFullPathName());

    juce::StringArray environment (juce::String (lv2PathVariable) + "=" + folders.joinIntoString (":"));
    bool describesAll = false;

    {
        std::unique_lock<std::mutex> lock (keptMutex);
        // Calls arriving during the describing run sleep here with the mutex released. They wake
        // to find the state over, and then look for their plug-in in the map.
        allLV2RunEnded.wait (lock, [this] { return allLV2Run != AllLV2Run::running; });

        if (allLV2Run == AllLV2Run::notYet)
        {
            // Claimed under the lock, so exactly one call of a scan becomes the describing run.
            // The lock is released before the program starts, as the run may take long.
            allLV2Run = AllLV2Run::running;
            describesAll = true;
        }
        else if (const auto kept = keptDescriptions.find (uri); kept != keptDescriptions.end())
        {
            for (auto& desc : kept->second)
                result.add (new PluginDescription (desc));

            // Kept descriptions serve one call. A second call for the same plug-in in the same
            // scan finds no entry and starts the program.
            keptDescriptions.erase (kept);
            return ! result.isEmpty();
        }
    }

    if (describesAll)
        environment.add (juce::String (lv2DescribeAllVariable) + "=1");

    const auto lines = examine (format, uri, environment);

    if (describesAll)
    {
        auto others = readOtherDescriptions (lines, uri);

        {
            // The map and the state change under one lock, so a waiting call that sees the run as
            // over also sees its descriptions. This happens after a crashed run too: the map may
            // then be empty, and the waiting calls examine their plug-ins themselves.
            const std::lock_guard<std::mutex> lock (keptMutex);
            keptDescriptions = std::move (others);
            allLV2Run = AllLV2Run::over;
        }

        allLV2RunEnded.notify_all();
    }

    return readDescriptions (lines, result);
}

std::map<juce::String, juce::Array<PluginDescription>>
VuxRackPluginScanner::readOtherDescriptions (const juce::StringArray& lines, const juce::String& examinedUri)
{
    std::map<juce::String, juce::Array<PluginDescription>> described;

    forEachReportDocument (lines, otherDescriptionsTag, [&] (const juce::XmlElement& xml)
    {
        // One identifier may have several descriptions, so they are collected in an array per
        // plug-in.
        for (auto* child : xml.getChildIterator())
        {
            PluginDescription desc;

            // Only the others: the examined plug-in's own result is the DESCRIPTIONS document.
            if (desc.loadFromXml (*child) && desc.fileOrIdentifier != examinedUri && desc.pluginFormatName == "LV2")
                described[desc.fileOrIdentifier].add (desc);
        }
    });

    return described;
}

void VuxRackPluginScanner::scanFinished()
{
    const std::lock_guard<std::mutex> lock (keptMutex);
    keptDescriptions.clear();
    // The next LV2 call becomes a describing run again, so plug-ins changed since the last scan
    // are not answered from old descriptions.
    allLV2Run = AllLV2Run::notYet;
}

bool VuxRackPluginScanner::readDescriptions (const juce::StringArray& lines,
                                             juce::OwnedArray<PluginDescription>& result)
{
    bool foundAny = false;

    forEachReportDocument (lines, "DESCRIPTIONS", [&] (const juce::XmlElement& xml)
    {
        for (auto* child : xml.getChildIterator())
        {
            auto desc = std::make_unique<PluginDescription>();

            if (desc->loadFromXml (*child))
                result.add (desc.release());
        }

        // Looks at the whole list, so entries the caller had already put in count as well. With no
        // DESCRIPTIONS document at all the answer stays false, whatever the list holds.
        foundAny = ! result.isEmpty();
    });

    return foundAny;
}

} // namespace vux
