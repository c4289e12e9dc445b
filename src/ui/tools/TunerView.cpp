/*
 * Runs the tuner as a single view that takes over from the show's rackspaces while it is on.
 * Switching on deactivates the current and global rackspaces and activates the tuner's own, whose
 * pitch detector is then polled by a timer; switching off reverses this. Each tick collects a
 * reading, and once per window of ticks the labels, the marks and the OSC values follow the most
 * frequent one. Requests from other threads are passed to the message thread, and a change of
 * visibility counts as a request too.
 */
#include "ui/tools/TunerView.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "osc/OSCServer.h"
#include "control/RackSpaceOSCCommands.h"
#include "document/RackSpaceManager.h"
#include "document/TunerRackSpace.h"
#include "internal/audio/PitchDetectorAudioProcessor.h"
#include "ui/tools/ToolPictures.h"
#include "widgets/VuxRackLookAndFeel.h"

#include <cmath>
#include <map>

namespace vux
{

std::atomic<TunerView*> TunerView::instance { nullptr };

namespace
{
void saveSetting (const AppSettings& settings, const juce::String& key, int value)
{
    if (auto* file = settings.userSettings)
    {
        file->setValue (key, value);
        file->saveIfNeeded();
    }
}

int readSetting (const AppSettings& settings, const juce::String& key, int fallback)
{
    auto* file = settings.userSettings;
    return file != nullptr ? file->getIntValue (key, fallback) : fallback;
}
} // namespace

//==============================================================================
TunerView& TunerView::createInstance (const ProgramServices& services)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    if (auto* view = instance.load())
        return *view;

    // The constructor leaves instance alone, so the pointer is published only once the view is
    // fully built.
    auto* view = new TunerView (services);   // deleted at shutdown, or by deleteInstance
    instance = view;

    // The callback looks the instance up at each call instead of capturing the view, so it answers
    // false after the view has been deleted.
    RackSpaceOSCCommands::getTargets().isTunerActive = [] { return instance.load() != nullptr && instance.load()->isActive(); };
    return *view;
}

void TunerView::deleteInstance()
{
    if (auto* view = instance.load())
    {
        // Switching off first hands the sound back to the show's rackspaces. The destructor alone
        // would only stop the tuner's own.
        view->setTunerActive (false);
        delete view;
    }
}

TunerView::TunerView (const ProgramServices& programServices)
    : services (programServices),
      tunerRackSpace (std::make_unique<TunerRackSpace> (programServices.globals, programServices.osc)),
      faceplate (ToolPictures::createTunerFaceplate())
{
    // Without a theme the texture stays an invalid image, and fillBackground then uses its plain
    // dark fill.
    if (auto* theme = Globals::getLookAndFeel())
        backgroundTexture = theme->getPanelBackgroundImage();

    setOpaque (true);

    for (auto [label, name, text, height, justification] :
         { std::tuple { &lblNote, "lblNote", "A#", 160.0f, juce::Justification::centred },
           std::tuple { &lblCents, "lblCents", "cents", 32.0f, juce::Justification::centred },
           std::tuple { &lblToleranceCaption, "new label", "Show tuned within +/-", 15.0f, juce::Justification::centredRight },
           std::tuple { &lblToleranceUnit, "new label", "cents", 15.0f, juce::Justification::centredLeft } })
    {
        label->setName (name);
        label->setText (text, juce::dontSendNotification);
        label->setFont (juce::Font (height));
        label->setJustificationType (justification);
        label->setEditable (false, false, false);
        addAndMakeVisible (*label);
    }

    cbInputSelection.setName ("cbInputSelection");
    cbInputSelection.setEditableText (false);
    cbInputSelection.setJustificationType (juce::Justification::centredLeft);
    cbInputSelection.setTextWhenNoChoicesAvailable ("(no choices)");
    cbInputSelection.addListener (this);
    // Item ids are one higher than the index, because a combo box reserves id 0 for no selection.
    // Index 0 thus means all channels, and index n means channel n.
    cbInputSelection.addItem ("Use all channels", 1);

    const auto numInputs = services.globals.getNumInputChannels();

    for (int n = 1; n <= numInputs; ++n)
        cbInputSelection.addItem ("Use channel " + juce::String (n), n + 1);

    addAndMakeVisible (cbInputSelection);

    sliderAccuracy.setName ("sliderAccuracy");
    sliderAccuracy.setRange (1.0, 5.0, 1.0);
    sliderAccuracy.setSliderStyle (juce::Slider::IncDecButtons);
    sliderAccuracy.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 24, 24);
    sliderAccuracy.setTooltip ("View will be green within this number of cents");
    sliderAccuracy.setValue (juce::jlimit (1, 5, readSetting (services.settings, "tunerAccuracy", 3)), juce::dontSendNotification);
    sliderAccuracy.addListener (this);
    addAndMakeVisible (sliderAccuracy);

    setSize (600, 400);
    services.globals.getActionBroadcaster().addActionListener (this);

    const auto stored = readSetting (services.settings, "tunerInputChannel", 0);
    // A stored channel beyond the present inputs falls back to all channels: 6 with four inputs
    // becomes 0. The synchronous notification runs comboBoxChanged at once, which passes the
    // choice to the tuner's rackspace and saves it again.
    cbInputSelection.setSelectedItemIndex (juce::isPositiveAndNotGreaterThan (stored, numInputs) ? stored : 0, juce::sendNotificationSync);
}

