#include "plugins/PluginDirectoryScanner.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sched.h>

namespace vux
{

/** One file as the scan takes it: examined by a job unless its listing was up to date. */
struct PluginDirectoryScanner::TakenFile
{
    juce::String file;
    bool examined = false;
    KnownPluginList::ScanResult result;
    std::atomic<bool> done { false };
};

//==============================================================================
/** The threads that examine files, each running one scanner process at a time. */
class PluginDirectoryScanner::ScanJobs
{
public:
    ScanJobs (KnownPluginList& listToUse, juce::AudioPluginFormat& formatToUse, int numThreads)
        : list (listToUse), format (formatToUse), numJobs (numThreads)
    {
        for (int i = 0; i < numThreads; ++i)
        {
            threads.add (new JobThread (*this));
            threads.getLast()->startThread();
        }
    }

    ~ScanJobs()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }

        wakeUp.notify_all();
        threads.clear();
    }

    /** True while fewer files are waiting or being examined than there are jobs. */
    bool hasFreeJob() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return numBusy < numJobs;
    }

    void add (std::shared_ptr<TakenFile> taken)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            waiting.push_back (std::move (taken));
            ++numBusy;
        }

        wakeUp.notify_one();
    }

    /** Returns when a file's examination has ended, or after the time given. */
    void waitForAnEnd (int milliseconds)  { anEnd.wait (milliseconds); }

private:
    class JobThread : public juce::Thread
    {
    public:
        explicit JobThread (ScanJobs& ownerToUse) : juce::Thread ("Plugin Scan Job"), owner (ownerToUse) {}
        ~JobThread() override { stopThread (-1); }

        void run() override { owner.work(); }

    private:
        ScanJobs& owner;
    };

    void work()
    {
        for (;;)
        {
            std::shared_ptr<TakenFile> taken;

            {
                std::unique_lock<std::mutex> lock (mutex);
                wakeUp.wait (lock, [this] { return stopping || ! waiting.empty(); });

                if (waiting.empty())
                    return;

                taken = waiting.front();
                waiting.pop_front();
            }

            taken->result = list.examineFile (taken->file, format);
            taken->done = true;

            {
                const std::lock_guard<std::mutex> lock (mutex);
                --numBusy;
            }

            anEnd.signal();
        }
    }

    KnownPluginList& list;
    juce::AudioPluginFormat& format;
    const int numJobs;

    mutable std::mutex mutex;
    std::condition_variable wakeUp;
    std::deque<std::shared_ptr<TakenFile>> waiting;
    int numBusy = 0;
    bool stopping = false;

    juce::WaitableEvent anEnd;
    juce::OwnedArray<JobThread> threads;

    JUCE_DECLARE_NON_COPYABLE (ScanJobs)
};

//==============================================================================
juce::StringArray PluginDirectoryScanner::readDeadMansPedalFile (const juce::File& file)
{
    juce::StringArray lines;
    file.readLines (lines);
    lines.removeEmptyStrings();
    return lines;
}

void PluginDirectoryScanner::applyBlacklistingsFromDeadMansPedal (KnownPluginList& list,
                                                                  const juce::File& deadMansPedalFile)
{
    for (auto& crashed : readDeadMansPedalFile (deadMansPedalFile))
        list.addToBlacklist (crashed);
}

int PluginDirectoryScanner::getDefaultNumJobs()
{
    // The cores this process may use, which a machine shared through CPU affinity limits.
    cpu_set_t cores;
    CPU_ZERO (&cores);
    const auto available = ::sched_getaffinity (0, sizeof (cores), &cores) == 0 ? CPU_COUNT (&cores)
                                                                                : juce::SystemStats::getNumCpus();
    return juce::jlimit (1, 8, available);
}

