/*
 * Shows the active song as a name, two neighbour buttons and a grid of part cells, and redraws
 * them when the program broadcasts a change. Notifications lead through showActiveSong() to
 * setSong(), which fills the cells in index order. A change of grid settings first replaces the
 * cells, which start out blank, so the song must be shown again afterwards. Clicks on the song
 * buttons go to the setlist, and the display itself is not touched there. Showing or hiding the
 * component also switches the program's setlist mode.
 */
#include "ui/setlist/SongDisplayComponent.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "setlist/Setlist.h"
#include "ui/setlist/SetlistViewSupport.h"
#include "ui/setlist/SongPartDisplayComponent.h"

namespace vux
{

namespace
{
// A stored value outside the range is replaced by the default, not moved to the nearest limit: 12
// parts per row with a range of 3 to 8 and a default of 5 gives 5.
int readSetting (const AppSettings& appSettings, const char* key, int defaultValue, int minimum, int maximum)
{
    auto* settings = appSettings.userSettings;
    const auto value = settings != nullptr ? settings->getIntValue (key, defaultValue) : defaultValue;
    return value >= minimum && value <= maximum ? value : defaultValue;
}

void setUpSongButton (juce::Component& parent, juce::TextButton& button, const juce::String& tooltip)
{
    button.setTooltip (tooltip);
    button.setButtonText ("---");
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black);
    parent.addAndMakeVisible (button);
}

void setUpSmallCaption (juce::Component& parent, juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (12.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centred);
    parent.addAndMakeVisible (label);
}

void drawBevel (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto box = area.toFloat();
    g.setColour (juce::Colour (0xff484848));
    // Drawn first and two pixels lower, this lighter outline stays visible only along the bottom
    // once the dark box covers the rest.
    g.drawRoundedRectangle (box.translated (0.0f, 2.0f), 4.0f, 1.0f);
    g.setColour (juce::Colour (0xff1c1c1c));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);
}
} // namespace

SongDisplayComponent::SongDisplayComponent (const ProgramServices& programServices)
    : services (programServices),
      backgroundTexture (SetlistViewSupport::getBackgroundTexture())
{
    lblSongName.setText ("---", juce::dontSendNotification);
    lblSongName.setFont (juce::Font (36.0f, juce::Font::bold));
    lblSongName.setJustificationType (juce::Justification::centred);
    lblSongName.setEditable (false, false, false);
    lblSongName.setColour (juce::Label::textColourId, juce::Colour (0xffff8d3c));
    lblSongName.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (lblSongName);

    addAndMakeVisible (pnlParts);
    // This panel only supplies the position and size of the first grid row, from which resized()
    // places the others. The rows are children of this component, not of the panel.
    pnlParts.setInterceptsMouseClicks (false, false);
    setUpSongButton (*this, btnNextSong, "Go to next song");
    setUpSongButton (*this, btnPrevSong, "Go to previous song");
    btnNextSong.addListener (this);
    btnPrevSong.addListener (this);
    setUpSmallCaption (*this, lblPrev, "PREVIOUS SONG");
    setUpSmallCaption (*this, lblNext, "NEXT SONG");

    rebuildPartPanels();
    setSong (SetlistViewSupport::getActiveSong (services.setlists));
    setSize (600, 400);
    // Registering last means that no notification can arrive before the cells exist and a song has
    // been shown.
    services.globals.getActionBroadcaster().addActionListener (this);
}

SongDisplayComponent::~SongDisplayComponent()
{
    services.globals.getActionBroadcaster().removeActionListener (this);
    btnNextSong.removeListener (this);
    btnPrevSong.removeListener (this);
    cells.clear();
    rows.clear();
}

void SongDisplayComponent::rebuildPartPanels()
{
    // The cells are children of the rows although a separate array owns them; they are deleted
    // first, while their rows still exist.
    cells.clear();
    rows.clear();

    partsPerRow = readSetting (services.settings, "songPartsPerRow", 5, 3, 8);
    const auto numRows = readSetting (services.settings, "songPartRows", 1, 1, 3);

    for (int r = 0; r < numRows; ++r)
    {
        auto* row = rows.add (std::make_unique<juce::Component>());

        // Cells are appended row by row, so a cell's array index equals its part index. With 5
        // parts per row, index 7 is in the second row, third column.
        for (int c = 0; c < partsPerRow; ++c)
            row->addAndMakeVisible (cells.add (std::make_unique<SongPartDisplayComponent> (services.setlists)));

        addAndMakeVisible (row);
    }

    auto* settings = services.settings.userSettings;

    // Only the order of the rows is turned round, from the outside in; the cell array stays as it
    // is. With three rows the first and last change places, so the first parts appear in the
    // bottom row and still read left to right.
    if (settings != nullptr && settings->getBoolValue ("songPartsInverted", false))
        for (int i = 0, j = rows.size() - 1; i < j; ++i, --j)
            rows.swap (i, j);

    // New rows and cells have no bounds yet, and the component's own size need not change, so the
    // layout is run by hand.
    resized();
}

