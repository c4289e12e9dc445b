// The main panel's status messages and its recorder controls.
#include "ui/window/MainPanel.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "app/UserDialogs.h"
#include "document/RackSpaceManager.h"
#include "document/BackgroundRackspace.h"
#include "ui/common/ActivityIndicatorComponent.h"
#include "ui/options/OptionsRecording.h"

#include <cmath>

namespace vux
{

namespace
{
// Yellow stands for a recording that is scheduled but not started, red for a running one.
const juce::Colour armedColour = juce::Colours::yellow.darker (0.4f);
const juce::Colour recordingTextColour = juce::Colours::red.brighter (0.4f);

// A show without a background rackspace counts as not recording.
bool isShowRecording (const RackSpaceManager& show)
{
    auto* background = show.getBackgroundRackspace();
    return background != nullptr && background->isRecording();
}
} // namespace

//==============================================================================
void MainPanel::showMessage (const juce::String& text, bool immediately)
{
    // A queued message is shown at once only if no other is up; otherwise the running timer gets
    // to it in turn.
    if (! immediately)
    {
        messageQueue.add (text);

        if (! messageTimer.isRunning())
            showNextMessage();

        return;
    }

    messageTimer.stop();
    // Goes ahead of the waiting messages, which follow afterwards. The message it interrupts has
    // already left the queue and doesn't come back.
    messageQueue.insert (0, text);
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    showNextMessage();
}

void MainPanel::showNextMessage()
{
    // The end of the queue brings back the rackspace name that the messages were covering.
    if (messageQueue.isEmpty())
    {
        messageTimer.stop();
        lblRackspaceName.setVisible (true);
        return;
    }

    const auto text = messageQueue[0];
    messageQueue.remove (0);
    messagesShown.add (text);

    // A local label is enough because the animator is told to use a proxy, a snapshot that
    // outlives this call. The label must be a visible child when the snapshot is taken. If the
    // panel isn't on screen the fade is skipped, but the timer still works through the queue.
    juce::Label message ("lblMessage", text);
    message.setFont (juce::Font (18.0f));
    message.setJustificationType (juce::Justification::centred);
    message.setEditable (false, false, false);
    message.setColour (juce::Label::textColourId, juce::Colours::whitesmoke);
    message.setColour (juce::Label::backgroundColourId, juce::Colours::darkgrey);
    message.setBounds (lblRackspaceName.getBounds());

    lblRackspaceName.setVisible (false);
    addAndMakeVisible (message);

    // The animator fades a picture of the label; the label itself goes at once.
    if (message.isShowing())
        juce::Desktop::getInstance().getAnimator().animateComponent (&message, message.getBounds(), 0.0f,
                                                                     messageMilliseconds, true, 1.0, 1.0);

    message.setVisible (false);
    removeChildComponent (&message);
    messageTimer.start (this, &MainPanel::messageTimerCallback, messageMilliseconds);
}

void MainPanel::messageTimerCallback (double)
{
    // Each message gets a single tick: showNextMessage starts the timer again only if another text
    // is waiting.
    messageTimer.stop();
    showNextMessage();
}

//==============================================================================
juce::String MainPanel::describeRecording (const juce::BigInteger& channels, int numInputs, int bitDepth)
{
    int count = 0;

    // Only bits below numInputs count, so channels 0, 1 and 9 selected on an 8 input device at 24
    // bit give "2ch / 24bit".
    for (int channel = 0; channel < numInputs; ++channel)
        if (channels[channel])
            ++count;

    return juce::String (count) + "ch / " + juce::String (bitDepth) + "bit";
}

juce::String MainPanel::formatRecordTime (double seconds)
{
    juce::String text;

    if (seconds < 0)
        text = "T-";

    // Rounds to the nearest second after the sign is dealt with: -89.6 becomes 90 and reads
    // "T-00:01:30", while 3725.4 reads "01:02:05". Hours above 99 simply take more digits.
    const auto s = (juce::int64) std::llround (std::abs (seconds));
    const auto hours = s / 3600, minutes = (s / 60) % 60, rest = s % 60;
    text << juce::String (hours).paddedLeft ('0', 2) << ":" << juce::String (minutes).paddedLeft ('0', 2)
         << ":" << juce::String (rest).paddedLeft ('0', 2);
    return text;
}

void MainPanel::setRecorderColours (juce::Colour light, juce::Colour text)
{
    ledRecord->setOnColour (light);
    lblRecordTime.setColour (juce::Label::textColourId, text);
    lblRecodInfo.setColour (juce::Label::textColourId, text);
}

// One button for three states: it stops a running recording, cancels a scheduled one, or opens the
// options dialog when idle. The order matters, as the dialog must not open in the first two cases.
void MainPanel::recordButtonClicked()
{
    if (isShowRecording (services.show))
    {
        if (auto* background = services.show.getBackgroundRackspace())
            background->stopRecording();

        return;
    }

    if (recordScheduled)
    {
        stopTimer();
        // Cleared before the display is updated, which would otherwise still show the recorder as
        // armed and restart the timer.
        recordScheduled = false;
        services.globals.getActionBroadcaster().sendActionMessage (MSG_REC);
        updateRecorderDisplay();
        return;
    }

    if (isModalDialogOpen())
        return;

    int hour = 0, minute = 0;
    const auto result = OptionsRecording::runModal (services, this, hour, minute);
    recordScheduled = false;

    if (result == OptionsRecording::startNow)
    {
        if (auto* background = services.show.getBackgroundRackspace())
            background->startRecording();
    }
    else if (result == OptionsRecording::startAtTime)
    {
        // An absolute time in milliseconds, so timerCallback gets a negative value, and shows a
        // countdown, until it is reached.
        recordStartTime = OptionsRecording::getDelayedStartTime (juce::Time (clock()), hour, minute).toMilliseconds();
        recordScheduled = true;
        services.globals.getActionBroadcaster().sendActionMessage (MSG_REC);
    }
}

// Works out the display from the recording state and recordScheduled, so call it after either has
// changed.
void MainPanel::updateRecorderDisplay()
{
    const auto recording = isShowRecording (services.show);
    const auto on = recording || recordScheduled;
    btnRecord.setToggleState (on, juce::dontSendNotification);

    // Each call with nothing scheduled restarts the count, even during a recording. Starting 200
    // ms back, a tick one second later computes 1.2 and shows 00:00:01. A scheduled start time
    // must be left alone, or the countdown would be lost.
    if (! recordScheduled)
        recordStartTime = clock() - 200;

    ledRecord->setVisible (on);
    lblRecodInfo.setVisible (on);

    if (on)
    {
        lblRecordTime.setText ("00:00:00", juce::dontSendNotification);

        if (recordScheduled)
            setRecorderColours (armedColour, armedColour);
        else
            setRecorderColours (juce::Colours::red, recordingTextColour);

        const auto& settings = services.settings;
        lblRecodInfo.setText (describeRecording (settings.getRecordChannels(), services.globals.getNumInputChannels(),
                                                 settings.userSettings->getIntValue ("recordBitDepth", 16)),
                              juce::dontSendNotification);
        ledRecord->flashFor (500);
        startTimer (recordTimerPeriod);
        return;
    }

    lblRecordTime.setColour (juce::Label::textColourId, juce::Colours::grey);
    lblRecordTime.setText ("Recorder", juce::dontSendNotification);
    recordScheduled = false;
    stopTimer();
    ledRecord->switchOff();
}

void MainPanel::timerCallback()
{
    // Seconds since the start, negative while a scheduled start is still ahead: 90 seconds before
    // it the label reads "T-00:01:30".
    const auto t = (double) (clock() - recordStartTime) / 1000.0;

    if (t >= 0 && recordScheduled)
    {
        // Cleared before recording starts, so later ticks don't start it again and the light below
        // already turns red on this tick.
        recordScheduled = false;
        lblRecordTime.setColour (juce::Label::textColourId, recordingTextColour);
        lblRecodInfo.setColour (juce::Label::textColourId, recordingTextColour);

        if (auto* background = services.show.getBackgroundRackspace())
            background->startRecording();
    }

    lblRecordTime.setText (formatRecordTime (t), juce::dontSendNotification);
    ledRecord->setOnColour (recordScheduled ? armedColour : juce::Colours::red);
    // Renewed on each tick, so the light keeps blinking for as long as the timer runs.
    ledRecord->flashFor (500);
}

} // namespace vux
