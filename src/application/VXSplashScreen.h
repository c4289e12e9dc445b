#pragma once

#include "app/StartupSplash.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace vux
{

/** The window shown while the program starts: the start-up picture with the product name,
    the version, a status line, a notice along the bottom edge and, while plug-ins are
    scanned, a thin progress bar under the status line.

    It deletes itself once asked to (removeAfter), or at shutdown; whoever keeps a pointer
    to it keeps a SafePointer. Message thread.
*/
class VXSplashScreen : public juce::SplashScreen,
                       public StartupSplash
{
public:
    explicit VXSplashScreen (bool showProgressBar);
    ~VXSplashScreen() override;

    /** Sets the status line and the progress (0..1); the bar shows only below 1. */
    void setStatus (const juce::String& text, double progress) override;

    /** Deletes the splash that many seconds from now. */
    void removeAfter (double seconds) override;

    /** Lets the window system show the splash and paints it, waiting at most that long.
        Start-up keeps the message thread busy until the main window is up, so without this
        the splash would only be painted once the main window covers it. */
    void showNow (int timeoutMilliseconds);

    /** Keeps the splash above that window, which was just shown, until the splash goes. A
        window manager keeps it above every window anyway; a bare X server stacks the window
        shown last on top. */
    void keepAbove (juce::Component& window) override;

    juce::Component& getComponent() noexcept override { return *this; }

    bool hasBeenPainted() const noexcept         { return painted; }

    juce::Label& getTitleLabel() noexcept        { return *lblTitle; }
    juce::Label& getVersionLabel() noexcept      { return *lblVersion; }
    juce::Label& getProgressLabel() noexcept     { return *lblProgress; }
    juce::Label& getNoticeLabel() noexcept       { return *lblNotice; }
    juce::ProgressBar& getProgressBar() noexcept { return *progressBar; }
    double getProgress() const noexcept          { return progress; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    static constexpr const char* noticeText = "Free software under the GNU General Public License, version 3";

private:
    class RemovalTimer : public juce::Timer
    {
    public:
        explicit RemovalTimer (VXSplashScreen& s) : splash (s) {}
        void timerCallback() override;
        double removalTime = 0.0;

    private:
        VXSplashScreen& splash;
    };
    std::unique_ptr<juce::Label> addLabel (const juce::String& name, const juce::String& text, float fontHeight,
                                           juce::Justification justification);

    std::unique_ptr<juce::Label> lblTitle, lblVersion, lblNotice, lblProgress;
    double progress = 0.0;
    bool painted = false;
    std::unique_ptr<juce::ProgressBar> progressBar;
    juce::ComponentDragger dragger;
    RemovalTimer removalTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXSplashScreen)
};

} // namespace vux
