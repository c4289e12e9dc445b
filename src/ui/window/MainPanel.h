#pragma once

#include "app/BasicTimer.h"
#include "app/SplitComponent.h"
#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vux
{

class ActivityIndicatorComponent;
class LeftPane;
class MainWindow;
class RightPane;
class SongDisplayComponent;
class TunerView;

/** The main window's content and the container of every view of the show.

    The top bar holds the view buttons (front panel, wiring, setlist), the tuner button, the
    rackspace and variation name (with the status messages shown over it), the master trim,
    the panic button, the MIDI lights and the CPU load. Below it the left pane and the right
    pane lie side by side in a split; the bottom area holds the recorder at the left and the
    channel strips to its right, and collapses to a 24-pixel strip. Overlays: the song display
    of the setlist view, the tuner and the "Audio Interface Disconnected!" banner.

    Message thread.
*/
class MainPanel : public juce::Component,
                  public juce::ActionListener,
                  public juce::Timer,
                  private juce::Button::Listener
{
public:
    class BottomPanelControls;

    /** The panel with its views, which it hands the services. */
    explicit MainPanel (const ProgramServices& services);
    ~MainPanel() override;

    /** The main window, set by its constructor. */
    MainWindow* ownerWindow = nullptr;

    //==============================================================================
    /** 0 the front panel, 1 the wiring view: leaves the setlist view and edit mode first. */
    void showFrontOrBackView (int view);

    /** Shows or hides the setlist view, keeping the setlist-mode flag and "songViewStart". */
    void showSetlistView (bool show);

    bool isSetlistViewShowing() const;
    int getCurrentTab() const;
    /** The front panel's edit mode, which the right pane keeps. */
    bool isInEditMode() const noexcept;
    void setEditMode (bool shouldEdit);

    /** Adds the tuner view (made when there is none) as a hidden child on top, and lays the
        panel out once, later. */
    void addTunerView();

    //==============================================================================
    // Status messages, shown one at a time over the rackspace name, each for 2 s.

    /** Queues the text (or, immediately, shows it at once ahead of the queue). */
    void showMessage (const juce::String& text, bool immediately = false);
    void showNextMessage();

    /** The message timer's expiry: the next message follows, or the name label returns. */
    void messageTimerCallback (double now);

    bool isMessageShowing() const                    { return messageTimer.isRunning(); }
    const juce::StringArray& getMessageQueue() const noexcept { return messageQueue; }
    const juce::StringArray& getMessagesShown() const noexcept { return messagesShown; }

    static constexpr int messageMilliseconds = 2000;

    //==============================================================================
    // The recorder.

    /** Milliseconds since the epoch; tests set their own clock. */
    std::function<juce::int64()> clock = [] { return juce::Time::currentTimeMillis(); };

    /** Refreshes the recorder's controls from the recorder's state ("MSG_REC"). */
    void updateRecorderDisplay();

    /** One tick of the recorder's timer: the time shown, the armed start when it is due. */
    void timerCallback() override;

    /** What a click on the record button does. */
    void recordButtonClicked();

    bool isRecordingArmed() const noexcept           { return recordScheduled; }
    juce::int64 getRecordStartTime() const noexcept  { return recordStartTime; }

    /** The recorder's info line: "<channels>ch / <bits>bit". */
    static juce::String describeRecording (const juce::BigInteger& channels, int numInputs, int bitDepth);

    /** The recorder's time text for t seconds (negative: the countdown of an armed start). */
    static juce::String formatRecordTime (double seconds);

    static constexpr int recordTimerPeriod = 1000;

    //==============================================================================
    juce::Label& getCpuLabel() noexcept              { return lblCPUUsage; }
    juce::Label& getMasterVolumeLabel() noexcept     { return lblMainDb; }
    juce::Label& getRackspaceNameLabel() noexcept    { return lblRackspaceName; }
    SplitComponent& getSplitter() noexcept           { return *split; }
    BottomPanelControls& getBottomPanelControls() noexcept { return *pnlBottom; }

    /** The left pane's page: 0 the rackspaces, 2 the setlist. */
    int getLeftPanePage() const;

    /** The left pane, where the setlist view's rackspace tree lies. */
    juce::Component& getLeftPaneComponent() const noexcept;

    const ProgramServices& getServices() const noexcept { return services; }

    LeftPane& getLeftPane() const noexcept           { return *leftPane; }
    RightPane& getRightPane() const noexcept         { return *rightPane; }
    SongDisplayComponent& getSongDisplay() const noexcept { return *songDisplay; }

    /** Rebuilds the channel strips for the current channel counts. */
    void rebuildChannelStrips();

    /** Flips the bottom area between expanded and collapsed, keeping "bottomCollapsed". */
    void toggleBottomCollapsed();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    static constexpr int topBarHeight = 56;
    static constexpr int bottomHeight = 114;
    static constexpr int collapsedBottomHeight = 24;
    static constexpr int recorderWidth = 96;
    static constexpr int maximumLeftPaneWidth = 360;

    static const char* const disconnectedText;

private:

    void buttonClicked (juce::Button* button) override;
    void tunerButtonClicked();
    void showRackspaceName();
    void audioConnectionChanged();
    void setUpLabel (juce::Label& label, float fontHeight, const juce::String& tooltip);
    void setUpImageButton (juce::ImageButton& button, const juce::String& name, const juce::String& tooltip,
                           const char* offPicture, const char* onPicture);
    void layOutTopBar (int width);
    void layOutRecorder (juce::Rectangle<int> area, bool collapsed);
    void setRecorderColours (juce::Colour light, juce::Colour text);
    void updateArrowShape();

    const ProgramServices services;
    juce::Component::SafePointer<TunerView> tuner;   ///< outlives the panel, or is remade for a new audio device

    juce::Component pnlTop, pnlMain;
    std::unique_ptr<BottomPanelControls> pnlBottom;
    std::unique_ptr<LeftPane> leftPane;
    std::unique_ptr<RightPane> rightPane;
    std::unique_ptr<SplitComponent> split;

    juce::Label lblCPUUsageTitle { "lblCPUUsageTitle", "CPU:" }, lblCPUUsage { "lblCPUUsage", "0%" };
    juce::Label lblRackspaceName { "lblRackspaceName", "Untitled" };
    juce::ImageButton btnTuner { "btnTuner" };
    juce::Label lblMidi { "new label", "MIDI:" };
    juce::Component pnlMidiIn, pnlMidiOut, pnlMidiClock;
    juce::ImageButton btnFront { "btnFront" }, btnBack { "btnBack" }, btnSongView { "btnSongView" }, btnPanic { "btnPanic" };
    juce::Component pnlMainVolume;
    juce::Label lblMainTitle { "lblMainTitle", "TRIM" }, lblMainDb { "lblMainDb", "0.0dB" };
    juce::Label lblRecordTime { "lblRecordTime", "Recorder" };
    std::unique_ptr<ActivityIndicatorComponent> ledRecord;
    juce::ImageButton btnRecord { "btnRecord" };
    juce::Label lblRecodInfo { "lblRecodInfo", "32ch / 24bit" };
    juce::ShapeButton btnShrinkExpandBottomControls { "btnShrinkExpandBottomControls", juce::Colours::whitesmoke.withAlpha (0.5f),
                                                      juce::Colours::whitesmoke.withAlpha (0.8f), juce::Colours::whitesmoke };
    std::unique_ptr<SongDisplayComponent> songDisplay;
    juce::Label lblDisconnected { "lblDisconnected", disconnectedText };
    juce::Image topTile, bottomTile, frameImage;

    juce::StringArray messageQueue, messagesShown;
    BasicTimer<MainPanel> messageTimer;

    juce::int64 recordStartTime = 0;
    bool recordScheduled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};

} // namespace vux
