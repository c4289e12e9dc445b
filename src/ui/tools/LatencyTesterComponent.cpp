/*
 * Shows the latencies the audio device reports and measures the real round trip, averaged over a
 * set number of runs. A click on the button leads through startTest() to the meter, whose result
 * comes back to handleResult(); that either starts the next run or ends the series. runsLeft and
 * latencySum carry the series from run to run, and a single run without a signal ends it with an
 * error. showReady() serves both endings and reads the device figures afresh, while the
 * component's own timer only blinks the status label.
 */
#include "ui/tools/LatencyTesterComponent.h"

#include "app/Globals.h"
#include "ui/tools/LatencyMeter.h"
#include "ui/tools/ToolPictures.h"
#include "widgets/VuxRackLookAndFeel.h"

#include <cmath>

namespace vux
{

namespace
{
const juce::Colour readyColour { 0xff015601 };
const juce::Colour measuringColour { 0xff8b0000 };
const juce::Colour captionColour { 0xff808080 };
const juce::Colour ruleColour { 0xffc5c3cf };

double roundToTenth (double value)
{
    return std::floor (value * 10.0 + 0.5) / 10.0;
}

juce::String milliseconds (double value)
{
    return juce::String (value) + "ms";
}

int countActive (const juce::BigInteger& channels)
{
    return channels.countNumberOfSetBits();
}
} // namespace

LatencyTesterComponent::LatencyTesterComponent (juce::AudioDeviceManager& deviceManager)
    : manager (deviceManager),
      meter (std::make_unique<LatencyMeter> (deviceManager)),
      scopePicture (ToolPictures::createScopePicture())
{
    if (auto* theme = Globals::getLookAndFeel())
        backgroundTexture = theme->getPanelBackgroundImage();

    // The handler keeps a bare this, so the meter must be gone before the component's labels are;
    // the destructor sees to that.
    meter->onResult = [this] (float latency) { handleResult (latency); };

    btnMeasure.setName ("btnMeasure");
    btnMeasure.setButtonText ("Measure Latency Now");
    btnMeasure.setTooltip ("Start measuring. Make sure your amplifier and/or volume levels are off");
    btnMeasure.setColour (juce::TextButton::buttonColourId, readyColour);
    btnMeasure.addListener (this);
    addAndMakeVisible (btnMeasure);

    addLabel (lblHelp, "new label", "To measure actual round-trip latency, use a short patch cable to connect any one of your "
                                    "audio interface device's outputs to input 1 of that device",
              15.0f, juce::Justification::centredTop);
    // Fills the label only until showReady() replaces the text at the end of the constructor.
    addLabel (lblDevice, "new label", "Current device\n256 samples @ 48000Hz", 15.0f, juce::Justification::centredRight);
    addLabel (lblStatus, "lblStatus", "READY.", 15.0f, juce::Justification::centred);
    lblStatus.setColour (juce::Label::backgroundColourId, readyColour);

    addLabel (lblInputCaption, "new label", "Reported input latency:", 15.0f, juce::Justification::centredRight);
    addLabel (lblOutputCaption, "new label", "Reported output latency:", 15.0f, juce::Justification::centredRight);
    addLabel (lblRoundTripCaption, "new label", "Calculated round-trip latency:", 15.0f, juce::Justification::centredRight);
    addLabel (lblMeasuredCaption, "new label", "Measured round-trip latency:", 16.0f, juce::Justification::centredRight);
    addLabel (lblInputValue, "new label", "-- ms", 15.0f, juce::Justification::centredRight);
    addLabel (lblOutputValue, "new label", "-- ms", 15.0f, juce::Justification::centredRight);
    addLabel (lblRoundTripValue, "new label", "-- ms", 15.0f, juce::Justification::centredRight);
    // Unlike the three values above, this one is not touched by showReady(): it keeps its dashes
    // until a series of runs has succeeded.
    addLabel (lblMeasured, "lblMeasured", "-- ms", 16.0f, juce::Justification::centredRight);

    for (auto* label : { &lblInputCaption, &lblOutputCaption, &lblRoundTripCaption, &lblInputValue, &lblOutputValue, &lblRoundTripValue })
        label->setColour (juce::Label::textColourId, captionColour);

    addLabel (lblWarning, "new label", "WARNING: Turn your amplifier off to prevent loud noises\n from damaging your speakers or your ears while testing.",
              18.0f, juce::Justification::centredTop);
    lblWarning.setColour (juce::Label::backgroundColourId, juce::Colour (0x52ff0000));

    setSize (500, 360);
    showReady();
}

LatencyTesterComponent::~LatencyTesterComponent()
{
    stopTimer();
    // Dropping the meter stops its timer and detaches its audio callback, so no result can reach a
    // half-destroyed component.
    meter.reset();
}

void LatencyTesterComponent::addLabel (juce::Label& label, const juce::String& name, const juce::String& text, float fontHeight,
                                       juce::Justification justification)
{
    label.setName (name);
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (fontHeight, juce::Font::plain));
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
    addAndMakeVisible (label);
}

