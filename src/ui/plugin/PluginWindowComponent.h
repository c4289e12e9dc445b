#pragma once

#include "engine/AudioProcessorGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class RackSpace;

/** The content of a plug-in window: a 48-pixel header strip (bypass button, block name,
    presets button and the random generator's button) with the editor below it.

    The presets button's menu holds the plug-in's programs, loading and saving whole states
    as the program's own preset files, importing VST 2 program and bank files, and switching
    the random generator's button on. Message thread.
*/
class PluginWindowComponent : public juce::Component,
                              private juce::ActionListener,
                              private juce::Button::Listener
{
public:
    static constexpr int topHeight = 48;

    /** Menu item ids of the presets menu. */
    enum MenuItem
    {
        saveItem = 10000000,
        loadItem = 10000001,
        importItem = 10000002,
        enableRandomItem = 11000004,
        cancelItem = -1
    };

    /** The header of a window on a block of that rackspace (or of none); it follows the
        program-wide notifications that announcements carries. */
    PluginWindowComponent (RackSpace* rackspace, juce::ActionBroadcaster& announcements);
    ~PluginWindowComponent() override;

    /** Takes the editor and the block; the bypass button follows the block. */
    void setContent (std::unique_ptr<juce::Component> editor, AudioProcessorGraph::Node* node);
    juce::Component* getContent() const noexcept { return content.get(); }

    void setLabelText (const juce::String& text);
    juce::String getLabelText() const;

    /** The presets menu as it would open now. */
    juce::PopupMenu createPresetsMenu() const;

    /** Acts on a presets menu result; file items ask for their file. */
    void handlePresetsMenuResult (int result);

    /** The preset file the "Save..." chooser starts with. */
    juce::File getProposedPresetFile() const;

    /** Saves the plug-in's state; an error box when the file cannot be written. */
    bool savePreset (const juce::File& file);

    /** Gives the plug-in the state of a preset file; a file without one changes nothing. */
    bool loadPreset (const juce::File& file);

    /** Hands a checked VST 2 program or bank file to a VST 2 plug-in; anything else, or a
        file whose sizes do not hold, changes nothing. */
    bool importVstProgramFile (const juce::File& file);

    /** Where file choosers are answered: the chosen file, or none when cancelled. Tests set
        it; empty opens the platform's chooser. */
    std::function<juce::File (const juce::String& title, const juce::File& start, const juce::String& patterns, bool save)> chooseFile;

    juce::Button& getBypassButton() noexcept   { return btnBypass; }
    juce::Button& getPresetsButton() noexcept  { return btnPresets; }
    juce::Button& getRandomButton() noexcept   { return btnRandom; }
    juce::Component& getTopPanel() noexcept    { return pnlTop; }

    /** The random button's look for a generator mode: 0 plain, 1 adding, 2 removing. */
    void setRandomButtonLook (int mode);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button* button) override;
    void toggleBypass();
    juce::File askForFile (const juce::String& title, const juce::File& start, const juce::String& patterns, bool save) const;
    juce::AudioProcessor* getProcessor() const;

    std::unique_ptr<juce::Component> content;
    AudioProcessorGraph::Node* node = nullptr;
    RackSpace* const rackspace;
    juce::ActionBroadcaster& announcements;
    juce::Image textureImage, headerImage;
    juce::Component pnlTop { "pnlTop" };
    juce::TextButton btnBypass { "btnBypass" };
    juce::Label laPluginName { "laPluginName", "label text" };
    juce::ImageButton btnPresets { "btnPresets" }, btnRandom { "btnRandom" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindowComponent)
};

} // namespace vux
