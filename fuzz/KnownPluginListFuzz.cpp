// The known-plug-in list, as stored under "pluginList" in the settings file.
#include "FuzzSupport.h"

#include "app/Utf8Text.h"
#include "plugins/KnownPluginList.h"
#include "plugins/PluginServices.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    vux::fuzz::initialiseProcess();
    vux::KnownPluginList list;

    if (vux::PluginServices::readStoredList (vux::Utf8Text::fromData (data, size), list))
        list.createXml();

    return 0;
}
