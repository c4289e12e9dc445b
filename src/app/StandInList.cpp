/*
 * Shows a title and a list of names obtained from callbacks, any of which may be empty. Each
 * action message from the program's broadcaster, whatever its text, makes update() fetch title and
 * names again. The names are kept as a copy for the list box to draw, while the current row is
 * asked for afresh as each row is painted.
 */
#include "app/StandInList.h"

#include "app/Globals.h"

namespace vux
{

namespace
{
const juce::Colour background (0xff202328);
}

StandInList::StandInList (Source sourceToUse) : source (std::move (sourceToUse))
{
    title.setFont (juce::Font (15.0f, juce::Font::bold));
    title.setColour (juce::Label::textColourId, juce::Colours::whitesmoke);
    addAndMakeVisible (title);
    list.setModel (this);
    list.setColour (juce::ListBox::backgroundColourId, background);
    list.setRowHeight (24);
    addAndMakeVisible (list);
    Globals::getInstance().getActionBroadcaster().addActionListener (this);
    // The first fill happens here, since no message may come until something changes.
    update();
}

StandInList::~StandInList()
{
    // The broadcaster keeps a plain pointer, which must not outlive this object.
    Globals::getInstance().getActionBroadcaster().removeActionListener (this);
    list.setModel (nullptr);
}

void StandInList::update()
{
    title.setText (source.title != nullptr ? source.title() : juce::String(), juce::dontSendNotification);
    names = source.names != nullptr ? source.names() : juce::StringArray();
    list.updateContent();
    // A changed row count is handled by updateContent(); new names or a moved mark with the same
    // count need the repaint.
    list.repaint();
}

void StandInList::actionListenerCallback (const juce::String&)
{
    update();
}

void StandInList::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void StandInList::resized()
{
    auto area = getLocalBounds().reduced (6);
    title.setBounds (area.removeFromTop (26));
    list.setBounds (area);
}

int StandInList::getNumRows()
{
    return names.size();
}

void StandInList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (source.currentRow != nullptr && source.currentRow() == row)
        g.fillAll (juce::Colour (0xff4682b4).darker (0.4f));

    g.setColour (juce::Colours::whitesmoke);
    g.setFont (15.0f);
    g.drawText (names[row], 8, 0, width - 16, height, juce::Justification::centredLeft);
}

void StandInList::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (source.rowClicked != nullptr)
        source.rowClicked (row);
}

} // namespace vux
