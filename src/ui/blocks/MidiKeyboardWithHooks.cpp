/*
 * Tells notes played on the on-screen keyboard apart from notes that others put into the shared
 * state. Each input override runs the base class's handling with a flag set. The base class
 * changes the keyboard state, which calls its listeners before returning, so the watcher still
 * finds the flag set and forwards the note to the hooks. Drawing is separate: the base class
 * paints the key, then a shade covers it if it lies outside the block's range.
 */
#include "ui/blocks/MidiKeyboardWithHooks.h"

#include "internal/audio/InternalPlugin.h"

namespace vux
{

/** Hears every change of the state; only those made while the keyboard handles its own
    input, on the message thread, are the keyboard's notes. */
class MidiKeyboardWithHooks::StateWatcher final : public juce::MidiKeyboardState::Listener
{
public:
    explicit StateWatcher (MidiKeyboardWithHooks& ownerToUse) : owner (ownerToUse) {}

    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        if (isOwnInput())
            owner.keyboardNoteOn (channel, note, velocity);
    }

    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float) override
    {
        if (isOwnInput())
            owner.keyboardNoteOff (channel, note);
    }

private:
    // A note from an audio thread fails the first test, and the flag is not read there. One set by
    // other code on the message thread fails the second.
    bool isOwnInput() const
    {
        // Checked in this order: the flag belongs to the message thread.
        return juce::MessageManager::existsAndIsCurrentThread() && owner.handlingOwnInput;
    }

    MidiKeyboardWithHooks& owner;
};

MidiKeyboardWithHooks::MidiKeyboardWithHooks (juce::MidiKeyboardState& state)
    : juce::MidiKeyboardComponent (state, horizontalKeyboard),
      keyboardState (state),
      watcher (std::make_unique<StateWatcher> (*this))
{
    keyboardState.addListener (watcher.get());
}

MidiKeyboardWithHooks::~MidiKeyboardWithHooks()
{
    // The state is held by reference and may live on, so it must drop its pointer before the
    // watcher is destroyed.
    keyboardState.removeListener (watcher.get());
}

// Keeps a plain pointer to the block, which is read at later paints, so the block must outlive its
// use here.
void MidiKeyboardWithHooks::showRangeOf (const InternalPlugin& block, int lowestNoteParameter, int highestNoteParameter)
{
    rangeBlock = &block;
    lowestParameter = lowestNoteParameter;
    highestParameter = highestNoteParameter;
    repaint();
}

// A parameter holding 60 / 127 gives note 60, with rounding absorbing float error. Until
// showRangeOf() is called the fallbacks 0 and 127 apply, so no key is shaded.
int MidiKeyboardWithHooks::noteOfParameter (int index, int fallback) const
{
    return rangeBlock != nullptr ? juce::roundToInt (rangeBlock->getParameterValue (index) * 127.0f) : fallback;
}

int MidiKeyboardWithHooks::getLowestNoteInRange() const   { return noteOfParameter (lowestParameter, 0); }
int MidiKeyboardWithHooks::getHighestNoteInRange() const  { return noteOfParameter (highestParameter, 127); }

void MidiKeyboardWithHooks::placeAboveKeyboard (juce::Rectangle<int> area, juce::Component& panel, juce::Component& keyboard,
                                                int keyboardHeight)
{
    // removeFromBottom() also shrinks the area, so the keyboard goes first: of a height of 400
    // with a 70 keyboard, the panel gets the upper 330.
    keyboard.setBounds (area.removeFromBottom (keyboardHeight));
    panel.setBounds (area);
}

// Empty rather than pure, so the keyboard also works without a subclass.
void MidiKeyboardWithHooks::keyboardNoteOn (int, int, float) {}
void MidiKeyboardWithHooks::keyboardNoteOff (int, int) {}

// A drag can leave one key and enter another, switching notes off and on within a single call; the
// flag covers both.
void MidiKeyboardWithHooks::mouseDrag (const juce::MouseEvent& e)  { asOwnInput ([&] { juce::MidiKeyboardComponent::mouseDrag (e); }); }
void MidiKeyboardWithHooks::mouseDown (const juce::MouseEvent& e)  { asOwnInput ([&] { juce::MidiKeyboardComponent::mouseDown (e); }); }
void MidiKeyboardWithHooks::mouseUp (const juce::MouseEvent& e)    { asOwnInput ([&] { juce::MidiKeyboardComponent::mouseUp (e); }); }
void MidiKeyboardWithHooks::mouseEnter (const juce::MouseEvent& e) { asOwnInput ([&] { juce::MidiKeyboardComponent::mouseEnter (e); }); }
void MidiKeyboardWithHooks::mouseExit (const juce::MouseEvent& e)  { asOwnInput ([&] { juce::MidiKeyboardComponent::mouseExit (e); }); }
void MidiKeyboardWithHooks::mouseMove (const juce::MouseEvent& e)  { asOwnInput ([&] { juce::MidiKeyboardComponent::mouseMove (e); }); }

bool MidiKeyboardWithHooks::keyStateChanged (bool isKeyDown)
{
    // The base class's result is passed on, so the caller still learns whether the key was used.
    return asOwnInput ([&] { return juce::MidiKeyboardComponent::keyStateChanged (isKeyDown); });
}

bool MidiKeyboardWithHooks::keyPressed (const juce::KeyPress& key)
{
    return asOwnInput ([&] { return juce::MidiKeyboardComponent::keyPressed (key); });
}

void MidiKeyboardWithHooks::focusLost (FocusChangeType cause)
{
    // Losing focus releases the held keys. Without the flag those note-offs would miss
    // keyboardNoteOff(), and an owner that forwards notes would leave them hanging.
    asOwnInput ([&] { juce::MidiKeyboardComponent::focusLost (cause); });
}

void MidiKeyboardWithHooks::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                           juce::Colour lineColour, juce::Colour textColour)
{
    juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown, isOver, lineColour, textColour);
    shadeIfOutOfRange (note, g, area);
}

void MidiKeyboardWithHooks::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                           juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote (note, g, area, isDown, isOver, noteFillColour);
    shadeIfOutOfRange (note, g, area);
}

void MidiKeyboardWithHooks::shadeIfOutOfRange (int note, juce::Graphics& g, juce::Rectangle<float> area) const
{
    // Both ends belong to the range: with 48 to 72, note 47 is shaded and 48 and 72 are not. If
    // the lowest exceeds the highest, every key is shaded.
    if (note >= getLowestNoteInRange() && note <= getHighestNoteInRange())
        return;

    g.setColour (juce::Colour (outOfRangeShade));
    g.fillRect (area);
}

} // namespace vux
