/*
 * Builds and lays out a read-only log box with a title above it and a button below that empties
 * it.
 */
#include "ui/common/LogView.h"

namespace vux
{

LogView::LogView()
{
    txtLog.setMultiLine (true, true);
    txtLog.setReadOnly (true);
    txtLog.setCaretVisible (false);
    txtLog.setScrollbarsShown (true);
    txtLog.setPopupMenuEnabled (true);
    txtLog.setReturnKeyStartsNewLine (false);
    // The alpha byte is 00, so the box is fully transparent and the background filled in by
    // paint() shows through.
    txtLog.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00495358));
    addAndMakeVisible (txtLog);

    btnClearLog.addListener (this);
    addAndMakeVisible (btnClearLog);

    lblTitle.setFont (juce::Font (15.0f, juce::Font::plain));
    lblTitle.setJustificationType (juce::Justification::centredLeft);
    lblTitle.setEditable (false, false, false);
    addAndMakeVisible (lblTitle);

    // Comes last because it triggers resized(), which places the children: at 600 by 400 the text
    // box gets 583 by 307 and the button starts at y 363.
    setSize (600, 400);
}

LogView::~LogView()
{
    btnClearLog.removeListener (this);
}

void LogView::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void LogView::resized()
{
    const auto w = getWidth(), h = getHeight();
    lblTitle.setBounds (8, 8, 150, 24);
    txtLog.setBounds (8, 40, w - 17, h - 93);
    btnClearLog.setBounds (16, h - 37, 80, 24);
}

void LogView::buttonClicked (juce::Button* button)
{
    if (button == &btnClearLog)
        txtLog.clear();
}

} // namespace vux
