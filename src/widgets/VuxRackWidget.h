#pragma once

#include "app/BasicTimer.h"
#include "midi/MIDIControlListenerCallback.h"
#include "platform/PriorityInheritingLock.h"
#include "document/PluginParamListenerCallback.h"
#include "script/runtime/ScriptBoundWidget.h"
#include "widgets/BoundsConstrainerWithGrid.h"
#include "widgets/WidgetServices.h"
#include "widgets/WidgetValueMapping.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace juce
{
class OSCMessage;
}

namespace vux
{

class RackSpace;

/** Base of every front-panel widget: knob, meter, slider, button, label and panel.

    A widget holds one value from 0 to 1 and is bound to nothing, to one parameter of a block
    of its rackspace, to that block's bypass switch, or (in the built-in block editors and the
    master volume) straight to a processor. Values reach it from the user, learned MIDI
    controls, OSC, scripts, variations, song parts and the bound parameter; from it they go to
    the parameter, OSC clients, the rackspace script, MIDI feedback, the other widgets of its
    group and the `onValueChange` hook.

    Script objects refer to a widget weakly (ScriptBoundWidget), so a script never reaches a
    deleted one.

    Threads: `setWidgetValue`, the MIDI entry points and the sends may run on the message,
    MIDI input, OSC receive or script thread; the display always changes on the message
    thread, through the value and caption queues. Everything else belongs to the message
    thread.
*/
class VuxRackWidget : public juce::Component,
                      public PluginParamListenerCallback,
                      public MIDIControlListenerCallback,
                      public juce::AsyncUpdater,
                      public juce::ActionListener,
                      public ScriptBoundWidget
{
public:
    enum WidgetType { knobType = 0, meterType = 1, sliderType = 2, buttonType = 3, labelType = 4, panelType = 5 };

    /** A parameter index that means no parameter. */
    static constexpr int noParameter = 0x3fffffff;

    /** The parameter index of a block's bypass switch. */
    static constexpr int bypassParameter = 0x40000000;

    /** Queued values from this offset on are only shown (less the offset), never sent. */
    static constexpr float displayOnlyOffset = 442.0f;

    ~VuxRackWidget() override;

    //==============================================================================
    // Identity.

    int getType() const noexcept                        { return type; }
    int getStyle() const noexcept                       { return style; }

    /** "Knob", "Meter", "Slider", "Button", "Label", or "Unknown" (the panel included). */
    juce::String getWidgetTypeName() const;

    /** The program-wide id while the program runs; 0 for a widget without a rackspace. */
    juce::uint32 getRuntimeId() const noexcept          { return runtimeId; }

    /** The id the widget was saved with, when reading it had to give it a fresh one. */
    juce::uint32 getSavedId() const noexcept            { return savedId; }

    /** The live widget with that id, or null. Message thread. */
    static VuxRackWidget* getWidgetWithId (juce::uint32 id);

    /** Brings the id counter down to the highest id a live widget holds (0 when there is
        none), so a show loaded into an empty program numbers its widgets from 1 again. */
    static void resetIdCounter();
    static juce::uint32 getIdCounter() noexcept;

    RackSpace* getRackSpace() const noexcept            { return rackSpace; }

    //==============================================================================
    // Binding.

    /** Moves the widget to another rackspace (or none), dropping its block binding. */
    void setRackSpace (RackSpace* newRackSpace);

    /** Binds the widget to another block of its rackspace, without a parameter. */
    void setNodeId (int newNodeId);

    /** Binds the widget to parameter `index` of its block; -1 and noParameter unbind,
        bypassParameter binds the block's bypass switch. */
    void setParamIndex (int index);

    int getNodeId() const noexcept                      { return nodeId.load(); }
    int getParamIndex() const noexcept                  { return paramIndex.load(); }

    /** Binds the widget straight to a processor instead of a block (the built-in editors),
        before setParamIndex. */
    void setDirectProcessor (juce::AudioProcessor* processorToUse);
    bool isDirectlyBound() const noexcept               { return directProcessor; }

    /** The processor of the binding: the direct one, or the block's. Message thread. */
    juce::AudioProcessor* findProcessor() const;

    /** The rackspace tells the widget that one of its blocks came or is about to go. */
    void blockChanged (juce::uint32 changedNodeId, bool removed);

    /** The bound parameter has a text form of its own (or the binding is the bypass switch). */
    bool hasParameterText() const noexcept              { return parameterHasText; }

    //==============================================================================
    // The value.

    /** Shows a widget value 0..1; without displayOnly the kind also sends it on. Message thread. */
    virtual void setValue (bool displayOnly, float value) = 0;

    /** The widget value 0..1; current at once after setWidgetValue on any thread. */
    virtual float getValue() const                      { return currentValue.load(); }

    /** Whether the widget shows what a stored value gives it (a kind that rounds its values
        compares the rounded one). */
    bool showsStoredValue (float stored) const          { return getValue() == valueShownFor (juce::jlimit (0.0f, 1.0f, stored)); }

    /** Sets the value from outside the widget (script, OSC, variations, song parts, the
        reader). Any thread. A value that is not a number is refused; others are taken to
        0..1. Off the message thread the display follows asynchronously. */
    void setWidgetValue (const juce::String& groupOrigin, float value);

    /** Maps a value the widget now has and sends it: to the group, OSC, the script, MIDI
        feedback, the hook and the binding. Any thread. */
    void sendValueToParameter (float value);

    /** The bound parameter changed (the block's parameter listener). The echo of the
        widget's own send is dropped, whenever it comes; a change from anywhere else is shown
        and passed on. Message thread. */
    void parameterChanged (float parameterValue, Source source) override;

    /** Appends a value to the queue the message thread applies: below displayOnlyOffset it
        is set and sent, from there on only shown. Any thread. */
    void queueValue (float entry);

    void handleAsyncUpdate() override;

    /** Hands a value to the other members of the widget's group. */
    void propagateToGroup (float value);

    /** Joins a group, taking the group's value; false when a member already holds the same
        parameter of the same block. Message thread. */
    bool setGroupName (const juce::String& name);
    const juce::String& getGroupName() const noexcept   { return groupName; }

    /** Leaves the group the widget is in. */
    void leaveGroup();

    /** Stores a load value for the widget in the current variation (and, for a widget that
        ignores variations, in every variation). */
    void setLoadValue (float value);

    /** The binding's value now: the parameter's, 1 or 0 for the bypass switch, 0 unbound. */
    float getParameterValue() const;

    /** The widget's range and inversion. */
    WidgetValueMapping getMapping() const noexcept;
    void setRange (float newMin, float newMax);
    float getMin() const noexcept                       { return minValue.load(); }
    float getMax() const noexcept                       { return maxValue.load(); }
    void setInvert (bool shouldInvert);
    bool isInverted() const noexcept                    { return invertValue.load(); }
    bool canInvert() const noexcept                     { return invertible; }

    /** Receives every value sent to the binding, after mapping (the master volume uses it). */
    std::function<void (float)> onValueChange;

    //==============================================================================
    // The caption.

    /** Stores a caption template (with "[value]" and "[rackspace]") and shows it expanded. */
    void setCaption (const juce::String& newCaption);

    /** Shows a caption text from any thread (the script built-in). */
    void setCaptionAsynchronously (const juce::String& text);

    /** The text the caption label shows now. */
    juce::String getCaption() const;

    /** The caption as entered, with its placeholders. */
    const juce::String& getCaptionTemplate() const noexcept { return caption; }

    void setOverrideName (bool shouldOverride);
    bool isOverridingName() const noexcept              { return overrideName; }

    juce::String getParameterCaption() const;
    juce::String expandCaption (const juce::String& text) const;
    juce::String getValueText() const;
    void showValueInCaption();
    void restoreCaption (double);
    void fitCaptionFont();

    void setCaptionVisible (bool shouldBeVisible);
    bool isCaptionVisible() const noexcept              { return captionVisible; }
    juce::Label& getCaptionLabel() noexcept;

    /** Skips the next value display in the caption. */
    void suppressNextValueFlash() noexcept              { suppressValueFlash = true; }

    void actionListenerCallback (const juce::String& message) override;

    /** The program's services this widget asks, as its builder hands them; set before the
        widget is registered anywhere (the factory does it). The program's own by default. */
    void setServices (WidgetServices& servicesToUse) noexcept   { services = &servicesToUse; }
    WidgetServices& getServices() const noexcept                { return *services; }

    //==============================================================================
    // Learned MIDI control.

    juce::String getControlName() const override;
    void setMIDIAssignment (const juce::String& messageKey, const juce::String& deviceName, int messageCode,
                            juce::uint64 rigControlId, bool doNotRegister, MIDIAssignmentTable* table,
                            MIDICodeSets* codeSets, bool isMomentary) override;
    void midiControllerChanged (float value) override;
    void assignmentChanged() override;

    /** Applies a control value that has passed inversion and pick-up. */
    void handleMIDIControlValue (float value);
    virtual bool handlesMIDIValueItself() const         { return false; }

    /** Sends the widget value to the feedback output. Any thread. */
    void sendMIDIFeedback (float value);

    /** The message that feeds a value back for an assignment's message code; none for a
        status that carries no value. */
    static std::optional<juce::MidiMessage> createFeedbackMessage (int messageCode, float value);

    /** Lets the next incoming control value be compared afresh (pick-up waits again). */
    void resetMIDIPickup() noexcept;

    /** The next feedback is sent even when it repeats the last one. */
    void resetLastFeedbackValue() noexcept              { lastFeedbackValue = -1.0f; }

    void setReflectMIDI (const juce::String& outputDevice);

    /** The output the current rig pairs with a MIDI input, else the fallback. */
    juce::String getRigOutputFor (const juce::String& inputDevice, const juce::String& fallback) const;
    juce::String getReflectMIDI() const;
    void setReflectMIDIOn (bool shouldReflect)          { reflectMIDIOn = shouldReflect; }
    bool isReflectMIDIOn() const noexcept               { return reflectMIDIOn.load(); }

    /** 0 follows at once, 1 picks up, anything else ignores MIDI. */
    std::atomic<int> widgetMoveBehavior { 0 };
    std::atomic<bool> invertMIDI { false };

    //==============================================================================
    // OSC.

    /** Renames the handle (made unique in the rackspace); false when nothing changed. */
    bool setWidgetHandle (const juce::String& newHandle);
    juce::String getWidgetHandle() const;

    /** Switches OSC control on or off; false when switching on was refused because the
        handle's addresses are taken. */
    bool setEnableOSC (bool shouldEnable);
    bool isOSCEnabled() const noexcept                  { return enableOSC; }

    /** Takes the widget's OSC addresses away ahead of its deletion, so that no OSC handler
        reaches a widget whose kind is already gone; the switch itself is left as it is. */
    void releaseOSCAddresses();

    /** "/" + handle + "/SetValue" while the widget answers OSC, else empty. */
    juce::String getOSCAddress() const;

    juce::String getDirectedOSCIPAddressAndPort() const;
    bool setDirectedOSCIPAddressAndPort (const juce::String& text);
    bool setDirectedOSCAddressPattern (const juce::String& address);
    juce::String getDirectedOSCAddressPattern() const;
    void setEnableDirectedOSC (bool shouldEnable);
    bool isDirectedOSCEnabled() const;

    /** Sends a widget value to the remote client and to the directed target. Any thread. */
    void sendOSCValue (float value);
    virtual void sendOSCState();
    void updateCaptionOSCAddress();

    //==============================================================================
    // The WIDGET element.

    std::unique_ptr<juce::XmlElement> createXml (bool asCopy) const;

    /** A widget built from a WIDGET element, asking the services given; null for a type no
        kind exists for. Its MIDI assignment is filed in the given tables. */
    static std::unique_ptr<VuxRackWidget> restoreFromXml (RackSpace* rackSpace, const juce::XmlElement& element,
                                                          MIDIAssignmentTable* table, MIDICodeSets* codeSets,
                                                          WidgetServices& services);

    //==============================================================================
    // What scripts reach (ScriptBoundWidget).

    float getValueForScript() const override                          { return getValue(); }
    juce::String getHandleForScript() const override                  { return getWidgetHandle(); }
    void setValueFromScript (float value) override                    { setWidgetValue ({}, value); }
    void moveFromScript (float value) override                        { setValue (false, value); }
    void setCaptionFromScript (const juce::String& text) override     { setCaptionAsynchronously (text); }
    juce::String getCaptionForScript() const override                 { return getCaption(); }

    /** The code address of the rackspace script's callback for this widget, -1 none; the
        rackspace sets it when it links its script. */
    void setScriptCallbackAddress (int address) noexcept { scriptCallbackAddress = address; }
    int getScriptCallbackAddress() const noexcept       { return scriptCallbackAddress.load(); }

    //==============================================================================
    // Editing and layout.

    void setEditMode (bool shouldEdit);
    bool isInEditMode() const noexcept                  { return editMode; }

    /** Set by the front panel's selection: a selected widget shows its resize frame (and its
        caption edge while the caption shows) and records its relative geometry. */
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept                    { return selected; }

    /** Where a drag of the selection starts from: the widget's position when recorded. */
    void recordDragStart() noexcept                     { dragStart = getPosition(); }
    juce::Point<int> getDragStart() const noexcept      { return dragStart; }

    /** The widget menu's items, by id. */
    enum MenuItem { removeWidgetItem = 1000, bringForwardItem, bringToFrontItem, sendBackwardItem, sendToBackItem };

    /** Carries out a widget menu item on the selection of the front panel the widget lies
        on; nothing for a widget outside a rack unit of a front panel. */
    void performMenuItem (int itemId);

    /** Brings the bound block's editor window to the front, or says that there is none. */
    void openPluginEditor();

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** Keeps the widget inside its parent minus the panel margins. */
    void constrainToParent();

    /** Records the widget's centre and size as fractions of its parent's size. */
    void recordRelativeGeometry();

    /** The centre and size as fractions of the panel, as saved. */
    juce::Rectangle<float> getRelativeGeometry() const noexcept { return { relX, relY, relWidth, relHeight }; }
    void setRelativeGeometry (juce::Rectangle<float> geometry) noexcept;

    BoundsConstrainerWithGrid& getConstrainer() noexcept { return *widgetConstrainer; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    void visibilityChanged() override {}

    /** The panel counts as being edited (the front panel's edit-mode switch). */
    static bool isFrontPanelInEditMode();

    /** Where the edit-mode switch is read; until the front panel exists nothing is edited. */
    static void setFrontPanelEditModeQuery (std::function<bool()> query);

    //==============================================================================
    // Looks shared by the kinds.

    int getBackPlate() const noexcept                   { return backPlate; }
    void setBackPlate (int plate);
    bool isBackPlateVisible() const noexcept            { return backPlateVisible; }
    void setBackPlateVisible (bool shouldBeVisible);
    int getDisplayRange() const noexcept                { return displayRange; }
    void setDisplayRange (int range);
    float getCaptionHeight() const noexcept             { return captionHeight; }
    void setCaptionHeight (float fraction);

    //==============================================================================
    // Flags that variations and the document read.

    bool ignoresVariations = false;
    bool updateOnLoadVux = false;
    bool updateOnActivateRackspace = false;

    //==============================================================================
    /** Hands a tooltip to the kind's inner control. */
    virtual void setTooltip (const juce::String&) {}

    /** Gestures the panel passes on to the kind's inner control while it is being edited. */
    virtual void forwardMouseDrag (const juce::MouseEvent&) {}
    virtual void forwardMouseDown (const juce::MouseEvent&) {}
    virtual void forwardMouseUp (const juce::MouseEvent&) {}
    virtual void forwardMouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

protected:
    VuxRackWidget (RackSpace* rackSpace, int type, int style);

    /** An assignment given no table goes to the widget's own rackspace. */
    MIDIAssignmentTable* getOwnAssignmentTable() const override;
    MIDICodeSets* getOwnCodeSets() const override;

    /** While the front panel is edited, the views hear of assignment changes. */
    bool shouldAnnounceAssignmentChanges() const override { return isFrontPanelInEditMode(); }

    /** What getValue reports right after setValue (false, value); a kind that rounds its
        values (the button) says how. */
    virtual float valueShownFor (float value) const     { return value; }

    void storeValue (float value) noexcept              { currentValue = value; }

    virtual void captionChanged (const juce::String&) {}
    virtual void parameterIndexChanged() {}
    virtual void parameterBindingCleared() {}
    virtual void rackSpaceChanged() {}
    virtual void writeKindAttributes (juce::XmlElement&) const {}
    virtual void readKindAttributes (const juce::XmlElement&) {}

    /** The height the caption takes at the bottom (0 while it is hidden). */
    int getVisibleCaptionHeight() const;

    const int resizeBorderThickness = 5;
    int captionFontHeight = 13;
    const int minCaptionHeight = 10;
    bool invertible = false;
    int style = 0;

private:
    class LabelWithResizeNotification;
    class ScopedGroupSpreadBlock;

    void sendToBinding (float parameterValue);
    void handToScript (float value);
    bool isLoadingShow() const;
    void announcePropertiesChanged();
    void showCaptionText (const juce::String& text);
    void unbindParameterListener (int index);
    void refreshBoundProcessor();
    juce::AudioProcessor* findBlockProcessor() const;
    bool isBlockBypassed() const;
    void resetBindingRange();
    void labelResized();
    void unregisterFromRackSpace();
    void setHandleInternal (const juce::String& handle, const juce::String& address);
    bool canSendOSCUnder (const juce::String& handle) const;
    void sendDirectedOSC (float value);
    bool copyGroupMembers (juce::Array<VuxRackWidget*>& members) const;
    void takeIdFromFile (juce::uint32 id);
    void restack (int itemId);

    const int type;
    RackSpace* rackSpace = nullptr;
    WidgetServices* services = &WidgetServices::ofProgram();
    juce::uint32 runtimeId = 0, savedId = 0;

    std::atomic<float> currentValue { 0.0f };
    std::atomic<float> minValue { 0.0f }, maxValue { 1.0f };
    std::atomic<bool> invertValue { false };
    std::atomic<int> nodeId { 0 }, paramIndex { -1 };
    bool directProcessor = false;
    juce::AudioProcessor* processor = nullptr;

    // The bound block's processor for sends from other threads; kept by the message thread,
    // which clears it before a block's processor goes.
    std::atomic<juce::AudioProcessor*> boundProcessor { nullptr };

    bool parameterHasText = false;
    bool overrideName = false;
    bool captionVisible = true;
    bool captionLayoutPending = false;
    bool layingOut = false;
    float captionHeight = 0.2f;
    int backPlate = 7;
    bool backPlateVisible = true;
    int displayRange = 0;
    bool editMode = false, selected = false;
    juce::Point<int> dragStart;
    float relX = 0.0f, relY = 0.0f, relWidth = 0.0f, relHeight = 0.0f;

    juce::String caption;
    juce::String groupName;
    std::atomic<bool> suppressValueFlash { false };

    // Values waiting for the message thread, with the group's values marked so that
    // applying them spreads nothing again.
    struct QueuedValue
    {
        float value;
        bool displayOnly;    // shown, never sent
        bool fromGroup;      // applying it spreads nothing
        bool spreadToGroup;  // a parameter change: the group follows once it is shown
    };

    // The widget's own entries carry their kind beside the value, so a shown value keeps
    // its precision (a float beyond 442 has lost five decimal places).
    void enqueue (QueuedValue entry, bool triggerUpdate);

    juce::CriticalSection valueLock;
    juce::Array<QueuedValue> valueQueue;
    std::atomic<int> sendDepth { 0 };

    juce::CriticalSection captionLock;
    juce::StringArray captionQueue;
    BasicTimer<VuxRackWidget> captionTimer;

    // MIDI pick-up and feedback, written by the MIDI input thread and the message thread.
    std::atomic<bool> pickupFirstValue { true }, pickedUp { false };
    std::atomic<float> lastMIDIInputValue { -1.0f };
    std::atomic<float> lastFeedbackValue { -1.0f };
    std::atomic<bool> reflectMIDIOn { false };
    mutable PriorityInheritingLock reflectLock;
    juce::String reflectMIDI;

    // OSC: handle, addresses and the directed target, read by every sending thread.
    mutable juce::CriticalSection oscLock;
    juce::String widgetHandle, oscAddress;
    bool enableOSC = false;
    // What the value's and the caption's messages to the remote client carry: the address
    // as a message writes it, empty where no message can carry it.
    juce::String valueOSCAddress, captionOSCAddress { "/Undefined" };
    bool enableDirectedOSC = false;
    juce::String directedOSCAddressPattern, directedOSCHost;
    int directedOSCPort = 9001;

    std::atomic<int> scriptCallbackAddress { -1 };

    std::unique_ptr<juce::Label> captionLabel;
    std::unique_ptr<juce::ComponentBoundsConstrainer> captionConstrainer;
    std::unique_ptr<juce::ResizableBorderComponent> captionResizer;
    std::unique_ptr<BoundsConstrainerWithGrid> widgetConstrainer;
    std::unique_ptr<juce::ResizableBorderComponent> widgetResizer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuxRackWidget)
};

} // namespace vux
