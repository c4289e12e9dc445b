/*
 * Hosts the lyrics viewer in a desktop window and ties it to the active song, the stored window
 * state and the program's end. Showing, hiding and song-switch messages lead to showCurrentSong,
 * which first commits pending text and then loads or empties the viewer. Size and position changes
 * are written to the settings only while the window is visible, and once more when it is hidden.
 */
#include "chordpro/VXChordProWindow.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "app/WindowBackground.h"
#include "app/WindowPlacement.h"
#include "chordpro/ChordProLyricsFolder.h"
#include "chordpro/ChordProViewer.h"
#include "setlist/SetlistManager.h"

#include <limits>

namespace vux
{

VXChordProWindow::VXChordProWindow (const LyricsServices& servicesToUse)
    : juce::DocumentWindow ("Song Lyrics/Chords Editor", getWindowBackgroundColour(), juce::DocumentWindow::allButtons, false),
      services (servicesToUse)
{
    auto content = std::make_unique<ChordProViewer> (services);
    viewer = content.get();
    // The window takes ownership here; the viewer member is only a shortcut to the same object.
    setContentOwned (content.release(), true);

    setResizable (true, true);
    addToDesktopWithNativeTitleBar (*this);
    setTopLeftPosition (10, 10);
    setResizeLimits (530, 120, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    setName ("Song Lyrics/Chords Editor");

    if (auto* settings = services.settings.userSettings)
    {
        if (const auto state = settings->getValue ("chordProWindowPos"); state.isNotEmpty())
            restoreWindowStateFromString (state);

        // Follows the restore, because a remembered place may lie off the screens present now.
        constrainWindowToScreen (this, true);
        setAlwaysOnTop (settings->getBoolValue ("cpStayOnTop", false));
    }
}

VXChordProWindow::~VXChordProWindow()
{
    services.globals.getActionBroadcaster().removeActionListener (this);
    // Deletes the viewer while the services member still exists; the base class destructor would
    // run only after that member is gone.
    clearContentComponent();
}

void VXChordProWindow::showCurrentSong()
{
    // Must come first, since loading or clearing below replaces the text in the viewer.
    if (viewer->hasUnsavedText() && ! viewer->commitText())
        return;

    auto* setlist = services.setlists.getActiveSetlist();
    auto* song = setlist != nullptr ? setlist->getActiveSong() : nullptr;

    if (song == nullptr)
        return;

    // The reference comes from the show file: only a file that really lies inside the
    // lyrics folder is opened (and so ever written).
    const auto file = ChordProLyricsFolder::resolveReference (juce::File (services.settings.getChordFolder()),
                                                              song->songCordsLyrics);

    // A failed load also clears, so the previous song's text does not stay on view under the new
    // song.
    if (file == juce::File() || ! viewer->loadFile (file))
        viewer->clear();
}

void VXChordProWindow::loadFromFile()
{
    viewer->loadFromFile();
}

void VXChordProWindow::saveToFile()
{
    viewer->saveToFile();
}

bool VXChordProWindow::saveIfNeededAndUserAgrees()
{
    if (! viewer->hasUnsavedText() || viewer->commitText())
        return true;

    const auto answer = juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, "Unsaved lyrics",
        "The lyrics and chords in the lyrics editor are not saved in a file.\n\nDo you want to save them first?",
        "Save", "Discard changes", "Cancel", isShowing() ? this : nullptr, nullptr);

    // The box gives 1 for Save, 2 for Discard and 0 for Cancel. A save that does not succeed
    // returns false, so the program stays open with the text.
    if (answer == 1)
        return viewer->saveToFile();

    return answer == 2;
}

void VXChordProWindow::storeWindowState()
{
    if (auto* settings = services.settings.userSettings)
        settings->setValue ("chordProWindowPos", getWindowStateAsString());
}

void VXChordProWindow::visibilityChanged()
{
    // Before the class library shows the native window.
    placeWindowAboutToShow (*this);

    if (viewer != nullptr)
    {
        if (! isVisible())
            storeWindowState();
        else
            juce::DocumentWindow::resized();   // resizes while hidden were not laid out

        // Saves the pending edits too, hidden or shown.
        showCurrentSong();
    }

    juce::DocumentWindow::visibilityChanged();
}

void VXChordProWindow::resized()
{
    // Sizes set while hidden are neither laid out nor stored; visibilityChanged does both later.
    if (! isVisible())
        return;

    juce::DocumentWindow::resized();
    storeWindowState();
}

void VXChordProWindow::moved()
{
    juce::DocumentWindow::moved();

    if (isVisible() && viewer != nullptr)
        storeWindowState();
}

void VXChordProWindow::closeButtonPressed()
{
    // Hiding triggers visibilityChanged, which stores the place and commits pending edits.
    setVisible (false);
}

void VXChordProWindow::actionListenerCallback (const juce::String& message)
{
    // A hidden window can ignore the switch, as visibilityChanged looks up the active song when it
    // is shown again.
    if (message == MSG_SONG_OR_PART_SWITCHED && isVisible())
        showCurrentSong();
}

} // namespace vux
