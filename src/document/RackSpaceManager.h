#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <memory>

namespace vux
{

class BackgroundRackspace;
class Preset;
class RackSpace;

/** The show document: owns the rackspaces and the show's tempo.

    For now an empty document: it keeps the tempo, never has unsaved changes and cannot
    open or save a show yet, saying so instead of pretending.
*/
class RackSpaceManager : public juce::FileBasedDocument,
                         public juce::ChangeListener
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
    // The rackspace list, as far as songs need it so far. Stand-in: a plain owned list
    // with an active index; switching only moves the indexes and announces the switch
    // (no activation, no fades, no switch lock yet).

    int getNumRackSpaces() const;
    RackSpace* getRackSpace (int index) const;
    int indexOfRackSpace (const RackSpace* rackSpace) const;
    int getActiveIndex() const noexcept                      { return activeIndex.load(); }
    RackSpace* getRackSpaceByUid (const juce::String& uid) const;

    /** Appends a new rackspace with a unique name; switches to it unless told not to. */
    int createNewRackSpace (bool dontSwitch);

    /** Removes the rackspace at the index, makes a neighbour active and tells the songs. */
    void removeRackSpace (int index);

    /** False when the index names no rackspace. -1 keeps the rackspace's variation. */
    bool switchToRackSpace (int index, int variation, bool captureCurrent, const Preset* snapshot = nullptr);

    /** The active rackspace, or null; creates none yet, whatever the argument says. */
    RackSpace* getCurrentRackSpace (bool createIfNone) const;
    void setCurrentRackSpace (RackSpace* rackSpace) noexcept { currentRackSpace = rackSpace; }

    /** Told first by a rackspace that is being destroyed. */
    void rackSpaceDeleted (RackSpace* rackSpace, bool rebuild);

    /** True while a show or a rackspace file is being applied. Any thread. */
    bool isLoading() const noexcept                          { return loading.load(); }
    void setLoading (bool isLoadingNow) noexcept             { loading = isLoadingNow; }

    //==============================================================================
    int getTimeSigNumerator() const noexcept                 { return timeSigNumerator.load(); }
    int getTimeSigDenominator() const noexcept               { return timeSigDenominator.load(); }
    void setTimeSignature (int numerator, int denominator);

    void setGlobalTranspose (int semitones, bool notify);
    int getGlobalTranspose() const noexcept                  { return globalTranspose.load(); }

    /** The bank of incoming program changes (MSB x 128 + LSB); MIDI input thread. */
    void setBankMSB (int value) noexcept;
    void setBankLSB (int value) noexcept;
    int getBank() const noexcept                             { return bank.load(); }

    /** The version of the file being read; 3.4 outside loading. */
    float getLoadedVersion() const noexcept                  { return loadedVersion; }
    void setLoadedVersion (float version) noexcept           { loadedVersion = version; }
    static constexpr float currentFileVersion = 3.4f;

    /** Whether the transport follows an external MIDI clock; written under the audio
        device's callback lock. */
    void setClockFollowing (bool shouldFollow) noexcept      { clockFollowing = shouldFollow; }
    bool isClockFollowing() const noexcept                   { return clockFollowing.load(); }

    /** Keeps an unloaded hosted plug-in for reuse. The audio thread may still run it until
        its graph's next rendering sequence, so the pool only ever keeps it alive. */
    void recycleProcessor (std::unique_ptr<juce::AudioPluginInstance> instance);
    int getNumRecycledProcessors() const noexcept            { return recycledProcessors.size(); }

    /** An active rackspace's document changed: the show has changed too. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Sets the show's changed flag, telling its listeners only when it was not yet set. */
    void markChanged();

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
    RackSpace* currentRackSpace = nullptr;
    std::atomic<bool> loading { false };

    mutable juce::CriticalSection listLock;
    juce::OwnedArray<RackSpace> rackSpaces;
    std::atomic<int> activeIndex { -1 };
    std::atomic<int> timeSigNumerator { 4 }, timeSigDenominator { 4 };
    std::atomic<int> globalTranspose { 0 };
    std::atomic<int> bank { 0 };
    float loadedVersion = currentFileVersion;
    std::atomic<bool> clockFollowing { false };
    juce::OwnedArray<juce::AudioPluginInstance> recycledProcessors;

    // The process-wide manager outlives everything, so it carries no leak detector.
    JUCE_DECLARE_NON_COPYABLE (RackSpaceManager)
};

} // namespace vux
