#pragma once

#include "app/UserInterfaceFactory.h"

namespace vux
{

/** The program's own activity lights and MIDI monitor window, for start-up. Making it
    also registers the built-in blocks' editors (StandardBlockEditorFactory). */
class StandardUserInterfaceFactory final : public UserInterfaceFactory
{
public:
    StandardUserInterfaceFactory();

    std::unique_ptr<ActivityLight> createActivityLight (juce::Colour onColour, juce::Colour offColour,
                                                        juce::Colour outlineColour) const override;

    std::unique_ptr<juce::DocumentWindow> createMidiMonitorWindow (Globals& services, AppSettings& settings) const override;
};

} // namespace vux
