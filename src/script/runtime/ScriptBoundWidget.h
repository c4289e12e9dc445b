#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** The part of a front-panel widget that scripts reach: what the widget built-in functions
    read and change. A weak reference to it empties itself when the widget is deleted, so a
    script never reaches a widget that is gone. */
class ScriptBoundWidget
{
public:
    virtual ~ScriptBoundWidget() = default;

    /** The widget's value (0 to 1 for knobs and sliders). Any thread, without a lock. */
    virtual float getValueForScript() const = 0;

    /** The handle scripts and OSC know the widget by. */
    virtual juce::String getHandleForScript() const = 0;

    /** A value from outside the widget, as any other source sets one: the widget's group,
        binding, OSC, script callback and feedback follow. Any thread. */
    virtual void setValueFromScript (float value) = 0;

    /** The value taken as if the user had moved the widget. Message thread. */
    virtual void moveFromScript (float value) = 0;

    /** Shows the text in the caption until the widget restores its own. Any thread. */
    virtual void setCaptionFromScript (const juce::String& text) = 0;

    /** The text the caption shows now. */
    virtual juce::String getCaptionForScript() const = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptBoundWidget)
};

} // namespace vux
