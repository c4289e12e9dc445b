#pragma once

#include "plugins/KnownPluginList.h"

#include <atomic>
#include <functional>

namespace vux
{

/** The candidate files of one format in a set of folders, taken one at a time from the end
    of the list towards the front, each examined through the known list.

    Several files are examined at once, each by a scanner process of its own, but the list
    is changed only by the thread that runs the scan, file after file in the order they are
    taken: what the list holds afterwards (descriptions, failed entries, their order) is what
    examining one file at a time gives.

    Files named in the dead man's pedal file (the files being scanned when the host last
    died) are moved to the end of the list and recorded as failed until a scan reaches them
    again. While a file is examined it is named in the pedal file.
*/
class PluginDirectoryScanner
{
public:
    /** `numJobs`: how many files may be examined at once (1: one after the other). */
    PluginDirectoryScanner (KnownPluginList& listToAddTo, juce::AudioPluginFormat& formatToLookFor,
                            juce::FileSearchPath directoriesToSearch, bool recursive,
                            const juce::File& deadMansPedalFile, int numJobs = getDefaultNumJobs());
    ~PluginDirectoryScanner();

    /** Takes every file left and examines each whose listing is not up to date, recording the
        results in the list on the calling thread. `aboutToTake` is called on this thread
        with each file before it is taken; `shouldStop` is asked before each: once it says
        yes, the files already taken are finished and the rest are left.
    */
    void scanRemainingFiles (const std::function<void (const juce::String& file)>& aboutToTake,
                             const std::function<bool()>& shouldStop);

    /** The share of the files taken and recorded, 0 to 1. */
    float getProgress() const noexcept           { return progress; }
    int getNumFiles() const noexcept             { return files.size(); }
    const juce::StringArray& getFiles() const    { return files; }

    /** As many as the cores this process may run on, at most 8. */
    static int getDefaultNumJobs();

    /** Adds every path named in the pedal file to the list's failed entries. */
    static void applyBlacklistingsFromDeadMansPedal (KnownPluginList& list, const juce::File& deadMansPedalFile);

    static juce::StringArray readDeadMansPedalFile (const juce::File& file);

private:
    class ScanJobs;
    struct TakenFile;

    bool wouldExamine (const juce::String& file) const;
    void record (TakenFile& taken);
    void nameInPedalFile (const juce::String& file, bool isBeingExamined) const;
    void setDeadMansPedalFile (const juce::StringArray& lines) const;
    void updateProgress() noexcept;

    KnownPluginList& list;
    juce::AudioPluginFormat& format;
    const juce::File deadMansPedalFile;
    const int numJobs;
    juce::StringArray files;
    std::atomic<int> nextIndex { 0 };
    int numRecorded = 0;
    std::atomic<float> progress { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginDirectoryScanner)
};

} // namespace vux
