#pragma once

#include "plugins/KnownPluginList.h"
#include "plugins/ScannerProcess.h"

#include <atomic>
#include <functional>

namespace vux
{

/** Examines plug-in files in the separate scanner program, never in this process, so a
    plug-in that crashes or hangs while it is loaded costs only its own entry.

    For each file a temporary result file is made (created exclusively, readable only by
    the user), the program is started from an argument vector (program, token, format
    name, result file, plug-in), watched with a time-out that restarts whenever output
    arrives, and its single-line DESCRIPTIONS documents are read from its output or, when
    the output lacks the completion marker, from the result file.

    A scanner program that is missing or cannot start is reported once, through the
    reporter, and the files are then left alone rather than recorded as failed.
*/
class VuxRackPluginScanner : public KnownPluginList::CustomScanner
{
public:
    using Reporter = std::function<void (const juce::String& message)>;

    /** `scannerProgram`: the program to run; `reporter` hears, once, that it is missing. */
    explicit VuxRackPluginScanner (juce::File scannerProgram, Reporter reporter = {});
    ~VuxRackPluginScanner() override = default;

    /** "vrplscn" beside the running executable. */
    static juce::File getDefaultScannerProgram();

    /** The token every launch passes as the first argument. */
    static constexpr const char* launchToken = "01100101";

    /** The marker that says the piped output holds the complete result. */
    static constexpr const char* completionMarker = "vrplscn_true";

    bool findPluginTypesFor (juce::AudioPluginFormat& format,
                             juce::OwnedArray<PluginDescription>& result,
                             const juce::String& fileOrIdentifier) override;

    bool canScan() override;
    void scanFinished() override {}

    /** Appends the descriptions of every line that is a single-line DESCRIPTIONS
        document; true when the last such document left `result` non-empty.
    */
    static bool readDescriptions (const juce::StringArray& lines, juce::OwnedArray<PluginDescription>& result);

    /** The time-out in seconds ("pluginScannerTimeoutSec", default 59), read at every call. */
    static int getTimeoutSeconds();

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
    juce::String runScanner (const juce::StringArray& arguments);

    const juce::File scannerProgram;
    const Reporter reporter;
    std::atomic<bool> unavailable { false };
    std::atomic<bool> reported { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuxRackPluginScanner)
};

} // namespace vux
