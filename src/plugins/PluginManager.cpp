/*
 * Scans the registered formats one after another, passing control between two threads. startScan()
 * prepares a format on the message thread and starts a background loop; the loop works through the
 * files, advances formatIndex and posts back, and that call starts the next format or ends the
 * scan in finishScan(). Progress travels the same way through postToOwner(), which drops calls
 * from a job that is no longer current.
 */
#include "plugins/PluginManager.h"

#include "app/AppSettings.h"
#include "app/NotificationNames.h"

namespace vux
{

namespace
{
constexpr const char* progressTitle = "Scanning for new or updated plugins...";
constexpr const char* patienceText = "\n\nPlease be patient - this may take a while...";
} // namespace

//==============================================================================
class PluginManager::Scanner::ScanThread : public juce::Thread
{
public:
    explicit ScanThread (Scanner& scannerToRun) : juce::Thread ("Plugin Scanner"), scanner (scannerToRun) {}
    // -1 waits without a time limit: the thread uses the scanner's members, so it must have ended
    // before they go.
    ~ScanThread() override { stopThread (-1); }

    void run() override { scanner.runScanLoop (*this); }

private:
    Scanner& scanner;
};

//==============================================================================
PluginManager::PluginManager (juce::AudioPluginFormatManager& formatsToUse, KnownPluginList& listToUse,
                              juce::PropertiesFile* settingsToUse, juce::File pedalFile,
                              juce::ActionBroadcaster* broadcasterToUse)
    : formats (formatsToUse),
      list (listToUse),
      settings (settingsToUse),
      deadMansPedalFile (std::move (pedalFile)),
      broadcaster (broadcasterToUse)
{
    // The names are read before the file is deleted; the other way round they would be lost.
    PluginDirectoryScanner::applyBlacklistingsFromDeadMansPedal (list, deadMansPedalFile);
    deadMansPedalFile.deleteFile();

    // The list starts in name order, as the manager's table shows it, also when no window is
    // ever opened: the menus and the quick plug-in finder follow the list's order.
    list.sort (KnownPluginList::SortMethod::sortAlphabetically, true);
}

PluginManager::~PluginManager()
{
    // Ending the job first joins its thread, which still uses the list and the pedal file path.
    // Clearing the reference then makes calls still queued find a null owner.
    currentScan.reset();
    masterReference.clear();
}

juce::File PluginManager::getDeadMansPedalFileFor (const juce::PropertiesFile* settingsFile)
{
    const auto folder = settingsFile != nullptr ? settingsFile->getFile().getParentDirectory()
                                                : AppSettings::getSettingsFolder();
    return folder.getChildFile ("RecentlyCrashedPluginsList");
}

juce::FileSearchPath PluginManager::getDefaultSearchPath (juce::AudioPluginFormat& format)
{
    const auto name = format.getName();

    if (name == "VST3")
        return juce::FileSearchPath ("~/.vst3;/usr/lib/vst3;/usr/local/lib/vst3");

    if (name == "LV2")
        return juce::FileSearchPath ("~/.lv2;/usr/lib/lv2;/usr/local/lib/lv2");

    if (name == "VST")
        return juce::FileSearchPath ("~/.vst;/usr/lib/vst;/usr/lib/lxvst;/usr/local/lib/vst");

    return format.getDefaultLocationsToSearch();
}

juce::String PluginManager::getScanPathKey (const juce::AudioPluginFormat& format)
{
    return "lastPluginScanPath_" + format.getName();
}

void PluginManager::startScanning (ProgressCallback callback)
{
    // Reset separately because the assignment below would build the new job before destroying the
    // old one, leaving two threads at work on one list. Calls the old job had queued carry its
    // lower id, say 1 against 2, and are dropped.
    currentScan.reset();
    currentScan = std::make_unique<Scanner> (*this, std::move (callback));
    currentScan->startScan();
}

void PluginManager::finishScan()
{
    // From the last to the first, so the indexes of those still to be checked stay valid.
    const auto types = list.getTypes();

    for (int i = types.size(); --i >= 0;)
    {
        const auto& desc = types.getReference (i);
        juce::AudioPluginFormat* formatOfPlugin = nullptr;

        for (auto* candidate : formats.getFormats())
            if (candidate->getName() == desc.pluginFormatName)
                formatOfPlugin = candidate;

        // An entry also goes when its format is not among the registered ones.
        if (formatOfPlugin == nullptr || ! formatOfPlugin->doesPluginStillExist (desc))
            list.removeType (i);
    }

    // What the scan added came at the end; the menus and the finder list by name.
    list.sort (KnownPluginList::SortMethod::sortAlphabetically, true);
    // Before the announcement, so isScanning() is already false for whoever hears it. When
    // startScan() called this method, the reset deletes the very job it runs in.
    currentScan.reset();

    if (notifyWhenFinished && broadcaster != nullptr)
        broadcaster->sendActionMessage (MSG_PLUGIN_SCAN_FINISHED);
}

//==============================================================================
PluginManager::Scanner::Scanner (PluginManager& ownerToUse, ProgressCallback callback)
    : owner (ownerToUse),
      weakOwner (&ownerToUse),
      jobId (++ownerToUse.lastJobId),
      propertiesToUse (ownerToUse.settings),
      progressCallback (std::move (callback))
{
}

PluginManager::Scanner::~Scanner()
{
    if (thread != nullptr)
        thread->signalThreadShouldExit();

    // Blocks until the files already taken are finished, as the directory scanner completes those
    // even after the exit signal.
    thread.reset();

    if (progressWindow != nullptr && progressWindow->isCurrentlyModal (false))
        progressWindow->exitModalState (0);
}

void PluginManager::Scanner::startScan()
{
    // On a hand-over the previous loop has posted its last call but may still be returning; it is
    // joined before the format and directory scanner it uses are replaced.
    thread.reset();
    progress = 0.0;
    format = owner.formats.getFormat (formatIndex);

    if (format == nullptr)
    {
        // This deletes the scanner, so nothing of it may be used afterwards.
        owner.finishScan();
        return;
    }

    const auto defaults = getDefaultSearchPath (*format);

    if (defaults.getNumPaths() > 0)
    {
        pathList = defaults;

        // Folders stored under the format's key take precedence; the defaults serve only while the
        // key is absent.
        if (propertiesToUse != nullptr)
            pathList = juce::FileSearchPath (propertiesToUse->getValue (getScanPathKey (*format), defaults.toString()));
    }

    directoryScanner = std::make_unique<PluginDirectoryScanner> (owner.list, *format, pathList, true,
                                                                  owner.deadMansPedalFile);

    if (propertiesToUse != nullptr)
    {
        propertiesToUse->setValue (getScanPathKey (*format), pathList.toString());
        propertiesToUse->saveIfNeeded();
    }

    // Made for the first format and kept for the later ones, since the job lives on between them.
    if (progressCallback == nullptr && progressWindow == nullptr)
    {
        progressWindow = std::make_unique<juce::AlertWindow> (progressTitle, patienceText, juce::MessageBoxIconType::NoIcon);
        progressWindow->addProgressBarComponent (progress);
        progressWindow->enterModalState();
    }

    thread = std::make_unique<ScanThread> (*this);
    thread->startThread();
}

// Called on the scan thread. The posted function captures copies and never the scanner itself,
// which may be gone by the time the message thread runs it.
void PluginManager::Scanner::postToOwner (std::function<void (PluginManager&)> call)
{
    juce::MessageManager::callAsync ([weakOwner = weakOwner, id = jobId, call = std::move (call)]
    {
        // A scan job replaced or deleted in the meantime has nothing left to do.
        if (auto* manager = weakOwner.get(); manager != nullptr && manager->currentScan != nullptr
                                              && manager->currentScan->jobId == id)
            call (*manager);
    });
}

void PluginManager::Scanner::reportProgress (const juce::String& shownName, double progressNow)
{
    const auto label = format->getName() + " plugins";
    // For a VST3 plug-in shown as Foo, a callback gets "Scanning for plugins..." and, on the next
    // line, "Testing VST3 plugins: Foo"; with an empty name it gets the first line alone.
    auto text = progressCallback != nullptr ? juce::String ("Scanning for plugins...") + "\n"
                                            : "Testing " + label + ":\n" + shownName + patienceText;

    if (progressCallback != nullptr && shownName.isNotEmpty())
        text << "Testing " << label << ": " << shownName;

    // The value the progress bar shows is written here, on the message thread, alone.
    postToOwner ([text, progressNow] (PluginManager& manager)
    {
        auto* scan = manager.currentScan.get();

        if (scan == nullptr)
            return;

        scan->progress = progressNow;

        if (scan->progressCallback != nullptr)
            scan->progressCallback ((float) progressNow, text);
        else if (scan->progressWindow != nullptr)
            scan->progressWindow->setMessage (text);
    });
}

void PluginManager::Scanner::runScanLoop (const juce::Thread& self)
{
    // Several files are examined at once; this thread alone records what they hold.
    directoryScanner->scanRemainingFiles ([this] (const juce::String& next)
    {
        auto shownName = format->getNameOfPluginFromIdentifier (next);

        // A file whose listing is up to date will not be examined, so no name is shown, though
        // progress is still reported.
        if (next.isEmpty() || owner.list.isListingUpToDate (next, *format))
            shownName.clear();

        reportProgress (shownName, directoryScanner->getProgress());
    },
    // Asked through the running thread itself: a scan that is replaced or deleted clears
    // its pointer to the thread before it waits for the thread to end.
    [&self] { return self.threadShouldExit(); });

    if (self.threadShouldExit())
        return;

    // The message thread reads the index only after joining this thread, so it needs no lock. With
    // three formats, 0 becomes 1 and the next one starts; 2 becomes 3 and the scan finishes.
    ++formatIndex;
    const bool lastFormat = formatIndex >= owner.formats.getNumFormats();

    // Posted rather than called: both branches wait for this thread to end, which it could not do
    // from within itself.
    postToOwner ([lastFormat] (PluginManager& manager)
    {
        if (lastFormat)
            manager.finishScan();
        else
            manager.currentScan->startScan();
    });
}

} // namespace vux
