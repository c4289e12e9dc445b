#pragma once

#include "setlist/Setlist.h"

#include <functional>

namespace vux
{

/** Song files (".vxsong", root `SONGFILE`): one song with the rackspaces it uses, written
    from one show and read into another.

    Every question and window of an import or export goes through `prompts`, which start
    out showing the real dialogs; tests answer them instead. Message thread only.
*/
class SongFileExchange
{
public:
    SongFileExchange();

    struct Prompts
    {
        /** The file to export to, starting at the proposed one; a default file for cancel. */
        std::function<juce::File (const juce::File& proposed)> chooseExportFile;

        /** The song files to import; empty for cancel. */
        std::function<juce::Array<juce::File>()> chooseImportFiles;

        /** Asks whether to import an existing rackspace again (true) or reuse it. With a
            toggle, it holds "Do not ask again during this import." in and out. */
        std::function<bool (const juce::String& message, bool* doNotAskAgain)> askReimport;

        std::function<void (const juce::String& title, const juce::String& message)> showInfoBox;

        /** The batch window: shown with a text and progress, and hidden with an empty text
            and a negative progress. */
        std::function<void (const juce::String& text, double progress)> showProgress;
    };

    Prompts prompts;

    /** The real dialogs and windows. */
    static Prompts makeDefaultPrompts();

    /** Milliseconds of message loop after each imported rackspace and before each file of a
        batch, so the windows repaint and queued work runs. */
    int rackspaceSettleMilliseconds = 500;
    int fileSettleMilliseconds = 100;

    enum AskState { ask = 0, importAgain = 1, reuse = 2 };

    //==============================================================================
    /** False when the file could not be written. An empty path asks for one; cancelling
        writes nothing and counts as success. */
    bool exportSongFile (const Song& song, const juce::String& path);

    /** The import's message, empty when all went well. An empty path asks for files. */
    juce::String importSongFiles (const juce::String& path, int& askState);

    /** Imports several files, with a progress window and a report of the files that failed. */
    void importSongFileList (const juce::StringArray& paths);

    /** Writes every song of the setlist into the folder, one file per song named after it.
        Returns a line for each song that could not be written. */
    juce::StringArray exportSetlistSongs (const Setlist& setlist, const juce::File& folder);

    /** The song's file name without extension: a single legal path component. */
    static juce::String makeLegalFileName (const juce::String& name);

    /** The song file's element. */
    static std::unique_ptr<juce::XmlElement> createSongFileXml (const Song& song);

private:
    juce::String importSongFile (const juce::File& file, bool inBatch, int& askState);
    bool decideReimport (const RackSpace& existing, bool inBatch, int& askState);
    void importRackSpace (const juce::XmlElement& element, bool keepOwnUid,
                          std::map<juce::String, juce::String>& importMap, const juce::String& uid);
    static void runMessageLoop (int milliseconds);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongFileExchange)
};

} // namespace vux
