#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class Song;
class SongPartDisplayComponent;

/** The band of the setlist view above the main area: the active song's name, buttons to the
    previous and next song, and a grid of part cells whose shape comes from the settings
    "songPartsPerRow", "songPartRows" and "songPartsInverted". It follows the active song
    through the program's notifications only. While it is visible the program is in setlist
    mode. Message thread only. */
class SongDisplayComponent : public juce::Component,
                             public juce::ActionListener,
                             private juce::Button::Listener
{
public:
    explicit SongDisplayComponent (const ProgramServices& services);
    ~SongDisplayComponent() override;

    /** Builds the part grid anew from the settings; follow it with setSong(). */
    void rebuildPartPanels();

    /** Shows the song, or dashes for none. */
    void setSong (Song* songToShow);

    /** The height the main panel gives the band: the top of the grid plus one row and gap
        per row. */
    int getPreferredHeight() const;

    int getPartsPerRow() const noexcept                     { return partsPerRow; }
    int getNumRows() const noexcept                         { return rows.size(); }
    int getNumCells() const noexcept                        { return cells.size(); }
    SongPartDisplayComponent* getCell (int index) const     { return cells[index]; }
    juce::Component* getRow (int index) const               { return rows[index]; }

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    juce::Label lblSongName, lblPrev, lblNext;
    juce::Component pnlParts;
    juce::TextButton btnNextSong, btnPrevSong;

    static constexpr int rowGap = 2;

private:
    void buttonClicked (juce::Button* button) override;
    void showActiveSong();
    static void setButtonText (juce::Button& button, const juce::String& name);

    const ProgramServices services;
    int partsPerRow = 5;
    juce::OwnedArray<SongPartDisplayComponent> cells;
    juce::OwnedArray<juce::Component> rows;
    juce::Image backgroundTexture;
    Song* song = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongDisplayComponent)
};

} // namespace vux