//==============================================================================
void LatencyTesterComponent::buttonClicked (juce::Button* button)
{
    if (button == &btnMeasure)
        startTest();
}

void LatencyTesterComponent::startTest()
{
    auto* device = manager.getCurrentAudioDevice();
    const auto inputs = device != nullptr ? countActive (device->getActiveInputChannels()) : 0;
    const auto outputs = device != nullptr ? countActive (device->getActiveOutputChannels()) : 0;

    // Both counts are 0 without a device, so this covers that case too. The meter's callback
    // returns at once when inputs or outputs are missing, so a run would sit out its time and then
    // report that no signal was detected.
    if (inputs == 0 || outputs == 0)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Cannot perform measurement",
                                                "You must have at least one input and one output channel enabled to be able to measure the latency.",
                                                "OK");
        return;
    }

    // Stays off until showReady(), since a second click would reset the sum and the count in the
    // middle of a series.
    btnMeasure.setEnabled (false);
    lblStatus.setText ("MEASURING...", juce::dontSendNotification);
    lblStatus.setColour (juce::Label::backgroundColourId, measuringColour.darker (0.4f));
    startTimer (500);
    latencySum = 0.0f;
    runsLeft = runs;
    meter->start();
}

void LatencyTesterComponent::handleResult (float latency)
{
    // 0 is the meter's sign that no input sample passed its threshold in time.
    if (latency > 0.0f)
    {
        latencySum += latency;

        if (--runsLeft > 0)
        {
            // This runs inside the meter's timer callback, which has already stopped the timer and
            // detached the meter, so a new run can begin here.
            meter->start();
            return;
        }

        showReady();
        // Only a series in which each run heard the pulse gets this far, so the sum holds exactly
        // runs results: if runs were 3, then 10.1, 10.3 and 10.5 would add up to 30.9 and give
        // 10.3.
        averageLatency = (float) roundToTenth (latencySum / (float) runs);
        lblMeasured.setText (milliseconds (averageLatency), juce::dontSendNotification);
        return;
    }

    // The box does not block, so the state below is reset while it is still showing. lblMeasured
    // is left as it was.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error",
                                            "No signal detected.\n1) Please use a cable to connect one of your enabled outputs to INPUT CHANNEL 1 "
                                            "of your audio interface.\n2) Make sure that the output volume is set around 0dB and input gain between 20-30dB",
                                            "OK");
    latencySum = 0.0f;
    runsLeft = 0;
    showReady();
}

void LatencyTesterComponent::timerCallback()
{
    lblStatus.setVisible (! lblStatus.isVisible());
}

