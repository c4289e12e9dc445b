#include "plugins/QuickPluginSelector.h"

#include "app/AppSettings.h"

namespace vux
{

QuickPluginSelector::QuickPluginSelector()
{
    teFilter.setWantsKeyboardFocus (true);
    teFilter.setExplicitFocusOrder (1);
    teFilter.addListener (this);
    teFilter.addKeyListener (this);
    btnInsert.setExplicitFocusOrder (2);
    btnCancel.setExplicitFocusOrder (3);
    lblFilter.setFont (juce::Font (15.0f));
    lblFilter.setJustificationType (juce::Justification::centredLeft);
    lblFilter.setEditable (false, false, false);
    list.setModel (this);

    for (auto* button : { (juce::Button*) &btnInsert, (juce::Button*) &btnCancel, (juce::Button*) &cbAddGainFader })
        button->addListener (this);

    for (auto* child : { (juce::Component*) &teFilter, (juce::Component*) &btnInsert, (juce::Component*) &btnCancel,
                         (juce::Component*) &lblFilter, (juce::Component*) &list, (juce::Component*) &cbAddGainFader })
        addAndMakeVisible (child);

    if (auto* settings = AppSettings::getInstance().userSettings)
        cbAddGainFader.setToggleState (settings->getBoolValue ("autoAddGainInQP", false), juce::dontSendNotification);

    setSize (400, 400);
}

QuickPluginSelector::~QuickPluginSelector()
{
    teFilter.removeKeyListener (this);
    list.setModel (nullptr);
}

void QuickPluginSelector::setEntries (juce::Array<Entry> newEntries)
{
    entries = std::move (newEntries);
    updateFilter (teFilter.getText());
}

void QuickPluginSelector::updateFilter (const juce::String& filterText)
{
    juce::StringArray words;
    words.addTokens (filterText, " ", "");
    words.removeEmptyStrings();
    shown.clearQuick();

    for (const auto& entry : entries)
    {
        bool matches = true;

        for (const auto& word : words)
            matches = matches && entry.text.containsIgnoreCase (word);

        if (matches)
            shown.add (entry);
    }

    list.updateContent();
    list.repaint();
    selectRow (shown.isEmpty() ? -1 : 0);
}

void QuickPluginSelector::selectRow (int row)
{
    if (row < 0)
        list.deselectAllRows();
    else
        list.selectRow (row);
}

void QuickPluginSelector::insertSelected()
{
    const auto row = list.getSelectedRow();

    if (juce::isPositiveAndBelow (row, shown.size()))
    {
        if (insertEntry)
            insertEntry (shown.getReference (row), cbAddGainFader.getToggleState());

        if (auto* settings = AppSettings::getInstance().userSettings)
            settings->setValue ("autoAddGainInQP", cbAddGainFader.getToggleState());
    }

    exitModalState (1);
}

void QuickPluginSelector::resized()
{
    auto area = getLocalBounds().reduced (8);
    auto top = area.removeFromTop (26);
    lblFilter.setBounds (top.removeFromLeft (50));
    teFilter.setBounds (top);
    area.removeFromTop (6);
    auto bottom = area.removeFromBottom (26);
    btnCancel.setBounds (bottom.removeFromRight (80));
    bottom.removeFromRight (6);
    btnInsert.setBounds (bottom.removeFromRight (80));
    cbAddGainFader.setBounds (bottom);
    area.removeFromBottom (6);
    list.setBounds (area);
}

int QuickPluginSelector::getNumRows()
{
    return shown.size();
}

void QuickPluginSelector::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId));

    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (14.0f);
    g.drawText (shown[row].text, 6, 0, width - 12, height, juce::Justification::centredLeft);
}

void QuickPluginSelector::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    insertSelected();
}

void QuickPluginSelector::textEditorTextChanged (juce::TextEditor& editor)
{
    updateFilter (editor.getText());
}

void QuickPluginSelector::textEditorReturnKeyPressed (juce::TextEditor&)
{
    insertSelected();
}

void QuickPluginSelector::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    exitModalState (0);
}

void QuickPluginSelector::buttonClicked (juce::Button* button)
{
    if (button == &btnInsert)
        insertSelected();
    else if (button == &btnCancel)
        exitModalState (0);
}

bool QuickPluginSelector::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Up and down move through the list while the filter keeps the focus.
    const auto row = list.getSelectedRow();

    if (key.isKeyCode (juce::KeyPress::downKey))
    {
        selectRow (juce::jmin (row + 1, shown.size() - 1));
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::upKey))
    {
        selectRow (juce::jmax (row - 1, 0));
        return true;
    }

    return false;
}

} // namespace vux
