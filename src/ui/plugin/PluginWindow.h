#pragma once

#include "app/BasicTimer.h"
#include "engine/AudioProcessorGraph.h"
#include "plugins/ParameterTouchQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

class Globals;
class InternalPlugin;
class RackSpace;
class PluginWindowComponent;

/** The floating window of a plug-in block: a header bar (bypass, name, presets, random
    generator) above the plug-in's editor, a generic editor of its parameters or its
    program list.

    Every open window is kept in one process-wide registry, newest last, which owns it; a
    request for a block's window of a kind that is open returns that window. The window
    remembers its place in the block's "uiLastX" / "uiLastY" properties.

    The window listens to its processor's parameters to show which one the user touches and
    to feed the random sound generator. Those notifications may come on the audio thread:
    there they only set a flag, and the message thread does the rest.
*/
class PluginWindow : public juce::DocumentWindow,
                     public juce::AudioProcessorListener,
                     private juce::Timer
{
public:
    using Node = AudioProcessorGraph::Node;

    /** Window kinds: the plug-in's own editor, a generic one of its parameters, the program
        list and a second generic editor kept apart from the first. */
    enum Kind
    {
        normal = 0,
        generic = 1,
        programs = 2,
        parameters = 3
    };

    static constexpr int labelRestoreDelayMs = 3000;
    static constexpr int parameterShowDelayMs = 100;

    ~PluginWindow() override;

    /** The node's open window of that kind, or a new one (shown); null for a kind outside
        0..3 or a node without a processor. A plug-in without an editor of its own opens a
        generic one, kept as kind 1. Message thread. */
    static PluginWindow* getWindowFor (Node* node, int kind);

    /** Opens the block's own editor and brings it to the front, when "autoOpenPluginUI" is
        on; after a block has been added. */
    static void autoOpenWindowFor (Node* node);

    /** Deletes every open window, newest first. */
    static void closeAllWindows();

    /** Deletes every window of the node, newest first. */
    static void closeWindowsFor (const Node* node);

    /** Deletes the newest window of the node; false when none is open. */
    static bool closeLatestWindowFor (const Node* node);

    static int getNumWindows();
    static PluginWindow* getWindow (int index);

    Node* getNode() const noexcept                       { return node.get(); }
    int getKind() const noexcept                         { return kind; }
    RackSpace* getRackSpace() const noexcept             { return rackspace; }
    const juce::String& getPlainName() const noexcept    { return plainName; }
    PluginWindowComponent* getHeader() const noexcept    { return header; }

    //==============================================================================
    // Random sound generator.
    enum class RandomMode { none, add, remove };

    void setRandomMode (RandomMode mode);
    RandomMode getRandomMode() const noexcept            { return addMode ? RandomMode::add : (removeMode ? RandomMode::remove : RandomMode::none); }
    const juce::Array<int>& getRandomParameters() const noexcept { return randomParameters; }

    /** Adds or removes a touched parameter in the add or remove mode, saying so. */
    void updateRandomParameters (int index);

    /** Ends both modes and sets each chosen parameter to one of 0.00, 0.01 .. 1.00; with
        none chosen, explains the tool. */
    void randomizeParameters();

    /** The random button was pressed: its menu for the right button, else randomise. */
    void randomButtonPressed (bool rightButton);

    /** Where the fading messages of the random generator go (tests read it). */
    std::function<void (const juce::String& text, juce::Colour background)> onRandomMessage;

    //==============================================================================
    /** Hands the touched parameters to the message thread's display now, instead of at the
        next poll. */
    void handlePendingParameterTouches();

    void moved() override;
    void visibilityChanged() override;
    void childBoundsChanged (juce::Component* child) override;
    float getDesktopScaleFactor() const override { return 1.0f; }
    void closeButtonPressed() override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override {}

private:
    PluginWindow (Node& node, int kind, RackSpace* current, std::unique_ptr<juce::AudioProcessorEditor> editor,
                  Globals& globals, const juce::PropertiesFile* settings);

    static std::unique_ptr<juce::AudioProcessorEditor> createEditorFor (juce::AudioProcessor& processor, int& kind);

    /** Whether the processor has an editor of its own that can be shown safely; logs why not
        when it has one that cannot. */
    static bool canShowOwnEditor (const juce::AudioProcessor& processor);
    /** The program's plug-in formats, which know where LV2 bundles are; null without them. */
    static juce::AudioPluginFormatManager* getPluginFormats();
    static juce::String makeEditorName (const Node& node);
    void placeOnScreen();
    void parameterTouched (int index, bool marksChanged);
    void showParameterNumber (double);
    void showRandomMessage (const juce::String& text, juce::Colour background);
    void timerCallback() override;
    static void deleteWindow (PluginWindow* window);

    const Node::Ptr node;
    juce::String plainName;
    int kind = normal;
    PluginWindowComponent* header = nullptr;
    RackSpace* rackspace = nullptr;
    BasicTimer<PluginWindow> displayTimer;
    int lastParameterIndex = -1;
    juce::Array<int> randomParameters;
    bool addMode = false, removeMode = false;
    bool listening = false;
    bool placed = false;
    ParameterTouchQueue touches;
    const InternalPlugin* builtIn = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};

} // namespace vux
