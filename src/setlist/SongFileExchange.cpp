/*
 * Writes a song together with the rackspaces its parts use into one XML file, and brings such
 * files back into the running show. importSongFiles is the way in: without a path it asks for
 * files, and for several it hands over to importSongFileList, which calls it again with a path for
 * each usable file. Within a file the rackspaces are imported before the songs, joined by a map
 * from the uid in the file to that of the new rackspace. The manager's importing flag is set
 * meanwhile, which keeps songs from activating parts.
 */
#include "setlist/SongFileExchange.h"

#include "app/GuardedXmlReader.h"
#include "app/Settling.h"
#include "document/RackSpace.h"
#include "setlist/SetlistManager.h"
#include "setlist/SetlistServices.h"
#include "setlist/SetlistXml.h"
#include "app/FileReplacement.h"

namespace vux
{

using namespace setlist;

namespace
{
constexpr const char* songFileExtension = ".vxsong";

/** Sets the importing flag for as long as it lives, and clears it only when asked to. */
struct ImportingFlag
{
    explicit ImportingFlag (bool clearAtEnd) : clear (clearAtEnd) { SetlistManager::createInstance().setImporting (true); }

    ~ImportingFlag()
    {
        if (clear)
            SetlistManager::createInstance().setImporting (false);
    }

