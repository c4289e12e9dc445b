/*
 * Draws one part as a number, a name and a coloured box, and turns a click into a part selection.
 * The owner supplies index, name and highlight; a click does not change them but calls the active
 * song, looked up at that moment. The cell therefore keeps no song pointer that could go stale.
 */
#include "ui/setlist/SongPartDisplayComponent.h"

#include "setlist/Song.h"
#include "ui/setlist/SetlistViewSupport.h"

namespace vux
{

SongPartDisplayComponent::SongPartDisplayComponent (const SetlistManager& setlistsToUse)
    : setlists (setlistsToUse)
{
    lblPartNumber.setFont (juce::Font (48.0f, juce::Font::bold));
    lblPartNumber.setJustificationType (juce::Justification::centred);
    lblPartNumber.setEditable (false, false, false);
    lblPartNumber.setColour (juce::Label::backgroundColourId, juce::Colour (0x80000000));
    addAndMakeVisible (lblPartNumber);

    lblPartName.setFont (juce::Font (24.0f, juce::Font::plain));
    lblPartName.setJustificationType (juce::Justification::centredLeft);
    lblPartName.setEditable (false, false, false);
    addAndMakeVisible (lblPartName);

    btnMain.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    btnMain.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x80ffffff));
    btnMain.addListener (this);
    // Added last, the button lies above both labels and covers the whole cell in resized(), so
    // clicks on the number or name reach it too. Its transparent colour lets them show through.
    addAndMakeVisible (btnMain);

    setSize (600, 400);
}

SongPartDisplayComponent::~SongPartDisplayComponent()
{
    btnMain.removeListener (this);
}

void SongPartDisplayComponent::setPart (int index, const juce::String& name)
{
    partIndex = index;
    const auto shown = index >= 0;
    // The number counts from 1 and is padded to two digits: index 0 gives "01", index 9 gives
    // "10".
    lblPartNumber.setText (shown ? juce::String (index + 1).paddedLeft ('0', 2) : juce::String(), juce::dontSendNotification);
    lblPartName.setText (shown ? name : juce::String(), juce::dontSendNotification);
}

void SongPartDisplayComponent::setHighlighted (bool shouldBeHighlighted)
{
    // The song display sets this on every cell at each notification; only a real change needs a
    // repaint.
    if (highlighted == shouldBeHighlighted)
        return;

    highlighted = shouldBeHighlighted;
    repaint();
}

void SongPartDisplayComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (highlighted ? 0xff7e4319 : 0xff372315));
    g.setColour (juce::Colour (highlighted ? 0xffa15016 : 0xff27190f));
    g.drawRect (getLocalBounds(), 5);
}

void SongPartDisplayComponent::resized()
{
    lblPartNumber.setBounds (8, 8, 64, getHeight() - 16);
    lblPartName.setBounds (80, 0, getWidth() - 80, getHeight());
    btnMain.setBounds (getLocalBounds());
}

void SongPartDisplayComponent::buttonClicked (juce::Button*)
{
    auto* song = SetlistViewSupport::getActiveSong (setlists);

    // An empty cell holds -1 and is ignored. The upper limit matters as well, because the active
    // song may have fewer parts than when the cell was filled.
    if (song != nullptr && partIndex >= 0 && partIndex < song->parts.size())
        song->selectPart (partIndex);
}

} // namespace vux
