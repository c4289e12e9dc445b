#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class ChordProViewer;

/** The lyrics and chords window: the ChordPro viewer in a window of its own, which follows
    the active song of the setlist while it is visible, remembers its place in
    "chordProWindowPos", and saves the viewer's pending edits when it is hidden. Closing only
    hides it; the program keeps one for its whole run (Globals::getChordProWindow).
*/
class VXChordProWindow : public juce::DocumentWindow,
                         public juce::ActionListener
{
public:
    VXChordProWindow();
    ~VXChordProWindow() override;

    /** Opens the active song's lyrics file in the viewer, or empties the viewer when the
        song has none, it is missing, or it names a place outside the lyrics folder. */
    void showCurrentSong();

    /** The viewer's file commands, for the main window's menu. */
    void loadFromFile();
    void saveToFile();

    ChordProViewer& getViewer() noexcept  { return *viewer; }

    void visibilityChanged() override;
    void resized() override;
    void moved() override;
    void closeButtonPressed() override;
    void actionListenerCallback (const juce::String& message) override;

private:
    void storeWindowState();

    ChordProViewer* viewer = nullptr;   // the owned content

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXChordProWindow)
};

} // namespace vux
