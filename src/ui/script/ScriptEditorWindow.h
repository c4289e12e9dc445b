#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace vux
{

class Globals;
class RackSpace;
class ScriptView;
class VXScriptManager;

/** The top-level window of one rackspace's script editor: a ScriptView on the rackspace's
    script. Built on first use; its close button hides it; it goes when its rackspace leaves
    the show. Its place is kept in the rackspace (and so in the show file). */
class ScriptEditorWindow : public juce::DocumentWindow,
                           private juce::ActionListener
{
public:
    explicit ScriptEditorWindow (RackSpace& rackSpace);
    ~ScriptEditorWindow() override;

    /** The unique id of the rackspace whose script this window edits. */
    const juce::String& getRackSpaceUid() const noexcept   { return rackSpaceUid; }
    ScriptView& getScriptView() noexcept                   { return *view; }

    void visibilityChanged() override;
    void resized() override;
    void moved() override;
    void closeButtonPressed() override;

    /** Creates the rackspace's editor window on first use, shows it, keeps it on the screen,
        brings it to the front and gives the current editor the keyboard focus. */
    static ScriptEditorWindow& showFor (RackSpace& rackSpace);

    /** Hides the rackspace's editor window, if it has one. */
    static void hideFor (const RackSpace& rackSpace);

    /** The rackspace's editor window, or null when it has none yet. */
    static ScriptEditorWindow* findFor (const juce::String& rackSpaceUid);

    /** Closes the editor windows of a rackspace that leaves the show. */
    static void forget (const juce::String& rackSpaceUid);

private:
    void actionListenerCallback (const juce::String& message) override;
    void storePosition();

    Globals& globals;   // the rackspace's, whose commands and notifications the window follows
    const juce::String rackSpaceUid;
    VXScriptManager& scriptManager;
    ScriptView* view = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptEditorWindow)
};

} // namespace vux
