#pragma once

#include "app/BasicTimer.h"
#include "app/SplitComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class MainWindow;

/** The main window's content: the top bar (view buttons, the rackspace name with the status
    messages shown over it, the master trim, the MIDI lights and the CPU load), and below it
    the left pane and the right pane side by side in a split.

    The panes are simple for now: the left one lists the rackspaces (or, in the setlist view,
    the songs of the active setlist), the right one has the "Layout", "Diagram" and "Log"
    pages; a song line above the panes stands for the song display of the setlist view.
    Message thread.
*/
class MainPanel : public juce::Component,
                  public juce::ActionListener,
                  private juce::Button::Listener
{
public:
    MainPanel();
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
    bool isInEditMode() const noexcept               { return editMode; }
    void setEditMode (bool shouldEdit);

    //==============================================================================
    // Status messages, shown one at a time over the rackspace name, each for 2 s.

    /** Queues the text (or, immediately, shows it at once ahead of the queue). */
    void showMessage (const juce::String& text, bool immediately = false);
    void showNextMessage();

    bool isMessageShowing() const                    { return messageTimer.isRunning(); }
    const juce::StringArray& getMessageQueue() const noexcept { return messageQueue; }
    const juce::StringArray& getMessagesShown() const noexcept { return messagesShown; }

    static constexpr int messageMilliseconds = 2000;

    //==============================================================================
    juce::Label& getCpuLabel() noexcept              { return lblCPUUsage; }
    juce::Label& getMasterVolumeLabel() noexcept     { return lblMainDb; }
    juce::Label& getRackspaceNameLabel() noexcept    { return lblRackspaceName; }
    SplitComponent& getSplitter() noexcept           { return *split; }
    /** The left pane's page: 0 the rackspaces, 2 the setlist. */
    int getLeftPanePage() const;

    /** The left pane, where the setlist view's rackspace tree lies. */
    juce::Component& getLeftPaneComponent() const noexcept;

    /** Rebuilds the channel strips for the current channel counts. */
    void rebuildChannelStrips();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    static constexpr int topBarHeight = 56;
    static constexpr int maximumLeftPaneWidth = 360;

private:
    class LeftPane;
    class RightPane;
    class SongLine;

    void buttonClicked (juce::Button* button) override;
    void messageTimerCallback (double now);
    void showRackspaceName();
    void setUpLabel (juce::Label& label, float fontHeight, const juce::String& tooltip);

    juce::TextButton btnFront { "Front" }, btnBack { "Back" }, btnSongView { "Setlist" };
    juce::Label lblRackspaceName { "lblRackspaceName", "Untitled" };
    juce::Label lblMainTitle { "lblMainTitle", "TRIM" }, lblMainDb { "lblMainDb", "0.0dB" };
    juce::Label lblMidi { "new label", "MIDI:" };
    juce::Label lblCPUUsageTitle { "lblCPUUsageTitle", "CPU:" }, lblCPUUsage { "lblCPUUsage", "0%" };
    juce::Component pnlMainVolume, pnlMidiIn, pnlMidiOut, pnlMidiClock, pnlMain;

    std::unique_ptr<LeftPane> leftPane;
    std::unique_ptr<RightPane> rightPane;
    std::unique_ptr<SongLine> songLine;
    std::unique_ptr<SplitComponent> split;
    bool editMode = false;

    juce::StringArray messageQueue, messagesShown;
    BasicTimer<MainPanel> messageTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};

/** The main panel while the main window exists, else null. */
extern MainPanel* theMainPanel;

} // namespace vux
