#include "document/RackSpaceManager.h"

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "engine/BackgroundRackspace.h"
#include "engine/RackSpace.h"
#include "setlist/SetlistManager.h"

namespace vux
{

namespace
{
std::atomic<RackSpaceManager*> processWideManager { nullptr };
}

RackSpaceManager::RackSpaceManager()
    : juce::FileBasedDocument (".vux", "*.vux", "Load a Vux", "Save a Vux")
{
}

RackSpaceManager::~RackSpaceManager() = default;

RackSpaceManager* RackSpaceManager::getInstance() noexcept
{
    return processWideManager.load();
}

RackSpaceManager& RackSpaceManager::createInstance()
{
    if (processWideManager.load() == nullptr)
        processWideManager = std::make_unique<RackSpaceManager>().release(); // lives until the process ends

    return *processWideManager.load();
}

RackSpace* RackSpaceManager::getCurrentRackSpace (bool) const
{
    if (auto* active = getRackSpace (activeIndex.load()))
        return active;

    return currentRackSpace;
}

void RackSpaceManager::rackSpaceDeleted (RackSpace* rackSpace, bool)
{
    if (currentRackSpace == rackSpace)
        currentRackSpace = nullptr;
}

int RackSpaceManager::getNumRackSpaces() const
{
    const juce::ScopedLock sl (listLock);
    return rackSpaces.size();
}

RackSpace* RackSpaceManager::getRackSpace (int index) const
{
    const juce::ScopedLock sl (listLock);
    return rackSpaces[index];
}

int RackSpaceManager::indexOfRackSpace (const RackSpace* rackSpace) const
{
    const juce::ScopedLock sl (listLock);
    return rackSpaces.indexOf (rackSpace);
}

RackSpace* RackSpaceManager::getRackSpaceByUid (const juce::String& uid) const
{
    const juce::ScopedLock sl (listLock);

    for (auto* rackSpace : rackSpaces)
        if (rackSpace->uid == uid)
            return rackSpace;

    return nullptr;
}

int RackSpaceManager::createNewRackSpace (bool dontSwitch)
{
    juce::StringArray names;

    for (int i = 0; i < getNumRackSpaces(); ++i)
        names.add (getRackSpace (i)->getName());

    auto name = juce::String ("Rackspace");

    for (int n = 1; names.contains (name, true); ++n)
        name = "Rackspace_" + juce::String (n);

    auto rackSpace = std::make_unique<RackSpace> (name);
    int index = 0;

    {
        const juce::ScopedLock sl (listLock);
        index = rackSpaces.size();
        rackSpaces.add (rackSpace.release());
    }

    markChanged();

    if (! dontSwitch)
        switchToRackSpace (index, -1, false);

    return index;
}

void RackSpaceManager::removeRackSpace (int index)
{
    std::unique_ptr<RackSpace> removed;

    {
        const juce::ScopedLock sl (listLock);

        if (! juce::isPositiveAndBelow (index, rackSpaces.size()))
            return;

        removed.reset (rackSpaces.removeAndReturn (index));

        const auto active = activeIndex.load();

        if (active > index || active >= rackSpaces.size())
            activeIndex = juce::jmin (active > index ? active - 1 : active, rackSpaces.size() - 1);
    }

    if (auto* setlists = SetlistManager::getInstance())
        setlists->rackspaceRemoved (index);

    removed.reset();
    markChanged();
}

bool RackSpaceManager::switchToRackSpace (int index, int variation, bool, const Preset*)
{
    auto* rackSpace = getRackSpace (index);

    if (rackSpace == nullptr)
        return false;

    const auto rackSpaceChanges = index != activeIndex.load();
    activeIndex = index;

    if (juce::isPositiveAndBelow (variation, rackSpace->getVariations().size()))
        rackSpace->setCurrentVariation (variation);

    auto& broadcaster = Globals::getInstance().getActionBroadcaster();
    broadcaster.sendActionMessage (rackSpaceChanges ? MSG_RACK_SPACE_SWITCHED : MSG_VARIATION_SWITCHED);
    return true;
}

void RackSpaceManager::setTimeSignature (int numerator, int denominator)
{
    timeSigNumerator = numerator;
    timeSigDenominator = denominator;
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_TIME_PROPERTIES_CHANGED);
}

void RackSpaceManager::setGlobalTranspose (int semitones, bool notify)
{
    if (semitones < -127 || semitones > 127)
        return;

    globalTranspose = semitones;

    if (notify)
        Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_GLOBAL_TRANSPOSE_CHANGED);
}

void RackSpaceManager::setBankMSB (int value) noexcept
{
    bank = (value & 0x7f) * 128 + bank.load() % 128;
}

void RackSpaceManager::setBankLSB (int value) noexcept
{
    bank = (bank.load() / 128) * 128 + (value & 0x7f);
}

void RackSpaceManager::recycleProcessor (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    if (instance != nullptr)
        recycledProcessors.add (instance.release());
}

void RackSpaceManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    markChanged();
}

void RackSpaceManager::markChanged()
{
    if (! hasChangedSinceSaved())
        changed();
}

void RackSpaceManager::setTempo (float bpm)
{
    tempo = (double) bpm;
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_TIME_PROPERTIES_CHANGED);
}

void RackSpaceManager::recreateBackgroundRackspace()
{
    backgroundRackspace.reset();
    backgroundRackspace = std::make_unique<BackgroundRackspace> (Globals::getInstance().getAudioDeviceManager());
    backgroundRackspace->activate();
}

void RackSpaceManager::setMidiOutputDeviceEnabled (const juce::String& deviceName, bool isEnabled)
{
    if (isEnabled)
        enabledMidiOutputs.addIfNotAlreadyThere (deviceName, false);
    else
        enabledMidiOutputs.removeString (deviceName, false);
}

bool RackSpaceManager::isMidiOutputDeviceEnabled (const juce::String& deviceName) const
{
    return enabledMidiOutputs.contains (deviceName, false);
}

void RackSpaceManager::switchByProgramChange (int program)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    lastProgramChange = program;
}

juce::String RackSpaceManager::getDocumentTitle()
{
    return getFile() == juce::File() ? juce::String ("Untitled") : getFile().getFileNameWithoutExtension();
}

juce::Result RackSpaceManager::loadDocument (const juce::File&)
{
    return juce::Result::fail ("This version of Vuxstage cannot open shows yet.");
}

juce::Result RackSpaceManager::saveDocument (const juce::File&)
{
    return juce::Result::fail ("This version of Vuxstage cannot save shows yet.");
}

juce::File RackSpaceManager::getLastDocumentOpened()
{
    return lastDocument;
}

void RackSpaceManager::setLastDocumentOpened (const juce::File& file)
{
    lastDocument = file;
}

} // namespace vux
