#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class LatencyMeter;

/** The latency tester's panel: "Measure Latency Now" runs five measurements of the audio
    interface's round trip (an output patched to input 1) and shows their average beside
    the latencies the device reports. Message thread.
*/
class LatencyTesterComponent : public juce::Component,
                               private juce::Timer,
                               private juce::Button::Listener
{
public:
    /** On the given manager's audio device. */
    explicit LatencyTesterComponent (juce::AudioDeviceManager& deviceManager);
    ~LatencyTesterComponent() override;

    /** The ready state, with the device's values read afresh. */
    void showReady();

    /** A measurement's end, as the meter reports it (0 or less: nothing arrived). */
    void handleResult (float latency);

    /** Starts a test as the button does. */
    void startTest();

    static constexpr int runs = 5;

    LatencyMeter& getMeter() noexcept                { return *meter; }
    juce::TextButton& getMeasureButton() noexcept    { return btnMeasure; }
    float getLatencySum() const noexcept             { return latencySum; }
    float getAverageLatency() const noexcept         { return averageLatency; }
    int getRunsLeft() const noexcept                 { return runsLeft; }

    juce::String getStatusText() const               { return lblStatus.getText(); }
    juce::String getMeasuredText() const             { return lblMeasured.getText(); }
    juce::String getDeviceText() const               { return lblDevice.getText(); }
    juce::String getInputText() const                { return lblInputValue.getText(); }
    juce::String getOutputText() const               { return lblOutputValue.getText(); }
    juce::String getRoundTripText() const            { return lblRoundTripValue.getText(); }
    juce::String getInputTooltip()                   { return lblInputValue.getTooltip(); }
    juce::String getOutputTooltip()                  { return lblOutputValue.getTooltip(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;
    void addLabel (juce::Label& label, const juce::String& name, const juce::String& text, float fontHeight,
                   juce::Justification justification);

    juce::AudioDeviceManager& manager;
    int runsLeft = 0;
    float latencySum = 0.0f;
    float averageLatency = 0.0f;
    juce::Image backgroundTexture;
    std::unique_ptr<LatencyMeter> meter;
    std::unique_ptr<juce::Drawable> scopePicture;

    juce::TextButton btnMeasure;
    juce::Label lblStatus;
    juce::Label lblInputCaption, lblOutputCaption, lblRoundTripCaption, lblMeasuredCaption;
    juce::Label lblInputValue, lblOutputValue, lblRoundTripValue, lblMeasured;
    juce::Label lblHelp, lblDevice, lblWarning;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyTesterComponent)
};

} // namespace vux