TunerView::~TunerView()
{
    services.globals.getActionBroadcaster().removeActionListener (this);
    stopTimer();

    if (active.load())
    {
        tunerRackSpace->deactivate (true, false);
        active = false;
    }

    // A failed exchange writes the current value into its first argument, hence the local copy.
    // The pointer is cleared only if it still refers to this view.
    TunerView* self = this;
    instance.compare_exchange_strong (self, nullptr);
}

//==============================================================================
void TunerView::setTunerActive (bool on)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Never waits for the message thread: the caller may hold the MIDI callback lock
        // while the message thread waits for it.
        juce::MessageManager::callAsync ([on]
        {
            // The instance is looked up again when the call runs, since the view may have been
            // deleted in the meantime.
            if (auto* view = instance.load())
                view->setTunerActive (on);
        });
        return;
    }

    if (on && ! active.load())
        switchOn();
    else if (! on && active.load())
        switchOff();

    // The state is reported even when nothing had to be switched, so a repeated request still gets
    // its OSC answer.
    sendState (on);
}

void TunerView::switchOn()
{
    // Must be set before setVisible below: that call comes back through visibilityChanged to
    // setTunerActive (true), which would otherwise start a second switch-on.
    active = true;

    if (auto* current = services.show.getCurrentRackSpace (false))
        current->deactivate (false, false);

    if (auto* global = services.show.getGlobalRackSpace())
        global->deactivate (false, false);

    tunerRackSpace->activate();
    accuracy = juce::jlimit (1, 5, readSetting (services.settings, "tunerAccuracy", 3));
    // Readings from an earlier session must not take part in the vote. With the tick count also at
    // zero, the first display update comes after one full window.
    readings.clear();
    tickCount = 0;
    startTimer (timerInterval);
    setVisible (true);

    if (isShowing())
        grabKeyboardFocus();

    setButtonState (true);
}

void TunerView::switchOff()
{
    // Cleared before the view is hidden, so that the nested request from visibilityChanged finds
    // the tuner already off.
    active = false;
    setVisible (false);
    stopTimer();
    // The tuner's rackspace stops before the show's rackspaces start again, the mirror image of
    // switchOn.
    tunerRackSpace->deactivate (true, false);

    if (auto* current = services.show.getCurrentRackSpace (false))
        current->activate();

    if (auto* global = services.show.getGlobalRackSpace())
        global->activate();

    setButtonState (false);
}

void TunerView::sendOsc (const juce::OSCMessage& message) const
{
    auto* file = services.settings.userSettings;

    // OSC counts as disabled when the setting is absent, and nothing is sent without a settings
    // file.
    if (file != nullptr && file->getBoolValue ("OSCEnabled", false))
        services.osc.sendMessage (message);
}

void TunerView::sendState (bool on) const
{
    if (services.show.isLoading())
        return;

    sendOsc (juce::OSCMessage ("/TunerView/SetValue", on ? 1.0f : 0.0f));
}

void TunerView::setButtonState (bool on)
{
    // The toggle button is found by its name among the view's siblings. It is set without
    // notification, so showing the state cannot trigger another switch.
    if (auto* parent = getParentComponent())
        for (auto* sibling : parent->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (sibling); button != nullptr && button->getName() == "btnTuner")
                button->setToggleState (on, juce::dontSendNotification);
}

//==============================================================================
bool TunerView::isPitchFound() const
{
    return tunerRackSpace->getPitchDetector().getParameterValue (PitchDetectorAudioProcessor::signalStrengthParameter) > 0.0f;
}

