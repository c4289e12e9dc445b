/*
 * Lets the user type part of a song's name and then jump to that song or add it to the active
 * setlist. The constructor copies the song texts and their positions into entries once;
 * applyFilter keeps in filteredRows which entries match, and a list row is turned back into a song
 * through both tables. Return in the field, Return in the list and a double click end in
 * chooseSelectedSong. show runs the pop-up in a modal loop and, after add mode, applies a song
 * part again and broadcasts the setlist change.
 */
#include "ui/setlist/QuickSongSelector.h"

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "app/WindowBackground.h"
#include "setlist/SetlistManager.h"
#include "ui/setlist/SetlistViewSupport.h"

namespace vux
{

QuickSongSelector::QuickSongSelector (const ProgramServices& programServices, bool isAddMode)
    : services (programServices),
      addMode (isAddMode)
{
    addAndMakeVisible (songList);
    songList.setModel (this);
    songList.setOutlineThickness (1);
    songList.setColour (juce::ListBox::outlineColourId, juce::Colours::black);

    SetlistViewSupport::setUpCaption (*this, lblFilter, "Filter");
    lblFilter.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (teFilter);
    teFilter.addListener (this);
    // A key listener sees keys before the text field does, which is how the arrow keys can move
    // the list while the field keeps the focus.
    teFilter.addKeyListener (this);

    SetlistViewSupport::setUpCaption (*this, lblHint, addMode ? "Press enter to add selected song. ESC to close."
                                                              : "Press enter to jump to selected song. ESC to close.");
    btnClose.addListener (this);
    addAndMakeVisible (btnClose);
    teFilter.setExplicitFocusOrder (1);
    btnClose.setExplicitFocusOrder (2);

    auto& setlists = services.setlists;
    // With no setlists, or no active one in jump mode, source is null and the list stays empty.
    auto* source = setlists.getNumSetlists() == 0 ? nullptr
                   : addMode ? &setlists.getMasterList() : setlists.getActiveSetlist();

    for (int i = 0; source != nullptr && i < source->getNumSongs(); ++i)
    {
        auto* song = source->getSong (i);
        auto text = song->songName;

        if (song->songArtist.isNotEmpty())
            text << " (" << song->songArtist << ")";

        entries.push_back ({ text, i });
    }

    setSize (600, 400);
    applyFilter ({});
}

QuickSongSelector::~QuickSongSelector()
{
    teFilter.removeKeyListener (this);
    teFilter.removeListener (this);
    btnClose.removeListener (this);
    songList.setModel (nullptr);
}

void QuickSongSelector::show (const ProgramServices& services, bool addMode)
{
    auto& setlists = services.setlists;

    if (setlists.getNumSetlists() == 0)
        return;

    if (addMode && (setlists.getActiveSetlist() == nullptr || setlists.getActiveSetlist()->isMasterList))
        return;

    // The selector lives on the stack and the window does not own it, so the window has to be gone
    // before the selector is.
    QuickSongSelector selector (services, addMode);

    juce::DialogWindow::LaunchOptions options;
    options.content.setNonOwned (&selector);
    options.dialogTitle = addMode ? "Add songs to setlist" : "Quick song finder";
    options.dialogBackgroundColour = getWindowBackgroundColour();
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;

    std::unique_ptr<juce::DialogWindow> window (options.create());
    window->setVisible (true);
    window->runModalLoop();
    window.reset();

    if (! addMode)
        return;

    // Closing the adding pop-up applies the current part again, whatever was added.
    if (auto* setlist = setlists.getActiveSetlist())
    {
        auto* song = setlist->getActiveSong();
        auto* part = song != nullptr ? song->parts[song->currentPart] : nullptr;

        // Without an active song, or when it has no current part, the first part of the first song
        // is used instead; if there is no first song either, nothing is activated.
        if (part == nullptr && setlist->getSong (0) != nullptr)
            part = setlist->getSong (0)->parts[0];

        if (part != nullptr)
            part->activate();
    }

    services.globals.getActionBroadcaster().sendActionMessage (MSG_SETLIST_CHANGED);
}

//==============================================================================
juce::String QuickSongSelector::getRowText (int row) const
{
    return juce::isPositiveAndBelow (row, filteredRows.size()) ? entries[(size_t) filteredRows[row]].name : juce::String();
}

void QuickSongSelector::applyFilter (const juce::String& text)
{
    filteredRows.clear();

    for (size_t i = 0; i < entries.size(); ++i)
        if (text.isEmpty() || entries[i].name.containsIgnoreCase (text))
            filteredRows.add ((int) i);

    // The list has to learn the new row count first, since selectRow ignores rows beyond the count
    // it knows.
    songList.updateContent();

    if (! filteredRows.isEmpty())
    {
        songList.selectRow (0);
        songList.scrollToEnsureRowIsOnscreen (0);
    }

    // A row may now stand for another song even when the count is unchanged, so the rows are
    // redrawn.
    songList.repaint();
}

void QuickSongSelector::chooseSelectedSong()
{
    const auto row = songList.getSelectedRow();
    auto& setlists = services.setlists;
    auto* setlist = setlists.getActiveSetlist();

    if (! juce::isPositiveAndBelow (row, filteredRows.size()) || setlist == nullptr)
    {
        teFilter.grabKeyboardFocus();
        return;
    }

    // If the filter kept entries 3 and 7, row 1 leads to entry 7 and the song index stored there.
    const auto songIndex = entries[(size_t) filteredRows[row]].index;

    if (addMode)
    {
        setlist->addSong (setlists.getMasterList().getSong (songIndex), true);
        // Redrawn so that the added song turns grey. The filter text is then selected, so the next
        // typing replaces it and another song can be added.
        songList.repaintRow (row);
        teFilter.selectAll();
        return;
    }

    if (setlist->getSong (songIndex) != nullptr)
        setlist->selectSong (songIndex, 0);

    close();
}

bool QuickSongSelector::isInActiveSetlist (int row) const
{
    const auto& setlists = services.setlists;
    auto* setlist = setlists.getActiveSetlist();

    if (setlist == nullptr || ! juce::isPositiveAndBelow (row, filteredRows.size()))
        return false;

    // The index is looked up in the master list, so the answer has a meaning just in add mode,
    // where entries was filled from that list; paintListBoxItem tests addMode first.
    return setlist->songs.contains (setlists.getMasterList().getSong (entries[(size_t) filteredRows[row]].index));
}

void QuickSongSelector::close()
{
    SetlistViewSupport::endDialog (*this, 0);
}

//==============================================================================
int QuickSongSelector::getNumRows()
{
    return filteredRows.size();
}

void QuickSongSelector::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, filteredRows.size()))
        return;

    if (selected)
    {
        const auto highlight = teFilter.findColour (juce::TextEditor::highlightColourId);
        g.setColour (highlight.withMultipliedAlpha (0.3f));
        g.fillRect (0, 0, width, height);
    }

    g.setFont ((float) height * 0.75f);
    const auto colour = addMode && isInActiveSetlist (row) ? juce::Colour (0xff555555)
                                                            : songList.findColour (juce::ListBox::textColourId, true);
    // An unselected row keeps 60% of the colour's alpha: 255 becomes 153.
    g.setColour (colour.withAlpha ((juce::uint8) juce::jmin (255, (int) ((float) colour.getAlpha() * (selected ? 1.0f : 0.6f)))));
    g.drawText (getRowText (row), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void QuickSongSelector::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    chooseSelectedSong();
}

