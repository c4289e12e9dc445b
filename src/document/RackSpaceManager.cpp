#include "document/RackSpaceManager.h"

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "engine/BackgroundRackspace.h"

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

RackSpace* RackSpaceManager::getCurrentRackSpace (bool) const noexcept
{
    return currentRackSpace;
}

void RackSpaceManager::rackSpaceDeleted (RackSpace* rackSpace, bool)
{
    if (currentRackSpace == rackSpace)
        currentRackSpace = nullptr;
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
