#include "document/RackSpaceManager.h"

#include "app/Globals.h"
#include "app/NotificationNames.h"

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

void RackSpaceManager::setTempo (float bpm)
{
    tempo = (double) bpm;
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_TIME_PROPERTIES_CHANGED);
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
