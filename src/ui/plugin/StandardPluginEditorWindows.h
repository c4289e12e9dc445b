#pragma once

#include "plugins/PluginEditorWindows.h"

namespace vux
{

/** The blocks' editor windows as the rooms below the user interface reach them: the
    program's plug-in windows. */
class StandardPluginEditorWindows final : public PluginEditorWindows
{
public:
    StandardPluginEditorWindows() = default;

    void showEditorFor (Node& node) override;
    void closeLatestWindowFor (const Node& node) override;
    void closeWindowsFor (const Node& node) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandardPluginEditorWindows)
};

} // namespace vux
