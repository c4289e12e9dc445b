#pragma once

#include "script/library/ScriptShowServices.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace vux
{

class MainPanel;

/** What scripts reach of the windows: notifications and the title over the main panel, and
    the script editor of the calling script's rackspace. The main window installs one for its
    life; every call comes on the message thread and does nothing while the main panel or the
    rackspace is gone. */
class MainWindowScriptServices : public ScriptWindowServices
{
public:
    /** `findMainPanel` gives the main window's panel, or null while it shows none. */
    explicit MainWindowScriptServices (std::function<MainPanel*()> findMainPanel);
    ~MainWindowScriptServices() override;

    void notify (const juce::String& text) override;
    void setWindowTitle (const juce::String& title) override;
    void showScriptEditor (ScriptEngineOwner& owner) override;
    void hideScriptEditor (ScriptEngineOwner& owner) override;

private:
    std::function<MainPanel*()> findPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindowScriptServices)
};

} // namespace vux