    const bool clear;
};
} // namespace

SongFileExchange::SongFileExchange()
{
    prompts = makeDefaultPrompts();
}

juce::String SongFileExchange::makeLegalFileName (const juce::String& name)
{
    // Path separators and reserved characters are dropped, not replaced: "AC/DC: Live" becomes
    // "ACDC Live".
    auto legal = name.removeCharacters ("\"#@,;:<>*^|?\\/");

    // Control characters and leading dots would make a hidden, special or unusable name.
    juce::String printable;

    for (auto c : legal)
        if (c >= 0x20 && c != 0x7f)
            printable += juce::String::charToString (c);

    printable = printable.trimCharactersAtStart (".").trim().substring (0, 128).trim();
    return printable.isEmpty() ? juce::String ("unnamed") : printable;
}

std::unique_ptr<juce::XmlElement> SongFileExchange::createSongFileXml (const Song& song)
{
    auto root = std::make_unique<juce::XmlElement> ("SONGFILE");
    juce::Array<RackSpace*> rackSpaces;
    // Parts that share a rackspace add it once, so the file holds no duplicates.
    song.collectRackspaces (rackSpaces);

    for (auto* rackSpace : rackSpaces)
        root->addChildElement (rackSpace->createXml (false).release());

    root->addChildElement (song.createXml().release());
    return root;
}

bool SongFileExchange::exportSongFile (const Song& song, const juce::String& path)
{
    auto target = juce::File();

    if (path.isNotEmpty())
    {
        target = juce::File (path);
    }
    else
    {
        const auto proposed = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                  .getChildFile (makeLegalFileName (song.songName) + songFileExtension);
        target = prompts.chooseExportFile (proposed);

        // Cancelling the chooser counts as success, so the caller does not report a failed export.
        if (target == juce::File())
            return true;

        if (target.getFileExtension().isEmpty())
            target = target.withFileExtension (songFileExtension);
    }

    const auto xml = createSongFileXml (song);
    return FileReplacement::replaceWithXml (target, *xml, {}).wasOk();
}

juce::StringArray SongFileExchange::exportSetlistSongs (const Setlist& setlist, const juce::File& folder)
{
    juce::StringArray failures;

    for (auto* song : setlist.songs)
    {
        const auto file = folder.getChildFile (makeLegalFileName (song->songName) + songFileExtension);

        // Passing a full path keeps the export from opening the file chooser for each song. A
        // failure is noted and the other songs still follow.
        if (! exportSongFile (*song, file.getFullPathName()))
            failures.add ("Song: '" + song->songName + "' could not be exported!");
    }

    return failures;
}

//==============================================================================
juce::String SongFileExchange::importSongFiles (const juce::String& path, int& askState)
{
    const auto inBatch = path.isNotEmpty();
    // In a batch the flag stays set when this call ends, so that it holds between the files;
    // importSongFileList clears it after the last one.
    const ImportingFlag flag (! inBatch);
    juce::String message;

    if (inBatch)
    {
        message = importSongFile (juce::File (path), true, askState);
    }
    else
    {
        const auto chosen = prompts.chooseImportFiles();

        if (chosen.size() == 1)
        {
            message = importSongFile (chosen.getFirst(), false, askState);
        }
        else if (chosen.size() > 1)
        {
            juce::StringArray paths;

            for (const auto& file : chosen)
                if (file.existsAsFile())
                    paths.add (file.getFullPathName());

            // The list reports its own problems in an info box, so the message returned here stays
            // empty.
            importSongFileList (paths);
        }
    }

    broadcast (MSG_SETLIST_CHANGED);
    return message;
}

juce::String SongFileExchange::importSongFile (const juce::File& file, bool inBatch, int& askState)
{
    if (! file.exists())
        return {};

    if (auto check = GuardedXmlReader::checkNothingButARegularFile (file); check.failed())
        return check.getErrorMessage();

    const auto root = GuardedXmlReader::parseFile (file);
    // The root's name must match exactly, while the song element is found ignoring case.
    const auto* firstSong = root != nullptr && root->hasTagName ("SONGFILE") ? SetlistXml::findChild (*root, "SONG") : nullptr;

    if (firstSong == nullptr)
        return "Invalid song file.";

    auto& setlists = SetlistManager::createInstance();
    const auto uid = firstSong->getStringAttribute ("uid");
    const auto name = firstSong->getStringAttribute ("songName");

    // Only the first song of the file is compared, and uid and name must both match; a song
    // renamed since then is imported beside the old one.
    for (auto* song : setlists.getMasterList().songs)
        if (song->uid == uid && song->songName.equalsIgnoreCase (name))
            return "Song already exists.";

    std::map<juce::String, juce::String> importMap;
    auto* manager = show();

    // The rackspaces must exist before the songs are read, because restoring a part looks its
    // rackspace up by uid.
    SetlistXml::forEachChild (*root, "RACKSPACE", [&] (const juce::XmlElement& element)
    {
        const auto rackSpaceUid = element.getStringAttribute ("uid");
        auto* existing = manager->getRackSpaceByUid (rackSpaceUid);

        // The question is put only for a rackspace whose uid the show already has; a new one is
        // imported without asking.
        if (existing == nullptr || decideReimport (*existing, inBatch, askState))
            importRackSpace (element, existing != nullptr, importMap, rackSpaceUid);
    });

    SetlistXml::forEachChild (*root, "SONG", [&] (const juce::XmlElement& element)
    {
        auto song = Song::restoreFromXml (element, true, &importMap);

        if (auto* setlist = setlists.getActiveSetlist())
            setlist->addSong (song.release(), false); // the master list takes it over
    });

    return {};
}

bool SongFileExchange::decideReimport (const RackSpace& existing, bool inBatch, int& askState)
{
    // An earlier answer that was kept settles the matter without a prompt.
    if (askState == importAgain || askState == reuse)
        return askState == importAgain;

    const auto message = "One or more rackspaces used in this song already exist in this vux file (Example: '"
                       + existing.getName()
                       + "')\n\nDo you want to re-import these rackspaces from the song file or reuse the existing ones?";
    auto doNotAskAgain = false;
    const auto reimport = prompts.askReimport (message, inBatch ? &doNotAskAgain : nullptr);

    // For a single file one answer covers all its rackspaces. In a batch the answer is kept only
    // when the user ticks the box, and then holds for the files that follow as well.
    if (! inBatch || doNotAskAgain)
        askState = reimport ? importAgain : reuse;

    return reimport;
}

void SongFileExchange::importRackSpace (const juce::XmlElement& element, bool keepOwnUid,
                                        std::map<juce::String, juce::String>& importMap, const juce::String& uid)
{
    auto* manager = show();
    auto* rackSpace = manager->getRackSpace (manager->createNewRackSpace (false));

    if (rackSpace == nullptr)
        return;

    int requiredInputs = 0, requiredOutputs = 0;
    rackSpace->restoreFromXml (element, requiredInputs, requiredOutputs, keepOwnUid, false, true);

    // A rackspace that keeps its own uid cannot be found by the one in the file, so the map leads
    // the song's parts to it. Without an entry they look for the file's uid.
    if (keepOwnUid)
        importMap[uid] = rackSpace->uid;

    runMessageLoop (rackspaceSettleMilliseconds);
}

void SongFileExchange::importSongFileList (const juce::StringArray& paths)
{
    prompts.showProgress ("Importing...", 0.0);
    // One state serves the whole list, so an answer kept at the first file still counts at the
    // last.
    int askState = ask;
    juce::String report;
    double progress = 0.0;

    for (const auto& path : paths)
    {
        SetlistManager::createInstance().setImporting (true);
        const juce::File file (path);

        if (! path.endsWith (songFileExtension) || ! file.existsAsFile())
            continue;

        // Each imported file adds an equal share, a quarter for four paths. Skipped paths add
        // nothing, so the bar may end below 1.
        progress += 1.0 / paths.size();
        prompts.showProgress ("Importing " + file.getFileName(), progress);
        runMessageLoop (fileSettleMilliseconds);

        // An empty message means there is nothing to report; others are gathered so that one bad
        // file does not stop the rest.
        if (const auto message = importSongFiles (path, askState); message.isNotEmpty())
            report << file.getFileName() << " : " << message << "\n";
    }

    prompts.showProgress ({}, -1.0);

    if (report.isNotEmpty())
        prompts.showInfoBox ("Import issues", report);

    // The calls for single files leave the flag set, so it has to be cleared here.
    SetlistManager::createInstance().setImporting (false);
}

void SongFileExchange::runMessageLoop (int milliseconds)
{
    // Without a message manager there is no loop to run, and the wait is skipped.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        Settling::settle (milliseconds);
}

} // namespace vux
