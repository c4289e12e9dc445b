#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace juce
{
class ActionListener;
class LookAndFeel;
class PluginDescription;
class PropertiesFile;
}

namespace vux
{

class Globals;
class MIDIControlListener;
class MidiControlRegistry;
class MidiInputCallback;
class PluginServices;
class RigManager;
class VXChordProWindow;
class VuxRackLookAndFeel;

/** The parts of the program that Globals hands out and reaches but that stand above it: the
    MIDI control listener with its global commands, the rig setup, the plug-in services, the
    built-in blocks, the lyrics window, and the show where the audio device and the MIDI ports
    come and go. The application room makes them; its maker is registered with
    Globals::useProgramParts() before anything reaches Globals, which makes them as it is
    made and keeps them for the whole run. Message thread unless a method says otherwise.
*/
class ProgramParts
{
public:
    /** What the top room registers: how it makes the parts, and how it tells its own theme
        from any other look-and-feel (asked without making the services). */
    struct Maker
    {
        std::unique_ptr<ProgramParts> (*makeParts) (Globals&) = nullptr;
        VuxRackLookAndFeel* (*findOwnLookAndFeel) (juce::LookAndFeel&) = nullptr;
    };

    /** A global MIDI command's assignment as the settings file keeps it. */
    struct GlobalMapping
    {
        juce::String messageText, deviceName;
        int messageCode = 0;
        bool momentary = false;
        juce::uint64 rigControlUid = 0;
    };

    virtual ~ProgramParts() = default;

    //==============================================================================
    virtual MIDIControlListener& getMidiControlListener() noexcept = 0;
    virtual MidiControlRegistry& getMidiControlRegistry() noexcept = 0;

    /** The listener as the audio device manager's MIDI input and as a listener to the
        program's notifications. */
    virtual MidiInputCallback& getMidiControlInput() noexcept = 0;
    virtual juce::ActionListener& getMidiControlNotifications() noexcept = 0;

    /** The listener's share of the program-change settings. */
    virtual void readProgramChangeSettings (const juce::PropertiesFile& settings) = 0;

    /** The assignment of a global MIDI command; nothing for a number that names none. */
    virtual std::optional<GlobalMapping> getGlobalMapping (int mappingNumber) const = 0;

    /** Assigns a global MIDI command; false for a number that names none. */
    virtual bool setGlobalMapping (int mappingNumber, const GlobalMapping& mapping) = 0;

    //==============================================================================
    virtual RigManager& getRigManager() noexcept = 0;

    /** Takes a stored setup over as it is. */
    virtual void restoreRigSetup (const juce::XmlElement& xml) = 0;

    /** Takes an edited setup over: the show's MIDI In blocks and the global commands follow
        its current rig. Returns the setup to store. */
    virtual std::unique_ptr<juce::XmlElement> applyRigSetup (const RigManager& edited) = 0;

    //==============================================================================
    /** Built on first use. */
    virtual PluginServices& getPluginServices() = 0;

    /** Fills the list with the built-in blocks that can be inserted now. */
    virtual void listBuiltInBlocks (juce::OwnedArray<juce::PluginDescription>& descriptions) const = 0;

    //==============================================================================
    /** Made hidden on first use. */
    virtual VXChordProWindow& getChordProWindow() = 0;
    virtual VXChordProWindow* findChordProWindow() const noexcept = 0;
    virtual void deleteChordProWindow() = 0;

    //==============================================================================
    /** Takes the show's current, background and global rackspaces off the audio device or
        brings them back. Nothing without a show. */
    virtual void setRackspacesActive (bool shouldBeActive) = 0;

    /** Tells the show's MIDI Out blocks whether an output can be used. */
    virtual void setMidiOutputAvailable (const juce::String& deviceName, bool isAvailable) = 0;

    /** Sets the show's tempo, in beats per minute. Any thread but the audio thread. */
    virtual void setShowTempo (float bpm) = 0;
};

} // namespace vux
