#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace vux
{

/** The X11 editor an LV2 plug-in declares, as the LV2 project's UI host can show it: where its
    code lives, and the plug-in's control inputs the editor reads and writes.

    Read from the plug-in's bundle with the LV2 library the class library builds with.
    Message thread.
*/
class LV2PluginUI
{
public:
    /** One control input of the plug-in, by its port. */
    struct ControlPort
    {
        uint32_t index = 0;
        juce::String symbol;
        float minimum = 0.0f, maximum = 1.0f;
        /** The port that switches the plug-in on and off (the class library's bypass). */
        bool isEnable = false;
    };

    /** The editor the plug-in with this address declares for an X11 window, read from its
        bundle (or from every installed bundle when `bundle` is not a folder). Null with the
        reason in `whyNot` when there is none, the LV2 UI host cannot show it, or the editor
        needs a feature this host does not give. */
    static std::unique_ptr<LV2PluginUI> find (const juce::String& pluginUri, const juce::File& bundle, juce::String& whyNot);

    /** The features the host gives every editor, by their URIs. */
    static const juce::StringArray& getGivenFeatures();

    const ControlPort* findControlPort (const juce::String& symbol) const;
    const ControlPort* findControlPort (uint32_t index) const;

    juce::String pluginUri, uiUri, uiTypeUri, bundlePath, binaryPath;
    std::vector<ControlPort> controlInputs;

private:
    LV2PluginUI() = default;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LV2PluginUI)
};

} // namespace vux
