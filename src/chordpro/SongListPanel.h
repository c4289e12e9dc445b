#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class SetlistManager;

/** The lyrics viewer's list of the active setlist's songs, with a chooser of the setlists
    above it. Clicking a song makes it the active song, as choosing it anywhere else does.
    It follows the setlists and the song switches through the program's broadcasts while it
    is visible. Message thread only.
*/
class SongListPanel : public juce::Component,
                      public juce::ListBoxModel,
                      public juce::ActionListener,
                      public juce::ComboBox::Listener
{
public:
    SongListPanel (SetlistManager& setlists, juce::ActionBroadcaster& broadcaster);
    ~SongListPanel() override;

    /** Refills the chooser: the master list first, then the other setlists sorted by name
        (case-sensitively, equal names in index order); the active setlist is selected. */
    void refreshSetlists();

    juce::ComboBox& getSetlistChooser() noexcept    { return *cbSetlists; }
    juce::ListBox& getSongListBox() noexcept        { return *songListBox; }

    void visibilityChanged() override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void actionListenerCallback (const juce::String& message) override;
    void comboBoxChanged (juce::ComboBox*) override;

private:
    void rereadRows();

    SetlistManager& setlists;
    juce::ActionBroadcaster& broadcaster;
    std::unique_ptr<juce::ComboBox> cbSetlists;
    std::unique_ptr<juce::ListBox> songListBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongListPanel)
};

} // namespace vux