void QuickSongSelector::returnKeyPressed (int)
{
    chooseSelectedSong();
}

void QuickSongSelector::textEditorTextChanged (juce::TextEditor& editor)
{
    applyFilter (editor.getText());
}

void QuickSongSelector::textEditorReturnKeyPressed (juce::TextEditor&)
{
    chooseSelectedSong();
}

void QuickSongSelector::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    close();
}

bool QuickSongSelector::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();

    // Returning false leaves the key to the text field, so Shift with an arrow key still selects
    // text there.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    const auto selected = songList.getSelectedRow();
    const auto last = filteredRows.size() - 1;
    // A page is the number of whole rows in view, at least one: 320 pixels with 22 pixel rows give
    // 14. The inner jmax rules out a division by zero.
    const auto page = juce::jmax (1, songList.getViewport()->getViewHeight() / juce::jmax (1, songList.getRowHeight()));

    if (key == juce::KeyPress::upKey)
    {
        if (selected <= 0)
            return false;

        songList.selectRow (selected - 1);
        return true;
    }

    if (key == juce::KeyPress::downKey)
    {
        // With an empty list both values are -1, so the call ends here and the key stays with the
        // field.
        if (selected >= last)
            return false;

        songList.selectRow (selected < 0 ? 0 : selected + 1);
        return true;
    }

    if (key == juce::KeyPress::pageDownKey)
    {
        // With nothing selected, selected is -1, so a page of 14 leads to row 13, or to the last
        // row of a shorter list.
        if (last >= 0)
            songList.selectRow (juce::jmin (last, selected + page));

        return true;
    }

    if (key == juce::KeyPress::pageUpKey)
    {
        if (last >= 0)
            songList.selectRow (juce::jmax (0, selected - page));

        return true;
    }

    return false;
}

void QuickSongSelector::buttonClicked (juce::Button*)
{
    close();
}

//==============================================================================
void QuickSongSelector::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff373737));

    // The window can take the focus only once it shows.
    SetlistViewSupport::focusWhileOpening (teFilter, paintCount);
}

void QuickSongSelector::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The bottom 79 pixels hold two lines of controls. At 600 x 400 the list is 321 high, the
    // filter line starts at y = 337 and the hint and the button at 369.
    songList.setBounds (0, 0, w, h - 79);
    lblFilter.setBounds (8, h - 63, 45, 24);
    teFilter.setBounds (56, h - 63, w - 56, 24);
    lblHint.setBounds (8, h - 31, w - 94, 24);
    btnClose.setBounds (w - 70, h - 31, 64, 23);
}

} // namespace vux
