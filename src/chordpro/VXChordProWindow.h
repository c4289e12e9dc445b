#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The lyrics and chords window. For now its content only says what it will show; the
    close button hides it and it keeps its place in "chordProWindowPos". */
class VXChordProWindow : public juce::DocumentWindow,
                         public juce::ActionListener
{
public:
    VXChordProWindow();
    ~VXChordProWindow() override;

    void closeButtonPressed() override;
    void actionListenerCallback (const juce::String&) override {}

    /** The viewer's "load" and "save" of a lyrics file; for now only recorded
        (StandInCalls). */
    void loadFromFile();
    void saveToFile();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXChordProWindow)
};

} // namespace vux
