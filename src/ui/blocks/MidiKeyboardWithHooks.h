#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

namespace vux
{

class InternalPlugin;

/** The class library's on-screen keyboard, telling its owner about the notes that its own
    input plays, and shading the keys outside a note range.

    keyboardNoteOn and keyboardNoteOff are called right after the keyboard's own input (the
    mouse on its keys, computer keys, losing focus with keys held) has switched a note on or
    off in the keyboard state. Notes that anything else puts into the shared state (a block
    showing what it plays, on the audio or MIDI thread) never call them, so a block never
    sends such a note a second time.
*/
class MidiKeyboardWithHooks : public juce::MidiKeyboardComponent
{
public:
    explicit MidiKeyboardWithHooks (juce::MidiKeyboardState& state);
    ~MidiKeyboardWithHooks() override;

    /** A note of the keyboard's own input went on or off. Message thread. */
    virtual void keyboardNoteOn (int channel, int note, float velocity);
    virtual void keyboardNoteOff (int channel, int note);

    /** Shades the keys outside the range that two parameters of a block hold (note / 127),
        read at every paint. */
    void showRangeOf (const InternalPlugin& block, int lowestNoteParameter, int highestNoteParameter);

    /** The lowest and highest note shown unshaded; every key outside is darkened. */
    int getLowestNoteInRange() const;
    int getHighestNoteInRange() const;

    /** Lays out an editor: the panel above, the keyboard along the bottom. */
    static void placeAboveKeyboard (juce::Rectangle<int> area, juce::Component& panel, juce::Component& keyboard, int keyboardHeight);

    /** The colour laid over keys outside the range. */
    static constexpr juce::uint32 outOfRangeShade = 0xbf000000;

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    bool keyStateChanged (bool isKeyDown) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;

protected:
    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

    /** Runs the class library's own handling of an input event, so that the notes it
        switches reach the hooks. */
    template <typename Function>
    auto asOwnInput (Function&& handling)
    {
        const juce::ScopedValueSetter<bool> own (handlingOwnInput, true);
        return handling();
    }

private:
    class StateWatcher;

    void shadeIfOutOfRange (int note, juce::Graphics&, juce::Rectangle<float> area) const;

    int noteOfParameter (int index, int fallback) const;

    juce::MidiKeyboardState& keyboardState;
    std::unique_ptr<StateWatcher> watcher;
    const InternalPlugin* rangeBlock = nullptr;
    int lowestParameter = -1, highestParameter = -1;
    bool handlingOwnInput = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyboardWithHooks)
};

} // namespace vux
