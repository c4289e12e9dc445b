#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vux
{

class KnownPluginList;

/** The "Available Plugins" window: the known plug-ins with their format, maker and whether
    each is offered. It keeps its place in "listWindowPos"; its close button asks its owner
    to delete it. */
class PluginListWindow : public juce::DocumentWindow
{
public:
    /** `onClose` deletes the window (the main window owns it). */
    PluginListWindow (KnownPluginList& knownPlugins, std::function<void()> onClose);
    ~PluginListWindow() override;

    void closeButtonPressed() override;
    void moved() override;
    void resized() override;

private:
    void storePosition();

    std::function<void()> onClose;
    bool restoring = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginListWindow)
};

} // namespace vux
