#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace vux
{

class AppSettings;
class PluginManager;
class PluginManagerComponent;

/** The "Available Plugins" window around the plug-in manager's table. It keeps its place in
    "listWindowPos"; its close button asks its owner to delete it, except while a scan runs. */
class PluginListWindow : public juce::DocumentWindow
{
public:
    /** `onClose` deletes the window (the main window owns it). */
    PluginListWindow (PluginManager& scanJob, juce::AudioPluginFormatManager& formats, AppSettings& settings,
                      std::function<void()> onClose);
    ~PluginListWindow() override;

    PluginManagerComponent& getManager() const;

    void closeButtonPressed() override;
    void visibilityChanged() override;
    void moved() override;
    void resized() override;

private:
    void storePosition();

    std::function<void()> onClose;
    AppSettings& settings;   // where the window's place is kept
    bool restoring = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginListWindow)
};

} // namespace vux
