/*
 * Ties a category chooser to the widget list below it: the constructor fills the chooser from the
 * style registry, and each later choice becomes the list's filter, followed by a refresh.
 */
#include "ui/panel/WidgetPanel.h"

#include "app/Globals.h"
#include "widgets/VuxRackLookAndFeel.h"
#include "widgets/WidgetStyleRegistry.h"

namespace vux
{

WidgetPanel::WidgetPanel()
{
    cbGroupSelector.setTooltip ("Select widget type");
    cbGroupSelector.setEditableText (false);
    cbGroupSelector.setJustificationType (juce::Justification::centredLeft);
    cbGroupSelector.setTextWhenNothingSelected ({});
    cbGroupSelector.setTextWhenNoChoicesAvailable ("(no choices)");
    cbGroupSelector.addListener (this);

    auto entries = WidgetStyleRegistry::getInstance().getCategories();
    entries.add (WidgetListBox::allEntryText);
    // Sorting with regard to case puts "<All Widgets>" ahead of names that start with a letter, so
    // it gets id 1 and is the entry selected at the start.
    entries.sort (false);
    cbGroupSelector.addItemList (entries, 1);
    cbGroupSelector.setSelectedId (1, juce::dontSendNotification);

    addAndMakeVisible (cbGroupSelector);
    addAndMakeVisible (list);

    if (auto* lookAndFeel = Globals::getLookAndFeel())
        texture = lookAndFeel->getPanelBackgroundImage();

    setSize (600, 400);
}

WidgetPanel::~WidgetPanel()
{
    cbGroupSelector.removeListener (this);
}

void WidgetPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &cbGroupSelector)
        return;

    const auto text = cbGroupSelector.getText();
    list.setCategoryFilter (text == WidgetListBox::allEntryText ? juce::String() : text);
    list.refresh();
}

void WidgetPanel::paint (juce::Graphics& g)
{
    if (texture.isValid())
    {
        g.setTiledImageFill (texture, 0, 0, 1.0f);
        g.fillAll();
    }
}

void WidgetPanel::resized()
{
    // At 600 by 400 the chooser is 586 wide and the list 587 by 361, which ends 7 pixels above the
    // bottom.
    cbGroupSelector.setBounds (8, 0, getWidth() - 14, 24);
    list.setBounds (8, 32, getWidth() - 13, getHeight() - 39);
}

} // namespace vux
