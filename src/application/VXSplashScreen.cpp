/*
 * Shows the start-up picture with its labels and progress bar, and stays up until a timer deletes
 * it. The constructor lays everything out once; after that setStatus() feeds the status line and
 * the value the bar reads. showNow() pumps the message loop until paint() has set the painted
 * flag, and removeAfter() arms the timer that ends the window's life.
 */
#include "application/VXSplashScreen.h"

#include "app/SplashPicture.h"
#include "app/StartupTimes.h"
#include "platform/MessageLoop.h"
#include "platform/WindowStacking.h"

namespace vux
{

VXSplashScreen::VXSplashScreen (bool showProgressBar)
    : juce::SplashScreen ("Vuxstage", drawSplashPicture(), false)
{
    // The base class has already sized the window to the picture. The children are placed from
    // these two values, and nothing here lays them out again after the setSize() below.
    const auto w = getWidth(), h = getHeight();

    lblTitle = addLabel ("lblTitle", "Vuxstage", 22.0f, juce::Justification::centred);
    lblTitle->setFont (juce::Font (22.0f).withTypefaceStyle ("Bold"));
    lblTitle->setBounds (w / 2, 30, w / 2, 32);

    lblVersion = addLabel ("lblVersion", juce::String ("Version: ") + VUX_VERSION_STRING, 14.0f, juce::Justification::centred);
    lblVersion->setBounds (w / 2, lblTitle->getBottom(), w / 2, 24);

    lblProgress = addLabel ("lblProgress", "Initializing...", 14.0f, juce::Justification::topLeft);
    // The column adds up from the top: title 30 to 62, version to 86, a gap of 24, status 110 to
    // 174, then the bar at 174.
    lblProgress->setBounds (w / 2, lblVersion->getBottom() + 24, w / 2, 64);

    lblNotice = addLabel ("lblNotice", noticeText, 14.0f, juce::Justification::centred);
    lblNotice->setBounds (0, h - 32, w, 32);

    // The bar keeps a reference to progress and polls it, so setStatus() only has to store a new
    // number; the field must outlive the bar.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    progressBar->setPercentageDisplay (false);

    // The look and feel's own bar: its highlight filling a track in the text colour. A
    // filling in the text colour itself would not show on that track.
    progressBar->setColour (juce::ProgressBar::backgroundColourId, findColour (juce::Label::textColourId));
    progressBar->setColour (juce::ProgressBar::foregroundColourId, findColour (juce::ProgressBar::foregroundColourId));
    progressBar->setBounds (lblProgress->getX(), lblProgress->getBottom(), lblProgress->getWidth() - 12, 6);
    progressBar->setInterceptsMouseClicks (false, false);
    addChildComponent (*progressBar);
    progressBar->setVisible (showProgressBar);

    setSize (512, 259);
}

VXSplashScreen::~VXSplashScreen()
{
    progressBar.reset();
    lblProgress.reset();
    lblNotice.reset();
    lblVersion.reset();
    lblTitle.reset();
}

std::unique_ptr<juce::Label> VXSplashScreen::addLabel (const juce::String& name, const juce::String& text,
                                                       float fontHeight, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> (name, text);
    addAndMakeVisible (*label);
    label->setFont (juce::Font (fontHeight));
    label->setJustificationType (justification);
    label->setColour (juce::Label::textColourId, findColour (juce::Label::textColourId));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    label->setEditable (false, false, false);

    // Drags anywhere on the splash move it.
    label->setInterceptsMouseClicks (false, false);
    return label;
}

void VXSplashScreen::setStatus (const juce::String& text, double newProgress)
{
    lblProgress->setText (text, juce::dontSendNotification);
    progress = newProgress;
    // This overrides the constructor's choice: a bar that started hidden appears with the first
    // status below 1.0.
    progressBar->setVisible (newProgress < 1.0);
}

void VXSplashScreen::removeAfter (double seconds)
{
    // Counted from now: the class library counts a splash's delay from its creation, which
    // would take away at once a splash that has been up longer than the delay.
    removalTimer.removalTime = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    // Calling again restarts the same timer with the new deadline. The deadline is checked about
    // every 50 ms, so even a delay of 0 deletes from a later callback and not inside this call.
    removalTimer.startTimer (50);
}

void VXSplashScreen::RemovalTimer::timerCallback()
{
    if (juce::Time::getMillisecondCounterHiRes() >= removalTime)
    {
        stopTimer();
        // The splash must therefore have been made with new, and nothing after this line may touch
        // a member.
        delete &splash;   // and this timer with it
    }
}


void VXSplashScreen::mouseDown (const juce::MouseEvent& event)
{
    dragger.startDraggingComponent (this, event);
}

void VXSplashScreen::mouseDrag (const juce::MouseEvent& event)
{
    // No constrainer is passed, so the drag is not held within the screen.
    dragger.dragComponent (this, event, nullptr);
}

void VXSplashScreen::paint (juce::Graphics& g)
{
    juce::SplashScreen::paint (g);
    painted = true;
    reportStartupMilestone ("splash");
}

void VXSplashScreen::showNow (int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    // Short slices let the wait end soon after the first paint instead of using the whole timeout;
    // a splash already painted returns at once. Other pending messages are delivered meanwhile, so
    // callers must be ready for re-entry.
    while (! painted && juce::Time::getMillisecondCounter() < end)
        MessageLoop::runFor (10);
}

void VXSplashScreen::keepAbove (juce::Component& window)
{
    stackWindowAbove (*this, window);
}

} // namespace vux
