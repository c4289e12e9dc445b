/*
 * Sets up everything the program needs to find and list plug-ins, then keeps that list stored. The
 * constructor registers the formats, restores the known list, installs the scanner, and only then
 * builds the manager and the tree, which both work on that one list. Later changes come back
 * through the change listener to listChanged, which builds a new tree and writes the list to the
 * settings.
 */
#include "plugins/PluginServices.h"

#include "app/GuardedXmlReader.h"
#include "plugins/LV2BundlePluginFormat.h"
#include "plugins/VuxRackPluginScanner.h"

namespace vux
{

PluginServices::PluginServices (juce::PropertiesFile* settingsToUse, juce::ActionBroadcaster* broadcaster,
                                juce::File scannerProgram,
                                std::vector<std::unique_ptr<juce::AudioPluginFormat>> builtInFormats)
    : settings (settingsToUse)
{
    // LV2 takes the place that Audio Unit has on other systems: first in the scan order. Its
    // plug-ins are up to date while their bundles are unchanged, as files are for the others.
    auto* lv2 = new LV2BundlePluginFormat();
    // The format manager takes ownership, so the raw pointer captured below is valid for as long
    // as formatManager lives. lv2BusOrder is declared after it and therefore goes first.
    formatManager.addFormat (lv2);
    lv2BusOrder = std::make_unique<LV2BusOrder> ([lv2] (const juce::String& uri) { return lv2->getBundleOfPlugin (uri); });
    ProcessorChannelOrder::setRegistered (lv2BusOrder.get());
    formatManager.addFormat (new juce::VSTPluginFormat());
    formatManager.addFormat (new juce::VST3PluginFormat());

    for (auto& format : builtInFormats)
        formatManager.addFormat (format.release());

    // Restored before the tree is built and before this object listens, so the first tree already
    // holds the stored plug-ins.
    restoreList();

    knownPluginList.setCustomScanner (std::make_unique<VuxRackPluginScanner> (std::move (scannerProgram), settings,
        [] (const juce::String& message)
        {
            // The text is captured by value because the box opens on a later turn of the message
            // loop. No member is captured, so a late message does not depend on this object.
            juce::MessageManager::callAsync ([message]
            {
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                        "Plugin Scanner", message);
            });
        }));

    pluginManager = std::make_unique<PluginManager> (formatManager, knownPluginList, settings,
                                                     PluginManager::getDeadMansPedalFileFor (settings),
                                                     broadcaster);
    pluginTree = knownPluginList.createTree (juce::KnownPluginList::sortByManufacturer);
    knownPluginList.addChangeListener (this);
}

PluginServices::~PluginServices()
{
    // The registry holds a plain pointer, so it must let go before lv2BusOrder is destroyed.
    ProcessorChannelOrder::unregister (lv2BusOrder.get());
    knownPluginList.removeChangeListener (this);
    // Left to the order of the members, the manager would go after lv2BusOrder; here it goes while
    // the formats, the list and the bus order all still exist.
    pluginManager.reset();
}

void PluginServices::restoreList()
{
    if (settings == nullptr)
        return;

    readStoredList (settings->getValue ("pluginList"), knownPluginList);
}

bool PluginServices::readStoredList (const juce::String& text, KnownPluginList& list)
{
    const auto xml = GuardedXmlReader::parseText (text);

    // Both tests come before the list is touched, which is how a refused text leaves it unchanged.
    if (xml == nullptr || ! xml->hasTagName ("KNOWNPLUGINS"))
        return false;

    list.recreateFromXml (*xml);
    return true;
}

std::unique_ptr<PluginDescription> PluginServices::findKnownType (const juce::String& fileOrIdentifier) const
{
    return knownPluginList.getTypeForFile (fileOrIdentifier);
}

void PluginServices::changeListenerCallback (juce::ChangeBroadcaster*)
{
    listChanged();
}

void PluginServices::listChanged()
{
    // The old tree is deleted here, so a pointer from getPluginTree must not be kept across a
    // change of the list. This happens without settings too.
    pluginTree = knownPluginList.createTree (juce::KnownPluginList::sortByManufacturer);

    if (settings == nullptr)
        return;

    if (const auto xml = knownPluginList.createXml())
    {
        settings->setValue ("pluginList", xml->toString (juce::XmlElement::TextFormat().singleLine()));
        settings->saveIfNeeded();
    }
}

} // namespace vux
