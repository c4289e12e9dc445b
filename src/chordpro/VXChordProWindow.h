#pragma once

#include "chordpro/LyricsServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class ChordProViewer;

/** The lyrics and chords window: the ChordPro viewer in a window of its own, which follows
    the active song of the setlist while it is visible, remembers its place in
    "chordProWindowPos", and saves the viewer's pending edits when it is hidden. Text that
    cannot be saved (typed with no file, or whose write failed) stays in the viewer through
    song switches until it is saved or the user lets it go at the quit. Closing only hides
    the window; the program keeps one for its whole run (Globals::getChordProWindow).
*/
class VXChordProWindow : public juce::DocumentWindow,
                         public juce::ActionListener
{
public:
    explicit VXChordProWindow (const LyricsServices& services);
    ~VXChordProWindow() override;

    /** Opens the active song's lyrics file in the viewer, or empties the viewer when the
        song has none, it is missing, or it names a place outside the lyrics folder. Pending
        edits are saved first; text that cannot be saved is kept and nothing is opened. */
    void showCurrentSong();

    /** The viewer's file commands, for the main window's menu. */
    void loadFromFile();
    void saveToFile();

    /** Before the program ends: saves pending edits, and for text that cannot be saved asks
        "Save", "Discard changes" or "Cancel". True when the program may end (nothing was
        left unsaved, the text was saved, or the user let it go). */
    bool saveIfNeededAndUserAgrees();

    ChordProViewer& getViewer() noexcept  { return *viewer; }

    void visibilityChanged() override;
    void resized() override;
    void moved() override;
    void closeButtonPressed() override;
    void actionListenerCallback (const juce::String& message) override;

private:
    void storeWindowState();

    const LyricsServices services;
    ChordProViewer* viewer = nullptr;   // the owned content

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXChordProWindow)
};

} // namespace vux