void LatencyTesterComponent::showReady()
{
    stopTimer();
    lblStatus.setColour (juce::Label::backgroundColourId, readyColour);
    // The blinking may have stopped in its hidden half.
    lblStatus.setVisible (true);
    lblStatus.setText ("READY.", juce::dontSendNotification);
    btnMeasure.setEnabled (true);

    auto* device = manager.getCurrentAudioDevice();
    juce::String deviceText;
    double bufferDuration = 0.0;

    if (device != nullptr)
    {
        const auto setup = manager.getAudioDeviceSetup();
        const auto rate = device->getCurrentSampleRate();
        const auto buffer = device->getCurrentBufferSizeSamples();
        // For example, 256 samples at 48000 Hz last 5.333 ms, shown as 5.3. A rate of 0 gives 0
        // instead of a division by zero.
        bufferDuration = rate > 0.0 ? roundToTenth (buffer / rate * 1000.0) : 0.0;

        if (setup.inputDeviceName != setup.outputDeviceName)
            deviceText << "Input: " << setup.inputDeviceName << ", Output: " << setup.outputDeviceName;
        else
            deviceText << "Current device: " << device->getName();

        deviceText << "\n" << buffer << " samples @ " << juce::String (rate) << "Hz (" << juce::String (bufferDuration) << "ms)";
    }

    lblDevice.setText (deviceText, juce::dontSendNotification);

    // Both figures include one buffer, so their sum below counts two: 2 ms in and 3 ms out with a
    // 5.3 ms buffer show as 7.3, 8.3 and 15.6. Without a device they are 0.
    const auto input = getReportedInputLatency (device, false);
    const auto output = getReportedOutputLatency (device, false);
    lblInputValue.setText (milliseconds (input), juce::dontSendNotification);
    lblOutputValue.setText (milliseconds (output), juce::dontSendNotification);
    lblRoundTripValue.setText (milliseconds (roundToTenth (input + output)), juce::dontSendNotification);

    const auto inputTip = "Device reports input latency of " + juce::String (getReportedInputLatency (device, true))
                          + "ms. Buffer latency is: " + juce::String (bufferDuration) + "ms";
    const auto outputTip = "Device reports output latency of " + juce::String (getReportedOutputLatency (device, true))
                           + "ms. Buffer latency is: " + juce::String (bufferDuration) + "ms";
    // Declared as a juce::String because the three tuples below must have one common type to form
    // a list.
    const juce::String roundTripTip ("Total round-trip latency. If audio input is not used please consider the output latency only.");

    for (auto [caption, value, tip] : { std::tuple { &lblInputCaption, &lblInputValue, inputTip },
                                        std::tuple { &lblOutputCaption, &lblOutputValue, outputTip },
                                        std::tuple { &lblRoundTripCaption, &lblRoundTripValue, roundTripTip } })
    {
        caption->setTooltip (tip);
        value->setTooltip (tip);
    }
}

//==============================================================================
void LatencyTesterComponent::paint (juce::Graphics& g)
{
    ToolPictures::fillBackground (g, backgroundTexture);

    g.setColour (juce::Colours::black);

    // The picture is centred in a square whose middle, at 115, 218, lies under the status label
    // placed by resized().
    if (scopePicture != nullptr)
        scopePicture->drawWithin (g, { 15.0f, 118.0f, 200.0f, 200.0f },
                                  juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    const auto w = getWidth();
    g.setColour (ruleColour);
    g.fillRect (-1, 54, w, 2);
    // This line and the next grow with the width: at 500 pixels they are 266 and 297 long and end
    // at 490 and 489. They frame the measured row, which resized() puts at 272.
    g.fillRect (224, 262, juce::roundToInt (0.532 * w), 2);
    g.fillRect (192, 302, juce::roundToInt (0.594 * w), 2);
}

void LatencyTesterComponent::resized()
{
    const auto w = getWidth();
    // Only the button follows the width; at 500 it runs from 152 to 352. The labels have fixed
    // places.
    btnMeasure.setBounds (juce::roundToInt (0.504 * w) - 100, 72, 200, 24);
    lblHelp.setBounds (8, 8, 480, 32);
    lblDevice.setBounds (8, 120, 480, 32);
    lblStatus.setBounds (56, 208, 120, 24);
    lblInputCaption.setBounds (208, 168, 206, 24);
    lblOutputCaption.setBounds (200, 192, 214, 24);
    lblRoundTripCaption.setBounds (216, 216, 198, 24);
    lblMeasuredCaption.setBounds (184, 272, 230, 24);
    lblInputValue.setBounds (416, 168, 72, 24);
    lblOutputValue.setBounds (416, 192, 72, 24);
    lblRoundTripValue.setBounds (416, 216, 72, 24);
    lblMeasured.setBounds (416, 272, 72, 24);
    lblWarning.setBounds (8, 321, 480, 45);
}

} // namespace vux
