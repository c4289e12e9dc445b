#pragma once

#include "plugins/KnownPluginList.h"

#include <atomic>

namespace vux
{

/** The candidate files of one format in a set of folders, taken one at a time from the end
    of the list towards the front, each examined through the known list.

    Files named in the dead man's pedal file (the files being scanned when the host last
    died) are moved to the end of the list and recorded as failed until a scan reaches them
    again. While a file is examined it is named in the pedal file.
*/
class PluginDirectoryScanner
{
public:
    PluginDirectoryScanner (KnownPluginList& listToAddTo, juce::AudioPluginFormat& formatToLookFor,
                            juce::FileSearchPath directoriesToSearch, bool recursive,
                            const juce::File& deadMansPedalFile);
    ~PluginDirectoryScanner();

    /** The file the next scanNextFile() takes; empty when none is left. */
    juce::String getNextFile() const;

    /** Examines the next file unless its listing is up to date; false when it was the last. */
    bool scanNextFile();

    float getProgress() const noexcept           { return progress; }
    int getNumFiles() const noexcept             { return files.size(); }
    const juce::StringArray& getFiles() const    { return files; }

    /** Adds every path named in the pedal file to the list's failed entries. */
    static void applyBlacklistingsFromDeadMansPedal (KnownPluginList& list, const juce::File& deadMansPedalFile);

    static juce::StringArray readDeadMansPedalFile (const juce::File& file);

private:
    void setDeadMansPedalFile (const juce::StringArray& lines) const;
    void updateProgress() noexcept;

    KnownPluginList& list;
    juce::AudioPluginFormat& format;
    const juce::File deadMansPedalFile;
    juce::StringArray files;
    std::atomic<int> nextIndex { 0 };
    std::atomic<float> progress { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginDirectoryScanner)
};

} // namespace vux