PluginDirectoryScanner::PluginDirectoryScanner (KnownPluginList& listToAddTo,
                                                juce::AudioPluginFormat& formatToLookFor,
                                                juce::FileSearchPath directoriesToSearch,
                                                bool recursive,
                                                const juce::File& deadMansPedal,
                                                int numJobsToUse)
    : list (listToAddTo), format (formatToLookFor), deadMansPedalFile (deadMansPedal),
      numJobs (juce::jmax (1, numJobsToUse))
{
    directoriesToSearch.removeRedundantPaths();
    files = format.searchPathsForPlugins (directoriesToSearch, recursive, false);

    // The files that were being scanned when the host last died go to the end of the list
    // (which is taken first) and count as failed until a scan reaches them again.
    for (auto& crashed : readDeadMansPedalFile (deadMansPedalFile))
        for (int i = files.size(); --i >= 0;)
            if (files[i] == crashed)
                files.move (i, -1);

    applyBlacklistingsFromDeadMansPedal (list, deadMansPedalFile);
    nextIndex = files.size();
}

PluginDirectoryScanner::~PluginDirectoryScanner()
{
    list.scanFinished();
}

bool PluginDirectoryScanner::wouldExamine (const juce::String& file) const
{
    return file.isNotEmpty() && ! list.isListingUpToDate (file, format) && list.needsScanning (file, format);
}

void PluginDirectoryScanner::scanRemainingFiles (const std::function<void (const juce::String& file)>& aboutToTake,
                                                 const std::function<bool()>& shouldStop)
{
    // Taken, in order, and not recorded yet.
    std::deque<std::shared_ptr<TakenFile>> taken;
    std::unique_ptr<ScanJobs> jobs;

    for (;;)
    {
        while (nextIndex.load() > 0 && ! shouldStop() && (jobs == nullptr || jobs->hasFreeJob()))
        {
            aboutToTake (files[nextIndex.load() - 1]);

            auto next = std::make_shared<TakenFile>();
            next->file = files[--nextIndex];

            // A file taken twice is examined once; its second turn comes when it is recorded.
            next->examined = wouldExamine (next->file)
                             && std::none_of (taken.begin(), taken.end(), [&] (auto& t) { return t->examined && t->file == next->file; });
            taken.push_back (next);

            if (! next->examined)
            {
                next->done = true;
                continue;
            }

            nameInPedalFile (next->file, true);

            if (jobs == nullptr)
                jobs = std::make_unique<ScanJobs> (list, format, numJobs);

            jobs->add (next);
        }

        while (! taken.empty() && taken.front()->done)
        {
            record (*taken.front());
            taken.pop_front();
            ++numRecorded;
            updateProgress();
        }

        if (taken.empty() && (nextIndex.load() <= 0 || shouldStop()))
            break;

        if (jobs != nullptr)
            jobs->waitForAnEnd (50);
    }

    if (nextIndex.load() <= 0)
        progress = 1.0f;
}

void PluginDirectoryScanner::record (TakenFile& next)
{
    // The list has changed since the file was taken only by the files taken before it: what
    // one-at-a-time scanning would do with the file is decided now.
    juce::OwnedArray<PluginDescription> found;
    const bool examineNow = wouldExamine (next.file);

    if (next.examined && examineNow)
    {
        list.addScanResult (next.file, next.result, found);
    }
    else if (examineNow)
    {
        nameInPedalFile (next.file, true);
        list.scanAndAddFile (next.file, format, found);
        nameInPedalFile (next.file, false);
    }

    if (next.examined)
        nameInPedalFile (next.file, false);
}

void PluginDirectoryScanner::nameInPedalFile (const juce::String& file, bool isBeingExamined) const
{
    auto lines = readDeadMansPedalFile (deadMansPedalFile);
    lines.removeString (file);

    if (isBeingExamined)
        lines.add (file);

    setDeadMansPedalFile (lines);
}

void PluginDirectoryScanner::updateProgress() noexcept
{
    // Counted by the files recorded, not by those taken: several may be examined at once.
    progress = files.isEmpty() ? 1.0f : (float) numRecorded / (float) files.size();
}

void PluginDirectoryScanner::setDeadMansPedalFile (const juce::StringArray& lines) const
{
    if (deadMansPedalFile.getFullPathName().isNotEmpty())
        deadMansPedalFile.replaceWithText (lines.joinIntoString ("\n"), true, true, "\r\n");
}

} // namespace vux
