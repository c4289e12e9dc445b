#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vux
{

class AppSettings;
class Globals;
class RigManager;
class RigManagerComponent;

/** The "Rig Manager" window: edits its own copy of the applied rig setup, which reaches
    the rest of the program only through "Apply" or "Save". It lives until "Save", a
    confirmed close or the end of the program (never merely hidden): onClose asks its owner
    to delete it. It keeps its place in "rigManagerWindowPos".

    While shown, its content is the MIDI control listener's rig-window observer.
*/
class RigManagerWindow : public juce::DocumentWindow
{
public:
    /** Edits a copy of the applied setup; applying it and the device lists go through the
        globals, the window's place is kept in the settings. */
    RigManagerWindow (const RigManager& applied, Globals& globals, AppSettings& settings);
    ~RigManagerWindow() override;

    void closeButtonPressed() override;
    void visibilityChanged() override;
    void resized() override;
    void moved() override;

    /** The owner deletes the window here. */
    std::function<void()> onClose;

    RigManager& getRigManager() noexcept                 { return *editedSetup; }
    RigManagerComponent& getContent() noexcept           { return *content; }

private:
    void storePosition();
    void requestClose();

    Globals& globals;
    AppSettings& settings;
    std::unique_ptr<RigManager> editedSetup;
    RigManagerComponent* content = nullptr;   // owned as the window's content
    bool observing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigManagerWindow)
};

} // namespace vux
