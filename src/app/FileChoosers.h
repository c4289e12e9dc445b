#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** The program's file choosers, and where each one starts.

    The program keeps default folders in the user's documents folder: the documents folder
    itself (shows, songs, panel templates, settings exports) and, inside it, the lyrics, the
    recordings, the plug-in presets and the scripts folders. On a fresh account none of them
    exists, and the class library's own chooser (shown where the desktop offers no chooser
    program) opens on a folder that is not there and proposes a file that can never be
    written. So a chooser never starts in a missing folder: a default folder, or a folder
    inside one, is made when a chooser first needs it, and any other missing folder gives way
    to the nearest one that exists.

    A save chooser of the class library opens with the keyboard in its file name field, so
    that a name typed at once lands there and Return saves under it.

    Message thread only.
*/
class FileChoosers
{
public:
    static constexpr const char* lyricsFolderName = "Vuxstage Song Lyrics-Chords";
    static constexpr const char* recordingsFolderName = "Vuxstage Recordings";
    static constexpr const char* presetsFolderName = "VXPluginPresets";
    static constexpr const char* scriptsFolderName = "Vuxstage Scripts";

    /** The user's documents folder, whether or not it exists yet. */
    static juce::File getDocumentsFolder();

    /** True for the documents folder and for any folder at or below one of the program's
        default folders in it. */
    static bool isDefaultFolder (const juce::File& folder);

    /** Where a chooser asked to start at a file or folder starts. Nothing asked: the
        documents folder. Something that exists: itself. A missing default folder, or a file
        whose missing folder is a default one: that folder is made (with its parents) and the
        answer is what was asked. Anything else missing: its name in the nearest folder above
        it that exists. A folder that cannot be made gives way in the same way. A missing name
        that names a file (see namesAFile) is never made into a folder. */
    static juce::File getStart (const juce::File& wanted, const juce::String& patterns = {});

    /** Whether a name is a file's rather than a folder's: it matches one of the chooser's
        patterns ("*.pro;*.cho"), or, without patterns, it has an extension. */
    static bool namesAFile (const juce::File& wanted, const juce::String& patterns);

    /** The chosen file or files; nothing when the user cancelled. */
    static juce::File chooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& patterns);
    static juce::Array<juce::File> chooseFilesToOpen (const juce::String& title, const juce::File& start,
                                                      const juce::String& patterns);
    static juce::File chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                        bool warnAboutOverwriting = true);
    static juce::File chooseFolder (const juce::String& title, const juce::File& start);

    /** For a save chooser made elsewhere (the class library's document "Save As", or one
        launched asynchronously): where it starts (as getStart gives it), and the next save
        chooser that shows gets the keyboard in its file name field. Call it just before the
        chooser is made. */
    static juce::File prepareSaveChooser (const juce::File& wanted, const juce::String& patterns = {});

    /** The same for an open chooser made elsewhere (the class library's document "Open"):
        where it starts, and the next open chooser that shows opens a name typed into its
        file name field whichever of Return, a double-click and its Open button confirms it. */
    static juce::File prepareOpenChooser (const juce::File& wanted, const juce::String& patterns = {});
};

} // namespace vux