// Counts how often each cents value occurs and returns the most frequent one. On a tie the lowest
// wins: 3, 5, 5, 3 gives 3. An empty list gives 0.
int TunerView::mostFrequent (const juce::Array<TunerReading>& readings)
{
    std::map<int, int> counts;

    for (const auto& reading : readings)
        ++counts[reading.cents];

    int best = 0, bestCount = 0;

    // The map runs from the lowest value up, so a later value must count strictly more.
    for (const auto& [value, count] : counts)
    {
        if (count > bestCount)
        {
            best = value;
            bestCount = count;
        }
    }

    return best;
}

juce::String TunerView::centsText (int cents)
{
    // Only values from 1 up need a sign added: 7 gives "+7 cents", 0 gives "0 cents" and -7
    // already carries its own.
    return (cents >= 1 ? "+" : "") + juce::String (cents) + " cents";
}

void TunerView::timerCallback()
{
    timerTick (juce::Time::getMillisecondCounterHiRes());
}

// Every tick runs the analysis and updates the readings, but labels, repaint and OSC wait for the
// tick whose number is a multiple of readingsWindow. That keeps the display steady while the vote
// still sees every reading.
void TunerView::timerTick (double now)
{
    ++tickCount;
    const auto phase = tickCount % readingsWindow;
    auto& detector = tunerRackSpace->getPitchDetector();

    // Must come before isPitchFound and the other parameter reads, which use the result of this
    // analysis.
    detector.getParameterValue (PitchDetectorAudioProcessor::detectedFrequencyParameter);   // runs the analysis

    juce::String noteName ("-");
    auto offsetValue = 0.5f;

    if (isPitchFound())
    {
        const auto cents = (int) std::nearbyint (detector.getParameterValue (PitchDetectorAudioProcessor::percentChangeParameter));
        readings.add ({ now, cents });

        // Dropping the oldest reading keeps at most readingsWindow of them, so the vote follows
        // the most recent ticks.
        if (readings.size() > readingsWindow)
            readings.remove (0);

        centsOffset = mostFrequent (readings);

        if (phase != 0)
            return;

        repaint();
        const auto name = detector.getParameterValueText (PitchDetectorAudioProcessor::detectedNoteParameter);
        lblNote.setText (name, juce::dontSendNotification);
        lblCents.setText (centsText (centsOffset), juce::dontSendNotification);

        // Beyond 50 cents the labels still show the reading, but OSC gets the neutral "-" and 0.5.
        // Within the range the offset is mapped to 0..1: -50 gives 0, -20 gives 0.3 and +50 gives
        // 1.
        if (std::abs (centsOffset) <= 50)
        {
            noteName = name;
            offsetValue = (float) (centsOffset + 50) / 100.0f;
        }
    }
    else
    {
        // A lost signal ends the series, so the next note is not outvoted by readings of the
        // previous one.
        readings.clear();

        if (phase != 0)
            return;

        lblNote.setText ("-", juce::dontSendNotification);
        lblCents.setText ({}, juce::dontSendNotification);
        repaint();
    }

    sendOsc (juce::OSCMessage ("/TunerNoteName", noteName));
    sendOsc (juce::OSCMessage ("/TunerCentsOffset/SetValue", offsetValue));
}

//==============================================================================
std::optional<TunerView::Marks> TunerView::computeMarks (juce::Rectangle<float> faceplate, juce::Rectangle<int> noteLabel,
                                                         int viewWidth, int centsOffset, int accuracy, bool pitchFound)
{
    if (! pitchFound || std::abs (centsOffset) > 50)
        return std::nullopt;

    // All sizes derive from the note label's height. In a 600 x 400 view nh is 99, cy 166, a 201
    // and u 4 pixels per cent, with left at 49, middle at 300 and bars 49 high.
    const auto nh = noteLabel.getHeight();
    const auto cy = noteLabel.getY() + nh / 2;
    const auto c = std::abs (centsOffset);
    const auto a = (int) (faceplate.getWidth() / 2.0f - (float) nh);
    const auto u = a / 50;
    const auto left = (int) (faceplate.getX() + (float) nh / 2.0f);
    const auto middle = (int) ((float) viewWidth / 2.0f + (float) nh / 2.0f) - nh / 2;
    const auto b = nh / 2;
    const auto top = (int) ((float) cy - (float) b / 2.0f);

    Marks marks;
    marks.cornerRadius = b / 2;

    // In tune, both halves are filled: with the numbers above, x runs from 49 to 299 and from 300
    // to 550.
    if (c <= accuracy)
    {
        marks.colour = juce::Colour (inTuneColour);
        marks.bars.add ({ left, top, a + nh / 2, b });
        marks.bars.add ({ middle, top, a + nh / 2, b });
    }
    else if (centsOffset < 0)
    {
        marks.colour = juce::Colour (outOfTuneColour);
        // A flat note's bar grows leftwards from the middle. At -20 cents it starts at 49 + 30 * 4
        // = 169 and is 201 - 120 + 49 = 130 wide, so it still ends at 299.
        marks.bars.add ({ left + (50 - c) * u, top, a - (50 - c) * u + nh / 2, b });
    }
    else
    {
        marks.colour = juce::Colour (outOfTuneColour);
        // A sharp note's bar grows rightwards from the middle: +20 cents gives a width of 80 +
        // 49.5, cut to 129.
        marks.bars.add ({ middle, top, (int) ((float) (c * u) + (float) nh / 2.0f), b });
    }

    const auto diameter = 1.25f * (float) nh;
    marks.circle = juce::Rectangle<float> (diameter, diameter).withCentre ({ faceplate.getCentreX(), (float) cy });
    return marks;
}

