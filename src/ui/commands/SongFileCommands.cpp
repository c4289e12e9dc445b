/*
 * Moves songs between the show and files: song files in and out, ChordPro files in, and the text
 * of the lyrics window. The helpers behind the menu ask for files or a folder and hand them to
 * exportSetlistSongs and importChordProFiles, which can also be called directly with a known
 * folder or list. Songs are remembered by uid wherever a dialog or progress window runs the
 * message loop. Lyrics are stored as a path relative to the lyrics folder, which is why files from
 * elsewhere are copied into it first.
 */
#include "ui/commands/SongFileCommands.h"

#include "app/AppSettings.h"
#include "app/FileChoosers.h"
#include "app/UserDialogs.h"
#include "chordpro/ChordProAST.h"
#include "chordpro/VXChordProWindow.h"
#include "setlist/SongFileExchange.h"
#include "ui/commands/CommandContext.h"
#include "ui/common/CommandIDs.h"
#include "ui/commands/CommandServices.h"
#include "ui/commands/ProgressAlertWindow.h"

namespace vux
{

using namespace commands;

namespace
{
bool inSetlistMode (const ProgramServices& services)
{
    return services.globals.isSetlistMode();
}

void importSongs (const ProgramServices& services)
{
    if (! inSetlistMode (services))
        return;

    SongFileExchange exchange;
    int askState = SongFileExchange::ask;
    const auto error = exchange.importSongFiles ({}, askState);

    // An empty text means there is nothing to report.
    if (error.isNotEmpty())
        showWarningBox ("Error", error);
}

void exportCurrentSong (const ProgramServices& services)
{
    auto* song = findActiveSong (services);

    if (inSetlistMode (services) && song != nullptr)
        SongFileExchange().exportSongFile (*song, {});
}

void chooseFolderAndExportSongs (const ProgramServices& services)
{
    auto* setlist = findActiveSetlist (services);

    if (! inSetlistMode (services) || setlist == nullptr || setlist->getNumSongs() == 0)
        return;

    // Copied now because the setlist may be gone when the chooser returns; exportSetlistSongs
    // looks up the active one for itself.
    const auto name = setlist->name;
    const auto chosen = FileChoosers::chooseFolder ("Please select a folder to export songs to.", {});

    // The chooser gives back an empty File when it is cancelled.
    if (chosen == juce::File())
        return;

    if (chosen.getFullPathName().isEmpty() || ! chosen.exists())
        return;

    const auto folder = SongFileCommands::makeExportFolder (chosen, name);

    if (folder == juce::File())
    {
        showWarningBox ("Error", "The setlist name '" + name + "' cannot be used as a folder name.");
        return;
    }

    SongFileCommands::exportSetlistSongs (services, folder);
}

/** A copy of the outside file in the lyrics folder: the file of that name there when it
    holds the same bytes, else a new file under a name not yet taken. None when copying failed. */
juce::File copyIntoLyricsFolder (const juce::File& source, const juce::File& lyricsFolder)
{
    // The lyrics folder is created when the first copy needs it.
    if (! lyricsFolder.isDirectory() && ! lyricsFolder.createDirectory())
        return {};

    auto target = lyricsFolder.getChildFile (source.getFileName());

    if (target.existsAsFile())
    {
        // The same bytes are already there, so importing one file twice does not leave a second
        // copy.
        if (target.hasIdenticalContentTo (source))
            return target;

        // The name is taken by different content, so a number is added without brackets: song.cho
        // becomes song2.cho.
        target = lyricsFolder.getNonexistentChildFile (source.getFileNameWithoutExtension(), source.getFileExtension(), false);
    }

    return source.copyFileTo (target) ? target : juce::File();
}

// `applyToAll` and `lastAnswer` belong to the caller and last for the whole import, so one answer
// can cover the files that follow.
void updateSongFromChordPro (const ProgramServices& services, const juce::File& file, const juce::File& lyricsFolder,
                             bool& applyToAll, bool& lastAnswer)
{
    ChordProAST document;

    if (! document.setFile (file.getFullPathName()))
        return;

    document.parse();
    const auto title = document.title;
    // The document's subtitle serves as the song's artist.
    const auto artist = document.subtitle;

    // The title is what a file is matched by, so a file without one changes nothing.
    if (title.isEmpty())
        return;

    auto& master = services.setlists.getMasterList();
    Song* song = nullptr;

    for (auto* candidate : master.songs)
    {
        // Case is ignored and the first match wins: a file titled "amazing grace" finds the song
        // "Amazing Grace".
        if (candidate->songName.equalsIgnoreCase (title))
        {
            song = candidate;
            break;
        }
    }

    if (song != nullptr)
    {
        // Taken before the question, since the song pointer may no longer be valid after it.
        const auto uid = song->uid;

        // Once the box is ticked the question is skipped and the last answer, OK or Cancel, holds
        // for later existing songs.
        if (! applyToAll)
            lastAnswer = askToConfirm ("Song '" + title + "' already exists.\nDo you want to update it?", &applyToAll,
                                       "Do this for all other existing songs.", "OK", "Cancel");

        // The question ran the message loop: the song is looked up again.
        song = findSongByUid (services, uid);

        if (song == nullptr)
            return;

        if (lastAnswer)
        {
            // The match ignored case, so this can still change the spelling of the name to the one
            // in the file.
            song->songName = title;
            markShowChanged (services);
            song->songArtist = artist;
            markShowChanged (services);
        }
    }
    else
    {
        song = master.createSong (title);
        song->songArtist = artist;
        markShowChanged (services);
    }

    const auto reference = SongFileCommands::makeLyricsReference (file, lyricsFolder);

    // Compared first, so importing an unchanged reference does not mark the show as changed on its
    // account.
    if (song->songCordsLyrics != reference)
    {
        song->songCordsLyrics = reference;
        markShowChanged (services);
    }
}

void chooseAndImportChordProFiles (const ProgramServices& services)
{
    if (! inSetlistMode (services))
        return;

    const auto files = FileChoosers::chooseFilesToOpen ("Select lyrics-chords file(s)",
                                                        juce::File (services.settings.getChordFolder()),
                                                        "*.vxchord;*.cpro;*.chopro;*.pro;*.crd;*.cho;*.txt");

    if (files.isEmpty())
        return;

    SongFileCommands::importChordProFiles (services, files);
}

void showLyricsWindow (Globals& globals)
{
    if (auto* lyrics = globals.getChordProWindow())
    {
        lyrics->setVisible (true);
        lyrics->toFront (true);
    }
}

void loadOrSaveLyrics (const Globals& globals, bool load)
{
    auto* lyrics = globals.findChordProWindow();

    // A hidden window counts as none: it neither loads nor saves.
    if (lyrics == nullptr || ! lyrics->isVisible())
        return;

    if (load)
        lyrics->loadFromFile();
    else
        lyrics->saveToFile();

    lyrics->toFront (true);
}
} // namespace

juce::File SongFileCommands::makeExportFolder (const juce::File& chosen, const juce::String& setlistName)
{
    const auto name = juce::File::createLegalFileName (setlistName);

    // "." and ".." would lead to the chosen folder itself or its parent, and an empty name gives
    // no subfolder.
    if (name.isEmpty() || name == "." || name == "..")
        return {};

    const auto folder = chosen.getChildFile (name);
    // A second test on the finished path: the result must lie below the chosen folder, otherwise
    // an empty File tells the caller to refuse the name.
    return folder.isAChildOf (chosen) ? folder : juce::File();
}

void SongFileCommands::exportSetlistSongs (const ProgramServices& services, const juce::File& folder)
{
    auto* setlist = findActiveSetlist (services);

    if (setlist == nullptr)
        return;

    if (! folder.isDirectory())
        folder.createDirectory();   // a failure shows as each song failing

    // The progress runs the message loop: songs are kept by uid and looked up before each.
    juce::StringArray uids;

    for (auto* song : setlist->songs)
        uids.add (song->uid);

    SongFileExchange exchange;
    int exported = 0;

    {
        // Lives in its own block so that the progress window is closed before the summary appears.
        ProgressAlertWindow progress ("Exporting...");

        for (const auto& uid : uids)
        {
            // This lookup is only for the name shown. The step runs the message loop, so the song
            // is fetched again below before it is exported.
            if (auto* song = findSongByUid (services, uid))
                progress.step (song->songName, uids.size());

            auto* song = findSongByUid (services, uid);

            // A song removed during the export is passed over and not counted.
            if (song == nullptr)
                continue;

            // The name is made legal for a file first; a song called Intro ends up in
            // Intro.vxsong.
            const auto file = folder.getChildFile (SongFileExchange::makeLegalFileName (song->songName) + ".vxsong");

            if (exchange.exportSongFile (*song, file.getFullPathName()))
                ++exported;
            else
                showWarningBox ("Export faild", "Song: '" + song->songName + "' could not be exported!");
        }
    }

    showInfoBox ("Song export", juce::String (exported) + " songs exported to '" + folder.getFullPathName() + "'", false);
}

// Cuts off the folder part by length alone, so the file must already lie below the folder. With
// the folder /lyrics and the file /lyrics/a/song.cho the result is /a/song.cho, with its leading
// separator. A path shorter than the folder's gives an empty text.
juce::String SongFileCommands::makeLyricsReference (const juce::File& file, const juce::File& lyricsFolder)
{
    const auto path = file.getFullPathName();
    const auto folderPath = lyricsFolder.getFullPathName();
    return path.length() >= folderPath.length() ? path.substring (folderPath.length()) : juce::String();
}

void SongFileCommands::importChordProFiles (const ProgramServices& services, const juce::Array<juce::File>& files)
{
    const juce::File lyricsFolder (services.settings.getChordFolder());
    // Kept outside the loop so that the answers hold from one file to the next.
    bool askedAboutCopies = false, applyToAll = false, lastAnswer = false;

    // Taken by value, because an outside file is replaced below by its copy.
    for (auto file : files)
    {
        // Inside means below the folder itself, not beside it under a longer name.
        const auto external = ! file.isAChildOf (lyricsFolder);

        if (external)
        {
            // Asked once, at the first outside file. Cancel ends the import there, while files
            // handled earlier in the list stay imported.
            if (! askedAboutCopies)
            {
                askedAboutCopies = true;

                if (! askOkCancel ("External ChordPro files will be copied to '" + lyricsFolder.getFullPathName()
                                       + "'\n\nContinue with import?",
                                   "Importing external ChordPro files", "OK", "Cancel", false))
                    return;
            }

            const auto copy = copyIntoLyricsFolder (file, lyricsFolder);

            if (copy == juce::File())
            {
                showWarningBox ("Error", "Could not copy '" + file.getFullPathName() + "' to '"
                                             + lyricsFolder.getFullPathName() + "'");
                // A failed copy costs only this file; the loop goes on with the next.
                continue;
            }

            file = copy;
        }

        // From here the file lies inside the lyrics folder, either from the start or as a copy,
        // which makeLyricsReference depends on.
        updateSongFromChordPro (services, file, lyricsFolder, applyToAll, lastAnswer);
    }
}

// The context has no name because these commands take their state from the services alone.
bool SongFileCommands::perform (juce::CommandID id, const CommandContext&, const ProgramServices& services)
{
    switch (id)
    {
        case CommandIDs::importSongs:           importSongs (services); break;
        case CommandIDs::exportCurrentSong:     exportCurrentSong (services); break;
        case CommandIDs::exportSetlistSongs:    chooseFolderAndExportSongs (services); break;
        case CommandIDs::importChordProFiles:   chooseAndImportChordProFiles (services); break;
        case CommandIDs::songLyrics:            showLyricsWindow (services.globals); break;
        case CommandIDs::loadLyrics:            loadOrSaveLyrics (services.globals, true); break;
        case CommandIDs::saveLyrics:            loadOrSaveLyrics (services.globals, false); break;
        default:                                return false;
    }

    return true;
}

} // namespace vux
