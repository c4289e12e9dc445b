/*
 * Lets the user pick a plug-in by typing part of its name. setEntries keeps the full list,
 * updateFilter copies the matches into `shown`, and row numbers count in `shown`, not in
 * `entries`. Insert, a double click and Return lead to insertSelectedPlugin, which hands the entry
 * to the insertEntry callback and ends the modal state; Cancel and Escape end it without the
 * callback. The filter field is meant to keep the keyboard focus, so the arrow keys are caught
 * there and moved to the list.
 */
#include "plugins/QuickPluginSelector.h"

#include "app/ModalContentFocus.h"

#include "app/AppSettings.h"
#include "app/ModifierKeyState.h"

namespace vux
{

QuickPluginSelector::QuickPluginSelector (AppSettings& settingsToUse) : settings (settingsToUse)
{
    btnInsert.setButtonText ("Insert");
    btnInsert.setExplicitFocusOrder (2);
    btnCancel.setButtonText ("Cancel");
    btnCancel.setExplicitFocusOrder (3);

    teFilter.setMultiLine (false);
    teFilter.setReturnKeyStartsNewLine (false);
    teFilter.setReadOnly (false);
    teFilter.setCaretVisible (true);
    teFilter.setWantsKeyboardFocus (true);
    teFilter.setExplicitFocusOrder (1);

    lblFilter.setFont (juce::Font (15.0f, juce::Font::plain));
    lblFilter.setJustificationType (juce::Justification::centredLeft);
    lblFilter.setEditable (false, false, false);
    lblFilter.setColour (juce::Label::textColourId, juce::Colours::white);

    list.setModel (this);
    list.setOutlineThickness (1);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::black);

    cbAddGainFader.setButtonText ("Also add gain control");
    cbAddGainFader.setColour (juce::ToggleButton::textColourId, juce::Colours::white);

    for (auto* child : { (juce::Component*) &btnInsert, (juce::Component*) &btnCancel, (juce::Component*) &teFilter,
                         (juce::Component*) &lblFilter, (juce::Component*) &list, (juce::Component*) &cbAddGainFader })
        addAndMakeVisible (child);

    for (auto* button : { (juce::Button*) &btnInsert, (juce::Button*) &btnCancel, (juce::Button*) &cbAddGainFader })
        button->addListener (this);

    // Set without a notification because this object already listens to the button: a click
    // message would store the setting again and move the focus.
    if (auto* userSettings = settings.userSettings)
        cbAddGainFader.setToggleState (userSettings->getBoolValue ("autoAddGainInQP", false), juce::dontSendNotification);

    // Calls resized, so it comes after the children have been added.
    setSize (400, 400);
    teFilter.addListener (this);
    // JUCE asks key listeners before the component itself, so keyPressed sees Up and Down before
    // the text editor can use them for its caret.
    teFilter.addKeyListener (this);
}

QuickPluginSelector::~QuickPluginSelector()
{
    teFilter.removeListener (this);
    teFilter.removeKeyListener (this);
    list.setModel (nullptr);
}

void QuickPluginSelector::setEntries (juce::Array<Entry> newEntries)
{
    entries = std::move (newEntries);
    // The text already typed is applied to the new entries too; row numbers from before no longer
    // hold.
    updateFilter (teFilter.getText().trim());
}

void QuickPluginSelector::updateFilter (const juce::String& filterText)
{
    shown.clearQuick();

    // Matches anywhere in the text, ignoring case: "verb" finds "Reverb". The order of the entries
    // is kept, and so are duplicates.
    for (const auto& entry : entries)
        if (filterText.isEmpty() || entry.text.containsIgnoreCase (filterText))
            shown.add (entry);

    // The list box must learn the new row count before a row is selected. When nothing matches,
    // this also drops the old selection.
    list.updateContent();

    // With the first match selected, typing and then Return is enough to insert it.
    if (! shown.isEmpty())
        list.selectRow (0);

    // Row 0 may have been selected already and the count may be the same, yet other names can now
    // stand in the rows.
    list.repaint();
}

void QuickPluginSelector::selectRow (int row)
{
    if (row < 0)
        list.deselectAllRows();
    else
        list.selectRow (row);
}