void TunerView::paint (juce::Graphics& g)
{
    ToolPictures::fillBackground (g, backgroundTexture);

    if (faceplate != nullptr)
        faceplate->drawWithin (g, faceplateArea, juce::RectanglePlacement::centred, 1.0f);

    const auto marks = computeMarks (faceplateArea, lblNote.getBounds(), getWidth(), centsOffset, accuracy, isPitchFound());

    if (! marks)
        return;

    g.setColour (marks->colour);

    for (const auto& bar : marks->bars)
        g.fillRoundedRectangle (bar.toFloat(), (float) marks->cornerRadius);

    // Drawn after the bars to cover their inner ends. The note label is a child component and
    // therefore appears on top of the circle.
    g.fillEllipse (marks->circle);
}

void TunerView::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The factor is the faceplate picture's own ratio, 600 to 1080. A width of 600 gives a plate
    // 333 high, centred vertically in the view.
    const auto plateHeight = juce::roundToInt (w * 0.55555);
    faceplateArea = { 0.0f, (float) (h / 2 - plateHeight / 2), (float) w, (float) plateHeight };

    const auto noteHeight = (int) (0.3 * plateHeight);
    lblNote.setBounds (0, (int) (plateHeight / 4.0f + faceplateArea.getY()), w, noteHeight);
    // The lower limit keeps the font height above zero while the view has no size yet.
    lblNote.setFont (juce::Font (juce::jlimit (0.1f, 10000.0f, 0.75f * (float) noteHeight)));
    // The cents label shares the bottom 24 pixels of the note label.
    lblCents.setBounds (0, lblNote.getBottom() - 24, w, 24);

    cbInputSelection.setBounds (5, 5, 200, 24);
    lblToleranceCaption.setBounds (w - 233, 5, 150, 24);
    sliderAccuracy.setBounds (w - 81, 5, 32, 27);
    lblToleranceUnit.setBounds (w - 49, 5, 48, 24);
}

//==============================================================================
void TunerView::visibilityChanged()
{
    // Showing or hiding the view from outside switches the tuner as well. When the change comes
    // from switchOn or switchOff, active already matches and nothing is switched again.
    setTunerActive (isVisible());
}

bool TunerView::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
        setTunerActive (false);

    // The key is reported as unhandled even after Escape, so parent components get to see it too.
    return false;
}

void TunerView::actionListenerCallback (const juce::String& message)
{
    // A rackspace switch ends tuning; the new rackspace is the current one by now.
    if (message == MSG_RACK_SPACE_ABOUT_TO_CHANGE)
        setTunerActive (false);
}

void TunerView::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &cbInputSelection)
        return;

    const auto index = cbInputSelection.getSelectedItemIndex();
    tunerRackSpace->setInputChannel (index);
    saveSetting (services.settings, "tunerInputChannel", index);

    // Takes the focus back from the combo box so that Escape reaches keyPressed. During
    // construction the view is not showing, and this is skipped.
    if (isVisible() && isShowing())
        grabKeyboardFocus();
}

void TunerView::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &sliderAccuracy)
        return;

    saveSetting (services.settings, "tunerAccuracy", (int) sliderAccuracy.getValue());

    if (sliderAccuracy.isShowing() && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        sliderAccuracy.showTextBox();
}

} // namespace vux
