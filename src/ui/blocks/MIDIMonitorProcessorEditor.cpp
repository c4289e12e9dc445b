/*
 * Feeds the monitor panel by polling: while the editor exists, a timer drains the block's message
 * FIFO into the panel. The constructor reports the open editor to the block before the timer
 * starts. The destructor stops the timer first, so no tick can reach a panel that is being torn
 * down, and then reports the closing.
 */
#include "ui/blocks/MIDIMonitorProcessorEditor.h"

#include "internal/midi/MIDIMonitorProcessor.h"
#include "ui/tools/MIDIMonitorPanel.h"

namespace vux
{

namespace
{
constexpr int refreshesPerSecond = 30;

/** The editors' background tile: a dark brushed texture drawn once. */
juce::Image makeBackgroundTexture()
{
    juce::Image tile (juce::Image::RGB, 61, 55, false);
    juce::Graphics g (tile);
    g.fillAll (juce::Colour (0xff2a2d33));
    // The fixed seed gives each editor the same texture; line alpha runs from 0.02 up to 0.05.
    juce::Random random (61055);

    for (int line = 0; line < 55; ++line)
    {
        g.setColour (juce::Colours::white.withAlpha (0.02f + 0.03f * random.nextFloat()));
        g.drawHorizontalLine (line, 0.0f, 61.0f);
    }

    return tile;
}
} // namespace

MIDIMonitorProcessorEditor::MIDIMonitorProcessorEditor (MIDIMonitorProcessor& block)
    : juce::AudioProcessorEditor (block),
      monitor (block),
      panel (std::make_unique<MIDIMonitorPanel>()),
      backgroundTexture (makeBackgroundTexture())
{
    panel->getList().hideSource = true;
    addAndMakeVisible (*panel);

    const auto width = panel->getWidth(), height = panel->getHeight();
    setResizable (true, true);
    // The panel's initial size is the lower limit: 600 x 400 gives an upper limit of 10600 x
    // 10400.
    setResizeLimits (width, height, width + 10000, height + 10000);
    setSize (width, height);

    monitor.editorOpened();
    startTimerHz (refreshesPerSecond);
}

MIDIMonitorProcessorEditor::~MIDIMonitorProcessorEditor()
{
    stopTimer();
    monitor.editorClosed();

    // The block stops knowing this editor before the panel goes.
    processor.editorBeingDeleted (this);
    panel.reset();
}

void MIDIMonitorProcessorEditor::takeMessages()
{
    // Read once per batch, so messages drained together carry the same source name.
    const auto source = monitor.getName();
    monitor.getMessageFifo().popAll ([&] (const juce::MidiMessage& message) { panel->appendNow (source, message); });
}

void MIDIMonitorProcessorEditor::paint (juce::Graphics& g)
{
    g.setTiledImageFill (backgroundTexture, 0, 0, 1.0f);
    g.fillAll();
}

void MIDIMonitorProcessorEditor::resized()
{
    panel->setBounds (getLocalBounds());
}

} // namespace vux
