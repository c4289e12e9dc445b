#include "plugins/PluginDirectoryScanner.h"

namespace vux
{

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

PluginDirectoryScanner::PluginDirectoryScanner (KnownPluginList& listToAddTo,
                                                juce::AudioPluginFormat& formatToLookFor,
                                                juce::FileSearchPath directoriesToSearch,
                                                bool recursive,
                                                const juce::File& deadMansPedal)
    : list (listToAddTo), format (formatToLookFor), deadMansPedalFile (deadMansPedal)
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

juce::String PluginDirectoryScanner::getNextFile() const
{
    return files[nextIndex.load() - 1];
}

bool PluginDirectoryScanner::scanNextFile()
{
    const auto index = --nextIndex;

    if (index >= 0)
    {
        const auto file = files[index];

        if (file.isNotEmpty() && ! list.isListingUpToDate (file, format))
        {
            auto crashed = readDeadMansPedalFile (deadMansPedalFile);
            crashed.removeString (file);
            crashed.add (file);
            setDeadMansPedalFile (crashed);

            juce::OwnedArray<PluginDescription> found;
            list.scanAndAddFile (file, format, found);

            crashed.removeString (file);
            setDeadMansPedalFile (crashed);
        }
    }

    updateProgress();
    return index > 0;
}

void PluginDirectoryScanner::updateProgress() noexcept
{
    progress = files.isEmpty() ? 1.0f
                               : 1.0f - (float) juce::jmax (0, nextIndex.load()) / (float) files.size();
}

void PluginDirectoryScanner::setDeadMansPedalFile (const juce::StringArray& lines) const
{
    if (deadMansPedalFile.getFullPathName().isNotEmpty())
        deadMansPedalFile.replaceWithText (lines.joinIntoString ("\n"), true, true, "\r\n");
}

} // namespace vux
