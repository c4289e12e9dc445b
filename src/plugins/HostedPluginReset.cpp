/*
 * Silences a plug-in with reset(), or an LV2 one by releasing it and preparing it again with the
 * sample rate and block size read beforehand.
 */
#include "plugins/HostedPluginReset.h"

namespace vux
{

void HostedPluginReset::endSound (juce::AudioPluginInstance& plugin)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto sampleRate = plugin.getSampleRate();
    const auto blockSize = plugin.getBlockSize();

    if (sampleRate <= 0.0 || blockSize <= 0)
        return;

    if (plugin.getPluginDescription().pluginFormatName != "LV2")
    {
        plugin.reset();
        return;
    }

    plugin.releaseResources();
    plugin.prepareToPlay (sampleRate, blockSize);
}

} // namespace vux
