#include "app/FileChoosers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace vux
{

namespace
{
// The class library's chooser shows a few messages after it was made, and its window can
// take the keyboard only once it is mapped; a chooser program of the desktop never shows
// one of its components, and the watch ends.
constexpr int fileNameWatchAttempts = 100;
constexpr int fileNameWatchIntervalMilliseconds = 20;

juce::FileBrowserComponent* findBrowser (juce::Component& component, bool saveMode)
{
    if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&component))
        return browser->isSaveMode() == saveMode ? browser : nullptr;

    for (auto* child : component.getChildren())
        if (auto* browser = findBrowser (*child, saveMode))
            return browser;

    return nullptr;
}

/** The chooser window of that mode and its file name field, when the component is such a
    window. */
std::pair<juce::FileChooserDialogBox*, juce::TextEditor*> findFileNameField (juce::Component* component, bool saveMode = true)
{
    auto* box = dynamic_cast<juce::FileChooserDialogBox*> (component);
    auto* browser = box != nullptr ? findBrowser (*box, saveMode) : nullptr;

    if (browser != nullptr)
        for (auto* child : browser->getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                return { box, field };

    return {};
}

/** Gives a new save chooser's file name field the keyboard, now and whenever its window
    gains the focus again: the window passes the keyboard on instead of keeping it (from
    the system's focus, a window manager's, or being brought to the front), and the field
    is first in its focus order. Without a window manager nobody else moves the focus to
    the new window, so the field asks for it until the window is mapped. */
void focusSaveChooserFileName (int attemptsLeft)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        const auto [box, field] = findFileNameField (desktop.getComponent (i));

        if (field == nullptr || ! box->isShowing())
            continue;

        box->setWantsKeyboardFocus (false);
        field->setExplicitFocusOrder (1);
        field->grabKeyboardFocus();

        if (field->hasKeyboardFocus (false))
        {
            // The proposed name was selected to be typed over; from now on the field keeps
            // what was typed when it gets the keyboard back.
            field->setSelectAllWhenFocused (false);
            return;
        }
    }

    if (attemptsLeft > 0)
        juce::Timer::callAfterDelay (fileNameWatchIntervalMilliseconds, [attemptsLeft]
        {
            focusSaveChooserFileName (attemptsLeft - 1);
        });
}

/** Keeps a name typed into a new open chooser's file name field for its Open button. When
    the field loses the keyboard (to that very button), the class library puts the name of
    the file highlighted in the list back into it, so Open opened that file (the show already
    open, as the chooser starts on it) where Return and a double-click take the typed name.
    A click into the list still names the file clicked. */
void keepTypedNameForOpenButton (int attemptsLeft)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        const auto [box, field] = findFileNameField (desktop.getComponent (i), false);

        if (field != nullptr)
        {
            field->onFocusLost = nullptr;
            return;
        }
    }

    if (attemptsLeft > 0)
        juce::Timer::callAfterDelay (fileNameWatchIntervalMilliseconds, [attemptsLeft]
        {
            keepTypedNameForOpenButton (attemptsLeft - 1);
        });
}

juce::File nearestExistingFolder (juce::File folder)
{
    while (! folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();

    return folder;
}
} // namespace

juce::File FileChoosers::getDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

bool FileChoosers::isDefaultFolder (const juce::File& folder)
{
    const auto documents = getDocumentsFolder();

    if (folder == documents)
        return true;

    for (auto* name : { lyricsFolderName, recordingsFolderName, presetsFolderName, scriptsFolderName })
    {
        const auto defaultFolder = documents.getChildFile (name);

        if (folder == defaultFolder || folder.isAChildOf (defaultFolder))
            return true;
    }

    return false;
}

bool FileChoosers::namesAFile (const juce::File& wanted, const juce::String& patterns)
{
    if (patterns.isEmpty())
        return wanted.getFileExtension().isNotEmpty();

    for (const auto& pattern : juce::StringArray::fromTokens (patterns, ";,", "\""))
        if (pattern.trim() != "*" && pattern.trim() != "*.*" && wanted.getFileName().matchesWildcard (pattern.trim(), true))
            return true;

    return false;
}

juce::File FileChoosers::getStart (const juce::File& wanted, const juce::String& patterns)
{
    if (wanted == juce::File())
        return getStart (getDocumentsFolder());

    if (wanted.exists())
        return wanted;

    // A file's name inside a default folder ("<song>.pro" among the lyrics) is proposed in
    // that folder, never made into a folder of its own.
    if (isDefaultFolder (wanted) && ! namesAFile (wanted, patterns) && wanted.createDirectory().wasOk())
        return wanted;

    const auto folder = wanted.getParentDirectory();

    if (isDefaultFolder (folder) && folder.createDirectory().wasOk())
        return wanted;

    return nearestExistingFolder (folder).getChildFile (wanted.getFileName());
}

juce::File FileChoosers::chooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& patterns)
{
    juce::FileChooser chooser (title, prepareOpenChooser (start, patterns), patterns);
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
}

juce::Array<juce::File> FileChoosers::chooseFilesToOpen (const juce::String& title, const juce::File& start,
                                                         const juce::String& patterns)
{
    juce::FileChooser chooser (title, prepareOpenChooser (start, patterns), patterns);
    return chooser.browseForMultipleFilesToOpen() ? chooser.getResults() : juce::Array<juce::File>();
}

juce::File FileChoosers::chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                           bool warnAboutOverwriting)
{
    juce::FileChooser chooser (title, prepareSaveChooser (start, patterns), patterns);
    return chooser.browseForFileToSave (warnAboutOverwriting) ? chooser.getResult() : juce::File();
}

juce::File FileChoosers::chooseFolder (const juce::String& title, const juce::File& start)
{
    auto folder = getStart (start);

    if (! folder.isDirectory())
        folder = folder.getParentDirectory();

    juce::FileChooser chooser (title, folder);
    return chooser.browseForDirectory() ? chooser.getResult() : juce::File();
}

juce::File FileChoosers::prepareOpenChooser (const juce::File& wanted, const juce::String& patterns)
{
    juce::MessageManager::callAsync ([] { keepTypedNameForOpenButton (fileNameWatchAttempts); });
    return getStart (wanted, patterns);
}

juce::File FileChoosers::prepareSaveChooser (const juce::File& wanted, const juce::String& patterns)
{
    juce::MessageManager::callAsync ([] { focusSaveChooserFileName (fileNameWatchAttempts); });
    return getStart (wanted, patterns);
}

} // namespace vux