void SongDisplayComponent::setSong (Song* songToShow)
{
    song = songToShow;

    if (song == nullptr)
    {
        lblSongName.setText ("---", juce::dontSendNotification);

        for (auto* cell : cells)
        {
            cell->setPart (-1, {});
            cell->setHighlighted (false);
        }

        setButtonText (btnNextSong, {});
        setButtonText (btnPrevSong, {});
        return;
    }

    lblSongName.setText (song->songName, juce::dontSendNotification);

    for (int i = 0; i < cells.size(); ++i)
    {
        // Cells beyond the last part get a null part and are emptied with index -1. Parts beyond
        // the last cell are not shown.
        if (auto* part = song->parts[i])
            cells[i]->setPart (i, part->songPartName);
        else
            cells[i]->setPart (-1, {});

        cells[i]->setHighlighted (i == song->currentPart);
    }

    auto* setlist = SetlistViewSupport::getActiveSetlist (services.setlists);
    setButtonText (btnNextSong, setlist != nullptr ? setlist->getNextSongName() : juce::String());

    juce::String previous;

    // The first song has nothing before it, so the name stays empty and the button shows dashes.
    if (setlist != nullptr && setlist->activeSong > 0)
        if (auto* before = setlist->getSong (setlist->activeSong - 1))
            previous = before->songName;

    setButtonText (btnPrevSong, previous);
}

void SongDisplayComponent::setButtonText (juce::Button& button, const juce::String& name)
{
    const auto text = name.isEmpty() ? juce::String ("---") : name;

    if (button.getButtonText() != text)
        button.setButtonText (text);
}

int SongDisplayComponent::getPreferredHeight() const
{
    // With the panel at y 88 and 64 high, one row gives 88 + 66 = 154 and three rows give 286. The
    // panel's bounds come from resized(), so that must have run before.
    return pnlParts.getY() + rows.size() * (pnlParts.getHeight() + rowGap);
}

void SongDisplayComponent::showActiveSong()
{
    setSong (SetlistViewSupport::getActiveSong (services.setlists));
}

void SongDisplayComponent::visibilityChanged()
{
    // The mode follows this component's own visible flag, so hiding the band by setVisible() also
    // leaves setlist mode.
    services.globals.setSetlistMode (isVisible());
}

void SongDisplayComponent::paint (juce::Graphics& g)
{
    SetlistViewSupport::fillWithTexture (g, backgroundTexture);

    // The bevels are painted here because a parent paints before its children: the labels then
    // draw their text on top.
    for (auto* label : { &lblSongName, &lblPrev, &lblNext })
        drawBevel (g, label->getBounds());
}

void SongDisplayComponent::resized()
{
    const auto w = getWidth();
    // The 353 pixels left out are the two side blocks and the gaps beside them. At a width of 600
    // the name is 247 wide and runs from 177 to 424, between the previous button ending at 168 and
    // the next button starting at 431.
    lblSongName.setBounds (w / 2 - (w - 353) / 2, 8, w - 353, 72);
    pnlParts.setBounds (8, 88, w - 16, 64);
    btnNextSong.setBounds (w - 169, 32, 160, 48);
    btnPrevSong.setBounds (8, 32, 160, 48);
    lblPrev.setBounds (8, 8, 160, 16);
    lblNext.setBounds (w - 169, 8, 160, 16);

    auto rowBounds = pnlParts.getBounds();

    for (auto* row : rows)
    {
        row->setBounds (rowBounds);
        rowBounds.setY (rowBounds.getBottom() + rowGap);
    }

    // The width stays fractional until each cell is placed, so rounding does not add up across the
    // row. A panel of 584 with 5 cells gives (584 - 8) / 5 = 115.2; the last cell starts at 468
    // and ends at 583.
    const auto cellWidth = (float) (pnlParts.getWidth() - (partsPerRow - 1) * 2) / (float) partsPerRow;

    for (int i = 0; i < cells.size(); ++i)
    {
        const auto column = i % partsPerRow;
        // Positions are relative to the row that holds the cell, so y is 0 in every row.
        cells[i]->setBounds ((int) ((float) column * (cellWidth + 2.0f)), 0, (int) cellWidth, pnlParts.getHeight());
    }
}

void SongDisplayComponent::actionListenerCallback (const juce::String& message)
{
    if (message == MSG_SETLIST_CHANGED || message == MSG_SONG_CHANGED || message == MSG_SONG_OR_PART_SWITCHED)
    {
        showActiveSong();
    }
    else if (message == MSG_REBUILD_SONG_PART_PANELS)
    {
        rebuildPartPanels();
        showActiveSong();
        resized();
        repaint();

        // The number of rows may have changed, and with it getPreferredHeight(), so the parent has
        // to divide its space again.
        if (auto* parent = getParentComponent())
            parent->resized();
    }
}

void SongDisplayComponent::buttonClicked (juce::Button* button)
{
    auto* setlist = SetlistViewSupport::getActiveSetlist (services.setlists);

    if (setlist == nullptr)
        return;

    if (button == &btnNextSong)
        setlist->nextSong();
    else if (button == &btnPrevSong)
        setlist->previousSong();
}

} // namespace vux
