/*
 * Connects the services in Globals with the parts above them: MIDI control, the rig, the plug-in
 * services, the lyrics window and the show. The MIDI control listener and the rig are made with
 * the object, the plug-in services and the lyrics window when first asked for. One listener object
 * serves as registry, MIDI input callback and receiver of notifications, so all three roles share
 * its state. The show is not owned here: it is looked up for each call, and requests that concern
 * it do nothing while there is none.
 */
#include "application/StandardProgramParts.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "chordpro/ChordProViewer.h"
#include "chordpro/VXChordProWindow.h"
#include "midi/MIDIControlListener.h"
#include "document/BackgroundRackspace.h"
#include "document/RackSpaceManager.h"
#include "internal/InternalPluginFormat.h"
#include "midi/RigManager.h"
#include "plugins/PluginServices.h"
#include "plugins/VuxRackPluginScanner.h"
#include "setlist/SetlistManager.h"
#include "widgets/VuxRackLookAndFeel.h"

#include <array>

namespace vux
{

namespace
{
std::unique_ptr<ProgramParts> makeStandardProgramParts (Globals& services)
{
    return std::make_unique<StandardProgramParts> (services);
}

// Gives null, rather than throwing, when the look-and-feel is of another class.
VuxRackLookAndFeel* findProgramLookAndFeel (juce::LookAndFeel& lookAndFeel)
{
    return dynamic_cast<VuxRackLookAndFeel*> (&lookAndFeel);
}
} // namespace

StandardProgramParts::StandardProgramParts (Globals& services)
    : globals (services),
      midiControlListener (std::make_unique<MIDIControlListener> (services)),
      rigManager (std::make_unique<RigManager>())
{
    // One listener for each mapping number, counted from 0; ownership passes to the MIDI control
    // listener, which each of them also refers to.
    for (int number = 0; number < AppSettings::numGlobalMIDIMappings; ++number)
        midiControlListener->addGlobalListener (std::make_unique<MIDIControlListener::GlobalMIDIListener> (*midiControlListener, number));

    // A lyrics window that is not made yet shows no song list: asking must not make one.
    midiControlListener->setLyricsSongListQuery ([this]
    {
        // Capturing this is sound because the listener that keeps the query is itself owned by
        // this object. A visible window may still have its song list hidden, so both are asked.
        auto* window = findChordProWindow();
        return window != nullptr && window->isVisible() && window->getViewer().areSongsVisible();
    });
}

StandardProgramParts::~StandardProgramParts() = default;

// Needs no Globals yet: main() registers these functions before the application object is made,
// and the first one is given the Globals when the parts are built.
ProgramParts::Maker StandardProgramParts::maker() noexcept
{
    return { &makeStandardProgramParts, &findProgramLookAndFeel };
}

//==============================================================================
MidiControlRegistry& StandardProgramParts::getMidiControlRegistry() noexcept
{
    return *midiControlListener;
}

MidiInputCallback& StandardProgramParts::getMidiControlInput() noexcept
{
    return *midiControlListener;
}

juce::ActionListener& StandardProgramParts::getMidiControlNotifications() noexcept
{
    return *midiControlListener;
}

void StandardProgramParts::readProgramChangeSettings (const juce::PropertiesFile& settings)
{
    // A reference, so each value read below goes straight into the listener's own settings. A
    // missing key gives bank 0, channel 0 or a switch that is off.
    auto& pc = midiControlListener->getProgramChangeSettings();
    pc.programBank = settings.getIntValue ("ProgramBankNumber", 0);
    pc.ignoreBankSwitch = settings.getBoolValue ("IgnoreBankSwitchMessages", false);
    // The key text is what finds a user's stored value; with another spelling the setting would
    // fall back to off.
    pc.useSpecificChannel = settings.getBoolValue ("UseSpecficMIDIChannelForPCMessages", false);
    pc.specificChannel = settings.getIntValue ("SpecificPCMIDIChannelNumber", 0);
    pc.setlistAlwaysMidi = settings.getBoolValue ("setlistAlwaysMidi", false);
}

// No value means that no listener has this number, which a caller can tell from a mapping whose
// fields are merely blank.
std::optional<ProgramParts::GlobalMapping> StandardProgramParts::getGlobalMapping (int mappingNumber) const
{
    const auto* command = midiControlListener->getGlobalListener (mappingNumber);

    if (command == nullptr)
        return std::nullopt;

    return GlobalMapping { command->getMessageText(), command->getDeviceName(), command->getMessageCode(),
                           command->isMomentary(), command->getRigControlUid() };
}

// Takes the same fields that getGlobalMapping() returns, so a mapping can be read, edited and
// written back. An unknown number changes nothing and returns false.
bool StandardProgramParts::setGlobalMapping (int mappingNumber, const GlobalMapping& mapping)
{
    auto* command = midiControlListener->getGlobalListener (mappingNumber);

    if (command == nullptr)
        return false;

    command->setMIDIAssignment (mapping.messageText, mapping.deviceName, mapping.messageCode, mapping.rigControlUid,
                                false, nullptr, nullptr, mapping.momentary);
    return true;
}

//==============================================================================
RackSpaceManager* StandardProgramParts::findShow()
{
    // The show is made after the parts (by start-up, or by a test on its own), and nothing
    // tells them: it is looked for whenever it is needed.
    return RackSpaceManager::getInstance();
}

//==============================================================================
void StandardProgramParts::restoreRigSetup (const juce::XmlElement& xml)
{
    rigManager->restoreFromXml (xml);
}

std::unique_ptr<juce::XmlElement> StandardProgramParts::applyRigSetup (const RigManager& edited)
{
    // Comes first, because the node names, the global commands and the returned XML are all
    // brought up to date from the rig held here, not from the edited one.
    rigManager->copyFrom (edited);

    // The built-in plug-in descriptions are made afresh whenever they are asked for, so the
    // MIDI In blocks' new names show from now on.
    if (auto* show = findShow())
        show->refreshAllNodeNames();

    // This bound is a different constant from the one the constructor counts to, so a number
    // without a listener is skipped.
    for (int index = 0; index < MIDIControlListener::numGlobalCommands; ++index)
        if (auto* command = midiControlListener->getGlobalListener (index))
            command->updateFromRig (nullptr, nullptr);

    return rigManager->createXml();
}

//==============================================================================
PluginServices& StandardProgramParts::getPluginServices()
{
    // Built on the first call and kept; later calls return the same object.
    if (pluginServices == nullptr)
    {
        std::vector<std::unique_ptr<juce::AudioPluginFormat>> builtIn;
        // The built-in format is handed over with the constructor call, so the services have it
        // from the start.
        builtIn.push_back (std::make_unique<InternalPluginFormat> (globals));
        pluginServices = std::make_unique<PluginServices> (AppSettings::getInstance().userSettings, &globals.getActionBroadcaster(),
                                                           VuxRackPluginScanner::getDefaultScannerProgram(),
                                                           std::move (builtIn));
    }

    return *pluginServices;
}

void StandardProgramParts::listBuiltInBlocks (juce::OwnedArray<juce::PluginDescription>& descriptions) const
{
    // A format of its own, made for this call, lets the blocks be listed without building the
    // plug-in services.
    const InternalPluginFormat format { globals };
    format.getAllTypes (descriptions);
}

//==============================================================================
VXChordProWindow& StandardProgramParts::getChordProWindow()
{
    if (chordProWindow == nullptr)
    {
        // Unlike findShow(), this makes sure of a show: the window is built on references to the
        // show, its settings and the setlists.
        auto& show = RackSpaceManager::createInstance();
        chordProWindow = std::make_unique<VXChordProWindow> (LyricsServices { globals, show.getSettings(), show,
                                                                              SetlistManager::createInstance() });
        // Done only when a window is made, so asking for it again does not register it twice.
        globals.addCommandKeys (*chordProWindow);
        globals.getActionBroadcaster().addActionListener (chordProWindow.get());
    }

    return *chordProWindow;
}

void StandardProgramParts::deleteChordProWindow()
{
    // The next getChordProWindow() makes a new window and registers it afresh.
    chordProWindow.reset();
}

//==============================================================================
void StandardProgramParts::setRackspacesActive (bool shouldBeActive)
{
    auto* show = findShow();

    if (show == nullptr)
        return;

    // Any of the three may be null, for instance when no rackspace is current; the loop passes
    // over those and still switches the others.
    const std::array<RackSpace*, 3> rackspaces { show->getCurrentRackSpace (false),
                                                 show->getBackgroundRackspace(),
                                                 show->getGlobalRackSpace() };

    for (auto* rackspace : rackspaces)
    {
        if (rackspace == nullptr)
            continue;

        if (shouldBeActive)
            rackspace->activate();
        else
            rackspace->deactivate (true, false);
    }
}

void StandardProgramParts::setMidiOutputAvailable (const juce::String& deviceName, bool isAvailable)
{
    // A change that arrives before there is a show is dropped, not kept for later.
    if (auto* show = findShow())
        show->setMidiOutputDeviceEnabled (deviceName, isAvailable);
}

void StandardProgramParts::setShowTempo (float bpm)
{
    // Likewise, a tempo given before the show exists is not remembered.
    if (auto* show = findShow())
        show->setTempo (bpm);
}

} // namespace vux
