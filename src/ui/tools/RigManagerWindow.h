#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class RigManager;

/** The "Rig Manager" window on its own copy of the live rig setup. For now its content only
    says what it will show; the close button hides it and it keeps its place in
    "rigManagerWindowPos". Created once and kept until the program ends. */
class RigManagerWindow : public juce::DocumentWindow
{
public:
    explicit RigManagerWindow (const RigManager& live);
    ~RigManagerWindow() override;

    void closeButtonPressed() override;

    RigManager& getRigManager() noexcept { return *rigManager; }

private:
    std::unique_ptr<RigManager> rigManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigManagerWindow)
};

} // namespace vux
