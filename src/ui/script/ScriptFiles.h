#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vux
{

/** Script files (".vxscript") for the script editor window's commands. Each takes the
    window's content, and does nothing unless it still exists and is a ScriptView. */
namespace ScriptFiles
{
    /** Asks for a file: to open (forSaving false) or to save, starting at `start`. An empty
        file means the user cancelled. The native chooser unless a test installs its own. */
    using Chooser = std::function<juce::File (bool forSaving, const juce::String& title, const juce::File& start)>;
    void setChooser (Chooser chooser);

    /** The most recent first, at most 10, from the settings key "recentScriptFiles". */
    juce::RecentlyOpenedFilesList getRecentFiles();

    /** "Vuxstage Scripts" in the user's documents folder. */
    juce::File getDefaultScriptFolder();

    /** The text as a script file holds it: every line break CR LF. */
    juce::String withCrLfLineBreaks (const juce::String& text);
}

/** Opens the helper panel of the current tab's editor. */
void showScriptHelper (juce::Component* content);

/** Loads a script file into the current tab: the given one, or one the user chooses (which
    then goes first in the recent list). A missing file leaves the editor as it was; an
    unreadable or oversized one is reported. */
void loadScriptFile (juce::Component* content, const juce::File& file);

/** Writes the current tab to a file the user chooses, UTF-8 with CR LF line breaks, through a
    temporary file renamed over the target; a failed write is reported. */
void saveScriptFile (juce::Component* content);

} // namespace vux
