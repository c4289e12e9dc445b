#pragma once

#include "platform/PriorityInheritingLock.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace juce
{
class OSCMessage;
}

namespace vux
{

class PluginDescription;
class ScriptRackSpace;
class RuntimeEngine;
class ScriptEngineOwner;

/** What the built-in functions reach in the show around the script: the rackspaces and
    their variations, switching, the setlists, time and transport, the recorder, OSC output.
    The show (document) layer implements it and installs one process-wide; without one the
    queries answer their neutral values and the actions do nothing.

    Scripts run on the script callback thread while the message thread edits the show, so
    the queries never walk the show: they read a State that the message thread publishes
    after each change. Switches are posted to the message thread and dropped while another
    switch runs or waits.
*/
class ScriptShowServices
{
public:
    virtual ~ScriptShowServices();

    /** What the queries of the built-ins read, as the message thread last published it. */
    struct State
    {
        struct RackSpaceState
        {
            const ScriptRackSpace* rackSpace = nullptr;   ///< identity only, never followed
            juce::String name;
            juce::StringArray variations;
            int currentVariation = -1;
        };

        std::vector<RackSpaceState> rackSpaces;     ///< in the show's order
        int activeIndex = -1;

        bool hasSetlist = false;
        juce::String setlistName;
        juce::StringArray songNames;                ///< of the active setlist
        int activeSong = -1;                        ///< -1 for none
        juce::StringArray parts;                    ///< of the active song
        int currentPart = -1;                       ///< as the active song stores it

        /** The entry of a rackspace, or null when the show does not hold it. */
        const RackSpaceState* find (const ScriptRackSpace* rackSpace) const;

        /** "(Not in setlist mode)" outside setlist mode; else the active song's name, "-" and
            its current part's name, or "(No part defined)" when it has no current part. */
        juce::String describeCurrentSongPart (bool inSetlistMode) const;
    };

    /** The last published state (never null). Any thread. */
    std::shared_ptr<const State> getState() const;

    //==============================================================================
    // Switching. Any thread; each is posted to the message thread and dropped (false) while
    // another switch runs or waits.

    /** Switches to the rackspace at the index, selecting the variation (-1 keeps its own). */
    virtual bool requestSwitch (int index, int variation) = 0;

    /** Runs work that switches (a variation, say) on the message thread, holding the switch. */
    virtual bool postSwitch (std::function<void()> work) = 0;

    /** The bank (when 0 or more) and then the program, as a received program change would. */
    virtual void switchToProgramNumber (int program, int bank) = 0;

    /** The active rackspace. Message thread. */
    virtual ScriptRackSpace* getCurrentRackSpace() const = 0;

    /** Setlist moves, as the setlist view makes them; dropped while a switch runs. */
    enum class SetlistMove { nextPart, previousPart, nextSong, previousSong, selectPart };
    virtual void moveInSetlist (SetlistMove move, int partIndex) = 0;

    //==============================================================================
    // Time, transport, transpose, metronome, panic, recorder. Any thread.
    virtual void setTempo (double bpm) = 0;
    virtual double getTempo() const = 0;
    virtual bool isPlayheadRunning() const = 0;
    virtual bool isPlayheadStartPending() const = 0;
    virtual void applyPlayheadState (bool play) = 0;
    virtual void setGlobalTranspose (int semitones) = 0;
    virtual int getGlobalTranspose() const = 0;
    virtual void setMetronomeActive (bool on) = 0;
    virtual void setMetronomeVolume (int percent) = 0;
    virtual void panic() = 0;
    virtual void tapTempo() = 0;
    virtual bool isRecording() const = 0;
    virtual void setRecording (bool record) = 0;

    //==============================================================================
    // The program around the show. Any thread.

    /** A boolean user setting; the fallback when there is no settings file. */
    virtual bool boolSetting (const char* key, bool fallback) const = 0;

    /** The known plug-in whose file or identifier is exactly the name, or null. */
    virtual std::shared_ptr<const PluginDescription> findKnownPluginType (const juce::String& name) const = 0;

    //==============================================================================
    // OSC output. Any thread.

    /** OSC is enabled and not muted (a show being loaded or saved). */
    virtual bool isOSCOutputOpen() const = 0;

    /** To the remote client of the OSC settings (under the same conditions). */
    virtual void sendOSCToRemoteClient (const juce::OSCMessage& message) = 0;

    //==============================================================================
    /** The published entry of the rackspace whose script the engine runs, or null (no
        services, not a rackspace, or not part of the show). */
    static const State::RackSpaceState* findOwnRackSpace (const RuntimeEngine& engine, const State& state);

    /** The name of the rackspace whose script the engine runs: as published, else the name
        the script's host gives. */
    static juce::String getOwnRackSpaceName (const RuntimeEngine& engine);

    /** Setlist mode, as the rackspace whose script the engine runs sees it; a script of no
        rackspace has none. Any thread. */
    static bool isInSetlistMode (const RuntimeEngine& engine);

    /** The installed services, or null. */
    static ScriptShowServices* getCurrent() noexcept;

    /** Installs the services (null removes them); the caller keeps ownership. */
    static void setCurrent (ScriptShowServices* services) noexcept;

protected:
    ScriptShowServices();

    /** Publishes a new state for the queries. Message thread. */
    void publish (State newState);

private:
    mutable PriorityInheritingLock stateLock;
    std::shared_ptr<const State> state;

    JUCE_DECLARE_NON_COPYABLE (ScriptShowServices)
};

/** The windows the built-ins reach: the main panel's notifications and title, and the
    script editor window of the calling script's rackspace. The user interface implements
    and installs it; every call comes on the message thread. Without one the calls are
    dropped. */
class ScriptWindowServices
{
public:
    virtual ~ScriptWindowServices() = default;

    virtual void notify (const juce::String& text) = 0;
    virtual void setWindowTitle (const juce::String& title) = 0;
    virtual void showScriptEditor (ScriptEngineOwner& owner) = 0;
    virtual void hideScriptEditor (ScriptEngineOwner& owner) = 0;

    static ScriptWindowServices* getCurrent() noexcept;
    static void setCurrent (ScriptWindowServices* services) noexcept;
};

} // namespace vux
