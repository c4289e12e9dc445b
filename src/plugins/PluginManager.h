#pragma once

#include "plugins/KnownPluginList.h"
#include "plugins/PluginDirectoryScanner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace vux
{

/** Looks for new and changed plug-ins, format after format, and records them in the known
    list.

    A scan job examines each format's folders on a background thread of its own; progress,
    the hand-over to the next format and the end of the scan are posted to the message
    thread. When the notify flag is set, the end is announced with MSG_PLUGIN_SCAN_FINISHED.
*/
class PluginManager
{
public:
    /** Progress 0..1 and the text to show, on the message thread, before each file. */
    using ProgressCallback = std::function<void (float progress, const juce::String& text)>;

    /** `settings` may be null; `broadcaster` hears the end of scans while notifying. The
        paths left in the dead man's pedal file become failed entries, and the file goes.
    */
    PluginManager (juce::AudioPluginFormatManager& formats, KnownPluginList& list,
                   juce::PropertiesFile* settings, juce::File deadMansPedalFile,
                   juce::ActionBroadcaster* broadcaster);
    ~PluginManager();

    /** "RecentlyCrashedPluginsList" beside the settings file. */
    static juce::File getDeadMansPedalFileFor (const juce::PropertiesFile* settings);

    /** The format's folders on this platform. */
    static juce::FileSearchPath getDefaultSearchPath (juce::AudioPluginFormat& format);

    /** "lastPluginScanPath_" + the format's name. */
    static juce::String getScanPathKey (const juce::AudioPluginFormat& format);

    /** Starts a new scan job, replacing a running one. With a callback, progress goes to it;
        without, a modal progress window shows it. Message thread.
    */
    void startScanning (ProgressCallback callback);

    bool isScanning() const noexcept                        { return currentScan != nullptr; }

    void setNotifyWhenFinished (bool shouldNotify) noexcept { notifyWhenFinished = shouldNotify; }

    KnownPluginList& getKnownPluginList() noexcept          { return list; }

    class Scanner;

private:
    void finishScan();

    juce::AudioPluginFormatManager& formats;
    KnownPluginList& list;
    juce::PropertiesFile* const settings;
    const juce::File deadMansPedalFile;
    juce::ActionBroadcaster* const broadcaster;
    bool notifyWhenFinished = true;
    int lastJobId = 0;
    std::unique_ptr<Scanner> currentScan;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginManager)
};

//==============================================================================
/** One scan job: one background loop per format, started from the message thread. */
class PluginManager::Scanner
{
public:
    Scanner (PluginManager& owner, ProgressCallback callback);
    ~Scanner();

    /** Prepares and launches the scan of the current format. Message thread. */
    void startScan();

    double getProgress() const noexcept { return progress; }

private:
    class ScanThread;

    void runScanLoop (const juce::Thread& self);
    void reportProgress (const juce::String& shownName);
    void postToOwner (std::function<void (PluginManager&)> call);

    PluginManager& owner;
    // Made on the message thread; the scan thread's posted calls only copy it.
    const juce::WeakReference<PluginManager> weakOwner;
    const int jobId;
    juce::AudioPluginFormat* format = nullptr;
    juce::PropertiesFile* propertiesToUse = nullptr;
    std::unique_ptr<PluginDirectoryScanner> directoryScanner;
    std::unique_ptr<juce::AlertWindow> progressWindow;
    juce::FileSearchPath pathList;
    double progress = 0.0;
    int formatIndex = 0;
    ProgressCallback progressCallback;
    std::unique_ptr<ScanThread> thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Scanner)
};

} // namespace vux
