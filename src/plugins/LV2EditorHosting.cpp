/*
 * Decides whether a hosted LV2 plug-in's editor can be shown, and offers a second route to it
 * through a UI host. One pair of checks covers the class library's editor: one predicts from the
 * plug-in's URI that it would refuse to start, the other looks at a finished editor's size. The
 * other pair looks up the plug-in's bundle by URI and passes both to the UI code, first to ask
 * whether a UI can be found, then to create the editor. No state is kept between calls.
 */
#include "plugins/LV2EditorHosting.h"

#include "plugins/LV2BundlePluginFormat.h"
#include "plugins/LV2PluginUI.h"
#include "plugins/LV2SuilEditor.h"

namespace vux
{

namespace
{
bool isHostedLV2 (const juce::AudioProcessor& processor)
{
    const auto* instance = dynamic_cast<const juce::AudioPluginInstance*> (&processor);
    return instance != nullptr && instance->getPluginDescription().pluginFormatName == "LV2";
}

// The first LV2BundlePluginFormat in the manager answers, reading the default folders first if
// nothing has been searched yet. Without a manager or such a format the result is an empty file,
// the same as for an unknown URI.
juce::File findBundle (juce::AudioPluginFormatManager* formats, const juce::String& uri)
{
    if (formats != nullptr)
        for (auto* format : formats->getFormats())
            if (auto* lv2 = dynamic_cast<LV2BundlePluginFormat*> (format))
                return lv2->getBundleOfPlugin (uri);

    return {};
}
} // namespace

juce::String LV2EditorHosting::whyOwnEditorCannotBeShown (const juce::AudioProcessor& processor)
{
    // An empty string means no objection, so processors that aren't LV2 plug-ins pass too.
    if (! isHostedLV2 (processor))
        return {};

    // The reference cast would throw on a mismatch; the check above has already ruled that out.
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

    // Leaving out the query part changes some URIs: one ending in "amp?v=2" comes back ending in
    // "amp", so the two differ and a reason is returned.
    if (announced == pluginUri)
        return {};

    return "the class library would announce the plug-in to it as \"" + announced + "\" instead of \"" + pluginUri
         + "\", and it would refuse to start";
}

bool LV2EditorHosting::canShowThroughUIHost (const juce::AudioProcessor& processor, juce::AudioPluginFormatManager* formats,
                                             juce::String& whyNot)
{
    if (! isHostedLV2 (processor))
    {
        whyNot = "it is not an LV2 plug-in";
        return false;
    }

    const auto uri = dynamic_cast<const juce::AudioPluginInstance&> (processor).getPluginDescription().fileOrIdentifier;
    return LV2PluginUI::find (uri, findBundle (formats, uri), whyNot) != nullptr;
}

std::unique_ptr<juce::AudioProcessorEditor> LV2EditorHosting::createThroughUIHost (juce::AudioProcessor& processor,
                                                                                   juce::AudioPluginFormatManager* formats,
                                                                                   juce::String& whyNot)
{
    if (! isHostedLV2 (processor))
    {
        whyNot = "it is not an LV2 plug-in";
        return nullptr;
    }

    auto& instance = dynamic_cast<juce::AudioPluginInstance&> (processor);
    return LV2SuilEditor::create (instance, findBundle (formats, instance.getPluginDescription().fileOrIdentifier), whyNot);
}

} // namespace vux