void QuickPluginSelector::insertSelectedPlugin()
{
    // This is -1 when no row is selected; the panel then stays open and the focus returns to the
    // filter.
    const auto row = list.getSelectedRow();

    if (! juce::isPositiveAndBelow (row, shown.size()))
    {
        teFilter.grabKeyboardFocus();
        return;
    }

    // The entry is passed from inside `shown`, so the callback must not refill the list while it
    // still uses it. Shift asks for the gain control this once and leaves the stored choice as it
    // is.
    if (insertEntry)
        insertEntry (shown.getReference (row), isShiftKeyDown() || cbAddGainFader.getToggleState());

    // Cancel ends with 0 as well, so the modal result does not tell the two apart; only the
    // callback does.
    exitModalState (0);
}

void QuickPluginSelector::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff373737));
}

void QuickPluginSelector::resized()
{
    // The lower 96 pixels are kept for the controls and the list takes the rest. At 400 by 400 the
    // list is 304 high, the filter starts at 328, Cancel spans 172 to 268 and Insert 290 to 386.
    const auto w = getWidth(), h = getHeight();
    list.setBounds (0, 0, w, h - 96);
    lblFilter.setBounds (3, h - 96, 150, 24);
    teFilter.setBounds (0, h - 72, w, 24);
    cbAddGainFader.setBounds (3, h - 36, 165, 24);
    btnCancel.setBounds (w - 228, h - 34, 96, 23);
    btnInsert.setBounds (w - 110, h - 34, 96, 23);
}

int QuickPluginSelector::getNumRows()
{
    return shown.size();
}

void QuickPluginSelector::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box also paints the empty rows below the last entry, so a row number past the end is
    // normal.
    if (! juce::isPositiveAndBelow (row, shown.size()))
        return;

    if (selected)
    {
        const auto highlight = getLookAndFeel().findColour (juce::TextEditor::highlightColourId);
        g.fillAll (highlight.withMultipliedAlpha (0.3f));
    }

    g.setFont ((float) height * 0.75f);
    g.setColour (list.findColour (juce::ListBox::textColourId).withMultipliedAlpha (selected ? 1.0f : 0.6f));
    // The number counts from 1 among the rows shown, so the same plug-in can get another number
    // when the filter changes.
    g.drawText (juce::String (row + 1), 2, 0, 30, height, juce::Justification::centredRight, true);
    g.drawText (shown.getReference (row).text, 40, 0, width - 42, height, juce::Justification::centredLeft, true);
}

void QuickPluginSelector::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    insertSelectedPlugin();
}

void QuickPluginSelector::returnKeyPressed (int)
{
    insertSelectedPlugin();
}

void QuickPluginSelector::textEditorTextChanged (juce::TextEditor& editor)
{
    updateFilter (editor.getText().trim());
}

void QuickPluginSelector::textEditorReturnKeyPressed (juce::TextEditor&)
{
    insertSelectedPlugin();
}

void QuickPluginSelector::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    exitModalState (0);
}

void QuickPluginSelector::buttonClicked (juce::Button* button)
{
    if (button == &btnInsert)
    {
        insertSelectedPlugin();
    }
    else if (button == &btnCancel)
    {
        exitModalState (0);
    }
    else if (button == &cbAddGainFader)
    {
        if (auto* userSettings = settings.userSettings)
        {
            userSettings->setValue ("autoAddGainInQP", cbAddGainFader.getToggleState());
            // Written at once, so the choice is kept even if the panel is then cancelled.
            userSettings->saveIfNeeded();
        }

        teFilter.grabKeyboardFocus();
    }
}

bool QuickPluginSelector::canModalEventBeSentToComponent (const juce::Component* target)
{
    // A true result lets the event reach a component outside this one although the panel is modal.
    return ModalContentFocus::isOwnWindow (*this, target);
}

bool QuickPluginSelector::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Up and down move through the list while the filter keeps the focus.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const auto row = list.getSelectedRow();

    // On the first row Up is not taken, so the key goes on to the text editor.
    if (key.isKeyCode (juce::KeyPress::upKey) && row > 0)
    {
        list.selectRow (row - 1);
        return true;
    }

    // With no selection the row is -1, so Down selects row 0 if anything is shown; with an empty
    // list -1 is not below -1 and nothing happens.
    if (key.isKeyCode (juce::KeyPress::downKey) && row < shown.size() - 1)
    {
        list.selectRow (row + 1);
        return true;
    }

    return false;
}

} // namespace vux
