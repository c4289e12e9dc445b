// The scanner program's report: lines of text in which a plug-in's own names and strings
// travel, read back by the host after every scanned file (with the other LV2 plug-ins'
// descriptions, after the run that describes them all).
#include "FuzzSupport.h"

#include "app/Utf8Text.h"
#include "plugins/PluginDescription.h"
#include "plugins/VuxRackPluginScanner.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    vux::fuzz::initialiseProcess();
    const auto lines = juce::StringArray::fromLines (vux::Utf8Text::fromData (data, size));
    juce::OwnedArray<vux::PluginDescription> found;
    vux::VuxRackPluginScanner::readDescriptions (lines, found);
    vux::VuxRackPluginScanner::readOtherDescriptions (lines, "http://example.org/examined");
    return 0;
}
