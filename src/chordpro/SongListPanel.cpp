/*
 * Shows the active setlist's songs under a setlist chooser and turns clicks in either into
 * switches made through the shared SetlistManager. No copy of the songs is kept: the list box asks
 * for the row count and names as it needs them, so a changed setlist only has to be re-read.
 * Switches made elsewhere arrive as broadcasts, which move the selection; a row that is already
 * active is ignored, and that keeps the two directions from feeding each other.
 */
#include "chordpro/SongListPanel.h"

#include "app/NotificationNames.h"
#include "setlist/SetlistManager.h"

#include <algorithm>

namespace vux
{

namespace
{
struct NamedIndex
{
    juce::String name;
    // Holds the combo box item ID, the setlist index plus one, because a ComboBox reserves ID 0
    // for "nothing selected".
    int index = 0;
};
} // namespace

SongListPanel::SongListPanel (SetlistManager& setlistsToShow, juce::ActionBroadcaster& broadcasts)
    : setlists (setlistsToShow),
      broadcaster (broadcasts),
      cbSetlists (std::make_unique<juce::ComboBox> ("cbSetlists")),
      songListBox (std::make_unique<juce::ListBox> ("songListBox", this))
{
    cbSetlists->setEditableText (false);
    cbSetlists->addListener (this);
    addAndMakeVisible (*cbSetlists);

    songListBox->setOutlineThickness (1);
    songListBox->setColour (juce::ListBox::outlineColourId, juce::Colour (0xff000000));
    addAndMakeVisible (*songListBox);

    broadcaster.addActionListener (this);
}

SongListPanel::~SongListPanel()
{
    // Both children hold raw pointers to this panel, as listener or model, so they are detached
    // and destroyed while its overrides can still be called.
    broadcaster.removeActionListener (this);
    cbSetlists->removeListener (this);
    cbSetlists.reset();
    songListBox.reset();
}

void SongListPanel::refreshSetlists()
{
    // Silent, like the selection at the end: a notification would reach comboBoxChanged and switch
    // setlists during a mere refill.
    cbSetlists->clear (juce::dontSendNotification);

    if (setlists.getNumSetlists() == 0)
        return;

    // Sorted by name, code point by code point; a name equal to one already placed goes
    // after it, so equal names keep their index order. The master list stays first.
    std::vector<NamedIndex> entries;

    for (int i = 1; i < setlists.getNumSetlists(); ++i)
    {
        // The ID survives the sorting: setlist 3 gets ID 4 wherever it lands, and comboBoxChanged
        // subtracts one to get 3 back.
        NamedIndex entry { setlists.getSetlist (i)->name, i + 1 };
        const auto place = std::upper_bound (entries.begin(), entries.end(), entry, [] (const NamedIndex& a, const NamedIndex& b)
        {
            return a.name.compare (b.name) < 0;
        });
        entries.insert (place, entry);
    }

    entries.insert (entries.begin(), NamedIndex { setlists.getSetlist (0)->name, 1 });

    for (const auto& entry : entries)
        cbSetlists->addItem (entry.name, entry.index);

    cbSetlists->setSelectedId (setlists.getActiveSetlistIndex() + 1, juce::dontSendNotification);
}

void SongListPanel::rereadRows()
{
    songListBox->updateContent();
    // Needed as well as updateContent, since names can change while the row count stays the same.
    songListBox->repaint();
}

void SongListPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box == cbSetlists.get())
        setlists.selectSetlist (cbSetlists->getSelectedId() - 1);
}

int SongListPanel::getNumRows()
{
    auto* setlist = setlists.getActiveSetlist();
    return setlist != nullptr ? setlist->getNumSongs() : 0;
}

void SongListPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    auto* setlist = setlists.getActiveSetlist();
    auto* song = setlist != nullptr ? setlist->getSong (row) : nullptr;

    if (song == nullptr)
        return;

    const auto text = findColour (juce::ListBox::textColourId, true);

    if (rowIsSelected)
    {
        const auto highlight = getLookAndFeel().findColour (juce::TextEditor::highlightColourId);
        // The uint8 cast picks the 0 to 255 overload of withAlpha; an alpha of 200 becomes 60
        // here.
        g.fillAll (highlight.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (highlight.getAlpha() * 0.3f))));
    }

    const auto darker = juce::Colour ((juce::uint8) (text.getRed() * 0.8f), (juce::uint8) (text.getGreen() * 0.8f),
                                      (juce::uint8) (text.getBlue() * 0.8f), text.getAlpha());
    g.setColour (darker);
    // Row 999 displays as 1000, so four-digit numbers get a smaller font to fit the 28-pixel
    // column.
    g.setFont ((float) height * (row >= 999 ? 0.6f : 0.65f));
    g.drawText (juce::String (row + 1), 0, 0, 28, height, juce::Justification::centredRight, true);

    const auto alpha = rowIsSelected ? 1.0f : 0.6f;
    g.setColour (text.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (text.getAlpha() * alpha))));
    g.setFont ((float) height * 0.75f);
    g.drawText (song->songName, 32, 0, width - 30, height, juce::Justification::centredLeft, true);
}

void SongListPanel::selectedRowsChanged (int row)
{
    auto* setlist = setlists.getActiveSetlist();

    // Row is -1 when the selection is cleared. The last test ends the round trip when selectRow
    // follows a switch already made.
    if (setlist == nullptr || row < 0 || row >= setlist->getNumSongs() || row == setlist->activeSong)
        return;

    auto* song = setlist->getSong (row);

    if (song == nullptr)
        return;

    // Set before entering the song, so that code reacting to the switch finds the new index.
    setlist->activeSong = row;
    setlists.enterSong (*song, 0);
}

void SongListPanel::actionListenerCallback (const juce::String& message)
{
    // Messages missed while hidden are made up for by the refill in visibilityChanged.
    if (! isVisible())
        return;

    if (message == MSG_SETLIST_CHANGED)
    {
        refreshSetlists();
        rereadRows();
    }
    else if (message == MSG_SONG_OR_PART_SWITCHED || message == MSG_SONG_CHANGED)
    {
        auto* setlist = setlists.getActiveSetlist();

        // The unsigned comparison also rejects a negative index: -1 becomes 4294967295, which is
        // never below the row count.
        if (setlist != nullptr && (juce::uint32) setlist->activeSong < (juce::uint32) getNumRows())
        {
            songListBox->selectRow (setlist->activeSong, false, true);
            songListBox->scrollToEnsureRowIsOnscreen (setlist->activeSong);
        }
    }
}

void SongListPanel::visibilityChanged()
{
    if (isVisible())
    {
        refreshSetlists();
        rereadRows();
    }
}

void SongListPanel::resized()
{
    cbSetlists->setBounds (0, 0, getWidth(), 24);
    songListBox->setBounds (0, 26, getWidth(), getHeight() - 26);
}

} // namespace vux
