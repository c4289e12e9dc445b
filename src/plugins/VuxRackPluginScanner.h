#pragma once

#include "plugins/KnownPluginList.h"
#include "plugins/ScannerProcess.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

namespace vux
{

class LV2BundlePluginFormat;

/** Examines plug-in files in the separate scanner program, never in this process, so a
    plug-in that crashes or hangs while it is loaded costs only its own entry.

    For each file a temporary result file is made (created exclusively, readable only by
    the user), the program is started from an argument vector (program, token, format
    name, result file, plug-in), watched with a time-out that restarts whenever output
    arrives, and its single-line DESCRIPTIONS documents are read from its output or, when
    the output lacks the completion marker, from the result file.

    A scanner program that is missing or cannot start is reported once, through the
    reporter, and the files are then left alone rather than recorded as failed.

    Each run gets a temporary folder of its own (TMPDIR), removed when the run has ended,
    however it ended, so that nothing the program or a plug-in writes there is left behind.

    For the LV2 format (LV2BundlePluginFormat), the program is told the folders searched,
    and the first run of a scan describes every LV2 plug-in in them: the descriptions of the
    others are kept until the scan finishes, and a later call for one of them takes them
    from there instead of starting the program again (calls that come while that run is
    on wait for it). A plug-in that the run did not describe is examined on its own.

    Calls on several threads may overlap; each has its own process, files and folder.
*/
class VuxRackPluginScanner : public KnownPluginList::CustomScanner
{
public:
    using Reporter = std::function<void (const juce::String& message)>;

    /** `scannerProgram`: the program to run; `settings` (may be null) hold the time-out;
        `reporter` hears, once, that the program is missing. */
    VuxRackPluginScanner (juce::File scannerProgram, juce::PropertiesFile* settings, Reporter reporter = {});
    ~VuxRackPluginScanner() override = default;

    /** The program's own scanner, in the build tree or installed (ProgramFiles). */
    static juce::File getDefaultScannerProgram();

    /** The token every launch passes as the first argument. */
    static constexpr const char* launchToken = "01100101";

    /** The marker that says the piped output holds the complete result. */
    static constexpr const char* completionMarker = "vrplscn_true";

    /** The environment variable with the LV2 folders the host searched, separated by ':'.
        The program looks for the plug-in there as well as in the default folders. */
    static constexpr const char* lv2PathVariable = "VRPLSCN_LV2_PATH";

    /** Set to "1", the program also describes every other plug-in of those folders. */
    static constexpr const char* lv2DescribeAllVariable = "VRPLSCN_LV2_ALL";

    /** The root of the single-line document with the descriptions of those other plug-ins. */
    static constexpr const char* otherDescriptionsTag = "OTHER_DESCRIPTIONS";

    bool findPluginTypesFor (juce::AudioPluginFormat& format,
                             juce::OwnedArray<PluginDescription>& result,
                             const juce::String& fileOrIdentifier) override;

    bool canScan() override;

    /** Forgets the descriptions kept from the run that described every LV2 plug-in. */
    void scanFinished() override;

    /** Appends the descriptions of every line that is a single-line DESCRIPTIONS
        document; true when the last such document left `result` non-empty.
    */
    static bool readDescriptions (const juce::StringArray& lines, juce::OwnedArray<PluginDescription>& result);

    /** The LV2 descriptions of every single-line OTHER_DESCRIPTIONS document, by plug-in,
        leaving out the examined plug-in's own.
    */
    static std::map<juce::String, juce::Array<PluginDescription>> readOtherDescriptions (const juce::StringArray& lines,
                                                                                         const juce::String& examinedUri);

    /** The time-out in seconds ("pluginScannerTimeoutSec", default 59), read at every call. */
    int getTimeoutSeconds() const;

    /** Kills the process group when the output has been silent for longer than the
        time-out. */
    class ScannerMonitorThread : public juce::Thread
    {
    public:
        ScannerMonitorThread (ScannerProcess& processToWatch, int timeoutSecondsToUse);
        ~ScannerMonitorThread() override;

        /** Output arrived: the time-out counts from now. */
        void restartTimeout() noexcept;

        void run() override;

    private:
        ScannerProcess& process;
        const int timeoutSeconds;
        std::atomic<juce::uint32> deadline;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScannerMonitorThread)
    };

private:
    void reportUnavailable (const juce::String& message);
    juce::String runScanner (const juce::StringArray& arguments, const juce::StringArray& environment);
    void logScannerOutput (const juce::String& fileOrIdentifier, const juce::String& text);
    juce::StringArray examine (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier,
                               const juce::StringArray& environment);
    bool findLV2Types (LV2BundlePluginFormat& format, juce::OwnedArray<PluginDescription>& result,
                       const juce::String& uri);

    const juce::File scannerProgram;
    juce::PropertiesFile* const settings;
    const Reporter reporter;
    std::atomic<bool> unavailable { false };
    std::atomic<bool> reported { false };

    // The run that describes every LV2 plug-in of a scan: not yet, going on, or over.
    enum class AllLV2Run { notYet, running, over };

    std::mutex keptMutex;
    std::condition_variable allLV2RunEnded;
    AllLV2Run allLV2Run = AllLV2Run::notYet;
    std::map<juce::String, juce::Array<PluginDescription>> keptDescriptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuxRackPluginScanner)
};

} // namespace vux
