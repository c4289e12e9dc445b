#include "plugins/LV2EditorHosting.h"

namespace vux
{

namespace
{
bool isHostedLV2 (const juce::AudioProcessor& processor)
{
    const auto* instance = dynamic_cast<const juce::AudioPluginInstance*> (&processor);
    return instance != nullptr && instance->getPluginDescription().pluginFormatName == "LV2";
}
} // namespace

juce::String LV2EditorHosting::whyOwnEditorCannotBeShown (const juce::AudioProcessor& processor)
{
    if (! isHostedLV2 (processor))
        return {};

    return whyOwnEditorCannotBeShown (dynamic_cast<const juce::AudioPluginInstance&> (processor).getPluginDescription().fileOrIdentifier);
}

bool LV2EditorHosting::cameWithoutView (const juce::AudioProcessor& processor, const juce::AudioProcessorEditor& editor)
{
    // The class library sizes its editor after the plug-in's view: the size it asked for, or
    // else its window's. A view that exists is at least a pixel wide; one that never came
    // leaves the editor empty.
    return isHostedLV2 (processor) && editor.getWidth() <= 0 && editor.getHeight() <= 0;
}

juce::String LV2EditorHosting::whyOwnEditorCannotBeShown (const juce::String& pluginUri)
{
    // The very reading the class library makes of the address when it starts the editor.
    const auto announced = juce::URL (pluginUri).toString (false);

    if (announced == pluginUri)
        return {};

    return "the class library would announce the plug-in to it as \"" + announced + "\" instead of \"" + pluginUri
         + "\", and it would refuse to start";
}

} // namespace vux
