#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** What every page of the preferences dialog shares in its look: the background it paints
    and the style of its labels. Message thread. */
struct OptionsPageStyle
{
    /** The application look's window background colour; black when it has none. */
    static juce::Colour getBackgroundColour();

    /** A page's label: 15-pixel plain "Regular" font, not editable, with that justification
        and black-on-transparent editor colours. */
    static void styleLabel (juce::Label& label, juce::Justification justification);

    /** The file:/// address of a help page shipped in Resources/help beside the executable. */
    static juce::URL getHelpPage (const juce::String& fileName);
};

} // namespace vux
