/*
 * Moves script text between files and the script view's current tab. Both file commands cast the
 * content they are given to a ScriptView and stop if that fails or there is no current tab. Paths
 * come from choose, which asks the installed chooser or else the native one, starting from the
 * recent files kept in the program's settings. Only a file chosen for loading is added to that
 * list; loading a given path or saving leaves it alone.
 */
#include "ui/script/ScriptFiles.h"

#include "app/AppSettings.h"
#include "app/FileChoosers.h"
#include "app/GuardedXmlReader.h"
#include "app/Utf8Text.h"
#include "ui/script/CodeEditorTab.h"
#include "ui/script/ScriptView.h"
#include "ui/script/VXCodeEditorComponent.h"

namespace vux
{

namespace
{
// Far more than any script; a larger file is something else.
constexpr juce::int64 maxScriptFileBytes = 16 * 1024 * 1024;

// Built on first use and empty until setChooser fills it. An empty std::function tests as false,
// which is how choose falls back to the native dialogs; passing an empty one to setChooser brings
// them back.
ScriptFiles::Chooser& installedChooser()
{
    static ScriptFiles::Chooser chooser;
    return chooser;
}

juce::File choose (bool forSaving, const juce::String& title, const juce::File& start)
{
    if (auto& chooser = installedChooser())
        return chooser (forSaving, title, start);

    return forSaving ? FileChoosers::chooseFileToSave (title, start, "*.vxscript")
                     : FileChoosers::chooseFileToOpen (title, start, "*.vxscript");
}

// The file menu's helpers are static, called by the script view with only its editor: the
// recent files are the program's, kept in its settings.
juce::PropertiesFile* findUserSettings()
{
    // May be null, so the callers test it. Without settings the recent list reads as empty and
    // changes to it are dropped.
    return AppSettings::getInstance().userSettings;
}

void storeRecentFiles (const juce::RecentlyOpenedFilesList& recent)
{
    if (auto* settings = findUserSettings())
        settings->setValue ("recentScriptFiles", recent.toString());
}

void showError (const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error", text);
}

void renameScratchTab (ScriptView& view, const juce::File& file)
{
    auto& tabs = view.getTabs();

    // The tab at index 0 keeps its name, and an index of -1, meaning no current tab, is skipped
    // too. On tab 2, "Lead.vxscript" gives the name "Lead".
    if (tabs.getCurrentTabIndex() > 0)
        tabs.setTabName (tabs.getCurrentTabIndex(), file.getFileNameWithoutExtension());
}

// Empty (and the user told why) when the file cannot be a script; a missing file is silent.
juce::String readScript (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::MemoryBlock bytes;
    const auto read = GuardedXmlReader::readRegularFile (file, bytes, maxScriptFileBytes);

    if (read.failed())
    {
        showError ("The script file " + file.getFullPathName() + " could not be read: " + read.getErrorMessage());
        return {};
    }

    // Text that is not well-formed UTF-8 would make the editor's document read past its end.
    return Utf8Text::fromData (bytes.getData(), bytes.getSize());
}
} // namespace

void ScriptFiles::setChooser (Chooser chooser)
{
    installedChooser() = std::move (chooser);
}

// Each call parses a new list from the settings. Changes to the returned copy last only if
// storeRecentFiles writes them back.
juce::RecentlyOpenedFilesList ScriptFiles::getRecentFiles()
{
    juce::RecentlyOpenedFilesList recent;
    recent.setMaxNumberOfItems (10);

    if (auto* settings = findUserSettings())
        recent.restoreFromString (settings->getValue ("recentScriptFiles"));

    return recent;
}

juce::File ScriptFiles::getDefaultScriptFolder()
{
    return FileChoosers::getDocumentsFolder().getChildFile (FileChoosers::scriptsFolderName);
}

juce::String ScriptFiles::withCrLfLineBreaks (const juce::String& text)
{
    // The order matters: CR LF pairs become single LFs first, or each pair would end up as two
    // breaks. "a\r\nb\rc" goes to "a\nb\rc", then "a\nb\nc", and finally "a\r\nb\r\nc".
    return text.replace ("\r\n", "\n").replace ("\r", "\n").replace ("\n", "\r\n");
}

//==============================================================================
void showScriptHelper (juce::Component* content)
{
    // The click is posted to the message queue, so the button acts after this function has
    // returned.
    if (auto* view = dynamic_cast<ScriptView*> (content))
        view->getButton ("btnShowCodeHelper").triggerClick();
}

void loadScriptFile (juce::Component* content, const juce::File& file)
{
    auto* view = dynamic_cast<ScriptView*> (content);
    auto* tab = view != nullptr ? view->getCurrentTab() : nullptr;

    if (tab == nullptr)
        return;

    juce::String text;

    // An empty File is the request to ask the user.
    if (file != juce::File())
    {
        renameScratchTab (*view, file);
        text = readScript (file);
    }
    else
    {
        auto recent = ScriptFiles::getRecentFiles();
        const auto chosen = choose (false, "Select a script to load", recent.getFile (0));

        if (chosen != juce::File())
        {
            recent.addFile (chosen);
            storeRecentFiles (recent);
            renameScratchTab (*view, chosen);
            text = readScript (chosen);
        }
    }

    auto& editor = tab->getEditor();

    // Empty text stands for a cancelled dialog, a missing or unreadable file and an empty file
    // alike; in each case the editor keeps its content. The focus goes back to the editor either
    // way, since a dialog may have taken it.
    if (text.isNotEmpty())
        editor.loadContent (text);

    if (editor.isShowing())
        editor.grabKeyboardFocus();
}

void saveScriptFile (juce::Component* content)
{
    auto* view = dynamic_cast<ScriptView*> (content);
    auto* tab = view != nullptr ? view->getCurrentTab() : nullptr;

    if (tab == nullptr)
        return;

    const auto recent = ScriptFiles::getRecentFiles();
    auto folder = recent.getNumFiles() > 0 ? recent.getFile (0).getParentDirectory() : ScriptFiles::getDefaultScriptFolder();

    // Only the default folder is created, as it may not exist before the first save.
    if (recent.getNumFiles() == 0)
        folder.createDirectory();

    auto& tabs = view->getTabs();
    // The live tab's name carries a suffix for display, which must not end up in the suggested
    // file name.
    const auto name = tabs.getTabNames()[tabs.getCurrentTabIndex()].replace (view->getLiveTabSuffix(), {});
    const auto chosen = choose (true, "Save script to file", folder.getChildFile (name));

    if (chosen == juce::File())
        return;

    // Converted to UTF-8 before measuring, so that size() counts bytes and not characters: "é" is
    // one character but two bytes.
    const auto bytes = ScriptFiles::withCrLfLineBreaks (tab->getDocument().getAllContent()).toStdString();
    juce::TemporaryFile temporary (chosen);
    bool written = false;

    // The stream lives only inside this block, so the temporary file is closed before it replaces
    // the target. The status is read after the flush because writes are buffered and a full disk
    // may show up only then. Until the replacement, the target keeps its old content.
    if (auto out = temporary.getFile().createOutputStream())
    {
        written = out->write (bytes.data(), bytes.size());
        out->flush();
        written = written && out->getStatus().wasOk();
    }

    if (! (written && temporary.overwriteTargetFileWithTemporary()))
    {
        showError ("The script could not be saved to the file " + chosen.getFullPathName() + ".");
        return;
    }

    renameScratchTab (*view, chosen);
}

} // namespace vux
