#pragma once

#include "app/ProgramParts.h"

#include <memory>

namespace vux
{

class RackSpaceManager;

/** The program's own parts above the services: its MIDI control listener with the global
    MIDI commands, its rig setup, plug-in services, built-in blocks and lyrics window, and the
    show that the services silence and tell about MIDI outputs. The program's entry points
    register maker() with Globals before they first reach it; Globals keeps the parts for the
    whole run.
*/
class StandardProgramParts final : public ProgramParts
{
public:
    /** Makes the listener with every global command and a rig setup with one rig. Nothing
        here may ask for the one Globals: it is being made. */
    explicit StandardProgramParts (Globals& services);
    ~StandardProgramParts() override;

    /** What the entry points hand to Globals::useProgramParts(). */
    static Maker maker() noexcept;

    MIDIControlListener& getMidiControlListener() noexcept override         { return *midiControlListener; }
    MidiControlRegistry& getMidiControlRegistry() noexcept override;
    MidiInputCallback& getMidiControlInput() noexcept override;
    juce::ActionListener& getMidiControlNotifications() noexcept override;
    void readProgramChangeSettings (const juce::PropertiesFile& settings) override;
    std::optional<GlobalMapping> getGlobalMapping (int mappingNumber) const override;
    bool setGlobalMapping (int mappingNumber, const GlobalMapping& mapping) override;

    RigManager& getRigManager() noexcept override                           { return *rigManager; }
    void restoreRigSetup (const juce::XmlElement& xml) override;
    std::unique_ptr<juce::XmlElement> applyRigSetup (const RigManager& edited) override;

    PluginServices& getPluginServices() override;
    void listBuiltInBlocks (juce::OwnedArray<juce::PluginDescription>& descriptions) const override;

    VXChordProWindow& getChordProWindow() override;
    VXChordProWindow* findChordProWindow() const noexcept override          { return chordProWindow.get(); }
    void deleteChordProWindow() override;

    void setRackspacesActive (bool shouldBeActive) override;
    void setMidiOutputAvailable (const juce::String& deviceName, bool isAvailable) override;
    void setShowTempo (float bpm) override;

private:
    /** The show when one was made, else null. */
    static RackSpaceManager* findShow();

    Globals& globals;
    const std::unique_ptr<MIDIControlListener> midiControlListener;
    const std::unique_ptr<RigManager> rigManager;
    std::unique_ptr<PluginServices> pluginServices;
    std::unique_ptr<VXChordProWindow> chordProWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandardProgramParts)
};

} // namespace vux
