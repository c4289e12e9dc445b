// A plug-in preset file (VXP_PRESET with its PROCESSORSTATE), as the presets menu loads it.
#include "FuzzSupport.h"

#include "app/GuardedXmlReader.h"
#include "plugins/PluginPresetFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    vux::fuzz::initialiseProcess();

    if (const auto document = vux::GuardedXmlReader::parseText (juce::String::createStringFromData (data, (int) size)))
        if (const auto state = vux::PluginPresetFile::readState (*document))
            (void) state->getSize();

    return 0;
}
