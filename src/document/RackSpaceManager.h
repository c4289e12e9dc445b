#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <memory>

namespace vux
{

class BackgroundRackspace;

/** The show document: owns the rackspaces and the show's tempo.

    For now an empty document: it keeps the tempo, never has unsaved changes and cannot
    open or save a show yet, saying so instead of pretending.
*/
class RackSpaceManager : public juce::FileBasedDocument
{
public:
    RackSpaceManager();
    ~RackSpaceManager() override;

    /** The process-wide manager, or null until start-up has built it. */
    static RackSpaceManager* getInstance() noexcept;

    /** Builds the process-wide manager once; later calls return the same one. */
    static RackSpaceManager& createInstance();

    void hideAllRackSpaceWindows() {}

    /** Stores the show's tempo and announces it; applies no bounds. Any thread. */
    void setTempo (float bpm);
    double getTempo() const noexcept { return tempo.load(); }

    //==============================================================================
    /** Replaces the background rackspace with a new, active one on the program's audio device. */
    void recreateBackgroundRackspace();
    BackgroundRackspace* getBackgroundRackspace() const noexcept { return backgroundRackspace.get(); }

    /** Told by the MIDI port services whether an output device can be used. Stand-in: no
        MIDI OUT blocks exist yet, so it only remembers the answer.
    */
    void setMidiOutputDeviceEnabled (const juce::String& deviceName, bool isEnabled);
    bool isMidiOutputDeviceEnabled (const juce::String& deviceName) const;

    /** A program change received from MIDI, on the message thread. Stand-in: there are no
        rackspaces to switch to yet, so it only remembers the program.
    */
    void switchByProgramChange (int program);
    int getLastProgramChange() const noexcept { return lastProgramChange; }

    //==============================================================================
    juce::String getDocumentTitle() override;
    juce::Result loadDocument (const juce::File& file) override;
    juce::Result saveDocument (const juce::File& file) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened (const juce::File& file) override;

private:
    std::atomic<double> tempo { 120.0 };
    juce::File lastDocument;
    std::unique_ptr<BackgroundRackspace> backgroundRackspace;
    juce::StringArray enabledMidiOutputs;
    int lastProgramChange = -1;

    // The process-wide manager outlives everything, so it carries no leak detector.
    JUCE_DECLARE_NON_COPYABLE (RackSpaceManager)
};

} // namespace vux
