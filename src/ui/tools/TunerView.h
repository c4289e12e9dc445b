#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <optional>

namespace juce
{
class OSCMessage;
}

namespace vux
{

class TunerRackSpace;

/** The instrument tuner: a view over the main panel that shows the note played on an audio
    input and how many cents it lies from that note, with a bar that turns green within the
    chosen tolerance. Switched on, it takes the current and the global rackspace out of the
    audio path and plays the tuner rackspace, whose pitch detector listens to the chosen
    input; switched off, it gives them back. While on, the note and the offset also go to
    the OSC client.

    There is one view, made by the main panel with the services it was handed. The panel adds it as a hidden child of the main
    panel (setBounds over the area below the top bar); a sibling button named "btnTuner"
    follows the tuner's state. A rackspace switch switches the tuner off. Everything runs on the message thread except
    setTunerActive, which any thread may call.
*/
class TunerView : public juce::Component,
                  public juce::DeletedAtShutdown,
                  private juce::ActionListener,
                  private juce::ComboBox::Listener,
                  private juce::Slider::Listener,
                  private juce::Timer
{
public:
    struct TunerReading
    {
        double time = 0.0;
        int cents = 0;
    };

    /** The one view, made with those services when there is none yet. Message thread. */
    static TunerView& createInstance (const ProgramServices& services);

    /** The view when it exists, else null. Any thread. */
    static TunerView* getInstanceIfExists() noexcept   { return instance.load(); }

    /** Deletes the view (the audio options rebuild it for new channels); the tuner is
        switched off first. Message thread. */
    static void deleteInstance();

    ~TunerView() override;

    /** Switches the tuner on or off and then tells the OSC client the state. Any thread:
        from another thread the switch is posted to the message thread, so a caller that
        holds a lock the message thread may be waiting for (the MIDI callback lock) never
        waits for it. */
    void setTunerActive (bool on);
    bool isActive() const noexcept                     { return active.load(); }

    /** One timer call: reads the pitch detector, updates the readings and, every tenth call,
        the labels and the OSC client. Public so that callers can drive it. */
    void timerTick (double now);

    /** The most frequent value among the readings; the lowest among equally frequent ones. */
    static int mostFrequent (const juce::Array<TunerReading>& readings);

    /** "+5 cents", "0 cents", "-3 cents". */
    static juce::String centsText (int cents);

    /** What the view draws over its faceplate for a pitch. */
    struct Marks
    {
        juce::Colour colour;
        juce::Array<juce::Rectangle<int>> bars;
        int cornerRadius = 0;
        juce::Rectangle<float> circle;
    };

    /** The bars and the circle for an offset; none without a pitch or beyond 50 cents. */
    static std::optional<Marks> computeMarks (juce::Rectangle<float> faceplate, juce::Rectangle<int> noteLabel,
                                              int viewWidth, int centsOffset, int accuracy, bool pitchFound);

    int getCentsOffset() const noexcept                { return centsOffset; }
    int getAccuracy() const noexcept                   { return accuracy; }
    const juce::Array<TunerReading>& getReadings() const noexcept { return readings; }
    juce::String getNoteText() const                   { return lblNote.getText(); }
    juce::String getCentsLabelText() const             { return lblCents.getText(); }
    TunerRackSpace& getTunerRackSpace() noexcept       { return *tunerRackSpace; }
    juce::Rectangle<float> getFaceplateArea() const noexcept { return faceplateArea; }
    juce::Rectangle<int> getNoteLabelBounds() const    { return lblNote.getBounds(); }
    bool isPitchFound() const;

    static constexpr juce::uint32 inTuneColour = 0xff228b22;
    static constexpr juce::uint32 outOfTuneColour = 0xff8b0000;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    explicit TunerView (const ProgramServices& services);

    void switchOn();
    void switchOff();
    void sendState (bool on) const;
    void sendOsc (const juce::OSCMessage& message) const;
    void setButtonState (bool on);

    void actionListenerCallback (const juce::String& message) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void timerCallback() override;

    static std::atomic<TunerView*> instance;

    const ProgramServices services;
    std::unique_ptr<TunerRackSpace> tunerRackSpace;
    juce::Image backgroundTexture;
    std::unique_ptr<juce::Drawable> faceplate;
    juce::Rectangle<float> faceplateArea;
    int centsOffset = 0;
    static constexpr int timerInterval = 25;
    static constexpr int readingsWindow = 10;
    int tickCount = 0;
    std::atomic<bool> active { false };
    int accuracy = 3;
    juce::Array<TunerReading> readings;

    juce::Label lblNote, lblCents;
    juce::ComboBox cbInputSelection;
    juce::Slider sliderAccuracy;
    juce::Label lblToleranceCaption, lblToleranceUnit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerView)
};

} // namespace vux
